#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct FlvPublishSpec
{
    int frames = 50; // video frames; 0 or less: until Stop
    int fps = 25;
    int width = 320;
    int height = 240;
    int keyInterval = 25;
    bool audio = true; // AAC-LC
    int audioRate = 8000;
    int audioChannels = 1;
    bool video = true; // false: the audio alone
    int bFrames = 0;   // B-frames between reference pictures, without the low-latency tuning
    bool flat = false; // a dark, flat picture: tiny key frames at the encoder's own settings
    bool lowLatency = true; // the encoder tuned for latency: no B-frames, no look-ahead
    bool sei = true;        // false: without SEI messages (x264's settings text), as many cameras send
    bool paced = false; // frames at their time (a live publisher) rather than at once
    // false: the encoder keeps its parameter sets in its key frames, as FFmpeg opens it for a muxer
    // that does not ask for them (tee): the FLV muxer then writes an empty AVC sequence header.
    bool globalHeader = true;
    // Another libavformat muxer with its options (such as "hls" with "hls_time"), and another
    // video encoder ("libx265").
    std::string format = "flv";
    std::string videoEncoder = "libx264";
    std::string preset = "ultrafast"; // the encoder's; its default ("medium") makes the smallest key frames
    std::vector<std::pair<std::string, std::string>> muxerOptions;
};

// A moving pattern in H.264 (libx264) with an AAC tone, muxed by libavformat as FLV into a file
// or over rtmp:// to a server, as a camera's publisher would send it; or by another muxer.
class FlvPublisher
{
public:
    FlvPublisher() = default;
    FlvPublisher(const FlvPublisher&) = delete;
    FlvPublisher& operator=(const FlvPublisher&) = delete;
    ~FlvPublisher();

    // Writes the whole stream on the calling thread; false when it could not be written.
    bool Write(const std::string& target, const FlvPublishSpec& spec);
    // Publishes on a thread of its own until the frames are sent or Stop.
    void Start(const std::string& target, const FlvPublishSpec& spec);
    // Ends the publisher at once: the connection closes without the stream's end.
    void Stop();

    int VideoFramesSent() const { return m_nVideoFrames; }
    int AudioFramesSent() const { return m_nAudioFrames; }
    // md5 of each picture libavcodec decodes from the video sent, in order.
    std::vector<std::string> ReferenceMd5() const;

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nVideoFrames{0};
    std::atomic<int> m_nAudioFrames{0};
    std::thread m_thread;
    mutable std::mutex m_lock;
    std::vector<uint8_t> m_extradata;
    std::vector<std::vector<uint8_t>> m_videoPackets;
};

// md5 of each picture libavcodec decodes from an Annex B H.264 byte stream (a dump file).
std::vector<std::string> DecodeAnnexBMd5(const std::vector<uint8_t>& stream);
// md5 (hex) of the bytes.
std::string BytesMd5(const std::vector<uint8_t>& bytes);
