#pragma once

#include <QAudioFormat>
#include <QObject>

class QAudioSource;
class QMyIODevice;

// Microphone capture on Qt's audio input: 8000 Hz mono 16-bit signed PCM from the default input
// device, handed to a callback in whatever portions the audio input writes, on the thread that
// owns this object. Talk does not use it (it captures through the play SDK); it stays available
// as a capture of the client's own.
//
// Open and close run on the owning thread through blocking queued signals, so they must be
// called from another thread: a blocking queued signal to one's own thread never returns.
class CAudioCollection : public QObject
{
    Q_OBJECT
public:
    // Created on the first call, owned by the thread that makes it.
    static CAudioCollection* GetInstance();
    static void ReleaseInstance();

    // pCallBack is a QMyIODevice::SinkCallback; nUser is handed to it. The bit count, rate,
    // length and reserved word are not used: the format is fixed. False when already open or
    // when the default input does not take the format.
    bool OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength, long nReserved,
                         long nUser);
    void CloseAudioRecord(bool* ret);
    bool IsOpen() const { return m_bOpen; }

signals:
    void sig_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength, long nReserved,
                             long nUser, bool* ret);
    void sig_CloseAudioRecord(bool* ret);

public slots:
    void slot_OpenAudioRecord(void* pCallBack, long nBitsPerSample, long nSamplesPerSec, long nLength, long nReserved,
                              long nUser, bool* ret);
    void slot_CloseAudioRecord(bool* ret);

private:
    CAudioCollection();
    ~CAudioCollection() override;

    QAudioFormat m_format;
    QAudioSource* m_pInput = nullptr;
    QMyIODevice* m_pSink = nullptr;
    bool m_bOpen = false;
};
