#include "CStorageInfoDb.h"

#include "CGlobalContext.h"
#include "DiskSpace.h"
#include "FixedText.h"

#include <climits>

namespace {

const char* const kTableNames[] = {"ManualRecord", "TimeRecord", "Picture"};

QString TableName(int kind)
{
    return QLatin1String(kTableNames[qBound(0, kind, 2)]);
}

// The columns every search reads, in the order ReadFiles takes them.
const QString kFileColumns = QStringLiteral("id, devID, channelNo, startTime, endTime, recordType, filesize, filePath");

int ReadFiles(QSqlQuery& rows, QList<StoredFile>& files)
{
    int count = 0;
    while (rows.next()) {
        StoredFile file;
        file.nRowId = rows.value(0).toLongLong();
        file.strPath = rows.value(7).toString();
        Record_File_Info_t& entry = file.entry;
        entry.lDevID = rows.value(1).toInt();
        entry.nChannel = static_cast<uint8_t>(rows.value(2).toInt());
        entry.tBegin = rows.value(3).toInt();
        entry.tEnd = rows.value(4).toInt();
        entry.nRecordType = static_cast<uint8_t>(rows.value(5).toInt());
        entry.nFileSize = rows.value(6).toInt();
        CopyFixedText(entry.szFileName, file.strPath.toUtf8());
        entry.nSource = 1;
        files.append(file);
        ++count;
    }
    return count;
}

} // namespace

CStorageInfoDb::CStorageInfoDb()
    : m_connections(QStringLiteral("StoryageInfo"))
{
}

int CStorageInfoDb::TableKindOf(bool picture, int recordType)
{
    if (picture)
        return STORAGE_PICTURE;
    return recordType == RECORD_TYPE_MANUAL ? STORAGE_MANUAL_RECORD : STORAGE_TIME_RECORD;
}

bool CStorageInfoDb::Open()
{
    const QString folder = CGlobalContext::GetInstance()->m_strOrgPath;
    if (folder.isEmpty()) {
        qWarning("The recording index is not opened: the organisation folder is missing");
        return false;
    }
    return m_connections.Open(folder + QStringLiteral("/StoryageInfo.db"));
}

void CStorageInfoDb::CreateTable(int kind)
{
    const QSqlDatabase db = m_connections.Database();
    const QString table = TableName(kind);
    QSqlQuery query(db);
    ExecBound(query, QStringLiteral(
                         "CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT NULL, "
                         "ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, "
                         "endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT NULL, "
                         "fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)")
                         .arg(table));
    // A search names a channel's span of time, the disk clean-up walks a folder's files by
    // start time and a vanished file's row goes by its path; an index for each keeps them from
    // reading the whole table. Made at every opening, so a file of an earlier version gains them.
    CreateIndex(db, table, QStringLiteral("channel_span"),
                QStringLiteral("devID, channelNo, recordType, startTime, endTime"));
    CreateIndex(db, table, QStringLiteral("start"), QStringLiteral("startTime"));
    CreateIndex(db, table, QStringLiteral("path"), QStringLiteral("filePath"));
}

BoundStatement CStorageInfoDb::SelectStatement(const Query_Condition_t& condition)
{
    // A negative maximum would mean "no limit" to SQLite and overrun the caller's array.
    return {QStringLiteral("SELECT %1 from %2 where devID=? and channelNo=? and recordType=? and startTime<=? "
                           "and endTime>=? limit ?")
                .arg(kFileColumns, TableName(TableKindOf(condition.bPicture, condition.nRecordType))),
            {condition.lDevID, condition.nChannel, condition.nRecordType, condition.tEnd, condition.tBegin,
             qMax(condition.nMaxCount, 0)}};
}

int CStorageInfoDb::Select(const Query_Condition_t& condition, QList<StoredFile>& files)
{
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    if (!ExecBound(rows, SelectStatement(condition)))
        return -1;
    return ReadFiles(rows, files);
}

BoundStatement CStorageInfoDb::OldestUnderStatement(const QString& folder, int kind, const StoredFile* after, int limit)
{
    const qint64 afterStart = after ? after->entry.tBegin : LLONG_MIN;
    const qint64 afterRow = after ? after->nRowId : LLONG_MIN;
    // The pair comparison lets the start-time index (whose entries end with the row id) both
    // find the first row after the given one and give the order.
    return {QStringLiteral("SELECT %1 from %2 where instr(filePath, ?)=1 and (startTime, id)>(?, ?) "
                           "order by startTime, id limit ?")
                .arg(kFileColumns, TableName(kind)),
            {folder + QLatin1Char('/'), afterStart, afterRow, limit}};
}

int CStorageInfoDb::SelectOldestUnder(const QString& folder, int kind, const StoredFile* after, int limit,
                                      QList<StoredFile>& files)
{
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    if (!ExecBound(rows, OldestUnderStatement(folder, kind, after, limit)))
        return -1;
    return ReadFiles(rows, files);
}

bool CStorageInfoDb::Insert(const Record_File_Info_t& entry)
{
    const QString path = QString::fromUtf8(FixedText(entry.szFileName));
    // A path on no drive is stored with an empty drive text; a null one would be NULL.
    QString drive = GetDriveOfPath(path);
    if (drive.isNull())
        drive = QLatin1String("");
    QSqlQuery query(m_connections.Database());
    return ExecBound(
        query,
        QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,fileSize,fileDriver,filePath)"
                       "VALUES(?,?,?,?,?,?,?,?,?)")
            .arg(TableName(TableKindOf(entry.bPicture, entry.nRecordType))),
        {entry.lDevID, QString::fromUtf8(FixedText(entry.szDevAddress)), int(entry.nChannel), entry.tBegin, entry.tEnd,
         int(entry.nRecordType), entry.nFileSize, drive, path});
}

BoundStatement CStorageInfoDb::DeleteStatement(const QString& path, int kind)
{
    return {QStringLiteral("DELETE from %1 where filePath=?").arg(TableName(kind)), {path}};
}

void CStorageInfoDb::Delete(const QString& path, int kind)
{
    QSqlQuery query(m_connections.Database());
    ExecBound(query, DeleteStatement(path, kind));
}

void CStorageInfoDb::ReleaseThisThread()
{
    m_connections.ReleaseThisThread();
}

void CStorageInfoDb::Close()
{
    m_connections.Close();
}
