/*
 * Carries a clip request from the owning thread to a pool worker and back. The worker leaves its
 * result in a locked list and queues TakeFinished, which stores the clip and emits the signal on
 * the owning thread.
 */
#include "ClipCache.h"

#include "H264ClipEncoder.h"
#include "PoolHandOff.h"

#include <QMetaObject>

#include <functional>

ClipCache::ClipCache(QObject* parent)
    : QObject(parent)
{
    // Leave a core for serving while clips are encoded.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

ClipCache::~ClipCache()
{
    // Drops the encodings not yet started, then waits for the running ones, which still use this
    // object.
    m_pool.clear();
    m_pool.waitForDone();
}

std::shared_ptr<const EncodedClip> ClipCache::Find(const ClipKey& key) const
{
    return m_clips.value(key);
}

void ClipCache::Request(const ClipKey& key)
{
    // A failed clip is in neither set, so it can be requested again.
    if (m_clips.contains(key) || m_pending.contains(key))
        return;
    m_pending.insert(key);
    // The destructor waits for the pool, and a queued call to a destroyed object is dropped, so
    // `this` outlives both uses below.
    std::function<void()> encode = [this, key] {
        PoolHandOff::Take();
        auto clip = std::make_shared<EncodedClip>();
        Finished finished{key, nullptr, QString()};
        if (H264ClipEncoder::Encode(key, clip.get(), &finished.error))
            finished.clip = std::move(clip);
        {
            std::lock_guard<std::mutex> lock(m_finishedLock);
            m_finished.append(std::move(finished));
        }
        QMetaObject::invokeMethod(this, "TakeFinished", Qt::QueuedConnection);
    };
    PoolHandOff::Publish();
    m_pool.start(std::move(encode));
}

void ClipCache::TakeFinished()
{
    QList<Finished> finished;
    {
        std::lock_guard<std::mutex> lock(m_finishedLock);
        // Swapping keeps the lock short and lets the signals run without it. A queued call whose
        // results an earlier one took finds an empty list.
        finished.swap(m_finished);
    }
    for (const Finished& one : std::as_const(finished)) {
        m_pending.remove(one.key);
        if (!one.clip) {
            emit clipFailed(one.key, one.error);
            continue;
        }
        m_clips.insert(one.key, one.clip);
        emit clipReady(one.key);
    }
}
