#pragma once

#include "IFileSource.h"

struct AVBSFContext;
struct AVFormatContext;
struct AVPacket;

// .mp4, .avi, .h264 and .h265 files through libavformat. Video packets leave as Annex-B with
// parameter sets on key frames (the mp4toannexb filters), so they travel like stream frames;
// G.711 audio is passed on, other audio is skipped. Frame times are the container's, shifted by
// its creation time when it has one, so pictures of our own MP4 recordings keep their date.
class CMediaFile : public IFileSource
{
public:
    CMediaFile();
    ~CMediaFile() override;
    CMediaFile(const CMediaFile&) = delete;
    CMediaFile& operator=(const CMediaFile&) = delete;

    bool Open(const std::string& path);

    bool ReadFrame(NyMediaFrame& frame) override;
    bool SeekToTime(int64_t pts_ms) override;
    int64_t StartMs() const override { return m_start_ms; }
    int64_t DurationMs() const override { return m_duration_ms; }

private:
    bool OpenFilter();
    bool MeasureByReading();
    int64_t PacketTime_ms(const AVPacket* packet, int stream);
    bool TakeFiltered(NyMediaFrame& frame);

    AVFormatContext* m_format = nullptr;
    AVBSFContext* m_filter = nullptr;
    AVPacket* m_packet = nullptr;
    int m_video = -1;
    int m_audio = -1;
    int m_videoCodec = 0;
    int m_audioCodec = 0;
    int64_t m_origin_ms = 0; // creation time of the file, 0 when unknown
    int64_t m_start_ms = 0;
    int64_t m_duration_ms = 0;
    int64_t m_lastVideo_ms = 0;
};
