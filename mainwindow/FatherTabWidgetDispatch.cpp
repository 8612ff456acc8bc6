// Where each response and notification from the logic goes; all of it runs on the pump thread.

#include "FatherTabWidget.h"

#include "CAlarmHandle.h"
#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CaptureFileNames.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MessageView.h"
#include "NoReplayTip.h"
#include "NotifyMessages.h"
#include "RealPlayMessages.h"


#include <cstring>

namespace {

// The playback windows follow the 75 live-window numbers in notification 15.
constexpr int kFirstPlaybackWnd = 75;
// Tips: 0 a plain hint, 1 a hint with a button for the file named at the end of the text, 3 and
// 4 the same two answering what the operator did in a video window, shown also over a full screen.
constexpr int kTipPlain = 0;
constexpr int kTipFile = 1;
constexpr int kTipAnswer = 3;
constexpr int kTipFileAnswer = 4;

// Copies the record out of the raw text bytes instead of casting the pointer, because a char array
// need not be aligned for Record. A record larger than the 256-byte field does not compile.
template <typename Record>
Record RecordAtStart(const char (&text)[256])
{
    static_assert(sizeof(Record) <= 256);
    Record record{};
    std::memcpy(&record, text, sizeof(record));
    return record;
}

// The pages as the dispatcher feeds them; null while a page does not exist (the registry then
// has the GUI thread make it).
IPlaybackPageReplies* PlaybackPage()
{
    // The cast gives null both for a page that does not exist and for one without this interface,
    // so callers check a single pointer.
    return dynamic_cast<IPlaybackPageReplies*>(CGuiCenter::GetInstance()->GetPlayBackWidget());
}

IDeviceConfigReplies* DeviceConfigPage()
{
    return dynamic_cast<IDeviceConfigReplies*>(CGuiCenter::GetInstance()->GetDeviceConfig());
}

// The first test in DispatchResponse. A message ID that fits none of these three tests and has no
// branch of its own there is dropped without a trace, so a new request whose answer matters needs
// a place in one of them.
bool IsDeviceHandleResponse(int msgId)
{
    switch (msgId) {
    case MSG_REALPLAY_STOP:
    case MSG_REALPLAY_STOP_CHANNEL:
    case MSG_REALPLAY_STOP_DEVICE:
    case MSG_REALPLAY_EXCHANGE_WND:
    case MSG_REALPLAY_START_RECORD:
    case MSG_REALPLAY_STOP_RECORD:
    case MSG_REALPLAY_SWITCH_STREAM:
    case MSG_LOGIN_DEVICE:
    case MSG_CFG_GET_DEVICE_INFO:
    case MSG_TALK_START:
    case MSG_TALK_STOP:
        return true;
    default:
        return false;
    }
}

bool IsPtzResponse(int msgId)
{
    // Both ranges include their ends and rest on the numeric order of the message IDs: an ID added
    // between two ends is routed to the PTZ signal as well.
    return (msgId >= MSG_PTZ_GET_PRESETS && msgId <= MSG_PTZ_DEL_TOUR_POINT) ||
           (msgId >= MSG_PTZ_MOVE && msgId <= MSG_PTZ_FUNCTION);
}

bool IsConfigureHandleResponse(int msgId)
{
    return (msgId >= MSG_CFG_GET_CHANNEL_NAME && msgId <= MSG_CFG_SET_SCREEN_DIV) || msgId == MSG_CFG_SET_ALARM_OUTPUT;
}

} // namespace

// Returns 0 in every case; a null message or one of another type is simply ignored.
int FatherTabWidget::DispatchLogicMsg(const Inner_Msg_t* message)
{
    if (!message)
        return 0;
    if (message->nMsgType == INNER_MSG_RESPONSE)
        DispatchResponse(*message);
    else if (message->nMsgType == INNER_MSG_NOTIFY)
        DispatchNotify(*message);
    return 0;
}

