#include "WheelNeedsFocus.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

// The page's mark and the filter's name: by name, so that a library's private copy of this file
// finds the one filter and honours the same marks.
const char kPageMark[] = "weloWheelNeedsFocus";
// On the widget that has the focus: the operator gave it (a click, Tab, a shortcut), rather than
// the window as it opened or came back.
const char kFocusByOperator[] = "weloFocusByOperator";

bool GivenByOperator(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

bool InMarkedPage(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(kPageMark).toBool())
            return true;
    }
    return false;
}

// The wheel must not give focus either, or the first notch would take it: the application gives
// focus by the policy before any filter sees the wheel.
void KeepWheelFromFocusing(QWidget* widget)
{
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

// One filter on the application for every marked page: it sees controls made after the page,
// such as the rows of a table or the options a device reports.
class WheelNeedsFocusFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Wheel && type != QEvent::Polish && type != QEvent::FocusIn) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::FocusIn) {
            // Also on a control's inner editor, which takes the focus for it. The focus that comes
            // back as a pop-up closes (the list of a combo box the operator clicked and picked
            // from) is the one it had before: its mark stays.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && InMarkedPage(widget))
                widget->setProperty(kFocusByOperator, GivenByOperator(reason));
            return false;
        }
        if (!ChangesOnWheel(widget) || !InMarkedPage(widget))
            return false;
        if (type == QEvent::Polish) {
            KeepWheelFromFocusing(widget);
            return false;
        }
        const QWidget* focused = QApplication::focusWidget();
        if (widget->hasFocus() && focused && focused->property(kFocusByOperator).toBool())
            return false;
        // Not taken here and not accepted: the application hands the wheel on to the parent.
        event->ignore();
        return true;
    }
};

void InstallFilterOnce()
{
    if (qApp->findChild<QObject*>(QLatin1String(kPageMark), Qt::FindDirectChildrenOnly))
        return;
    auto* filter = new WheelNeedsFocusFilter(qApp);
    filter->setObjectName(QLatin1String(kPageMark));
    qApp->installEventFilter(filter);
}

} // namespace

bool ChangesOnWheel(const QWidget* widget)
{
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return true;
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

void WheelNeedsFocus(QWidget* page)
{
    InstallFilterOnce();
    page->setProperty(kPageMark, true);
    // Those polished already see no Polish event again.
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (ChangesOnWheel(widget))
            KeepWheelFromFocusing(widget);
    }
}
