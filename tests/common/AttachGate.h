#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

// Once armed, holds a logic module each time it is about to attach a window to a decoder, until
// the test lets it pass (or a minute has gone, so a broken run cannot hang). Pass runs on the
// module's thread, everything else on the test's.
class AttachGate
{
public:
    void Pass()
    {
        QMutexLocker locker(&m_mutex);
        if (!m_armed)
            return;
        ++m_reached;
        const QDeadlineTimer deadline(60000);
        while (m_armed && m_passes < m_reached && m_changed.wait(&m_mutex, deadline)) {
        }
    }
    void Arm()
    {
        QMutexLocker locker(&m_mutex);
        m_armed = true;
        m_reached = 0;
        m_passes = 0;
    }
    int Reached()
    {
        QMutexLocker locker(&m_mutex);
        return m_reached;
    }
    void LetOnePass()
    {
        QMutexLocker locker(&m_mutex);
        ++m_passes;
        m_changed.wakeAll();
    }
    void Disarm()
    {
        QMutexLocker locker(&m_mutex);
        m_armed = false;
        m_changed.wakeAll();
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_armed = false;
    int m_reached = 0;
    int m_passes = 0;
};
