/*
 * Captures the default microphone as 8000 Hz mono 16-bit samples and writes them into a sink
 * device that serves the caller's callback. The public open and close calls emit signals whose
 * slots run on the object's own thread while the caller waits, so the audio input is created and
 * stopped there. The open flag guards both slots: while it is set an audio input exists, a second
 * open is refused, and only then does a close do anything.
 */
#include "CAudioCollection.h"

#include "QMyIODevice.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>

#include <mutex>

namespace {

constexpr int kCaptureRate_hz = 8000;

std::mutex g_instanceMutex;
CAudioCollection* g_instance = nullptr;

} // namespace

CAudioCollection* CAudioCollection::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CAudioCollection;
    return g_instance;
}

// Must run on the owning thread, because the destructor closes the capture directly. A later
// GetInstance makes a new object owned by its caller's thread.
void CAudioCollection::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

CAudioCollection::CAudioCollection()
    : m_pSink(new QMyIODevice(this))
{
    connect(this, &CAudioCollection::sig_OpenAudioRecord, this, &CAudioCollection::slot_OpenAudioRecord,
            Qt::BlockingQueuedConnection);
    connect(this, &CAudioCollection::sig_CloseAudioRecord, this, &CAudioCollection::slot_CloseAudioRecord,
            Qt::BlockingQueuedConnection);
}

CAudioCollection::~CAudioCollection()
{
    // Deleted on its own thread, where closing needs no signal.
    bool unused = false;
    slot_CloseAudioRecord(&unused);
}

bool CAudioCollection::OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength,
                                       long nReserved, long nUser)
{
    bool ret = false;
    // The emit returns only after the slot has run, so the slot can write its result through the
    // address of this local.
    emit sig_OpenAudioRecord(pCallBack, nBitsPerSample, nSamplesPerSec, nLength, nReserved, nUser, &ret);
    return ret;
}

void CAudioCollection::CloseAudioRecord(bool* ret)
{
    emit sig_CloseAudioRecord(ret);
}

void CAudioCollection::slot_OpenAudioRecord(void* pCallBack, long, long, long, long, long nUser, bool* ret)
{
    *ret = false;
    if (m_bOpen)
        return;
    m_pSink->open(QIODevice::ReadWrite | QIODevice::Truncate);
    m_pSink->SetCallback(reinterpret_cast<QMyIODevice::SinkCallback>(pCallBack), reinterpret_cast<void*>(nUser));
    m_format.setSampleRate(kCaptureRate_hz);
    m_format.setChannelCount(1);
    m_format.setSampleFormat(QAudioFormat::Int16);
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull() || !device.isFormatSupported(m_format))
        return;
    m_pInput = new QAudioSource(device, m_format, this);
    // Given a device, start writes the captured data into it, so the sink has to be open for
    // writing before this point.
    m_pInput->start(m_pSink);
    m_bOpen = true;
    *ret = true;
}

void CAudioCollection::slot_CloseAudioRecord(bool*)
{
    if (!m_bOpen)
        return;
    // The callback is detached before the input is stopped and deleted.
    m_pSink->SetCallback(nullptr, nullptr);
    m_pInput->stop();
    delete m_pInput;
    m_pInput = nullptr;
    m_bOpen = false;
    m_pSink->close();
}
