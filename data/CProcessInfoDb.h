#pragma once

#include "CMyThread.h"
#include "CSqliteConnections.h"
#include "LockedValue.h"
#include "LogQueries.h"
#include "SqlStatement.h"

#include <QList>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The log database ProcessInfo.db of the organisation folder: per local user an alarm table
// ("alarm" + name) and an operation table ("operater" + name), written when alarms and
// operations arrive, searched by the log viewer, and cleared of rows older than the retention
// settings (Logs/AlarmLogSaveTime, Logs/SystemLogSaveTime) by a clean-up thread once a day.
// Usable from any thread: each thread runs its statements on a connection of its own.
class CProcessInfoDb
{
public:
    // Seconds since 1970.
    using Clock = std::function<qint64()>;

    static constexpr int kCleanupTick_ms = 1000;
    // The clean-up looks at the clock on every tenth tick.
    static constexpr int kTicksPerCheck = 10;
    static constexpr qint64 kCleanupInterval_s = 86400;
    // The deferred writer looks at its queue this often, and writes it (all of it, in one
    // transaction) once this long has passed since its last write.
    static constexpr int kDeferredTick_ms = 10000;
    static constexpr qint64 kDeferredWriteAge_s = 30;

    CProcessInfoDb();
    ~CProcessInfoDb();
    CProcessInfoDb(const CProcessInfoDb&) = delete;
    CProcessInfoDb& operator=(const CProcessInfoDb&) = delete;

    // The user whose tables are written, cleaned and searched by default; the data store sets
    // it at login, before Open.
    void SetCurrentUser(const QString& userName);
    QString CurrentUser() const;
    // Tests run the daily clean-up on their own clock and a short tick. Set before Open.
    void SetClock(Clock clock);
    void SetCleanupTick(int tick_ms);
    // Tests shorten the deferred writer's periods. Set before Open.
    void SetDeferredWritePeriods(int tick_ms, qint64 age_s);

    // Opens the organisation folder's ProcessInfo.db and starts the clean-up thread and the
    // deferred writer (also when it did not open). False when it did not open; a missing
    // organisation folder is reported and opens nothing. A damaged file is set aside and a new
    // one opened (CSqliteConnections::Open).
    bool Open();
    // The name the last Open kept a damaged ProcessInfo.db under, else empty.
    QString FileSetAside() const { return m_connections.KeptAs(); }
    // The current user's two tables and their indexes, unless they exist.
    void CreateTables();
    bool InsertAlarm(Alarm_Log_Entry_t entry);
    bool InsertOperation(Operate_Log_Record_t record);
    // The statements the two inserts run, for writing them now or queueing them.
    BoundStatement AlarmInsert(const Alarm_Log_Entry_t& entry) const;
    BoundStatement OperationInsert(const Operate_Log_Record_t& record) const;
    // Any thread: appends a statement to the deferred writer's queue. Queued statements are
    // written in the order they were queued, all together in one transaction; a search, and
    // the writer's stop, write what is queued first, so they are never lost or unseen.
    void QueueStatement(const BoundStatement& statement);
    // Writes every queued statement now, on the calling thread; false when one of them failed.
    bool FlushQueue();
    int QueuedStatements();
    bool DeleteAlarmsOfDevice(int deviceId);
    bool DeleteAlarm(Alarm_Log_Entry_t entry);
    bool DeleteOperation(qint64 time);
    // Removes that user's two tables.
    void DropTables(const QString& userName);
    // Rows written to the query's array (at most nMax, in the table's order), or -1 when there
    // is no array, the device id is negative or the statement fails.
    int QueryAlarms(Alarm_Log_Query_t query);
    int QueryOperations(Operate_Log_Query_t query);
    // The statements the two searches run for a query (an empty text for a negative device
    // id); the tests look at their query plans.
    BoundStatement AlarmSearch(const Alarm_Log_Query_t& query) const;
    BoundStatement OperationSearch(const Operate_Log_Query_t& query) const;
    // Writes what is queued, then closes this store's connections.
    void Close();
    // Ends the clean-up thread and waits for it; it notices at once, or after a running
    // clean-up.
    void StopCleanup();
    // Ends the deferred writer and waits for it, then writes what is still queued.
    void StopDeferredWriter();
    // Clean-ups run since Open; tests wait on it.
    int CleanupsDone() const { return m_nCleanupsDone.load(); }

private:
    static void CleanupThreadFunc(void* self);
    void RunCleanupLoop();
    // Waits one tick; false when the stop flag was set meanwhile.
    bool WaitTick();
    static void DeferredWriterFunc(void* self);
    void RunDeferredWriter();
    // Waits one writer tick; false when the writer's stop flag was set meanwhile.
    bool WaitDeferredTick();
    // The queue lock is held: runs the queued statements in one transaction and empties the
    // queue; false when one failed.
    bool WriteQueueLocked(qint64 now);
    void Cleanup(qint64 now);
    // Table names as SQL identifiers, in double quotes.
    static QString AlarmTable(const QString& userName);
    static QString OperationTable(const QString& userName);
    QString UserOrCurrent(const QString& userName) const;
    bool Exec(const QString& sql, const QVariantList& values);

    CMyThread m_deferredThread;
    bool m_bStopDeferred = false;
    std::condition_variable m_deferredWake;
    CMyThread m_cleanupThread;
    bool m_bStopCleanup = false;
    std::mutex m_cleanupMutex;
    std::condition_variable m_cleanupWake;
    qint64 m_nLastCleanup = 0;
    std::atomic<int> m_nCleanupsDone{0};
    std::atomic<bool> m_bCleanupEnded{false};
    int m_nCleanupTick_ms = kCleanupTick_ms;
    Clock m_clock;
    // Guards the queue, the last deferred write and the writer's stop flag; held across a
    // write, so statements land in the order they were queued and a flush sees all before it.
    std::mutex m_queueMutex;
    QList<BoundStatement> m_queue;
    qint64 m_nLastDeferredWrite = 0;
    int m_nDeferredTick_ms = kDeferredTick_ms;
    qint64 m_nDeferredWriteAge_s = kDeferredWriteAge_s;
    LockedValue<QString> m_strCurrentUser;
    CSqliteConnections m_connections;
};
