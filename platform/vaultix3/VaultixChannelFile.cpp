/*
 * Turns the stream bytes of a channel into a series of MP4 files. Take parses them into frames,
 * keeps the video and lets key frames start files; FinishLocked ends a file, journals the outcome
 * and reports the path if the file still exists. An empty m_path means that no file is open. One
 * mutex covers all this, and the path maker and both sinks run while it is held, so they must not
 * call back into this object.
 */
#include "VaultixChannelFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

VaultixChannelFile::VaultixChannelFile(PathMaker pathMaker, int64_t packet_ms, JournalSink journal,
                                       FinishedSink finished)
    : m_pathMaker(std::move(pathMaker))
    , m_journal(std::move(journal))
    , m_finished(std::move(finished))
    , m_packet_ms(packet_ms)
{
    // The program runs unattended for weeks: a crash or a power cut must not cost whole files.
    m_recorder.SetFragmented(true);
}

VaultixChannelFile::~VaultixChannelFile()
{
    // May still call both sinks, so whatever they use must outlive this object.
    Close(QStringLiteral("closed"));
}

void VaultixChannelFile::Take(const uint8_t* data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_parser.Push(data, length);
    NyMediaFrame frame;
    while (m_parser.Next(frame)) {
        m_framesTaken.fetch_add(1);
        if (!frame.IsVideo())
            continue; // the recorder keeps pictures only
        // Files change only at key frames, so each starts with a decodable picture and may overrun
        // its length: with 60000 ms and key frames at 58000 and 62000, the change comes at 62000.
        if (frame.IsKey() && StartsNewFile(frame)) {
            if (!m_path.isEmpty())
                FinishLocked(QStringLiteral("packet"));
            Open(frame);
        }
        if (m_path.isEmpty())
            continue; // waiting for the first key frame
        // The key frame that opened the file is written here too, as its first picture.
        m_recorder.Write(frame);
        if (m_recorder.HasFailed()) {
            // A full disk: the file ends at once where it is whole; the next key frame tries a
            // new one.
            FinishLocked(QStringLiteral("write failed"));
            continue;
        }
        m_lastVideo_ms = frame.pts_ms;
        ++m_pictures;
    }
}

bool VaultixChannelFile::StartsNewFile(const NyMediaFrame& keyFrame) const
{
    if (m_path.isEmpty())
        return true;
    const int64_t sinceStart_ms = keyFrame.pts_ms - m_fileStart_ms;
    // Besides the length, a clock that steps back or leaps ahead starts a new file. Both are
    // measured from the last picture written, not the last key frame; an equal time changes
    // nothing.
    return sinceStart_ms >= m_packet_ms || keyFrame.pts_ms < m_lastVideo_ms ||
           keyFrame.pts_ms > m_lastVideo_ms + kTimeJump_ms;
}

void VaultixChannelFile::Open(const NyMediaFrame& keyFrame)
{
    const QString path = m_pathMaker();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_recorder.Start(path.toStdString(), CStreamRecorder::kMp4)) {
        // Said once; every key frame tries again, so a folder that comes back is used at once.
        if (!m_bOpenFailed)
            m_journal(QStringLiteral("file %1 cannot be written").arg(path));
        m_bOpenFailed = true;
        return;
    }
    m_bOpenFailed = false;
    // Set only once the recorder has started, as a path stands for an open file.
    m_path = path;
    m_fileStart_ms = keyFrame.pts_ms;
    m_lastVideo_ms = keyFrame.pts_ms;
    m_pictures = 0;
    m_journal(QStringLiteral("file %1 opened").arg(path));
}

void VaultixChannelFile::SetPacketLength(int64_t packet_ms)
{
    // Applies to the current file too, from its next key frame.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packet_ms = packet_ms;
}

void VaultixChannelFile::Close(const QString& why)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_path.isEmpty())
        FinishLocked(why);
    // Drops a half-received frame, so that later bytes are not joined to it.
    m_parser.Clear();
}

// Needs the lock held and a file open.
void VaultixChannelFile::FinishLocked(const QString& why)
{
    const bool whole = m_recorder.Stop();
    // Runs from first to last picture time, without the last one's own duration: ten pictures 100
    // ms apart give 0.9 s.
    const double seconds = double(m_lastVideo_ms - m_fileStart_ms) / 1000.0;
    const QString failure = QString::fromStdString(m_recorder.FailureText());
    const CStreamRecorder::WholePart kept = m_recorder.Whole();
    if (whole) {
        ++m_filesFinished;
        // Lets a later write failure be journalled again.
        m_bWriteFailed = false;
        m_journal(QStringLiteral("file %1 closed (%2): %3 pictures, %4 s")
                      .arg(m_path, why)
                      .arg(m_pictures)
                      .arg(seconds, 0, 'f', 1));
    } else if (!failure.isEmpty() && kept.pictures > 0) {
        m_bWriteFailed = true;
        m_journal(QStringLiteral("file %1 cut at its last whole fragment (%2, %3): %4 pictures, %5 s")
                      .arg(m_path, why, failure)
                      .arg(kept.pictures)
                      .arg(double(kept.span_ms) / 1000.0, 0, 'f', 1));
    } else if (!failure.isEmpty()) {
        // Nothing of it plays. While the disk stays full every key frame tries again: said once.
        if (!m_bWriteFailed)
            m_journal(QStringLiteral("file %1 cannot be written (%2, %3): removed").arg(m_path, why, failure));
        m_bWriteFailed = true;
        QFile::remove(m_path);
    } else {
        m_journal(QStringLiteral("file %1 failed (%2): not written whole").arg(m_path, why));
        if (m_pictures == 0)
            QFile::remove(m_path);
    }
    // Files removed above are not reported; a cut file is, though m_filesFinished leaves it out.
    if (m_finished && QFileInfo::exists(m_path))
        m_finished(m_path);
    m_path.clear();
    m_pictures = 0;
}

QString VaultixChannelFile::CurrentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

int VaultixChannelFile::FilesFinished() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_filesFinished;
}
