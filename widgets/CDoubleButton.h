#pragma once

#include <QPushButton>

// A push button that also reports a double click.
class CDoubleButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CDoubleButton(QWidget* parent);

signals:
    void doubleclick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
