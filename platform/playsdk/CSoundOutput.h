#pragma once

#include <QByteArray>

#include <map>

struct pa_stream;

// Sound of the ports: one playback stream per port that plays sound, 8 kHz mono 16-bit, on the
// SDK's sound-server context. Several ports may sound at once; callers stop the others when they
// want one. Without a sound server sound is accepted and dropped, and that is said once on the
// log. Any thread may call; the streams are touched under the context's lock only.
class CSoundOutput
{
public:
    static constexpr int kSampleRate_hz = 8000;
    static constexpr int kMaxVolume = 65535;

    static CSoundOutput& Instance();

    void Start(int port, int volume);
    void Stop(int port);
    void SetVolume(int port, int volume);
    // 16-bit samples; what does not fit the stream's free space now is dropped, so live sound
    // never builds up as delay.
    void Write(int port, QByteArray pcm);

private:
    struct PortStream
    {
        pa_stream* stream = nullptr;
        int volume = kMaxVolume;
    };

    CSoundOutput() = default;
    // Under the context's lock.
    void CloseStream(int port);
    void CloseAllStreams();
    void ReportSilenceOnce();

    std::map<int, PortStream> m_streams;
    bool m_silenceReported = false;
    bool m_shutdownRegistered = false;
};
