#include "CSoundOutput.h"

#include "CAudioThread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <QtGlobal>

#include <atomic>

namespace {

qreal LinearVolume(int volume)
{
    return static_cast<qreal>(volume) / CSoundOutput::kMaxVolume;
}

} // namespace

CSoundOutput& CSoundOutput::Instance()
{
    static CSoundOutput* output = new CSoundOutput;  // never destroyed: decode threads may outlive main
    return *output;
}

void CSoundOutput::Start(int port, int volume)
{
    CAudioThread* thread = CAudioThread::Instance();
    if (!thread) {
        static std::atomic<bool> reported{false};
        if (!reported.exchange(true))
            qWarning("NyPlaySDK: no Qt application; sound plays silently");
        return;
    }
    thread->Post([this, port, volume] { OpenSink(port, volume); });
}

void CSoundOutput::Stop(int port)
{
    if (CAudioThread* thread = CAudioThread::Instance())
        thread->Post([this, port] { CloseSink(port); });
}

void CSoundOutput::SetVolume(int port, int volume)
{
    CAudioThread* thread = CAudioThread::Instance();
    if (!thread)
        return;
    thread->Post([this, port, volume] {
        auto found = m_sinks.find(port);
        if (found != m_sinks.end())
            found->second.sink->setVolume(LinearVolume(volume));
    });
}

void CSoundOutput::Write(int port, QByteArray pcm)
{
    CAudioThread* thread = CAudioThread::Instance();
    if (!thread)
        return;
    thread->Post([this, port, pcm] {
        auto found = m_sinks.find(port);
        // Live sound that finds the device buffer full is dropped rather than queued up as delay.
        if (found != m_sinks.end() && found->second.device)
            found->second.device->write(pcm.left(found->second.sink->bytesFree()));
    });
}

void CSoundOutput::OpenSink(int port, int volume)
{
    if (!m_shutdownRegistered) {
        CAudioThread::Instance()->AddShutdownStep([this] { CloseAllSinks(); });
        m_shutdownRegistered = true;
    }
    if (m_sinks.count(port))
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(kSampleRate_hz);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        ReportSilenceOnce();
        return;
    }
    PortSink entry;
    entry.sink = new QAudioSink(device, format);
    entry.sink->setVolume(LinearVolume(volume));
    entry.device = entry.sink->start();
    m_sinks[port] = entry;
}

void CSoundOutput::CloseSink(int port)
{
    auto found = m_sinks.find(port);
    if (found == m_sinks.end())
        return;
    // Out of the table before it goes: Qt's PulseAudio sink runs the audio thread's queued calls
    // while it is deleted, and those must not find the sink half gone (or delete it again).
    const PortSink closing = found->second;
    m_sinks.erase(found);
    closing.sink->stop();
    delete closing.sink;
}

void CSoundOutput::CloseAllSinks()
{
    while (!m_sinks.empty())
        CloseSink(m_sinks.begin()->first);
}

void CSoundOutput::ReportSilenceOnce()
{
    if (m_silenceReported)
        return;
    m_silenceReported = true;
    qWarning("NyPlaySDK: no audio output device for 8 kHz mono sound; sound plays silently");
}
