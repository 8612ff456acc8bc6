#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events of the widgets it is installed on, whatever asked for them. Installed
// after a widget's other filters, it sees the paints first.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
