/*
 * Collects renderers under a lock and repaints them together from one queued call on the batch's
 * own thread.
 */
#include "CRepaintBatch.h"

#include "QtVideoRender.h"

#include <algorithm>

CRepaintBatch::CRepaintBatch(QObject* parent)
    : QObject(parent)
{
}

void CRepaintBatch::Request(QtVideoRender* render)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(render);
        if (m_posted)
            return;
        m_posted = true;
    }
    QMetaObject::invokeMethod(
        this, [this]() { Serve(); }, Qt::QueuedConnection);
}

void CRepaintBatch::Forget(QtVideoRender* render)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), render), m_pending.end());
}

void CRepaintBatch::Serve()
{
    std::vector<QtVideoRender*> pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // List and flag change under one lock, so a request made during the repaints posts a new
        // event; the repaints themselves run unlocked.
        pending.swap(m_pending);
        m_posted = false;
    }
    // Renderers are forgotten on this thread only, so none of these is gone.
    for (QtVideoRender* render : pending)
        render->RepaintNow();
}
