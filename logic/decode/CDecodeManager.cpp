/*
 * Holds the table of decode channels and the free flags of the live ones, runs talk audio, and
 * turns password requests into interface messages. CreateChannels has to run before GetChannel
 * finds anything. A live stream takes a number from AllocChannel, marks it with
 * SetChannelFree(false) and gives it back with SetChannelFree(true), which also reports the close
 * to the heap trim. Talk audio bypasses the channels and goes straight to a play SDK by port.
 * Password requests have their own lock, apart from the pool's.
 */
#include "CDecodeManager.h"

#include "CDecodeSoftChannel.h"
#include "CGlobalContext.h"
#include "CPlaySdkApi.h"
#include "CSdkManager.h"
#include "HeapSettings.h"
#include "InnerMsg.h"
#include "NotifyMessages.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cstring>
#include <mutex>

namespace {

// Talk audio: stream buffer and decoded-picture buffers of the talk ports.
constexpr int kTalkStreamBuffer_bytes = 1024000;
constexpr int kTalkDisplayBuffers = 6;

std::mutex g_instanceMutex;
CDecodeManager* g_instance = nullptr;

} // namespace

CDecodeManager* CDecodeManager::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The first caller's thread makes the pool, so that thread must run an event loop for the heap
    // trim.
    if (!g_instance)
        g_instance = new CDecodeManager(CSdkManager::GetInstance(), [] { return QDateTime::currentSecsSinceEpoch(); });
    return g_instance;
}

void CDecodeManager::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // Channel pointers handed out earlier dangle from here on. A later GetInstance makes a new
    // pool that has no channels until CreateChannels runs again.
    delete g_instance;
    g_instance = nullptr;
}

CDecodeManager::CDecodeManager(CSdkManager* sdkManager, std::function<qint64()> clock_s)
    : m_pSdkManager(sdkManager)
    , m_clock_s(std::move(clock_s))
    , m_heapTrim(GiveBackFreedHeapMemory, HEAP_TRIM_AFTER_CLOSE_MS)
{
    // The member's initializer leaves every flag false, which would read as all channels taken.
    m_free.fill(true);
}

CDecodeManager::~CDecodeManager() = default;

bool CDecodeManager::CreateChannels(int count)
{
    if (count < 0 || count > MAX_CHANNEL_COUNT)
        return false;
    // A smaller count than before destroys nothing: the channels above it stay in the table,
    // hidden from GetChannel, and a later larger count finds them again.
    m_nCount = count;
    for (int port = 0; port < count; ++port) {
        std::unique_ptr<CDecodeSoftChannel>& channel = m_channels[static_cast<size_t>(port)];
        if (channel)
            continue;
        channel = std::make_unique<CDecodeSoftChannel>(port, m_pSdkManager);
        // A new channel is bound to play SDK 0, so the callback is installed there only.
        channel->SetNeedDecodePasswordCallbackFun(port, &NeedDecodePasswordCallBack, this);
    }
    return true;
}

CDecodeChannel* CDecodeManager::GetChannel(int channel) const
{
    if (channel < 0 || channel >= m_nCount)
        return nullptr;
    return m_channels[static_cast<size_t>(channel)].get();
}

int CDecodeManager::AllocChannel(int* channel)
{
    QMutexLocker locker(&m_poolMutex);
    for (int number = 0; number < LIVE_CHANNEL_COUNT; ++number) {
        if (m_free[static_cast<size_t>(number)]) {
            if (channel)
                *channel = number;
            return 0;
        }
    }
    return -1;
}

int CDecodeManager::SetChannelFree(int channel, bool free)
{
    if (channel < 0 || channel >= LIVE_CHANNEL_COUNT)
        return -1;
    {
        QMutexLocker locker(&m_poolMutex);
        m_free[static_cast<size_t>(channel)] = free;
    }
    // Runs after the pool lock is released, and on every call that frees, even if the channel was
    // free already.
    if (free)
        m_heapTrim.StreamClosed();
    return 0;
}

CPlaySdkApi* CDecodeManager::TalkPlaySdk(int fac) const
{
    // No fall-back to the play SDK of the same id: talk audio needs the one the description names.
    return m_pSdkManager->GetPlaySdk(m_pSdkManager->GetDecodeFactory(fac));
}

