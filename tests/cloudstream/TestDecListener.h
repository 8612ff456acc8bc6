#pragma once

#include "IDecListener.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Collects what a decode graph delivers, for tests: pictures (md5 and size), events, audio.
// Waits are bounded generously and end as soon as the awaited delivery came.
class TestDecListener : public IDecListener
{
public:
    struct Picture
    {
        std::string md5;
        int width = 0;
        int height = 0;
        int time = 0;
    };
    struct Event
    {
        int type = 0;
        int value = 0;
        std::string text;
    };
    struct Audio
    {
        int size = 0;
        int time = 0;
        int bits = 0;
        int rate = 0;
        int channels = 0;
        std::vector<uint8_t> data;
    };
    static constexpr int kWait_ms = 30000;

    bool onAudioData(const uint8_t* data, int size, int time, int bitsPerSample, int samplesPerSec,
                     int channels) override;
    void onVideoFrame(uint8_t* picture, int time, int width, int height) override;
    void onEvent(int type, const char* text, int value) override;

    bool WaitForPictures(size_t count);
    bool WaitForAudio(size_t count);
    // Audio deliveries block (and are refused afterwards) while held, until Release.
    void HoldAudio();
    bool WaitUntilAudioHeld();
    void ReleaseAudio();

    std::vector<Picture> pictures() const;
    std::vector<int> events() const;
    // The events of a type with their values and texts.
    std::vector<Event> events(int type) const;
    std::vector<Audio> audio() const;
    int nullPictures() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Picture> m_pictures;
    std::vector<int> m_events;
    std::vector<Event> m_eventDetails;
    std::vector<Audio> m_audio;
    int m_nullPictures = 0;
    bool m_holdAudio = false;
    bool m_audioHeld = false;
};

// The SDK tick driven by hand while installed.
class FakeTick
{
public:
    explicit FakeTick(uint64_t start_ms);
    ~FakeTick();
    void Set(uint64_t now_ms);
    void Advance(uint64_t ms);
    uint64_t now() const;
};

// Collects the SDK's log lines while installed.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    int Count(const std::string& text) const;
    bool Contains(const std::string& text) const { return Count(text) > 0; }

private:
    static void Collect(void* user, int level, const char* text);
    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
};
