#pragma once

#include "CXmlBackupPeriod.h"
#include "CursorList.h"

// One day of the record plan's week with its periods.
class CXmlBackupWeek
{
public:
    explicit CXmlBackupWeek(int weekNo)
        : WeekNo(weekNo)
    {
    }

    CXmlBackupPeriod* AddPeriod(int index, int status, int startTime, int endTime, int type);
    // The first period with that index, or null.
    CXmlBackupPeriod* GetPeriod(int index) const;
    CXmlBackupPeriod* GetFirstPeriod() { return m_periods.First(); }
    CXmlBackupPeriod* GetNextPeriod() { return m_periods.Next(); }
    void ClearPeriods() { m_periods.Clear(); }
    const CursorList<CXmlBackupPeriod>& Periods() const { return m_periods; }

    // 0 Sunday up to 6 Saturday, as the record-plan page numbers the days.
    int WeekNo = 0;

private:
    CursorList<CXmlBackupPeriod> m_periods;
};