// Pairs the response with its request by sequence number and hands both to whoever asked. Taking
// the request also removes it, so a second response with the same number finds nothing and is
// dropped. The branches are tried in order and the first match wins.
void FatherTabWidget::DispatchResponse(const Inner_Msg_t& response)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    Inner_Msg_t request{};
    if (!context || context->TakePendingRequest(response.nSeq, request) != 0)
        return;

    const int msgId = response.nMsgId;
    if (IsDeviceHandleResponse(msgId)) {
        CDeviceHandle::GetInstance()->OnResponse(request, response);
    } else if (IsPtzResponse(msgId)) {
        Inner_Msg_t answer = response;
        emit sig_ptzOnLogicMsgAck(request, answer);
    } else if (msgId == MSG_CFG_GET_CONFIG || msgId == MSG_CFG_SET_CONFIG) {
        // Without a page the answer is lost for good, as its request has already been taken from
        // the pending ones.
        IDeviceConfigReplies* page = DeviceConfigPage();
        if (!page)
            return;
        // Command and buffer key are read from the response, the sequence number from the request;
        // together they tell the page which of its calls is answered.
        const CfgConfigMsg reply = ReadMsg<CfgConfigMsg>(response);
        if (msgId == MSG_CFG_GET_CONFIG)
            page->OnGetParamReply(request.nSeq, reply.command, reply.bufferKey, response.nResult);
        else
            page->OnSetParamReply(request.nSeq, reply.command, reply.bufferKey, response.nResult);
    } else if (IsConfigureHandleResponse(msgId)) {
        CConfigureHandle::GetInstance()->OnResponse(request, response);
    } else if (msgId == MSG_CFG_SET_NET_CONFIG) {
        // The response supplies only the result. The login and the network settings come back out
        // of the request, where szText2 must start with the LOGININFO and szText1 with the
        // configuration record.
        emit sig_ChangeDevInfoResult(response.nResult, RecordAtStart<LOGININFO>(request.szText2),
                                     RecordAtStart<VG_NET_CONFIGURE>(request.szText1));
    } else if (msgId == MSG_CFG_SET_NET_OVER_NET) {
        emit sig_ChangeOverNetDevInfoResult(response.nResult, RecordAtStart<LOGININFO>(request.szText2),
                                            RecordAtStart<VG_CONFIG_NET_COMMON>(request.szText1));
    } else if (msgId == MSG_CFG_UPGRADE) {
        emit sig_UpgradeResult(response.nResult);
    } else if (msgId >= MSG_PLAYBACK_QUERY && msgId <= MSG_PLAYBACK_SEEK) {
        if (IPlaybackPageReplies* page = PlaybackPage())
            page->OnLogicMsgAck(request, response);
    }
    // Nothing waits for any other response (258, 407); its request is gone all the same.
}

