/*
 * Turns configuration calls into request messages, posts them to the main window, and turns the
 * answers into signals. Each request method fills a message of its own kind and returns without
 * waiting; OnResponse later receives that request together with its response and picks the signal
 * by the request's message id. Large data does not travel in the message itself but as int32 keys
 * of buffers or registered objects, except for the network records, which are copied into the text
 * fields. Screen splits are also stored in the data centre before their signal goes out.
 */
#include "CConfigureHandle.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CHandleRegistry.h"
#include "CInstanceSlot.h"
#include "ConfigureMessages.h"
#include "DeviceRef.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"

#include <cstring>

namespace {

CInstanceSlot<CConfigureHandle> g_instance;

// The device id is narrowed to 32 bits here, as in the message bodies below, so ids must fit an
// int32.
Inner_Msg_t Request(int msgId, long devId)
{
    return MakeHandlerMsg(msgId, INNER_MSG_REQUEST, static_cast<int32_t>(devId));
}

// A network record at the start of szText1 and the device's identity at the start of szText2.
template <typename NetworkRecord>
Inner_Msg_t RecordsRequest(int msgId, const NetworkRecord& network, const LOGININFO& login)
{
    // Refuses at compile time a record that would run past its text field in the copies below.
    static_assert(sizeof(NetworkRecord) <= sizeof(Inner_Msg_t::szText1) &&
                  sizeof(LOGININFO) <= sizeof(Inner_Msg_t::szText2));
    // Device id 0: the target is told by the login record, not by an id.
    Inner_Msg_t message = Request(msgId, 0);
    std::memcpy(message.szText1, &network, sizeof(network));
    std::memcpy(message.szText2, &login, sizeof(login));
    return message;
}

constexpr int kDecoderOneCell = 1;
constexpr int kDecoderFourCells = 4;
// The main window's image codes run opposite to a bool: on is 0 and off is 1.
constexpr int kOutputOn = 0;
constexpr int kOutputOff = 1;

} // namespace

CConfigureHandle* CConfigureHandle::GetInstance()
{
    return g_instance.Get([] { return new CConfigureHandle(); });
}

void CConfigureHandle::ReleaseInstance()
{
    // Replace empties the slot before the delete runs, so the slot no longer holds the object
    // while it is destroyed. Deleting null, when no instance was made, does nothing.
    delete g_instance.Replace(nullptr);
}

void CConfigureHandle::Post(Inner_Msg_t& message)
{
    // With no main window installed the message is dropped, and the callers are not told.
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed())
        mainWindow->PostLogicMsg(message);
}

int CConfigureHandle::GetRemoteConfig(long devId, int channel, int command, int32_t inBufferKey, int32_t outBufferKey,
                                      int extra)
{
    Inner_Msg_t message = Request(MSG_CFG_GET_CONFIG, devId);
    // The body holds the output key before the input key, the reverse of this method's parameters.
    // Both are int32, so the compiler would not notice a swap.
    WriteMsg(CfgConfigMsg{extra, channel, outBufferKey, inBufferKey, static_cast<int32_t>(devId), command}, message);
    Post(message);
    // Read after Post, which passes the message by non-const reference, so that a number assigned
    // on posting reaches the caller.
    return message.nSeq;
}

int CConfigureHandle::SetRemoteConfig(long devId, int channel, int command, int32_t bufferKey, int extra)
{
    Inner_Msg_t message = Request(MSG_CFG_SET_CONFIG, devId);
    // The one buffer goes into the field that a read uses for its output key; the input key stays
    // 0.
    WriteMsg(CfgConfigMsg{extra, channel, bufferKey, 0, static_cast<int32_t>(devId), command}, message);
    Post(message);
    return message.nSeq;
}

void CConfigureHandle::GetChannelName(long devId)
{
    Inner_Msg_t message = Request(MSG_CFG_GET_CHANNEL_NAME, devId);
    Post(message);
}

void CConfigureHandle::SetChannelName(long devId, const VG_CHANNELNAME_CFG& names)
{
    Inner_Msg_t message = Request(MSG_CFG_SET_CHANNEL_NAME, devId);
    // The configuration module takes the copy over and releases it.
    const int32_t namesKey = CHandleRegistry::RegisterOwned(new VG_CHANNELNAME_CFG(names));
    WriteMsg(CfgChannelNamesMsg{namesKey, static_cast<int32_t>(devId)}, message);
    Post(message);
}

void CConfigureHandle::GetDigiChTour(long devId, int channel, int32_t bufferKey)
{
    Inner_Msg_t message = Request(MSG_CFG_GET_DIGICH_TOUR, devId);
    WriteMsg(CfgDigiChTourMsg{bufferKey, static_cast<int32_t>(devId), channel}, message);
    Post(message);
}

void CConfigureHandle::SetDigiChTour(long devId, int channel, int32_t bufferKey)
{
    Inner_Msg_t message = Request(MSG_CFG_SET_DIGICH_TOUR, devId);
    WriteMsg(CfgDigiChTourMsg{bufferKey, static_cast<int32_t>(devId), channel}, message);
    Post(message);
}

