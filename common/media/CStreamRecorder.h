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

    // A write was refused (a full disk, a file-size limit): nothing more goes into the file,
    // which Stop then ends. Why, as the system says it; empty while none was refused.
    bool HasFailed() const;
    std::string FailureText() const;
    // What a fragmented MP4 holds once its last whole fragment ends it: a file whose write
    // failed is cut back there at Stop, so that it plays clean to its end. Until the next Start.
    struct WholePart
    {
        int pictures = 0;
        int64_t span_ms = 0; // from its first picture to the start of the first one left out
    };
    WholePart Whole() const;

private:
    bool BeginContainer(const NyMediaFrame& keyFrame);
    void WriteContainer(const NyMediaFrame& frame);
    void CloseLocked();
    // Ends a fragmented MP4 that a write failed in at its last whole fragment.
    void CutToWholeFragments();
    bool Fragmented() const { return m_container && m_fragmented && m_fileType == kMp4; }
    // The container's writes so far went through to the file: after a key frame's, the file ends
    // with the fragment before it.
    void NoteWrittenThrough(const NyMediaFrame& frame, int64_t stamp_ms);
    void Fail(int error);

    mutable std::mutex m_mutex;
    int m_fileType = kRaw;
    bool m_fragmented = false;
    bool m_recording = false;
    bool m_begun = false;
    bool m_failed = false; // a write was refused: the file is not whole
    int m_failure = 0;     // the libavformat error that said so
    std::string m_path;
    int m_pictures = 0; // written into the container
    int64_t m_lastPicture_ms = 0;
    int64_t m_wholeUpTo_bytes = 0; // where the last whole fragment ends
    WholePart m_whole;             // what the file holds up to there
    int m_codec = 0;
    std::FILE* m_raw = nullptr;
    AVFormatContext* m_container = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_first_ms = 0;
    int64_t m_lastStamp = -1;
};