void FatherTabWidget::DispatchNotify(const Inner_Msg_t& message)
{
    // CDeviceHandle gets this copy. The tips below read the original message, whose fields stay as
    // they arrived whatever OnNotify does with the copy.
    Inner_Msg_t copy = message;
    switch (message.nMsgId) {
    case MSG_NOTIFY_DEVICE_DISCONNECT:
    case MSG_NOTIFY_REALPLAY_RESULT:
    case MSG_NOTIFY_ALARM_LINK:
    case MSG_NOTIFY_REALPLAY_CLOSED:
    case MSG_NOTIFY_WND_REFRESH_ON:
    case MSG_NOTIFY_WND_REFRESH_OFF:
    case MSG_NOTIFY_DISK_RECYCLE:
        CDeviceHandle::GetInstance()->OnNotify(copy);
        break;
    case MSG_NOTIFY_DISK_FULL:
        CDeviceHandle::GetInstance()->OnNotify(copy);
        if (message.nResult == 0) {
            // The path is put together from folder and name: "D:/rec" in szText2 and "a.avi" in
            // szText1 give "D:/rec/a.avi". It must end the tip's text, where the file button looks
            // for it.
            const QString file =
                QString::fromUtf8(message.szText2) + QLatin1Char('/') + QString::fromUtf8(message.szText1);
            // A recording the operator stopped answers the stop; one cut into files at its interval,
            // or ended by a full disk or a lost device, is told where the operator looks already.
            const bool stopped = ReadMsg<RecordClosedMsg>(message).reason == RECORD_STOPPED;
            EmitShowTipMessage(file, true, stopped ? kTipFileAnswer : kTipFile);
        }
        break;
    case MSG_NOTIFY_RECORD_FILE:
        CDeviceHandle::GetInstance()->OnNotify(copy);
        // Unlike a recording, a picture has its file in szText1 alone, with no folder to join; an
        // empty one brings no tip.
        if (message.nResult == 0 && message.szText1[0] != '\0') {
            // The operator's snapshot answers the click; one taken on an alarm answers no one.
            const bool asked = ReadMsg<PictureFileMsg>(message).pictureType == kUserCaptureKind;
            EmitShowTipMessage(QString::fromUtf8(message.szText1), true, asked ? kTipFileAnswer : kTipFile);
        }
        break;
    case MSG_NOTIFY_DEVICE_ALARM:
        CAlarmHandle::GetInstance()->PushMsg(message);
        break;
    case MSG_NOTIFY_LOG:
        // Every kind other than the operation kind is filed as an alarm.
        if (ReadMsg<OperationLogMsg>(message).logKind == kOperationLogKind)
            InsertOperateLog(message);
        else
            InsertAlarmLog(message);
        break;
    case MSG_NOTIFY_PLAYBACK_EVENT:
        if (IPlaybackPageReplies* page = PlaybackPage())
            page->OnLogicMsgNotify(message);
        break;
    case MSG_NOTIFY_SAVE_DEVICE:
        // Only saves the device and tells no page; MSG_NOTIFY_UPDATE_DEVICE below does the
        // reverse.
        CDataCenter::GetInstance()->SaveDevice(ReadMsg<DeviceMsg>(message).deviceId);
        break;
    case MSG_NOTIFY_SEARCH_RESULT: {
        const SearchResultMsg search = ReadMsg<SearchResultMsg>(message);
        emit sig_searchResult(message.nResult, search.searches, search.sdkFactory);
        break;
    }
    case MSG_NOTIFY_VOLUME:
        DispatchVolume(message);
        break;
    case MSG_NOTIFY_DECODE_PASSWORD:
        DispatchDecodePassword(message);
        break;
    case MSG_NOTIFY_UPDATE_DEVICE:
        emit sig_UpdateDevice(ReadMsg<DeviceMsg>(message).deviceId);
        break;
    case MSG_NOTIFY_COLOR:
        DispatchColor(message);
        break;
    case MSG_NOTIFY_DEV_STATE:
        emit sig_DevStutasResult(ReadMsg<CloudAnswerMsg>(message).value);
        break;
    case MSG_NOTIFY_REPLAY_START:
    case MSG_NOTIFY_REPLAY_STOP:
    case MSG_NOTIFY_REPLAY_POS:
        DispatchReplay(message);
        break;
    case MSG_NOTIFY_NO_RECORD:
        DispatchNoReplay(message);
        break;
    case MSG_NOTIFY_IMPORT_RESULT: {
        const bool imported = ReadMsg<CloudAnswerMsg>(message).value == 0;
        EmitShowTipMessage(imported ? TranslateKey(QStringLiteral("Device.Successfully to import device for P2P!"))
                                    : TranslateKey(QStringLiteral("Device.Failed to import device for P2P!")),
                           true, kTipPlain);
        break;
    }
    case MSG_NOTIFY_ALI_LOGIN: {
        const CloudAnswerMsg answer = ReadMsg<CloudAnswerMsg>(message);
        emit sig_AliLoginResult(answer.value, answer.extra);
        break;
    }
    default:
        // The range leaves out its upper end, MSG_NOTIFY_DEV_STATE, which has a case of its own
        // above. The message ID goes along in the signal, so the receiver can tell the answers
        // apart. Any other ID is ignored.
        if (message.nMsgId >= MSG_NOTIFY_CLOUD_RESULT && message.nMsgId < MSG_NOTIFY_DEV_STATE)
            emit sig_DanaResult(message.nMsgId, ReadMsg<CloudAnswerMsg>(message).value);
        break;
    }
}

