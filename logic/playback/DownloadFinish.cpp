#include "DownloadFinish.h"

#include "CMediaFile.h"
#include "CStreamRecorder.h"
#include "CaptureFileNames.h"
#include "NyStreamFormat.h"
#include "PlaybackRecords.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace DownloadFinish {

namespace {

// A device records 25 pictures a second; its download carries no times of its own.
constexpr int64_t kPicture_ms = 40;
// A container is written beside the part, under a name that says as much, until it is whole.
const QLatin1String kWritingSuffix(".writing.part");

std::string LocalName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// rename(2) replaces a file of that name in one step, so the target is never there half.
bool Replace(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

Outcome Done(const QString& path)
{
    return {FINISHED, path};
}

Outcome Failed(Result result)
{
    return {result, QString()};
}

Outcome FinishContainer(const QString& target, int fileType, int64_t start_ms, const std::atomic<bool>& stop)
{
    const QString part = PartPath(target);
    CMediaFile source;
    if (!source.Open(LocalName(part)))
        return Failed(UNREADABLE);
    const QString writing = target + kWritingSuffix;
    CStreamRecorder writer;
    if (!writer.Start(LocalName(writing), fileType))
        return Failed(NOT_WRITTEN);
    NyMediaFrame frame;
    int64_t pictures = 0;
    while (!stop && source.ReadFrame(frame)) {
        if (!frame.IsVideo())
            continue;
        frame.pts_ms = start_ms + pictures * kPicture_ms;
        ++pictures;
        writer.Write(frame);
    }
    const bool whole = writer.Stop() && !stop;
    if (!whole || !Replace(writing, target)) {
        QFile::remove(writing);
        return Failed(NOT_WRITTEN);
    }
    QFile::remove(part);
    return Done(target);
}

// The codec of the stream's first picture, 0 when the file holds none libavformat can read.
int StreamCodec(const QString& path)
{
    CMediaFile source;
    if (!source.Open(LocalName(path)))
        return 0;
    NyMediaFrame frame;
    while (source.ReadFrame(frame)) {
        if (frame.IsVideo())
            return frame.codec;
    }
    return 0;
}

Outcome FinishRawStream(const QString& target)
{
    const QString part = PartPath(target);
    const int codec = StreamCodec(part);
    if (codec == 0)
        return Failed(UNREADABLE);
    const QString extension = codec == NY_CODEC_H265 ? QStringLiteral(".h265") : QStringLiteral(".h264");
    QString path = target;
    if (!target.endsWith(extension, Qt::CaseInsensitive)) {
        const QFileInfo named(target);
        path = FreeFilePath(named.path(), named.completeBaseName() + extension);
    }
    return Replace(part, path) ? Done(path) : Failed(NOT_WRITTEN);
}

} // namespace

QString PartPath(const QString& target)
{
    return target + QLatin1String(DOWNLOAD_PART_SUFFIX);
}

Outcome Finish(const QString& target, int64_t start_ms, const std::atomic<bool>& stop)
{
    const QString suffix = QFileInfo(target).suffix().toLower();
    if (suffix == QLatin1String("avi"))
        return FinishContainer(target, CStreamRecorder::kAvi, start_ms, stop);
    if (suffix == QLatin1String("mp4"))
        return FinishContainer(target, CStreamRecorder::kMp4, start_ms, stop);
    if (suffix == QLatin1String("h264") || suffix == QLatin1String("h265"))
        return FinishRawStream(target);
    return Replace(PartPath(target), target) ? Done(target) : Failed(NOT_WRITTEN);
}

} // namespace DownloadFinish
