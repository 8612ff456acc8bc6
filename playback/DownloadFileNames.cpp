/*
 * Builds the names and extensions of downloaded files and gets their folder ready. The extension
 * is chosen first and passed into the name functions, which append it unchanged.
 */
#include "DownloadFileNames.h"

#include "CInitLanguage.h"
#include "CaptureFileNames.h"

#include <QDateTime>
#include <QDir>

namespace {

constexpr int kRawStreamFactory = 4;
constexpr int kRecordAvi = 1;
constexpr int kRecordMp4 = 2;

} // namespace

QString DownloadExtension(int devFac, int recordFormat, bool picture)
{
    if (picture)
        return QStringLiteral(".jpg");
    if (devFac != kRawStreamFactory) {
        if (recordFormat == kRecordAvi)
            return QStringLiteral(".avi");
        if (recordFormat == kRecordMp4)
            return QStringLiteral(".mp4");
    }
    return QStringLiteral(".h264");
}

QString DownloadFileName(int devFac, const QString& deviceLabel, int channel, qint64 begin_s, const QString& extension)
{
    return QStringLiteral("00_") + RecordFileName(devFac, deviceLabel, channel, begin_s, extension);
}

QString DownloadRangeName(const QString& address, int channel, qint64 begin_s, qint64 end_s, const QString& extension)
{
    // Channels count from 0, so channel 0 gives "_01_". The end is written as a clock time without
    // its date; only the start carries the day.
    return QStringLiteral("00_") + SafeFileNamePart(address) + QString::asprintf("_%02d_", channel + 1) +
           FileTimeStamp(begin_s) + QLatin1Char('-') +
           QDateTime::fromSecsSinceEpoch(end_s).toString(QStringLiteral("hhmmss")) + extension;
}

const char* PrepareDownloadFolder(const QString& folder)
{
    if (folder.isEmpty())
        return LANG_KEY("PlayBack.No download folder: set the device recording path in the settings.");
    // mkpath also creates missing parent folders and succeeds when the folder already exists, so
    // this can run before each download.
    if (!QDir().mkpath(folder))
        return LANG_KEY("PlayBack.The download folder cannot be made.");
    return nullptr;
}