bool CDecodeManager::OpenTalkPlayback(int port, int fac)
{
    CPlaySdkApi* const sdk = TalkPlaySdk(fac);
    if (!sdk || !sdk->PlayApi_OpenStream(port, nullptr, 0, kTalkStreamBuffer_bytes))
        return false;
    // Once the stream is open, each failure below undoes what was started, so a false return does
    // not leave the port playing.
    if (!sdk->PlayApi_SetStreamOpenMode(port, 0) || !sdk->PlayApi_SetDisplayBuf(port, kTalkDisplayBuffers) ||
        !sdk->PlayApi_StartPlay(port, 0)) {
        sdk->PlayApi_CloseStream(port);
        return false;
    }
    if (sdk->PlayApi_PlaySound(port))
        return true;
    sdk->PlayApi_StopPlay(port);
    sdk->PlayApi_CloseStream(port);
    return false;
}

bool CDecodeManager::CloseTalkPlayback(int port, int fac)
{
    CPlaySdkApi* const sdk = TalkPlaySdk(fac);
    if (!sdk)
        return false;
    // Each result is kept in its own variable so that all three steps run; chaining the calls with
    // && would leave the stream open after an earlier failure.
    const bool soundStopped = sdk->PlayApi_StopSound();
    const bool stopped = sdk->PlayApi_StopPlay(port);
    const bool closed = sdk->PlayApi_CloseStream(port);
    return soundStopped && stopped && closed;
}

bool CDecodeManager::InputTalkAudio(int port, int fac, const unsigned char* data, int length, int data_type)
{
    CPlaySdkApi* const sdk = TalkPlaySdk(fac);
    return sdk && sdk->PlayApi_InputData(port, data, length, data_type);
}

bool CDecodeManager::OpenAudioCapture(PlayApi_AudioRecordCallBack capture, int bits_per_sample, int samples_per_second,
                                      int buffer_length, int reserved, void* user, int fac)
{
    CPlaySdkApi* const sdk = TalkPlaySdk(fac);
    return sdk &&
           sdk->PlayApi_OpenAudioRecord(capture, bits_per_sample, samples_per_second, buffer_length, reserved, user);
}

bool CDecodeManager::CloseAudioCapture(int fac)
{
    CPlaySdkApi* const sdk = TalkPlaySdk(fac);
    return sdk && sdk->PlayApi_CloseAudioRecord();
}

void CDecodeManager::NeedDecodePasswordCallBack(int port, int status, void* user)
{
    if (auto* const pool = static_cast<CDecodeManager*>(user))
        pool->OnNeedDecodePassword(port, status);
}

void CDecodeManager::OnNeedDecodePassword(int port, int status)
{
    // The records have one place per channel; other ports are no channel of the client.
    if (port < 0 || port >= MAX_CHANNEL_COUNT)
        return;
    const qint64 now_s = m_clock_s();
    {
        QMutexLocker locker(&m_noticeMutex);
        NoticeRecord& record = m_notices[static_cast<size_t>(port)];
        // A repeat after exactly 10 seconds is still dropped, one after 11 passes. Dropped repeats
        // do not renew the time, so a steady status is noticed again instead of being silenced for
        // good. A different status passes at once.
        if (status == record.lastStatus && now_s - record.lastTime_s <= PASSWORD_NOTICE_QUIET_S)
            return;
        record.lastStatus = status;
        record.lastTime_s = now_s;
    }
    Inner_Msg_t message;
    std::memset(&message, 0, sizeof(message));
    message.nMsgId = MSG_NOTIFY_DECODE_PASSWORD;
    message.nMsgType = INNER_MSG_NOTIFY;
    // The notice lock is already released here, so queueing the message does not hold up callbacks
    // for other ports.
    WriteMsg(DecodePasswordMsg{port, status}, message);
    CGlobalContext::GetInstance()->PushGuiMsg(message);
}

bool StopAllPlaySdkSound()
{
    return StopAllPlaySdkSound(*CSdkManager::GetInstance());
}

bool StopAllPlaySdkSound(CSdkManager& sdkManager)
{
    bool found = false;
    for (CPlaySdkApi* sdk = sdkManager.FirstPlaySdk(); sdk; sdk = sdkManager.NextPlaySdk()) {
        sdk->PlayApi_StopSound();
        // Tells only that a play SDK was there; whether its sound really stopped is not reported.
        found = true;
    }
    return found;
}
