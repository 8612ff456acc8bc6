#include "CAudioCapture.h"

#include "CAudioThread.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

CAudioCapture& CAudioCapture::Instance()
{
    static CAudioCapture* capture = new CAudioCapture;  // lives as long as the audio thread
    return *capture;
}

bool CAudioCapture::Open(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond,
                         int length, void* user)
{
    if (!callback || (bitsPerSample != 8 && bitsPerSample != 16) || samplesPerSecond < 8000 ||
        samplesPerSecond > 48000 || length <= 0 || length > kMaxBuffer_bytes)
        return false;
    CAudioThread* thread = CAudioThread::Instance();
    bool opened = false;
    if (thread)
        thread->Call([&] { opened = Begin(callback, bitsPerSample, samplesPerSecond, length, user); });
    return opened;
}

bool CAudioCapture::Close()
{
    CAudioThread* thread = CAudioThread::Instance();
    bool closed = false;
    if (thread)
        thread->Call([&] { closed = End(); });
    return closed;
}

bool CAudioCapture::Begin(PlayApi_AudioRecordCallBack callback, int bitsPerSample, int samplesPerSecond,
                          int length, void* user)
{
    if (m_source)
        return false;
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    QAudioFormat format;
    format.setSampleRate(samplesPerSecond);
    format.setChannelCount(1);
    format.setSampleFormat(bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format))
        return false;
    static bool shutdownRegistered = false;
    if (!shutdownRegistered) {
        CAudioThread::Instance()->AddShutdownStep([this] { End(); });
        shutdownRegistered = true;
    }
    m_callback = callback;
    m_user = user;
    m_length = length;
    m_pending.clear();
    m_source = new QAudioSource(device, format);
    m_device = m_source->start();
    if (!m_device) {
        End();
        return false;
    }
    QObject::connect(m_device, &QIODevice::readyRead, m_source, [this] { Deliver(); });
    return true;
}

bool CAudioCapture::End()
{
    if (!m_source)
        return false;
    // Forgotten before it goes: deleting a Qt audio source may run the audio thread's queued
    // calls, and those must see the capture ended rather than end it a second time.
    QAudioSource* const closing = m_source;
    m_source = nullptr;
    m_device = nullptr;
    m_callback = nullptr;
    m_user = nullptr;
    m_pending.clear();
    closing->stop();
    delete closing;
    return true;
}

void CAudioCapture::Deliver()
{
    if (!m_device)
        return;
    m_pending.append(m_device->readAll());
    qsizetype offset = 0;
    while (m_callback && m_pending.size() - offset >= m_length) {
        m_callback(m_pending.constData() + offset, m_length, m_user);
        offset += m_length;
    }
    m_pending.remove(0, offset);
}
