#pragma once

#include "CSqliteConnections.h"
#include "PlaybackRecords.h"
#include "SqlStatement.h"

#include <QList>
#include <QString>

// Tables of the recording index, by kind.
enum StorageTableKind {
    STORAGE_MANUAL_RECORD = 0, // "ManualRecord": recordings the operator started
    STORAGE_TIME_RECORD = 1,   // "TimeRecord": recordings of every other type
    STORAGE_PICTURE = 2,       // "Picture"
};

// One indexed file as read from its table.
struct StoredFile
{
    qint64 nRowId = 0;
    QString strPath;          // whole, even where the entry's field has to cut it
    Record_File_Info_t entry; // marked as coming from the local index
};

// The database part of the recording index: StoryageInfo.db of the organisation folder, one
// row per recording or picture file with its device, channel, time span, type, size (KB),
// drive (the mount root holding it) and path. Usable from any thread.
class CStorageInfoDb
{
public:
    CStorageInfoDb();

    // "Picture" for pictures, else "ManualRecord" for manual recordings and "TimeRecord" for
    // every other type.
    static int TableKindOf(bool picture, int recordType);

    // False when the database does not open; a missing organisation folder is reported and
    // opens nothing. A damaged file is set aside and a new one opened (CSqliteConnections::Open).
    bool Open();
    // The name the last Open kept a damaged StoryageInfo.db under, else empty.
    QString FileSetAside() const { return m_connections.KeptAs(); }
    // The table of that kind and its indexes, unless they exist.
    void CreateTable(int kind);
    // The rows of the condition's device, channel and type whose span overlaps the searched
    // one, at most the condition's maximum, in the table's order; -1 when the statement fails.
    int Select(const Query_Condition_t& condition, QList<StoredFile>& files);
    // Up to limit rows whose path lies in the folder, oldest start first, beginning after the
    // given row (from the oldest when null); -1 when the statement fails.
    int SelectOldestUnder(const QString& folder, int kind, const StoredFile* after, int limit,
                          QList<StoredFile>& files);
    bool Insert(const Record_File_Info_t& entry);
    // Every row of that path in the table of that kind.
    void Delete(const QString& path, int kind);
    // The statements Select, SelectOldestUnder and Delete run; the tests look at their query
    // plans.
    static BoundStatement SelectStatement(const Query_Condition_t& condition);
    static BoundStatement OldestUnderStatement(const QString& folder, int kind, const StoredFile* after, int limit);
    static BoundStatement DeleteStatement(const QString& path, int kind);
    // Drops the calling thread's connection; the clean-up worker calls it before it ends.
    void ReleaseThisThread();
    void Close();

private:
    CSqliteConnections m_connections;
};
