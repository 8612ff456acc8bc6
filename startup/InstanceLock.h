#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// Keeps a second client from working on the same organisation folder, where both would
// overwrite the same data files and databases.
class InstanceLock
{
public:
    static constexpr int kAcquireWait_ms = 5000;

    explicit InstanceLock(const QString& orgFolder, int wait_ms = kAcquireWait_ms);

    // Waits briefly (a restart after the first-run wizard overlaps its predecessor's exit); shows
    // a message and returns false when another client keeps the folder, or when the lock file
    // cannot be written there (the message then names the file and the system's reason).
    bool Acquire();

private:
    std::unique_ptr<QLockFile> m_lock;
    int m_wait_ms;
};

// The message of a refused lock: another client holds it when there is no problem; otherwise the
// lock file at the path cannot be written, for the system's reason given.
QString LockRefusalText(const QString& lockPath, const QString& problem);
