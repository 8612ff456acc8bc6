#include "CStorageInfoDb.h"

#include "CGlobalContext.h"
#include "DiskSpace.h"
#include "FixedText.h"
#include "SqlStatement.h"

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
    QSqlQuery query(m_connections.Database());
    ExecBound(query, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (id INTEGER PRIMARY KEY AUTOINCREMENT,devID INTEGER NOT NULL, "
                                    "ip VARCHAR(256) NOT NULL,channelNo INTEGER NOT NULL, startTime INTEGER NOT NULL, "
                                    "endTime INTEGER NOT NULL, recordType INTEGER NOT NULL, filesize INTEGER NOT NULL, "
                                    "fileDriver VARCHAR(256) NOT NULL,filePath VARCHAR(256) NOT NULL)")
                         .arg(TableName(kind)));
}

int CStorageInfoDb::Select(const Query_Condition_t& condition, QList<StoredFile>& files)
{
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 from %2 where devID=? and channelNo=? and recordType=? and startTime<=? "
                                       "and endTime>=? limit ?")
                            .arg(kFileColumns, TableName(TableKindOf(condition.bPicture, condition.nRecordType)));
    // A negative maximum would mean "no limit" to SQLite and overrun the caller's array.
    if (!ExecBound(rows, sql,
                   {condition.lDevID, condition.nChannel, condition.nRecordType, condition.tEnd, condition.tBegin,
                    qMax(condition.nMaxCount, 0)}))
        return -1;
    return ReadFiles(rows, files);
}

int CStorageInfoDb::SelectOldestUnder(const QString& folder, int kind, const StoredFile* after, int limit,
                                      QList<StoredFile>& files)
{
    QSqlQuery rows(m_connections.Database());
    rows.setForwardOnly(true);
    const qint64 afterStart = after ? after->entry.tBegin : LLONG_MIN;
    const qint64 afterRow = after ? after->nRowId : LLONG_MIN;
    const QString sql = QStringLiteral("SELECT %1 from %2 where instr(filePath, ?)=1 and (startTime>? or (startTime=? and id>?)) "
                                       "order by startTime, id limit ?")
                            .arg(kFileColumns, TableName(kind));
    if (!ExecBound(rows, sql, {folder + QLatin1Char('/'), afterStart, afterStart, afterRow, limit}))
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
    return ExecBound(query,
                     QStringLiteral("INSERT INTO %1 (devID,ip,channelNo,startTime,endTime,recordType,fileSize,fileDriver,filePath)"
                                    "VALUES(?,?,?,?,?,?,?,?,?)")
                         .arg(TableName(TableKindOf(entry.bPicture, entry.nRecordType))),
                     {entry.lDevID, QString::fromUtf8(FixedText(entry.szDevAddress)), int(entry.nChannel), entry.tBegin,
                      entry.tEnd, int(entry.nRecordType), entry.nFileSize, drive, path});
}

void CStorageInfoDb::Delete(const QString& path, int kind)
{
    QSqlQuery query(m_connections.Database());
    ExecBound(query, QStringLiteral("DELETE from %1 where filePath=?").arg(TableName(kind)), {path});
}

void CStorageInfoDb::ReleaseThisThread()
{
    m_connections.ReleaseThisThread();
}

void CStorageInfoDb::Close()
{
    m_connections.Close();
}
