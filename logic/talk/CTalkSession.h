#pragma once

#include "DEVICEINFO.h"

#include <atomic>
#include <memory>

class CDecodeManager;
class CSdkManager;

// One two-way talk with a device: the microphone, captured through the device's play SDK, is
// encoded for the device and sent in talk frames with the network SDK's talk functions; what the
// device sends back plays on a play port of the PC.
//
// Start and Stop run on the talk module's thread, the capture callback on the play SDK's capture
// thread, the device-audio callback on the network SDK's thread. The talk handle is cleared only
// after the capture has been closed, so no frame goes out for a stopped talk.
class CTalkSession
{
public:
    // Null services take the process-wide SDK manager and decode pool.
    explicit CTalkSession(CSdkManager* sdkManager = nullptr, CDecodeManager* decodeManager = nullptr);
    ~CTalkSession();
    CTalkSession(const CTalkSession&) = delete;
    CTalkSession& operator=(const CTalkSession&) = delete;

    void SetAudioType(int audioType) { m_nAudioType = audioType; }
    int GetAudioType() const { return m_nAudioType; }
    void SetDeviceId(int deviceId) { m_nDeviceId = deviceId; }
    int GetDeviceId() const { return m_nDeviceId; }
    int GetTalkHandle() const { return m_nTalkHandle; }
    int GetPlayPort() const { return m_nPlayPort; }

    // True when the talk runs; a failed start leaves nothing open.
    bool Start();
    // Ends a running talk: capture, playback, then the device's talk. Always true.
    bool Stop();
    // Builds and sends the frame of one captured buffer; the network SDK's result, 0 when no
    // talk runs.
    int SendAudio(const char* buffer, int length);

    static int CaptureCallback(const char* buffer, int length, void* worker);
    static void DeviceAudioCallback(int talk, const char* data, int length, int data_type, void* worker);

private:
    bool StartWithDeviceCopy();

    CSdkManager* const m_pSdkManager;
    CDecodeManager* const m_pDecodeManager;

    int m_nAudioType = 2;
    int m_nDeviceId = 0;
    std::atomic<int> m_nTalkHandle{0};
    int m_nPlayPort = 100;
    DEVICEINFO m_device;
    // Used by the capture callback only.
    std::unique_ptr<unsigned char[]> m_pSendBuffer;
    int m_nSamplesPerSec = 0;
    int m_nBitsPerSample = 0;
};
