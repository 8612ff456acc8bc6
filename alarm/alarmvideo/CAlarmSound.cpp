#include "CAlarmSound.h"

#include <QFile>
#include <QtEndian>

#include <pulse/simple.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kPcmFormat = 1;
// Written in slices this long, so a stop is seen within one.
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
    Stop();
    if (path.isEmpty())
        return false;
    QFile file(path);
    Wave wave;
    if (!file.open(QIODevice::ReadOnly) || !ReadWave(file.readAll(), wave))
        return false;
    m_stop.store(false);
    m_worker = std::thread(&CAlarmSound::PlayWave, this, std::move(wave));
    return true;
}

void CAlarmSound::Stop()
{
    m_stop.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

void CAlarmSound::PlayWave(Wave wave)
{
    pa_sample_spec spec{};
    spec.format = wave.bitsPerSample == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8;
    spec.rate = static_cast<uint32_t>(wave.rate_hz);
    spec.channels = static_cast<uint8_t>(wave.channels);
    int error = 0;
    pa_simple* stream = nullptr;
    for (int tries = 1, pause_ms = kFirstRetryPause_ms; !m_stop.load(); ++tries, pause_ms *= 2) {
        stream = pa_simple_new(nullptr, "Welo", PA_STREAM_PLAYBACK, nullptr, "alarm", &spec, nullptr, nullptr, &error);
        if (stream || tries == kConnectTries)
            break;
        // In steps of the first pause, so that a stop ends the wait.
        for (int slept_ms = 0; slept_ms < pause_ms && !m_stop.load(); slept_ms += kFirstRetryPause_ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(kFirstRetryPause_ms));
    }
    if (!stream)
        return;
    const int frame_bytes = wave.channels * wave.bitsPerSample / 8;
    const int slice_bytes = std::max(frame_bytes, wave.rate_hz * kSlice_ms / 1000 * frame_bytes);
    const char* data = wave.samples.constData();
    const int total_bytes = static_cast<int>(wave.samples.size());
    bool written = true;
    for (int offset = 0; offset < total_bytes && written && !m_stop.load(); offset += slice_bytes) {
        const int bytes = std::min(slice_bytes, total_bytes - offset);
        written = pa_simple_write(stream, data + offset, static_cast<size_t>(bytes), &error) == 0;
    }
    if (written && !m_stop.load())
        pa_simple_drain(stream, &error);
    pa_simple_free(stream);
}
