#pragma once

#include <QWidget>

// The thumb of the 24-hour time line: the skin's thumb picture, dragged sideways along its row
// with its centre kept between two x values.
class CShapeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CShapeWidget(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    // The range of the thumb's centre; the thumb goes onto row y.
    void SetRange(int minimum, int maximum, int y);
    bool IsPressed() const { return m_bPressed; }

signals:
    // The thumb's new top-left while it is dragged.
    void sig_btnMove(int x, int y);
    // The thumb's top-left when the button is let go.
    void sig_btnRelease(int x, int y);

public slots:
    void slot_moveThumb(int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint m_pressTopLeft;
    QPoint m_pressGlobal;
    int m_nCentreMin = 0;
    int m_nCentreMax = 0;
    QString m_strPicture;
    bool m_bPressed = false;
};
