#include "BackupStatusFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
constexpr int kFields = 5;
// Texts from devices and users could hold the separators.
QString Field(QString text)
{
    return text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}
} // namespace

QString BackupStatusFilePath(const QString& recordFolder)
{
    return recordFolder + QStringLiteral("/Vaultix3.status");
}

bool WriteBackupStatus(const QString& path, const QList<BackupChannelStatus>& channels)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const BackupChannelStatus& c : channels) {
        const QString line = QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                                 .arg(c.devId)
                                 .arg(c.channel)
                                 .arg(Field(c.label), Field(c.state), Field(c.file));
        file.write(line.toUtf8());
    }
    return file.commit();
}

QList<BackupChannelStatus> ReadBackupStatus(const QString& path)
{
    QList<BackupChannelStatus> channels;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return channels;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        if (fields.size() != kFields)
            continue;
        bool devOk = false;
        bool channelOk = false;
        BackupChannelStatus c;
        c.devId = fields[0].toInt(&devOk);
        c.channel = fields[1].toInt(&channelOk);
        if (!devOk || !channelOk)
            continue;
        c.label = fields[2];
        c.state = fields[3];
        c.file = fields[4];
        channels << c;
    }
    return channels;
}
