#pragma once

#include "EncodedClip.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QThreadPool>
#include <memory>

// Encoded loops by what they show. A clip is encoded once, on a worker, the first time a stream
// asks for it; every later stream of that device channel plays the same bytes, so serving many
// channels costs socket writes only.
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
    QThreadPool m_pool;
    QHash<ClipKey, std::shared_ptr<const EncodedClip>> m_clips;
    QSet<ClipKey> m_pending;
};
