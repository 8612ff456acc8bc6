#pragma once

#include "InnerMsg.h"
#include "SdkRecords.h"

#include <QObject>

#include <cstdint>

// The user interface's entry for device-configuration requests, and the signals that the
// replies the pages do not take themselves become. Requests are made on the GUI thread; replies
// arrive on the message pump's thread, so receivers on the GUI thread get them queued.
class CConfigureHandle : public QObject
{
    Q_OBJECT
public:
    static CConfigureHandle* GetInstance();
    static void ReleaseInstance();

    // Buffers travel as CHandleRegistry keys of ConfigBuffer records that the caller registered
    // and keeps, with the buffer, until the reply arrives. Both return the request's sequence
    // number, known before the reply can arrive.
    int GetRemoteConfig(long devId, int channel, int command, int32_t inBufferKey, int32_t outBufferKey, int extra);
    int SetRemoteConfig(long devId, int channel, int command, int32_t bufferKey, int extra);
    void GetChannelName(long devId);
    // The device gets the names; the store takes them only once the device accepted them.
    void SetChannelName(long devId, const VG_CHANNELNAME_CFG& names);
    void GetDigiChTour(long devId, int channel, int32_t bufferKey);
    void SetDigiChTour(long devId, int channel, int32_t bufferKey);
    void LinkDecoderCfg(long sourceDevId, int sourceChannel, long decoderDevId, int decoderChannel);
    void GetScreenDiv(long devId);
    void SetScreenDiv(long devId, int mode, int channel);
    void SetAlarmOutput(long devId, int output, int word, int on);
    void SetNetConfig(const VG_NET_CONFIGURE& network, const LOGININFO& login);
    void SetNetConfigOverNet(const VG_CONFIG_NET_COMMON& network, const LOGININFO& login);

    // Logs the device in through the device handler.
    void LoginDevice(long devId);
    void OnDeviceLogined(long devId);
    void Reserved(int, int) {}
    // A reply (on the pump's thread) to one of this handler's requests; 0.
    int OnResponse(const Inner_Msg_t& request, const Inner_Msg_t& response);

signals:
    void sig_deviceLogined(long lDevID);
    void updateCfgInfo();
    void updateDigiChTourCfg(bool);
    void digiChTourSeted(bool);
    void linkWallResponse(bool);
    void refreshDecodeScreenDiv(ulong);
    void sig_RefreshChannelName(long lDevID);
    void sig_GetChannelNameResult(long lDevid, int nResult);
    void sig_SetChannelResult(long lDevID, int nResult);

private:
    CConfigureHandle() = default;
    void Post(Inner_Msg_t& message);
};
