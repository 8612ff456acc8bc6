#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// A tab of the custom split editor: the picture of a split and its cell count.
class CSplitButton : public QWidget
{
    Q_OBJECT
public:
    explicit CSplitButton(QWidget* parent = nullptr);

    // Shows the picture at the skin's preview icon size.
    void SetIcon(const QPixmap& pixmap);
    void SetText(const QString& text);
    void SetSelected(bool selected);

signals:
    void sig_clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QToolButton* m_btnpic = nullptr;
    QLabel* m_label = nullptr;
};
