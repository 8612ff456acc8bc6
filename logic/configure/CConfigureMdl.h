#pragma once

#include "CProcessBase.h"
#include "DeviceRef.h"
#include "SdkRecords.h"

#include <functional>
#include <memory>
#include <vector>

class CDataCenter;
class QString;
struct PtzParamRecord;
class CMyThread;
class CNetSdkApi;
class CSdkManager;

// The configuration module (module id 4): PTZ presets, tours, moves and functions, device
// configuration, network settings, mouse events, firmware upgrade, time sync and the LAN search
// over every network SDK. Presets, tours and PTZ states that devices report are mirrored in the
// data store. Requests for a logged-out device that must reach it (261, 272) first ask the
// device-login module and continue with its answer.
class CConfigureMdl : public CProcessBase
{
public:
    static constexpr int kSearchWorkers = 10;
    static constexpr int kSearchResults = 100;
    static constexpr int kSearchWait_ms = 5000;
    static constexpr int kReadWait_ms = 1000;

    // The search pool's size and each search's wait may be made smaller for tests.
    CConfigureMdl(CProcessBase* router, CSdkManager* sdkManager, int searchWorkers = kSearchWorkers,
                  int searchWait_ms = kSearchWait_ms);
    // Waits, without limit, for every search worker that still runs.
    ~CConfigureMdl() override;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;
    int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request) override;

private:
    // A request's device with its network SDK binder; empty when the record or binder is missing
    // or, when a login is required, the device is not logged in.
    struct DeviceBinding
    {
        DeviceRef device;
        CNetSdkApi* sdk = nullptr;
        explicit operator bool() const { return device && sdk; }
    };
    DeviceBinding Bind(int deviceId, bool needLogin) const;

    // Sends the answer built from the request with that result and parameter words changed.
    void Answer(const Inner_Msg_Envelope_t& request, int result);
    void Answer(Inner_Msg_Envelope_t response);
    void SendToGui(Inner_Msg_Envelope_t message);
    // Parks the request and asks the device-login module to log its device in; 0 (answer later).
    int LoginFirst(const Inner_Msg_Envelope_t& request);
    void ContinueAfterLogin(const Inner_Msg_Envelope_t& loginAnswer, const Inner_Msg_Envelope_t& parked);
    int Handle(const Inner_Msg_Envelope_t& request);

    // PTZ (252-261). Sends one PTZ command for the request's device and channel; on success
    // updates the store with the channel key (when asked) and answers 0. -1 on failure.
    int SendPtzRequest(const Inner_Msg_Envelope_t& request, int command, const PtzParamRecord& params, void* second,
                       int flag, const std::function<void(const QString&)>& onDone);
    int GetPresets(const Inner_Msg_Envelope_t& request);
    int SetPreset(const Inner_Msg_Envelope_t& request);
    int DeletePreset(const Inner_Msg_Envelope_t& request);
    int GetTours(const Inner_Msg_Envelope_t& request);
    int AddTourPoint(const Inner_Msg_Envelope_t& request);
    int DeleteTourPoint(const Inner_Msg_Envelope_t& request);
    int DeleteTour(const Inner_Msg_Envelope_t& request);
    int PtzMove(const Inner_Msg_Envelope_t& request);
    int PtzLens(const Inner_Msg_Envelope_t& request);
    int PtzFunction(const Inner_Msg_Envelope_t& request);

    // Configuration (262-275).
    int GetConfig(const Inner_Msg_Envelope_t& request);
    int SetConfig(const Inner_Msg_Envelope_t& request);
    int GetChannelName(const Inner_Msg_Envelope_t& request);
    int SetChannelName(const Inner_Msg_Envelope_t& request);
    int GetDigiChTour(const Inner_Msg_Envelope_t& request);
    int SetDigiChTour(const Inner_Msg_Envelope_t& request);
    int LinkDigiChTour(const Inner_Msg_Envelope_t& request);
    int GetScreenDiv(const Inner_Msg_Envelope_t& request);
    int SetScreenDiv(const Inner_Msg_Envelope_t& request);
    int GetDeviceInfo(const Inner_Msg_Envelope_t& request);
    int SetAlarmOutput(const Inner_Msg_Envelope_t& request);
    // The network record of szText1 and the LOGININFO of szText2; the binder of its factory.
    template <typename NetworkRecord>
    CNetSdkApi* SdkOfRecords(const Inner_Msg_t& request, NetworkRecord* network, LOGININFO* login) const;
    int SetNetConfig(const Inner_Msg_Envelope_t& request);
    int SetNetOverNet(const Inner_Msg_Envelope_t& request);

    // Device operations (276-278).
    void MouseClick(const Inner_Msg_Envelope_t& notify);
    int Upgrade(const Inner_Msg_Envelope_t& request);
    void SyncTime(const Inner_Msg_Envelope_t& notify);

    // LAN search (279).
    struct SearchSlot
    {
        CConfigureMdl* pModule = nullptr;
        CNetSdkApi* pSdk = nullptr;
        std::unique_ptr<CMyThread> thread;
    };
    void SearchDevices(const Inner_Msg_Envelope_t& notify);
    // Starts a worker for the SDK in the first slot whose thread has ended; null when every slot
    // still runs, in which case that SDK's search is answered as failed.
    CMyThread* StartSearch(CNetSdkApi* sdk);
    static void SearchWorker(void* slot);
    void SendSearchResult(int result, int searches, int fac);

    CSdkManager* m_pSdkManager = nullptr;
    const int m_nSearchWait_ms = kSearchWait_ms;
    std::vector<SearchSlot> m_searchSlots;
};
