/*
 * Runs one talk by joining the microphone capture, the frame builder, the device's talk channel
 * and a playback port. Start looks up the device and its audio entry, opens capture and playback,
 * and then asks the device to talk. From then on two static callbacks carry the sound: captured
 * buffers go out through SendAudio, device audio goes into the play port. The talk handle is the
 * shared switch: while it is 0 both directions drop what they get, and Stop has nothing to close.
 */
#include "CTalkSession.h"

#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CNetSdkApi.h"
#include "CSdkManager.h"
#include "DeviceStatus.h"
#include "TalkFrame.h"

#include <cstring>

namespace {

} // namespace

CTalkSession::CTalkSession(CSdkManager* sdkManager, CDecodeManager* decodeManager)
    : m_pSdkManager(sdkManager ? sdkManager : CSdkManager::GetInstance())
    , m_pDecodeManager(decodeManager ? decodeManager : CDecodeManager::GetInstance())
{
}

CTalkSession::~CTalkSession()
{
    Stop();
}

bool CTalkSession::Start()
{
    DEVICEINFO* const device = CDataCenter::GetInstance()->GetDevice(m_nDeviceId);
    if (!device)
        return false;
    // The copy keeps DevFac available to Stop and the callbacks after the record itself is
    // released.
    m_device = *device;
    const bool started = StartWithDeviceCopy();
    device->Release();
    return started;
}

// Opens capture, playback and the device's talk in that order. A step that fails closes what was
// opened before it, in reverse, so the caller has nothing to undo.
bool CTalkSession::StartWithDeviceCopy()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const int fac = m_device.DevFac;
    CNetSdkApi* const sdk = m_pSdkManager->GetNetSdk(fac);
    if (store->GetDeviceStatus(m_nDeviceId) != DEVICE_LOGGED_IN || !sdk)
        return false;
    TALKAUDIOENTRY entry{};
    if (store->GetTalkAudioEntry(m_nDeviceId, m_nAudioType, &entry) != 0)
        return false;
    // The entry's parameter bytes start with the bit depth, followed at offset 4 by the sample
    // rate. Copying them avoids an unaligned read.
    std::memcpy(&m_nBitsPerSample, entry.byParams, sizeof m_nBitsPerSample);
    std::memcpy(&m_nSamplesPerSec, entry.byParams + 4, sizeof m_nSamplesPerSec);

    // Audio type 2, for instance, asks for 960-byte capture buffers and plays on port 99.
    const TalkFrame::AudioTypeInfo info = TalkFrame::InfoOfAudioType(m_nAudioType);
    if (!m_pDecodeManager->OpenAudioCapture(&CaptureCallback, m_nBitsPerSample, m_nSamplesPerSec,
                                            info.captureBuffer_bytes, 0, this, fac))
        return false;
    m_nPlayPort = info.playPort;
    if (!m_pDecodeManager->OpenTalkPlayback(m_nPlayPort, fac)) {
        m_pDecodeManager->CloseAudioCapture(fac);
        return false;
    }
    const int talkHandle = sdk->Brav_StartTalk(m_device.LoginHandle, &entry, &DeviceAudioCallback, this);
    if (talkHandle == 0) {
        m_pDecodeManager->CloseTalkPlayback(m_nPlayPort, fac);
        m_pDecodeManager->CloseAudioCapture(fac);
        return false;
    }
    // Stored last: a callback thread that reads this non-zero handle also sees the record, port
    // and bit depth written above. Audio arriving earlier finds 0 and is dropped.
    m_nTalkHandle = talkHandle;
    return true;
}

bool CTalkSession::Stop()
{
    // Only a running talk holds the capture, the play port and a device talk. The copied record
    // names the SDKs, so a device deleted meanwhile still has its talk ended.
    const int talkHandle = m_nTalkHandle;
    if (talkHandle != 0) {
        const int fac = m_device.DevFac;
        m_pDecodeManager->CloseAudioCapture(fac);
        m_pDecodeManager->CloseTalkPlayback(m_nPlayPort, fac);
        if (CNetSdkApi* const sdk = m_pSdkManager->GetNetSdk(fac))
            sdk->Brav_StopTalk(talkHandle, 0);
        // Cleared before the record is, because the callbacks read DevFac from the record only
        // after finding a non-zero handle.
        m_nTalkHandle = 0;
    }
    m_device.Clear();
    return true;
}

int CTalkSession::SendAudio(const char* buffer, int length)
{
    // The handle first: the copied record is whole only while a talk runs.
    const int talkHandle = m_nTalkHandle;
    if (talkHandle == 0)
        return 0;
    CNetSdkApi* const sdk = m_pSdkManager->GetNetSdk(m_device.DevFac);
    // Allocated for the first captured buffer and reused for later ones.
    if (!m_pSendBuffer)
        m_pSendBuffer = std::make_unique<unsigned char[]>(TalkFrame::kBuffer_bytes);
    const int frame_bytes = TalkFrame::Build(m_nAudioType, m_nBitsPerSample, buffer, length, m_pSendBuffer.get());
    if (!sdk)
        return 0;
    return sdk->Brav_SendTalkData(talkHandle, reinterpret_cast<const char*>(m_pSendBuffer.get()), frame_bytes);
}

int CTalkSession::CaptureCallback(const char* buffer, int length, void* worker)
{
    return worker ? static_cast<CTalkSession*>(worker)->SendAudio(buffer, length) : 0;
}

void CTalkSession::DeviceAudioCallback(int talk, const char* data, int length, int data_type, void* worker)
{
    auto* const session = static_cast<CTalkSession*>(worker);
    // Audio of another talk, or audio that comes before the handle is stored or after it is
    // cleared, is not played.
    if (!session || talk == 0 || talk != session->m_nTalkHandle)
        return;
    session->m_pDecodeManager->InputTalkAudio(session->m_nPlayPort, session->m_device.DevFac,
                                              reinterpret_cast<const unsigned char*>(data), length, data_type);
}
