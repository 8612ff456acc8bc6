#pragma once

#include "EncodedClip.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <memory>
#include <mutex>

// Encoded loops by what they show. A clip is encoded once, on a worker, the first time a stream
// asks for it; every later stream of that device channel plays the same bytes, so serving many
// channels costs socket writes only. Owned by and called on one thread (the simulator's main
// thread), which also gets the signals; only the encoding runs on the pool.
class ClipCache : public QObject
{
    Q_OBJECT
public:
    explicit ClipCache(QObject* parent = nullptr);
    ~ClipCache() override;

    // The clip, or null while it is not encoded yet (then Request it).
    std::shared_ptr<const EncodedClip> Find(const ClipKey& key) const;
    void Request(const ClipKey& key);

signals:
    void clipReady(const ClipKey& key);
    void clipFailed(const ClipKey& key, const QString& error);

private:
    // A clip the pool has finished with: null when it could not be encoded.
    struct Finished
    {
        ClipKey key;
        std::shared_ptr<const EncodedClip> clip;
        QString error;
    };

    // Owning thread: keeps what the pool finished and tells the streams.
    Q_INVOKABLE void TakeFinished();

    QThreadPool m_pool;
    QHash<ClipKey, std::shared_ptr<const EncodedClip>> m_clips;
    QSet<ClipKey> m_pending;
    // Filled by the pool, emptied on the owning thread. The pool's results come back through this
    // lock, and only a named queued call crosses through Qt's event queue, so ThreadSanitizer
    // sees every hand-over (it cannot see into Qt's own locks).
    std::mutex m_finishedLock;
    QList<Finished> m_finished;
};
