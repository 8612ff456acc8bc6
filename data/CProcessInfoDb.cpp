#include "CProcessInfoDb.h"

#include "CGlobalContext.h"
#include "FixedText.h"
#include "LogTimeText.h"

#include <QDateTime>
#include <QSqlRecord>

namespace {

const QString kAlarmPrefix = QStringLiteral("alarm");
const QString kOperationPrefix = QStringLiteral("operater");

// Disk full, disk error and disconnection concern the whole device, whatever channel a search
// names.
bool IsDeviceWideAlarm(int alarmType)
{
    return alarmType == 4 || alarmType == 5 || alarmType == 7;
}

// The moment a number of calendar days before another, in seconds.
qint64 DaysBefore(qint64 seconds, int days)
{
    return QDateTime::fromSecsSinceEpoch(seconds).addDays(-days).toSecsSinceEpoch();
}

} // namespace

CProcessInfoDb::CProcessInfoDb()
    : m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
    , m_connections(QStringLiteral("ProcessInfo"))
{
    m_cleanupThread.SetThreadFunc(&CProcessInfoDb::CleanupThreadFunc, this);
    m_deferredThread.SetThreadFunc(&CProcessInfoDb::DeferredWriterFunc, this);
}

CProcessInfoDb::~CProcessInfoDb()
{
    StopDeferredWriter();
    StopCleanup();
    Close();
}

void CProcessInfoDb::SetCurrentUser(const QString& userName)
{
    m_strCurrentUser = userName;
}

QString CProcessInfoDb::CurrentUser() const
{
    return m_strCurrentUser;
}

void CProcessInfoDb::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

void CProcessInfoDb::SetCleanupTick(int tick_ms)
{
    m_nCleanupTick_ms = tick_ms;
}

void CProcessInfoDb::SetDeferredWritePeriods(int tick_ms, qint64 age_s)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_nDeferredTick_ms = tick_ms;
    m_nDeferredWriteAge_s = age_s;
}

bool CProcessInfoDb::Open()
{
    const QString folder = CGlobalContext::GetInstance()->m_strOrgPath;
    bool opened = false;
    if (folder.isEmpty())
        qWarning("The log database is not opened: the organisation folder is missing");
    else
        opened = m_connections.Open(folder + QStringLiteral("/ProcessInfo.db"));

    if (!m_cleanupThread.isRunning()) {
        {
            std::lock_guard<std::mutex> lock(m_cleanupMutex);
            m_bStopCleanup = false;
        }
        m_nLastCleanup = 0;
        m_bCleanupEnded = false;
        m_cleanupThread.start(QThread::InheritPriority);
    }
    if (!m_deferredThread.isRunning()) {
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            m_bStopDeferred = false;
        }
        m_deferredThread.start(QThread::InheritPriority);
    }
    return opened;
}

void CProcessInfoDb::CreateTables()
{
    const QString user = CurrentUser();
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, devID INTEGER NOT NULL, "
                        "channelNo INTEGER NOT NULL, alarmType INTEGER NOT NULL, receiveTime datetime)")
             .arg(AlarmTable(user)),
         {});
    Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1(id INTEGER PRIMARY KEY AUTOINCREMENT, receiveTime datetime, "
                        "description VARCHAR(256) NOT NULL)")
             .arg(OperationTable(user)),
         {});
    // Every search, deletion and clean-up names the receive time or the device; an index for
    // each keeps them from reading the whole table, and rows still come in the order they
    // arrived. The device's index also holds the type and channel, so a search for them
    // passes over the device's other rows without reading the table; an index per
    // combination would cost every insert a page write more each.
    // Made at every opening, so a file of an earlier version gains them and keeps its rows.
    const QSqlDatabase db = m_connections.Database();
    CreateIndex(db, kAlarmPrefix + user, QStringLiteral("time"), QStringLiteral("receiveTime"));
    CreateIndex(db, kAlarmPrefix + user, QStringLiteral("device_time_type_channel"),
                QStringLiteral("devID, receiveTime, alarmType, channelNo"));
    for (const char* replaced : {"device_time", "device_type_time", "device_channel_time"})
        DropIndex(db, kAlarmPrefix + user, QString::fromLatin1(replaced));
    CreateIndex(db, kOperationPrefix + user, QStringLiteral("time"), QStringLiteral("receiveTime"));
}

bool CProcessInfoDb::InsertAlarm(Alarm_Log_Entry_t entry)
{
    // Written at once, not queued: an alarm row must survive a crash right after it came.
    QSqlQuery query(m_connections.Database());
    return ExecBound(query, AlarmInsert(entry));
}

bool CProcessInfoDb::InsertOperation(Operate_Log_Record_t record)
{
    if (!record.pEntry)
        return false;
    QSqlQuery query(m_connections.Database());
    return ExecBound(query, OperationInsert(record));
}