// Passes a volume on only if the channel's live window has its sound on and is the active window
// of its own page. That page need not be the one shown, unlike in DispatchColor.
void FatherTabWidget::DispatchVolume(const Inner_Msg_t& message)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    const RealPlayVolumeMsg volume = ReadMsg<RealPlayVolumeMsg>(message);
    const CPlayWndInfo* wnd = context->FindLiveWnd(volume.deviceId, volume.channel);
    // The page is checked here because it indexes m_nActiveLiveWnd below; a window on no valid
    // page would read outside the array.
    if (!wnd || !wnd->m_bSound || wnd->m_nPage < 0 || wnd->m_nPage >= CGlobalContext::LIVE_PAGES)
        return;
    if (context->m_nActiveLiveWnd[wnd->m_nPage] == wnd->m_nWndNo)
        emit sig_setVoice(volume.volume);
}

void FatherTabWidget::DispatchDecodePassword(const Inner_Msg_t& message)
{
    // The port is a window number counted over both kinds of window: 74 is the last live one, 75
    // becomes playback window 0 and 80 playback window 5.
    const int wndNo = ReadMsg<DecodePasswordMsg>(message).port;
    const QString text = TranslateKey(QStringLiteral("Main.Please input right decode password!"));
    if (wndNo < kFirstPlaybackWnd) {
        EmitSetWndMessage(wndNo, 0, text);
        return;
    }
    if (IPlaybackPageReplies* page = PlaybackPage())
        page->ShowWndMessage(wndNo - kFirstPlaybackWnd, text);
}

// Works from the window to the message: it takes the active window of the current live page and
// emits the colours only if that window shows the very device and channel they belong to. Colours
// for any other window are dropped.
void FatherTabWidget::DispatchColor(const Inner_Msg_t& message)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    const int page = context->m_nCurLivePage;
    // Must come before the lookup, which uses the page as an array index.
    if (page < 0 || page >= CGlobalContext::LIVE_PAGES)
        return;
    const CPlayWndInfo* wnd = context->GetLiveWndInfo(page, context->m_nActiveLiveWnd[page]);
    const ColorMsg color = ReadMsg<ColorMsg>(message);
    if (wnd && wnd->m_nDevId == color.deviceId && wnd->m_nChannel == color.channel)
        emit sig_setColor(color.brightness, color.contrast, color.saturation, color.hue);
}

void FatherTabWidget::DispatchNoReplay(const Inner_Msg_t& message)
{
    const ReplayStateMsg replay = ReadMsg<ReplayStateMsg>(message);
    CDataCenter* const store = CDataCenter::GetInstance();
    // Named as the window's title names it; the channel alone when the device is gone.
    QString title = store->GetChannelName(replay.deviceId, replay.channel);
    // With device "Gate" and channel "Cam 1" the title becomes "Gate:Cam 1".
    if (const DeviceRef device{store->GetDevice(replay.deviceId)})
        title = QString::fromUtf8(FixedText(device->DevName)) + QLatin1Char(':') + title;
    EmitShowTipMessage(NoReplayTipText(message.nResult, title, CGlobalContext::GetInstance()->m_nReplayTime), true,
                       kTipAnswer);
}

// The channel's flag and window number come from the store, not from the message, so they must be
// set there before the notification is dispatched.
void FatherTabWidget::DispatchReplay(const Inner_Msg_t& message)
{
    const ReplayStateMsg replay = ReadMsg<ReplayStateMsg>(message);
    const QString key = MakeChannelKey(replay.deviceId, replay.channel);
    CDataCenter* store = CDataCenter::GetInstance();
    const bool active = store->GetChannelFlag(key);
    const int wndNo = store->GetChannelFlagValue(key);
    // Start and stop send the same signal; the stored flag, not the message ID, tells the receiver
    // whether the replay is on.
    if (message.nMsgId != MSG_NOTIFY_REPLAY_POS) {
        emit sig_ReplayChange(wndNo, active);
        return;
    }
    // A position that arrives for a channel whose flag is off is dropped, so a late one cannot
    // move a replay that has ended.
    if (active) {
        const ReplayPosMsg pos = ReadMsg<ReplayPosMsg>(message);
        emit sig_ReplayPos(wndNo, pos.position, pos.time_s);
    }
}
