#include "VaultixPlan.h"

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

VaultixPlan::VaultixPlan(QString organisationDir)
    : m_strOrgDir(std::move(organisationDir))
{
}

QStringList VaultixPlan::Load()
{
    QStringList journal;
    m_channels.clear();
    for (auto& day : m_week)
        day.clear();

    CXmlBackUpManager channels;
    const QString channelFile = m_strOrgDir + QStringLiteral("/backup.xml");
    if (const int rc = channels.Load(channelFile); rc != 0)
        journal << QStringLiteral("plan error %1 reading %2").arg(rc).arg(channelFile);
    for (auto* c = channels.GetFirstChannel(); c; c = channels.GetNextChannel())
        m_channels.append({c->DevID, c->ChannelNo, QString::fromUtf8(c->name)});

    CXmlBackupPeriodTimeManager week;
    const QString weekFile = m_strOrgDir + QStringLiteral("/backupPeriod.xml");
    if (const int rc = week.Load(weekFile); rc != 0)
        journal << QStringLiteral("plan error %1 reading %2").arg(rc).arg(weekFile);
    int periods = 0;
    for (int day = 0; day < 7; ++day) {
        CXmlBackupWeek* w = week.GetWeek(day);
        if (!w)
            continue;
        for (const auto& p : w->Periods()) {
            m_week[day].append({p->StartTime, p->EndTime, p->type});
            ++periods;
        }
    }
    journal << QStringLiteral("plan channels=%1 periods=%2").arg(m_channels.size()).arg(periods);
    return journal;
}

QStringList VaultixPlan::DueNow(const QDateTime& now) const
{
    const int day = now.date().dayOfWeek() % 7; // Sunday is 0 in the plan
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    bool inPeriod = false;
    for (const Period& p : m_week[day])
        inPeriod = inPeriod || (second >= p.startTime_s && second < p.endTime_s);
    if (!inPeriod || m_channels.isEmpty())
        return {QStringLiteral("due none")};
    QStringList lines;
    for (const Channel& c : m_channels)
        lines << QStringLiteral("due %1:%2 %3").arg(c.devId).arg(c.channelNo).arg(c.name);
    return lines;
}
