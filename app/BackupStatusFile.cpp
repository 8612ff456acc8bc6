/*
 * Keeps the channel states of the backup program in a text file. BackupStatusText makes the text
 * for both writers: WriteBackupStatus swaps in a new file, and RewriteBackupStatusInPlace writes
 * over the old bytes. ReadBackupStatus takes the lines apart again and relies on Field having kept
 * tabs and line feeds out of the texts.
 */
#include "BackupStatusFile.h"

#include "FileReplace.h"

#include <QFile>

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

QByteArray BackupStatusText(const QList<BackupChannelStatus>& channels)
{
    QByteArray text;
    // The three texts go into one arg call, which fills them in a single pass: a label holding
    // "%5" stays as it is and is not replaced by the file name.
    for (const BackupChannelStatus& c : channels)
        text += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                    .arg(c.devId)
                    .arg(c.channel)
                    .arg(Field(c.label), Field(c.state), Field(c.file))
                    .toUtf8();
    return text;
}

bool WriteBackupStatus(const QString& path, const QList<BackupChannelStatus>& channels, QString* why)
{
    const FileReplaceError error = ReplaceFileContents(path, BackupStatusText(channels));
    if (why)
        *why = error;
    return error.isEmpty();
}

bool RewriteBackupStatusInPlace(const QString& path, const QList<BackupChannelStatus>& channels, QString* why)
{
    QString error;
    QFile file(path);
    // Neither truncated nor buffered: the bytes go over the old ones in one write.
    if (file.open(QIODevice::ReadWrite | QIODevice::Unbuffered | QIODevice::ExistingOnly)) {
        // Read for its length and to be put back if the write fails; reading leaves the position
        // at the end, hence the seek to 0 below.
        const QByteArray old = file.readAll();
        QByteArray text = BackupStatusText(channels);
        if (text.size() > old.size()) {
            error = QStringLiteral("the new status is longer than the old");
        } else {
            // An old file of 100 bytes and a text of 80 give 20 line feeds; without them the tail
            // of the old lines would still be read.
            text.append(old.size() - text.size(), '\n');
            if (!file.seek(0) || !WriteWhole(file, text.constData(), text.size())) {
                error = file.errorString();
                // What went over the old bytes goes back, so the file says one thing.
                if (file.seek(0))
                    WriteWhole(file, old.constData(), old.size());
            }
        }
    } else {
        error = file.errorString();
    }
    if (why)
        *why = error;
    return error.isEmpty();
}

QList<BackupChannelStatus> ReadBackupStatus(const QString& path)
{
    QList<BackupChannelStatus> channels;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return channels;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Drops the padding and the empty piece after the last line feed too.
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
