#pragma once

#include <QLabel>

// A label that reports a double click, on which its page opens an editor in its place.
class CDoubleLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CDoubleLabel(QWidget* parent);

signals:
    void sig_openedit();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
