#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The record plan as the program reads it from the organisation folder: backup.xml's channels
// and general values, and backupPeriod.xml's week.
class VaultixPlan
{
public:
    // Recording kinds of a period, as bits of its type.
    enum Kind { kAlarm = 1, kMotion = 2, kRegular = 4 };

    struct Channel
    {
        int devId = 0;
        int channelNo = 0;
        QString name;
    };
    // A plan channel with the kinds of the periods of its day around a moment (0: none).
    struct DueChannel
    {
        Channel channel;
        int kinds = 0;
    };

    explicit VaultixPlan(QString organisationDir);

    // Re-reads both files; journal lines describing the result, errors included.
    QStringList Load();
    // Every video channel of the plan, with the kinds due at that moment.
    QList<DueChannel> ChannelsAt(const QDateTime& now) const;
    // "due <device>:<channel> <name>" for every due channel, or one line saying none is.
    QStringList DueLines(const QDateTime& now) const;

    // Minutes of video in each file; at least one.
    int PacketTime_min() const { return m_nPacketTime_min; }
    // Minutes an alarm or motion recording goes on after the event ended; at least one.
    int LinkPacketTime_min() const { return m_nLinkPacketTime_min; }
    // Days a recording is kept; 0 keeps every recording.
    int ReserveTime_days() const { return m_nReserveTime_days; }
    // Whether the oldest recordings make room when the disk is full.
    bool Cover() const { return m_bCover; }

private:
    struct Period
    {
        int startTime_s = 0;
        int endTime_s = 0;
        int type = 0;
    };

    QString m_strOrgDir;
    QList<Channel> m_channels;
    QList<Period> m_week[7];
    int m_nPacketTime_min = 15;
    int m_nLinkPacketTime_min = 1;
    int m_nReserveTime_days = 5;
    bool m_bCover = false;
};
