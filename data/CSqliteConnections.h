#pragma once

#include <QMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One SQLite file reached through one Qt connection per thread: a Qt connection must only be
// used on the thread that made it, and the GUI, the message pump and the stores' own workers
// all run statements. Every connection runs in WAL mode, so readers and one writer do not
// block each other, and waits up to a busy timeout for another connection's lock.
//
// A file that is not a database, or is too damaged for its schema to be read, would fail every
// statement and so lose every row written from then on: Open sets it aside and starts a new one.
class CSqliteConnections
{
public:
    static constexpr int kBusyTimeout_ms = 5000;
    static constexpr int kWalCheckpoint_pages = 10000;
    // Each connection's page cache holds at most this much. SQLite's default (2 MB a
    // connection) filled as the log grew, a few hundred bytes per alarm logged, on every thread
    // that runs statements; writes touch a handful of pages and searches read through the
    // system's file cache.
    static constexpr int kPageCache_KiB = 512;

    // Connection names are the base name followed by "/" and a number unique in the process.
    explicit CSqliteConnections(const QString& baseName);
    ~CSqliteConnections();
    CSqliteConnections(const CSqliteConnections&) = delete;
    CSqliteConnections& operator=(const CSqliteConnections&) = delete;

    // Remembers the file and opens the calling thread's connection; false when it does not
    // open (the file stays remembered, so other threads fail the same way). A damaged file is
    // renamed, with its "-wal" and "-shm" files, to "<file>.corrupt-<time>" and a new, empty
    // one is opened in its place; one that cannot be renamed is not opened, so that nothing
    // is written over it.
    bool Open(const QString& filePath);
    // The name the last Open kept a damaged file under, else empty.
    QString KeptAs() const;
    // The calling thread's connection, made on its first use; not open before Open, after
    // Close, or when the file cannot be opened.
    QSqlDatabase Database();
    // Drops the calling thread's connection. A thread that ends drops its connections by
    // itself; workers call this before they end so that nothing outlives the store.
    void ReleaseThisThread();
    // Closes and forgets every thread's connection. No statement may be running.
    void Close();

private:
    QSqlDatabase AddConnection();

    const QString m_strBaseName;
    const quint64 m_nStoreSerial;
    mutable QMutex m_mutex;
    QString m_strFilePath;
    QString m_strKeptAs;
    QStringList m_connectionNames;
};
