#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

// Input events delivered the way Qt delivers them (event filters first, then the widget and,
// when it leaves a mouse event alone, its parents), without a window system in between.
namespace GridEvents {

inline void Mouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Press(QWidget* widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(widget, QEvent::MouseButtonPress, position, button, button);
}

inline void Release(QWidget* widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(widget, QEvent::MouseButtonRelease, position, button, Qt::NoButton);
}

inline void Move(QWidget* widget, QPoint position, Qt::MouseButtons held = Qt::NoButton)
{
    Mouse(widget, QEvent::MouseMove, position, Qt::NoButton, held);
}

inline void DoubleClick(QWidget* widget, QPoint position, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(widget, QEvent::MouseButtonDblClick, position, button, button);
}

// notches: positive forward, negative backward.
inline void Wheel(QWidget* widget, QPoint position, int notches)
{
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

inline void Plain(QObject* receiver, QEvent::Type type)
{
    QEvent event(type);
    QApplication::sendEvent(receiver, &event);
}

} // namespace GridEvents
