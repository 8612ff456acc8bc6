/*
 * Records what a decoder delivers through its listener callbacks so that another thread can wait
 * for it and read it back, and lets a test take over the SDK's tick and log output. The callbacks
 * append under m_lock and notify m_changed; the Wait methods sleep on that condition with a time
 * limit, and the getters return copies made under the same lock. The fake tick is one file-wide
 * atomic shared by FakeTick objects, while a LogCapture hands itself to the log sink as the user
 * pointer.
 */
#include "TestDecListener.h"

#include "CorvTestStreams.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <atomic>
#include <chrono>

bool TestDecListener::onAudioData(const uint8_t* data, int size, int time, int bitsPerSample, int samplesPerSec,
                                  int channels)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // While held, the delivering thread parks here without a time limit, so HoldAudio must be
    // followed by ReleaseAudio. The wait gives up m_lock, which lets the test go on calling the
    // other methods. The held block is not recorded, even after the release.
    if (m_holdAudio) {
        m_audioHeld = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holdAudio; });
        return false;
    }
    Audio audio;
    audio.size = size;
    audio.time = time;
    audio.bits = bitsPerSample;
    audio.rate = samplesPerSec;
    audio.channels = channels;
    audio.data.assign(data, data + size);
    m_audio.push_back(std::move(audio));
    m_changed.notify_all();
    return true;
}

void TestDecListener::onVideoFrame(uint8_t* picture, int time, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!picture) {
        ++m_nullPictures;
    } else {
        Picture delivered;
        // The size is that of an I420 picture without row padding: 320x240 gives 115200 bytes.
        delivered.md5 = CorvTestStreams::Md5(picture, static_cast<size_t>(width * height * 3 / 2));
        delivered.width = width;
        delivered.height = height;
        delivered.time = time;
        m_pictures.push_back(delivered);
    }
    m_changed.notify_all();
}

void TestDecListener::onEvent(int type, const char* text, int value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_events.push_back(type);
    // Building a std::string from a null pointer is undefined, so a null text becomes an empty
    // one.
    m_eventDetails.push_back({type, value, text ? text : ""});
    m_changed.notify_all();
}

bool TestDecListener::WaitForPictures(size_t count)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The count is the total since construction, so pictures that came before the call are
    // included and may end the wait at once.
    return m_changed.wait_for(lock, std::chrono::milliseconds(kWait_ms), [&] { return m_pictures.size() >= count; });
}

bool TestDecListener::WaitForAudio(size_t count)
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(kWait_ms), [&] { return m_audio.size() >= count; });
}

void TestDecListener::HoldAudio()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdAudio = true;
}

bool TestDecListener::WaitUntilAudioHeld()
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(kWait_ms), [&] { return m_audioHeld; });
}

void TestDecListener::ReleaseAudio()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_holdAudio = false;
    m_changed.notify_all();
}

std::vector<TestDecListener::Picture> TestDecListener::pictures() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pictures;
}

std::vector<int> TestDecListener::events() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_events;
}

std::vector<TestDecListener::Event> TestDecListener::events(int type) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::vector<Event> events;
    for (const Event& event : m_eventDetails)
        if (event.type == type)
            events.push_back(event);
    return events;
}

std::vector<TestDecListener::Audio> TestDecListener::audio() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_audio;
}

int TestDecListener::nullPictures() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_nullPictures;
}

namespace {

std::atomic<uint64_t> g_fakeNow_ms{0};

uint64_t ReadFakeTick()
{
    return g_fakeNow_ms.load();
}

} // namespace

FakeTick::FakeTick(uint64_t start_ms)
{
    // The start value is stored before the source is installed, so the SDK cannot read a value
    // left by an earlier FakeTick.
    g_fakeNow_ms.store(start_ms);
    SdkSetTickSource(&ReadFakeTick);
}

FakeTick::~FakeTick()
{
    SdkSetTickSource(nullptr);
}

void FakeTick::Set(uint64_t now_ms)
{
    g_fakeNow_ms.store(now_ms);
}

void FakeTick::Advance(uint64_t ms)
{
    g_fakeNow_ms.fetch_add(ms);
}

uint64_t FakeTick::now() const
{
    return g_fakeNow_ms.load();
}

LogCapture::LogCapture()
{
    SdkSetLogSink(&LogCapture::Collect, this);
}

LogCapture::~LogCapture()
{
    // The sink was given a raw pointer to this object, so it is withdrawn before m_lines and
    // m_lock go.
    SdkSetLogSink(nullptr, nullptr);
}

void LogCapture::Collect(void* user, int /*level*/, const char* text)
{
    auto* capture = static_cast<LogCapture*>(user);
    std::lock_guard<std::mutex> lock(capture->m_lock);
    capture->m_lines.emplace_back(text);
}

int LogCapture::Count(const std::string& text) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    int count = 0;
    for (const std::string& line : m_lines) {
        // Counts lines, not occurrences: a line holding the text twice adds one, and an empty text
        // matches every line.
        if (line.find(text) != std::string::npos)
            ++count;
    }
    return count;
}
