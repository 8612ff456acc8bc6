#include "HeapTrimAfterCloses.h"

HeapTrimAfterCloses::HeapTrimAfterCloses(std::function<void()> trim, int period_ms)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(period_ms);
    QObject::connect(&m_timer, &QTimer::timeout, std::move(trim));
}

void HeapTrimAfterCloses::StreamClosed()
{
    // Run on the timer's thread; dropped unrun if the timer is gone by then.
    QMetaObject::invokeMethod(
        &m_timer,
        [this] {
            if (!m_timer.isActive())
                m_timer.start();
        },
        Qt::QueuedConnection);
}
