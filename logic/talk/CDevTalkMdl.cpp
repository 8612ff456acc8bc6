/*
 * Handles the requests and notices that start and end two-way talk, and keeps at most one talk
 * session alive. A start builds a session and keeps it only if it runs; a stop, the loss of its
 * device or the module's destruction ends it through one common path. A non-null session pointer
 * therefore means that a talk was started and not yet ended. Success is answered here with a zero
 * response, while failures only go back as return values.
 */
#include "CDevTalkMdl.h"

#include "CDataCenter.h"
#include "CTalkSession.h"
#include "TalkMessages.h"

namespace {

constexpr int kResultTalkRunning = -2;
constexpr int kResultNoDevice = -1;
constexpr int kResultStartFailed = -3;
constexpr int kResultOtherDevice = -1;
constexpr int kResultUnknownRequest = -1;

} // namespace

CDevTalkMdl::CDevTalkMdl(CProcessBase* router, CSdkManager* sdkManager, CDecodeManager* decodeManager)
    : CProcessBase(router, false)
    , m_pSdkManager(sdkManager)
    , m_pDecodeManager(decodeManager)
{
}

CDevTalkMdl::~CDevTalkMdl()
{
    // The worker pointer belongs to the module's thread, which must have ended before it goes.
    if (isRunning())
        Stop(static_cast<int>(kDestroyWait_ms));
    EndTalk();
}

int CDevTalkMdl::OnRequest(const Inner_Msg_Envelope_t& request)
{
    switch (request.nMsgId) {
    case MSG_TALK_START:
        return StartTalk(request);
    case MSG_TALK_STOP:
        return StopTalk(request);
    default:
        return kResultUnknownRequest;
    }
}

int CDevTalkMdl::OnNotify(const Inner_Msg_Envelope_t& notify)
{
    if (notify.nMsgId == MSG_TALK_STOP)
        StopTalk(notify);
    else if (notify.nMsgId == MSG_TALK_DEVICE_LOST)
        OnDeviceLost(notify);
    return 0;
}

int CDevTalkMdl::OnResponse(const Inner_Msg_Envelope_t&, const Inner_Msg_Envelope_t&)
{
    return 0;
}

int CDevTalkMdl::StartTalk(const Inner_Msg_Envelope_t& request)
{
    if (m_pTalkSession)
        return kResultTalkRunning;
    const TalkStartMsg start = ReadMsg<TalkStartMsg>(request);
    const int deviceId = start.deviceId;
    DEVICEINFO* const device = CDataCenter::GetInstance()->GetDevice(deviceId);
    if (!device)
        return kResultNoDevice;
    auto* const session = new CTalkSession(m_pSdkManager, m_pDecodeManager);
    session->SetDeviceId(deviceId);
    session->SetAudioType(start.audioType);
    int result = 0;
    if (session->Start()) {
        // Stored only after a successful start, so a failed one leaves the pointer null and the
        // next request can try again.
        m_pTalkSession = session;
    } else {
        delete session;
        result = kResultStartFailed;
    }
    // The record stays held while the session starts, and is released whether that succeeded or
    // not.
    device->Release();
    if (result == 0)
        AnswerZero(request);
    return result;
}

// With no talk running a stop succeeds, so repeating it does no harm. With a talk on device 5, a
// stop for device 7 returns -1 and leaves the talk alone.
int CDevTalkMdl::StopTalk(const Inner_Msg_Envelope_t& message)
{
    if (m_pTalkSession && m_pTalkSession->GetDeviceId() != ReadMsg<DeviceMsg>(message).deviceId)
        return kResultOtherDevice;
    EndTalk();
    // Stop notices come through here too and get no answer.
    if (message.nMsgType == INNER_MSG_REQUEST)
        AnswerZero(message);
    return 0;
}

void CDevTalkMdl::OnDeviceLost(const Inner_Msg_Envelope_t& notify)
{
    if (m_pTalkSession && m_pTalkSession->GetDeviceId() == ReadMsg<DeviceMsg>(notify).deviceId)
        EndTalk();
}

void CDevTalkMdl::EndTalk()
{
    if (!m_pTalkSession)
        return;
    m_pTalkSession->Stop();
    delete m_pTalkSession;
    m_pTalkSession = nullptr;
}

void CDevTalkMdl::AnswerZero(const Inner_Msg_Envelope_t& request)
{
    Inner_Msg_Envelope_t response{};
    MakeResponse(request, response, 0);
    PostMsg(Router(), response);
}
