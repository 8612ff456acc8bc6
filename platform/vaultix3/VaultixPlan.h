#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The record plan as the stand-in reads it from the organisation folder: backup.xml's channels
// and backupPeriod.xml's week. It records nothing; it reports what a real program would record.
class VaultixPlan
{
public:
    explicit VaultixPlan(QString organisationDir);

    // Re-reads both files; journal lines describing the result, errors included.
    QStringList Load();
    // "due <device>:<channel> <name>" for every plan channel when now falls in a period of its
    // day, else one line saying nothing is due.
    QStringList DueNow(const QDateTime& now) const;

private:
    struct Channel {
        int devId = 0;
        int channelNo = 0;
        QString name;
    };
    struct Period {
        int startTime_s = 0;
        int endTime_s = 0;
        int type = 0;
    };

    QString m_strOrgDir;
    QList<Channel> m_channels;
    QList<Period> m_week[7];
};
