#pragma once

#include "CStreamParser.h"
#include "CStreamRecorder.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

// The recording of one channel's stream into MP4 files of the plan's packet length. A file
// starts at a key frame, so every file plays from its first byte, and a new one begins at the
// first key frame a packet length after its start (by the stream's own time). A stream whose
// time jumps back, or forward by more than kTimeJump_ms, also begins a new file, so no file
// holds a hole or a loop in its time line.
//
// Threads: Take runs on the device library's data thread, Close and the queries on the device
// session's thread; one mutex joins them. The journal and the finished sink are called on either
// thread.
class VaultixChannelFile
{
public:
    static constexpr int64_t kTimeJump_ms = 10000;

    // The full path a new file takes, made when its first key frame arrives.
    using PathMaker = std::function<QString()>;
    using JournalSink = std::function<void(const QString&)>;
    // Told the path of each file finished and left on disk, whole or up to where it failed.
    using FinishedSink = std::function<void(const QString&)>;

    VaultixChannelFile(PathMaker pathMaker, int64_t packet_ms, JournalSink journal, FinishedSink finished = {});
    ~VaultixChannelFile();
    VaultixChannelFile(const VaultixChannelFile&) = delete;
    VaultixChannelFile& operator=(const VaultixChannelFile&) = delete;

    // Bytes of the device stream, in any chunking.
    void Take(const uint8_t* data, size_t length);
    // A new packet length (the plan was read again): the open file ends by it too.
    void SetPacketLength(int64_t packet_ms);
    // Finishes the open file, if any, and journals why. A file that got no picture is removed.
    // A write that fails (a full disk) finishes the file at once, cut back to its last whole
    // fragment so that it plays clean to its end; one with no whole fragment is removed.
    void Close(const QString& why);

    // Frames taken so far: the session compares it between checks to notice a stalled stream.
    int FramesTaken() const { return m_framesTaken.load(); }
    // The file being written, empty between files.
    QString CurrentFile() const;
    // Files finished whole so far.
    int FilesFinished() const;

private:
    void Open(const NyMediaFrame& keyFrame);
    void FinishLocked(const QString& why);
    bool StartsNewFile(const NyMediaFrame& keyFrame) const;

    const PathMaker m_pathMaker;
    const JournalSink m_journal;
    const FinishedSink m_finished;
    std::atomic<int> m_framesTaken{0};

    mutable std::mutex m_mutex;
    CStreamParser m_parser;
    CStreamRecorder m_recorder;
    int64_t m_packet_ms = 0;
    QString m_path;
    int64_t m_fileStart_ms = 0;
    int64_t m_lastVideo_ms = 0;
    int m_pictures = 0;
    int m_filesFinished = 0;
    bool m_bOpenFailed = false;
    bool m_bWriteFailed = false; // a write failed and no file ended whole since
};
