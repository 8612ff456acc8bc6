#pragma once

#include <QByteArray>

#include <map>

class QAudioSink;
class QIODevice;

// Sound of the ports: one QAudioSink per port that plays sound, 8 kHz mono 16-bit, all on the
// audio thread. Several ports may sound at once; callers stop the others when they want one.
// Without an output device (or outside a Qt application) sound is accepted and dropped, and
// that is said once on the log.
class CSoundOutput
{
public:
    static constexpr int kSampleRate_hz = 8000;
    static constexpr int kMaxVolume = 65535;

    static CSoundOutput& Instance();

    void Start(int port, int volume);
    void Stop(int port);
    void SetVolume(int port, int volume);
    void Write(int port, QByteArray pcm);

private:
    struct PortSink
    {
        QAudioSink* sink = nullptr;
        QIODevice* device = nullptr;
    };

    // The members below are touched on the audio thread only.
    void OpenSink(int port, int volume);
    void CloseSink(int port);
    void CloseAllSinks();
    void ReportSilenceOnce();

    std::map<int, PortSink> m_sinks;
    bool m_silenceReported = false;
    bool m_shutdownRegistered = false;
};
