#pragma once

#include "NyMediaFrame.h"

#include <cstdio>
#include <mutex>
#include <string>

struct AVFormatContext;
struct AVPacket;

// StartDataRecord/StopDataRecord of one port. Type 0 writes the raw Annex-B elementary stream
// (what libavformat's h264/hevc readers take); types 1 and 2 remux the same frames into AVI or
// MP4 with libavformat. Writing starts at the next key frame so every file decodes from its
// first byte; audio is not recorded, and frames of another codec than the first key frame's
// are left out.
class CStreamRecorder
{
public:
    enum FileType { kRaw = 0, kAvi = 1, kMp4 = 2 };

    CStreamRecorder();
    ~CStreamRecorder();
    CStreamRecorder(const CStreamRecorder&) = delete;
    CStreamRecorder& operator=(const CStreamRecorder&) = delete;

    // Creates the file at once, so a bad path or type is refused here.
    bool Start(const std::string& path, int fileType);
    // MP4 files from the next Start on are written in fragments, one a key frame: a process
    // that dies, or a power cut, leaves every fragment but the last readable, where a plain MP4
    // without its closing index plays nothing. For recorders that run unattended.
    void SetFragmented(bool fragmented) { m_fragmented = fragmented; }
    // False when nothing was recording, when no key frame came before the stop (the file then
    // holds no picture), or when the file could not be written whole (a full disk).
    bool Stop();
    bool IsRecording() const;
    void Write(const NyMediaFrame& frame);

private:
    bool BeginContainer(const NyMediaFrame& keyFrame);
    void WriteContainer(const NyMediaFrame& frame);
    void CloseLocked();

    mutable std::mutex m_mutex;
    int m_fileType = kRaw;
    bool m_fragmented = false;
    bool m_recording = false;
    bool m_begun = false;
    bool m_failed = false; // a write was refused: the file is not whole
    int m_codec = 0;
    std::FILE* m_raw = nullptr;
    AVFormatContext* m_container = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_first_ms = 0;
    int64_t m_lastStamp = -1;
};
