#pragma once

#include "CXmlBackupWeek.h"
#include "CursorList.h"

#include <QString>

// backupPeriod.xml: the record plan's week of recording periods. Held in memory between a load
// and the saves of the record-plan page, which saves to the path of the last load.
class CXmlBackupPeriodTimeManager
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;

    // Clears the week and remembers the path, even when the file then cannot be read. The
    // periods of each day are numbered from 0 in file order.
    int Load(const QString& path);
    int Save() const;

    void ClearWeeks() { m_weeks.Clear(); }
    CXmlBackupWeek* AddWeek(int weekNo);
    // The first week with that number, or null.
    CXmlBackupWeek* GetWeek(int weekNo) const;

private:
    CursorList<CXmlBackupWeek> m_weeks;
    QString m_strPath;
};