BoundStatement CProcessInfoDb::AlarmInsert(const Alarm_Log_Entry_t& entry) const
{
    // The device id is kept as the unsigned number its 32 bits give.
    return {QStringLiteral("INSERT INTO %1(devID,channelNo,alarmType,receiveTime)VALUES(?,?,?,?)")
                .arg(AlarmTable(CurrentUser())),
            {qint64(quint32(entry.nDevId)), int(entry.nChannel), int(entry.nAlarmType), LogTimeText(entry.nAlarmTime)}};
}

BoundStatement CProcessInfoDb::OperationInsert(const Operate_Log_Record_t& record) const
{
    return {QStringLiteral("INSERT INTO %1(receiveTime , description)VALUES(?,?)").arg(OperationTable(CurrentUser())),
            {LogTimeText(record.pEntry ? record.pEntry->nAlarmTime : 0),
             QString::fromUtf8(FixedText(record.szDescription))}};
}

void CProcessInfoDb::QueueStatement(const BoundStatement& statement)
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queue.append(statement);
}

bool CProcessInfoDb::FlushQueue()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return WriteQueueLocked(m_clock());
}

int CProcessInfoDb::QueuedStatements()
{
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return static_cast<int>(m_queue.size());
}

bool CProcessInfoDb::DeleteAlarmsOfDevice(int deviceId)
{
    return Exec(QStringLiteral("DELETE from %1 where devID=?").arg(AlarmTable(CurrentUser())), {deviceId});
}

bool CProcessInfoDb::DeleteAlarm(Alarm_Log_Entry_t entry)
{
    return Exec(
        QStringLiteral("DELETE from %1 where devID=? and channelNo=? and alarmType=? and receiveTime=?")
            .arg(AlarmTable(CurrentUser())),
        {qint64(quint32(entry.nDevId)), int(entry.nChannel), int(entry.nAlarmType), LogTimeText(entry.nAlarmTime)});
}

bool CProcessInfoDb::DeleteOperation(qint64 time)
{
    return Exec(QStringLiteral("DELETE from %1 where receiveTime=?").arg(OperationTable(CurrentUser())),
                {LogTimeText(time)});
}

void CProcessInfoDb::DropTables(const QString& userName)
{
    Exec(QStringLiteral("DROP TABLE %1").arg(AlarmTable(userName)), {});
    Exec(QStringLiteral("DROP TABLE %1").arg(OperationTable(userName)), {});
}

BoundStatement CProcessInfoDb::AlarmSearch(const Alarm_Log_Query_t& query) const
{
    if (query.nDevID < 0)
        return {};
    QString sql =
        QStringLiteral("SELECT devID, channelNo, alarmType, receiveTime from %1 where receiveTime>=? and receiveTime<?")
            .arg(AlarmTable(UserOrCurrent(query.strUser)));
    QVariantList values{LogTimeText(query.tStart), LogTimeText(query.tEnd)};
    if (query.nAlarmType != ALARM_TYPE_ANY) {
        sql += QStringLiteral(" and alarmType=?");
        values << query.nAlarmType;
    }
    if (query.nDevID > 0) {
        sql += QStringLiteral(" and devID=?");
        values << query.nDevID;
        if (query.nChannel != -1 && !IsDeviceWideAlarm(query.nAlarmType)) {
            sql += QStringLiteral(" and channelNo=?");
            values << query.nChannel;
        }
    }
    // A negative limit would mean "no limit" to SQLite and overrun the caller's array.
    sql += QStringLiteral(" limit ?");
    values << qMax(query.nMax, 0);
    return {sql, values};
}

int CProcessInfoDb::QueryAlarms(Alarm_Log_Query_t query)
{
    if (!query.pRecords || query.nDevID < 0)
        return -1;
    FlushQueue();
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    if (!ExecBound(rows, AlarmSearch(query)))
        return -1;
    int count = 0;
    while (rows.next()) {
        Alarm_Log_Entry_t& entry = query.pRecords[count++];
        entry.nDevId = static_cast<int32_t>(rows.value(0).toLongLong());
        entry.nChannel = static_cast<uint8_t>(rows.value(1).toInt());
        entry.nAlarmType = static_cast<uint8_t>(rows.value(2).toInt());
        entry.nAlarmTime = LogTimeFromText(rows.value(3).toString());
    }
    return count;
}

BoundStatement CProcessInfoDb::OperationSearch(const Operate_Log_Query_t& query) const
{
    return {QStringLiteral("SELECT receiveTime, description from %1 where receiveTime>=? and receiveTime<? limit ?")
                .arg(OperationTable(UserOrCurrent(query.strUser))),
            {LogTimeText(query.tStart), LogTimeText(query.tEnd), qMax(query.nMax, 0)}};
}

