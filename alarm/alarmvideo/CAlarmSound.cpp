#include "CAlarmSound.h"

#include <QFile>
#include <QtEndian>

#include <pulse/simple.h>

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

constexpr int kPcmFormat = 1;
// Written in slices this long, so a newer tone or a stop is seen within one.
constexpr int kSlice_ms = 50;
// Tries at the sound server, with pauses from 10 ms doubling to 640 ms between them: a server on
// a busy machine refuses connections at once while five others wait to be taken.
constexpr int kConnectTries = 8;
constexpr int kFirstRetryPause_ms = 10;

quint32 ReadU32(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 ReadU16(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

} // namespace

CAlarmSound::~CAlarmSound()
{
    Stop();
}

bool CAlarmSound::ReadWave(const QByteArray& file, Wave& wave)
{
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return false;
    bool haveFormat = false;
    int offset = 12;
    while (offset + 8 <= file.size()) {
        const QByteArray id = file.mid(offset, 4);
        const qint64 size = ReadU32(file, offset + 4);
        const int body = offset + 8;
        if (body + size > file.size())
            return false;
        if (id == "fmt " && size >= 16) {
            if (ReadU16(file, body) != kPcmFormat)
                return false;
            wave.channels = ReadU16(file, body + 2);
            wave.rate_hz = static_cast<int>(ReadU32(file, body + 4));
            wave.bitsPerSample = ReadU16(file, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            wave.samples = file.mid(body, static_cast<int>(size));
            return haveFormat && (wave.channels == 1 || wave.channels == 2) && wave.rate_hz > 0 &&
                   (wave.bitsPerSample == 8 || wave.bitsPerSample == 16) && !wave.samples.isEmpty();
        }
        // Chunks are padded to an even size.
        offset = body + static_cast<int>(size + (size & 1));
    }
    return false;
}

bool CAlarmSound::Play(const QString& path)
{
    Wave wave;
    QFile file(path);
    const bool valid = !path.isEmpty() && file.open(QIODevice::ReadOnly) && ReadWave(file.readAll(), wave);
    std::lock_guard<std::mutex> locker(m_mutex);
    if (!valid && !m_worker.joinable())
        return false;
    // A file that cannot be played still cuts the tone playing short: an empty tone plays nothing.
    m_next = valid ? std::move(wave) : Wave();
    if (!m_worker.joinable())
        m_worker = std::thread(&CAlarmSound::Run, this);
    m_wake.notify_one();
    return valid;
}

void CAlarmSound::Stop()
{
    {
        std::lock_guard<std::mutex> locker(m_mutex);
        m_quit = true;
        m_next.reset();
        m_wake.notify_all();
    }
    if (m_worker.joinable())
        m_worker.join();
    std::lock_guard<std::mutex> locker(m_mutex);
    m_quit = false;
}

void CAlarmSound::Run()
{
    for (;;) {
        Wave wave;
        {
            std::unique_lock<std::mutex> locker(m_mutex);
            m_wake.wait(locker, [this] { return CutShortLocked(); });
            if (m_quit)
                return;
            wave = std::move(*m_next);
            m_next.reset();
        }
        PlayWave(wave);
    }
}

bool CAlarmSound::CutShortLocked() const
{
    return m_quit || m_next.has_value();
}

bool CAlarmSound::CutShort()
{
    std::lock_guard<std::mutex> locker(m_mutex);
    return CutShortLocked();
}

bool CAlarmSound::WaitCutShort(int wait_ms)
{
    std::unique_lock<std::mutex> locker(m_mutex);
    return m_wake.wait_for(locker, std::chrono::milliseconds(wait_ms), [this] { return CutShortLocked(); });
}

void CAlarmSound::PlayWave(const Wave& wave)
{
    if (wave.samples.isEmpty())
        return;
    pa_sample_spec spec{};
    spec.format = wave.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8;
    spec.rate = static_cast<uint32_t>(wave.rate_hz);
    spec.channels = static_cast<uint8_t>(wave.channels);
    int error = 0;
    pa_simple* stream = nullptr;
    for (int tries = 1, pause_ms = kFirstRetryPause_ms; !CutShort(); ++tries, pause_ms *= 2) {
        stream = pa_simple_new(nullptr, "Welo", PA_STREAM_PLAYBACK, nullptr, "alarm", &spec, nullptr, nullptr, &error);
        if (stream || tries == kConnectTries || WaitCutShort(pause_ms))
            break;
    }
    if (!stream)
        return;
    const int frame_bytes = wave.channels * wave.bitsPerSample / 8;
    const int slice_bytes = std::max(frame_bytes, wave.rate_hz * kSlice_ms / 1000 * frame_bytes);
    const char* data = wave.samples.constData();
    const int total_bytes = static_cast<int>(wave.samples.size());
    bool written = true;
    bool cut = false;
    for (int offset = 0; offset < total_bytes && written; offset += slice_bytes) {
        cut = CutShort();
        if (cut)
            break;
        const int bytes = std::min(slice_bytes, total_bytes - offset);
        written = pa_simple_write(stream, data + offset, static_cast<size_t>(bytes), &error) == 0;
    }
    if (written && !cut) {
        // The server still holds up to a couple of seconds of the tone: that time is waited out
        // here, where a newer tone or a stop ends the wait, and the drain then returns at once.
        const pa_usec_t latency_us = pa_simple_get_latency(stream, &error);
        if (latency_us != static_cast<pa_usec_t>(-1))
            cut = WaitCutShort(static_cast<int>(latency_us / 1000));
        if (!cut)
            pa_simple_drain(stream, &error);
    }
    if (cut)
        pa_simple_flush(stream, &error);
    pa_simple_free(stream);
}
