#include "VaultixPlan.h"

#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"

#include <algorithm>

namespace {
// The record-plan page stores video channels with this type; ports are not recorded.
constexpr int kVideoChannelType = 2;
} // namespace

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
    int ports = 0;
    for (auto* c = channels.GetFirstChannel(); c; c = channels.GetNextChannel()) {
        if (c->channeltype == kVideoChannelType)
            m_channels.append({c->DevID, c->ChannelNo, QString::fromUtf8(c->name)});
        else
            ++ports;
    }
    // A file written by hand may hold nonsense; a packet of no length would open a file a frame.
    m_nPacketTime_min = std::max(1, channels.PacketTime);
    m_nLinkPacketTime_min = std::max(1, channels.Linkpackettime);
    m_nReserveTime_days = std::max(0, channels.Reservetime);
    m_bCover = channels.Cover;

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
    journal << QStringLiteral("plan packet=%1min link=%2min keep=%3days cover=%4")
                   .arg(m_nPacketTime_min)
                   .arg(m_nLinkPacketTime_min)
                   .arg(m_nReserveTime_days)
                   .arg(m_bCover ? 1 : 0);
    if (ports > 0)
        journal << QStringLiteral("plan ports=%1 not recorded").arg(ports);
    return journal;
}

QList<VaultixPlan::DueChannel> VaultixPlan::ChannelsAt(const QDateTime& now) const
{
    const int day = now.date().dayOfWeek() % 7; // Sunday is 0 in the plan
    const int second = now.time().msecsSinceStartOfDay() / 1000;
    int kinds = 0;
    for (const Period& p : m_week[day])
        if (second >= p.startTime_s && second < p.endTime_s)
            kinds |= p.type & (kAlarm | kMotion | kRegular);
    QList<DueChannel> due;
    for (const Channel& c : m_channels)
        due.append({c, kinds});
    return due;
}

QStringList VaultixPlan::DueLines(const QDateTime& now) const
{
    QStringList lines;
    for (const DueChannel& d : ChannelsAt(now))
        if (d.kinds != 0)
            lines << QStringLiteral("due %1:%2 %3").arg(d.channel.devId).arg(d.channel.channelNo).arg(d.channel.name);
    if (lines.isEmpty())
        lines << QStringLiteral("due none");
    return lines;
}