int CProcessInfoDb::QueryOperations(Operate_Log_Query_t query)
{
    if (!query.pRecords)
        return -1;
    FlushQueue();
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    if (!ExecBound(rows, OperationSearch(query)))
        return -1;
    int count = 0;
    while (rows.next()) {
        Operate_Log_Record_t& record = query.pRecords[count++];
        if (record.pEntry)
            record.pEntry->nAlarmTime = LogTimeFromText(rows.value(0).toString());
        CopyFixedText(record.szDescription, rows.value(1).toString().toUtf8());
    }
    return count;
}

void CProcessInfoDb::Close()
{
    FlushQueue();
    m_connections.Close();
}

void CProcessInfoDb::StopCleanup()
{
    {
        std::lock_guard<std::mutex> lock(m_cleanupMutex);
        m_bStopCleanup = true;
    }
    m_cleanupWake.notify_all();
    m_cleanupThread.wait();
    // Pairs with the store at the end of the loop: QThread::wait orders the loop's last steps
    // before this point too, but through primitives a thread checker cannot follow.
    m_bCleanupEnded.load(std::memory_order_acquire);
}

void CProcessInfoDb::StopDeferredWriter()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_bStopDeferred = true;
    }
    m_deferredWake.notify_all();
    m_deferredThread.wait();
    FlushQueue();
}

void CProcessInfoDb::DeferredWriterFunc(void* self)
{
    static_cast<CProcessInfoDb*>(self)->RunDeferredWriter();
}

void CProcessInfoDb::RunDeferredWriter()
{
    while (WaitDeferredTick()) {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        const qint64 now = m_clock();
        // The last write starts at 0, so the first look at a filled queue writes it.
        if (!m_queue.isEmpty() && now - m_nLastDeferredWrite > m_nDeferredWriteAge_s)
            WriteQueueLocked(now);
    }
    m_connections.ReleaseThisThread();
}

bool CProcessInfoDb::WaitDeferredTick()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    m_deferredWake.wait_for(lock, std::chrono::milliseconds(m_nDeferredTick_ms), [this] { return m_bStopDeferred; });
    return !m_bStopDeferred;
}

bool CProcessInfoDb::WriteQueueLocked(qint64 now)
{
    if (m_queue.isEmpty())
        return true;
    QSqlDatabase db = m_connections.Database();
    const bool inTransaction = db.transaction();
    bool allWritten = true;
    {
        QSqlQuery query(db);
        for (const BoundStatement& statement : std::as_const(m_queue))
            allWritten = ExecBound(query, statement) && allWritten;
    }
    m_nLastDeferredWrite = now;
    if (inTransaction && !db.commit()) {
        // Nothing of the batch landed (another connection held the file too long): it stays
        // queued for the next write.
        db.rollback();
        return false;
    }
    // A statement that failed on its own (or on a closed database) is not tried again.
    m_queue.clear();
    return allWritten;
}

void CProcessInfoDb::CleanupThreadFunc(void* self)
{
    static_cast<CProcessInfoDb*>(self)->RunCleanupLoop();
}

void CProcessInfoDb::RunCleanupLoop()
{
    int tick = 0;
    for (;;) {
        if (++tick < kTicksPerCheck) {
            if (!WaitTick())
                break;
            continue;
        }
        tick = 0;
        const qint64 now = m_clock();
        // The last clean-up starts at 0, so the first look at the clock cleans up.
        if (now - m_nLastCleanup > kCleanupInterval_s) {
            Cleanup(now);
            m_nLastCleanup = now;
            ++m_nCleanupsDone;
        }
    }
    m_connections.ReleaseThisThread();
    m_bCleanupEnded.store(true, std::memory_order_release);
}

bool CProcessInfoDb::WaitTick()
{
    std::unique_lock<std::mutex> lock(m_cleanupMutex);
    m_cleanupWake.wait_for(lock, std::chrono::milliseconds(m_nCleanupTick_ms), [this] { return m_bStopCleanup; });
    return !m_bStopCleanup;
}

void CProcessInfoDb::Cleanup(qint64 now)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString user = CurrentUser();
    Exec(QStringLiteral("DELETE from %1 where receiveTime<=?").arg(OperationTable(user)),
         {LogTimeText(DaysBefore(now, context->m_nSystemLogSaveTime))});
    Exec(QStringLiteral("DELETE from %1 where receiveTime<=?").arg(AlarmTable(user)),
         {LogTimeText(DaysBefore(now, context->m_nAlarmLogSaveTime))});
}

QString CProcessInfoDb::AlarmTable(const QString& userName)
{
    return QuoteSqlIdentifier(kAlarmPrefix + userName);
}

QString CProcessInfoDb::OperationTable(const QString& userName)
{
    return QuoteSqlIdentifier(kOperationPrefix + userName);
}

QString CProcessInfoDb::UserOrCurrent(const QString& userName) const
{
    return userName.isEmpty() ? CurrentUser() : userName;
}

bool CProcessInfoDb::Exec(const QString& sql, const QVariantList& values)
{
    // Deletions and drops also concern the rows still queued.
    FlushQueue();
    QSqlQuery query(m_connections.Database());
    return ExecBound(query, sql, values);
}
