#include "WheelNeedsFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

class WheelNeedsFocusFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Not taken here and not accepted: the application hands the wheel on to the parent.
        event->ignore();
        return true;
    }
};

bool ChangesOnWheel(const QWidget* widget)
{
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

} // namespace

void WheelNeedsFocus(QWidget* page)
{
    auto* filter = new WheelNeedsFocusFilter(page);
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!ChangesOnWheel(widget))
            continue;
        // The wheel must not give focus either, or the first notch would take it.
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        widget->installEventFilter(filter);
    }
}
