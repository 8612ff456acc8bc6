#include "WheelSettingCheck.h"

#include "WheelNeedsFocus.h"

#include <QApplication>
#include <QMetaProperty>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What holds the controls the operator steers as he watches: the camera, the picture, the
// playback's speed and time, the map's zoom.
const char* const kLiveSteering[] = {
    "CPTZwnd", "CImageAdjustDialog", "CPlaybackToolBar", "CTimePlayBackWidget", "CLinSliderWidget", "CMapView"};

bool SteersLive(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        for (const char* className : kLiveSteering) {
            if (widget->inherits(className))
                return true;
        }
    }
    return false;
}

QString ObjectPath(const QWidget* widget, const QWidget* page)
{
    QStringList names;
    for (; widget && widget != page; widget = widget->parentWidget())
        names.prepend(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                     : widget->objectName());
    return names.join(QLatin1Char('/'));
}

QVariant Value(const QWidget* control)
{
    return control->metaObject()->userProperty().read(control);
}

// As the mouse turns it: to what lies under the pointer, spontaneous, so that a control that does
// not take it hands it on to its parents.
void TurnWheel(QWidget* control, int delta)
{
    const QPoint inside = control->rect().center();
    QWidget* under = control->childAt(inside) ? control->childAt(inside) : control;
    const QPoint at = under->mapFrom(control, inside);
    QWheelEvent event(at, under->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(under, &event);
}

} // namespace

QStringList WheelSettingCheck::Find(QWidget* page)
{
    QStringList findings;
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (!ChangesOnWheel(control) || !control->isEnabled() || SteersLive(control))
            continue;
        // A control shown only once the operator picks a row (an alarm link's record time, a
        // task window's stream) is shown for the turn.
        const bool shownForTheTurn = control->isHidden() && control->parentWidget()->isVisible();
        if (shownForTheTurn)
            control->show();
        if (!control->isVisible())
            continue;
        control->clearFocus();
        const QVariant before = Value(control);
        // Both ways: a value at one end of its range moves only the other way.
        for (int delta : {-120, 120}) {
            TurnWheel(control, delta);
            const QVariant after = Value(control);
            if (after != before) {
                findings << QStringLiteral("%1 changed from %2 to %3")
                                .arg(ObjectPath(control, page), before.toString(), after.toString());
                break;
            }
        }
        if (shownForTheTurn)
            control->hide();
    }
    return findings;
}