void CConfigureHandle::LinkDecoderCfg(long sourceDevId, int sourceChannel, long decoderDevId, int decoderChannel)
{
    // Addressed to the decoder, not the source, and the body likewise names the decoder first. The
    // answer is handled together with that of GetScreenDiv.
    Inner_Msg_t message = Request(MSG_CFG_LINK_DIGICH_TOUR, decoderDevId);
    WriteMsg(CfgLinkDigiChMsg{static_cast<int32_t>(decoderDevId), decoderChannel, static_cast<int32_t>(sourceDevId),
                              sourceChannel},
             message);
    Post(message);
}

void CConfigureHandle::GetScreenDiv(long devId)
{
    Inner_Msg_t message = Request(MSG_CFG_GET_SCREEN_DIV, devId);
    Post(message);
}

void CConfigureHandle::SetScreenDiv(long devId, int mode, int channel)
{
    Inner_Msg_t message = Request(MSG_CFG_SET_SCREEN_DIV, devId);
    WriteMsg(CfgScreenDivMsg{mode, channel, static_cast<int32_t>(devId)}, message);
    Post(message);
}

void CConfigureHandle::SetAlarmOutput(long devId, int output, int word, int on)
{
    Inner_Msg_t message = Request(MSG_CFG_SET_ALARM_OUTPUT, devId);
    WriteMsg(CfgAlarmOutputMsg{on != 0, output, static_cast<int32_t>(devId), word}, message);
    Post(message);
}

void CConfigureHandle::SetNetConfig(const VG_NET_CONFIGURE& network, const LOGININFO& login)
{
    Inner_Msg_t message = RecordsRequest(MSG_CFG_SET_NET_CONFIG, network, login);
    Post(message);
}

void CConfigureHandle::SetNetConfigOverNet(const VG_CONFIG_NET_COMMON& network, const LOGININFO& login)
{
    Inner_Msg_t message = RecordsRequest(MSG_CFG_SET_NET_OVER_NET, network, login);
    Post(message);
}

void CConfigureHandle::LoginDevice(long devId)
{
    CDeviceHandle::GetInstance()->LoginDevice(static_cast<int>(devId));
}

void CConfigureHandle::OnDeviceLogined(long devId)
{
    // The split is requested at each login; its answer comes later through OnResponse, so slots of
    // the signal below may still see the old split.
    GetScreenDiv(devId);
    emit sig_deviceLogined(devId);
}

int CConfigureHandle::OnResponse(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // Taken from the request, so the device is known even when the response reports a failure.
    const long devId = ReadMsg<DeviceMsg>(request).deviceId;
    switch (request.nMsgId) {
    case MSG_CFG_GET_CHANNEL_NAME:
        if (response.nResult == 0)
            emit sig_RefreshChannelName(devId);
        else
            emit sig_GetChannelNameResult(devId, -1);
        break;
    case MSG_CFG_SET_CHANNEL_NAME:
        // The refresh is emitted only on success, the result in both cases, and the refresh comes
        // first.
        if (response.nResult == 0)
            emit sig_RefreshChannelName(devId);
        // The editor that wrote reports a refusal.
        emit sig_SetChannelResult(devId, response.nResult);
        break;
    // The module answers these two with 1 on success.
    case MSG_CFG_GET_DIGICH_TOUR:
        emit updateDigiChTourCfg(response.nResult != 0);
        break;
    case MSG_CFG_SET_DIGICH_TOUR:
        emit digiChTourSeted(response.nResult != 0);
        break;
    case MSG_CFG_LINK_DIGICH_TOUR:
    case MSG_CFG_GET_SCREEN_DIV: {
        // The reply itself names the decoder. Split mode 0 is stored as one cell and any other
        // mode as four; the store is updated before the signal, so slots that read it find the new
        // value.
        const CfgScreenDivReplyMsg split = ReadMsg<CfgScreenDivReplyMsg>(response);
        const int decoder = split.deviceId;
        CDataCenter::GetInstance()->SetScreenDiv(decoder, split.splitMode != 0 ? kDecoderFourCells : kDecoderOneCell);
        emit refreshDecodeScreenDiv(static_cast<ulong>(decoder));
        break;
    }
    case MSG_CFG_SET_ALARM_OUTPUT: {
        // A refused switch changes nothing on the device's picture, so the window is not told.
        if (response.nResult != 0)
            break;
        const CfgAlarmOutputMsg output = ReadMsg<CfgAlarmOutputMsg>(response);
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(output.deviceId));
        IMainWindowCalls* mainWindow = IMainWindowCalls::Installed();
        // The device may have been removed since the request was sent; its type is needed below.
        // Device and output come from the response, but the on or off state comes from the
        // request.
        if (device && mainWindow) {
            mainWindow->EmitSetChannelImage(output.deviceId, output.output,
                                            ReadMsg<CfgAlarmOutputMsg>(request).on ? kOutputOn : kOutputOff,
                                            IsSingleCamera(device->DevType), true);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
