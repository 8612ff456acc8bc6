#pragma once

#include <QString>
#include <QToolButton>
#include <QVariant>

class QPropertyAnimation;

// A start-page tile: a 70 x 70 picture over a caption band, filled with the skin's hover
// colour while the pointer is over it. It paints nothing while it has no picture path.
class CPictureToolButton : public QToolButton
{
    Q_OBJECT
public:
    explicit CPictureToolButton(QWidget* parent);

    bool IsPointerOutside() const { return m_pointerOutside; }

signals:
    void sig_mousestay();
    void sig_mouseleave();

public slots:
    void setImage(QString path);
    void setText(QString text);

private slots:
    void slot_enterImageChanged(QVariant);
    void slot_leaveImageChanged(QVariant);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPropertyAnimation* NewRepaintAnimation();
    QFont CaptionFont() const;

    bool m_pointerOutside = true;
    // They animate no property: for 200 ms after each crossing their ticks repaint the tile.
    QPropertyAnimation* m_enterAnimation = nullptr;
    QPropertyAnimation* m_leaveAnimation = nullptr;
    QString m_text;
    QString m_imagePath;
};
