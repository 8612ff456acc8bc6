/*
 * Filters the events of both windows and runs the callback when a resize leaves them overlapping;
 * events are passed on, not swallowed.
 */
#include "OverlapWatch.h"

#include <QEvent>

OverlapWatch::OverlapWatch(QWidget* first, QWidget* second, std::function<void()> onOverlap)
    : QObject(first)
    , m_first(first)
    , m_second(second)
    , m_onOverlap(std::move(onOverlap))
{
    first->installEventFilter(this);
    second->installEventFilter(this);
}

bool OverlapWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Touching edges do not count: with the second window at x 100, a first one at x 0 may be 100
    // wide, not 101.
    if (event->type() == QEvent::Resize && m_first && m_second && (watched == m_first || watched == m_second) &&
        !m_calling && m_first->isVisible() && m_second->isVisible() && m_first->geometry().intersects(m_second->geometry())) {
        // The callback moves the windows, which brings resizes of its own.
        m_calling = true;
        m_onOverlap();
        m_calling = false;
    }
    return QObject::eventFilter(watched, event);
}
