#include "ClipCache.h"

#include "H264ClipEncoder.h"

#include <QMetaObject>

ClipCache::ClipCache(QObject* parent)
    : QObject(parent)
{
    // Leave a core for serving while clips are encoded.
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
}

ClipCache::~ClipCache()
{
    m_pool.clear();
    m_pool.waitForDone();
}

std::shared_ptr<const EncodedClip> ClipCache::Find(const ClipKey& key) const
{
    return m_clips.value(key);
}

void ClipCache::Request(const ClipKey& key)
{
    if (m_clips.contains(key) || m_pending.contains(key))
        return;
    m_pending.insert(key);
    // The destructor waits for the pool, and a queued call to a destroyed context is dropped,
    // so `this` outlives both uses below.
    m_pool.start([this, key] {
        auto clip = std::make_shared<EncodedClip>();
        QString error;
        const bool encoded = H264ClipEncoder::Encode(key, clip.get(), &error);
        QMetaObject::invokeMethod(
            this,
            [this, key, clip, encoded, error] {
                m_pending.remove(key);
                if (!encoded) {
                    emit clipFailed(key, error);
                    return;
                }
                m_clips.insert(key, clip);
                emit clipReady(key);
            },
            Qt::QueuedConnection);
    });
}
