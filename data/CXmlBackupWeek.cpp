/*
 * Creates and looks up the periods of a day, which the day's list owns. AddPeriod does not check
 * the index for duplicates, and GetPeriod then finds the earlier one.
 */
#include "CXmlBackupWeek.h"

CXmlBackupPeriod* CXmlBackupWeek::AddPeriod(int index, int status, int startTime, int endTime, int type)
{
    auto period = std::make_unique<CXmlBackupPeriod>();
    period->index = index;
    period->Status = status;
    period->StartTime = startTime;
    period->EndTime = endTime;
    period->type = type;
    return m_periods.Append(std::move(period));
}

CXmlBackupPeriod* CXmlBackupWeek::GetPeriod(int index) const
{
    return m_periods.Find([index](const CXmlBackupPeriod& period) { return period.index == index; });
}
