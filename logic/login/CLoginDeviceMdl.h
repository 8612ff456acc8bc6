#pragma once

#include "CDeviceLoginGate.h"
#include "CLoginClock.h"
#include "CProcessBase.h"
#include "CReloginList.h"
#include "CStopEvent.h"
#include "DeviceAlarmState.h"

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CMyThread;
class IMainWindowDevices;
struct NyCloudEntry;
class CNetSdkApi;
class CSdkManager;
struct DEVICEINFO;

// The logic module that logs devices in and out through the network SDKs, retries devices that
// failed to log in, turns the SDKs' disconnection and alarm callbacks into notifications for the
// user interface, and carries out the cloud-account requests.
//
// Threads: the module's own (requests and notifications), the relogin, alarm and sweep workers,
// the cloud state poll, and the SDKs' callback threads. A login holds only its device's passage
// of the login gate, so the same device is never logged in twice at once while other devices'
// logins go on.
class CLoginDeviceMdl : public CProcessBase
{
public:
    // Registers its callbacks on every loaded network SDK of the manager and starts its workers.
    CLoginDeviceMdl(CProcessBase* router, CSdkManager* sdkManager, std::shared_ptr<CLoginClock> clock);
    // Unregisters the callbacks, stops the workers and logs every device out.
    ~CLoginDeviceMdl() override;

    bool Stop(int timeout_ms) override;

    // One login attempt: 0 logged in, 1 already logged in, -1 no such device or no network SDK
    // for its factory, -2 the DDNS lookup or the SDK refused. needSave tells whether the reply
    // changed the channel counts (notification 10 has then been sent).
    int LoginDevice(int deviceId, bool& needSave);
    // Handle 0 logs the device out; a handle with factory word 16 logs it out for a
    // reconnection (onto the relogin list), unless the device logged in again since with another
    // handle: then only that lost login closes. A handle with another factory id closes only
    // that login on that factory's SDK.
    void LogoutDevice(int deviceId, int handle, int factoryId);
    // Notification 1: the device's connection state changed.
    void SendDeviceState(int deviceId, int handle);
    // Notification 2 of one alarm start (1) or end (0).
    void SendAlarm(int deviceId, int alarmType, int channel, uint32_t time, int start);

    // Network SDK callbacks (kind 3 and kind 0) on the SDK's threads; user is the module, they do
    // nothing without it, and nothing once the module is being destroyed.
    static void OnDisconnect(int login, int event, int detail, void* user);
    static void OnMessage(int login, int msgType, const unsigned char* data, int length, void* user);
    // The network SDK's device-status-change report of a cloud device (the device whose address
    // is the cloud id): state 12 (cloud online) while it is not logged in and the report carries
    // data, else 0; a change is stored and announced with notification 17. Not registered with
    // an SDK: cloud devices are followed by the state poll. Any thread.
    void OnDevStatusChange(const char* cloudId, int length);
    // The live views of a device stopped for a parked message naming it (device word): the
    // device is logged out, which announces it with notification 1.
    void OnStopDeviceReply(const Inner_Msg_Envelope_t& parked);

    // One step of the alarm worker; true when the report queue was empty.
    bool AlarmWorker();
    // Edge detection of one report on a block of channelCount channels.
    void UpdateChannelAlarms(const AlarmQueueItem& item, uint8_t* states, uint32_t* startTimes, uint8_t* endReported,
                             int channelCount);
    // One pass of the sweep that ends alarms which lasted their hold time.
    void SweepAlarms();
    static int GetAlarmHoldTime(int deviceId, int alarmType);

    static constexpr int kReconnectFactoryWord = 16;
    // The alarm type of a lost connection, sent by the module itself.
    static constexpr int kAlarmDisconnection = 7;
    static constexpr unsigned long kReloginAttemptPause_ms = 5;
    static constexpr unsigned long kReloginIdlePause_ms = 1000;
    static constexpr unsigned long kAlarmIdlePause_ms = 1000;
    static constexpr unsigned long kSweepPause_ms = 1000;
    static constexpr unsigned long kStatePollPause_ms = 300000;
    // The network SDK that serves cloud accounts.
    static constexpr int kCloudFactory = 0;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;
    // The answer to a stop of a device's live views (154) sent with a parked message goes on
    // with that message; other answers are not looked at.
    int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request) override;

private:
    int OnLoginRequest(const Inner_Msg_Envelope_t& request);
    void OnReloginNotify(int msgId, int deviceId);
    // One pass of the relogin worker; true when it tried a login.
    bool ReloginPass();
    void LogoutForReconnect(int deviceId, int handle);
    void LogoutAll();
    void ReadLoginConfigs(CNetSdkApi* sdk, DEVICEINFO& device, int handle);

    // Cloud accounts: notifications 207-218, each answered with a notification.
    void OnCloudNotify(const Inner_Msg_Envelope_t& notify);
    void DanaLogin(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    void AliLogin(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    void CloudAddDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    void CloudEditDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    void CloudDelDevice(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    void CloudGetDevState(const Inner_Msg_t& notify);
    void ImportNyDevices(CNetSdkApi* cloud, const Inner_Msg_t& notify);
    // Takes in one page list of a group after another; groups found inside become organisations
    // below orgId. path holds the groups being imported, so a group that names one of them
    // again is not entered twice.
    void ImportNyGroup(CNetSdkApi* cloud, int orgId, const QByteArray& groupId, std::vector<QByteArray>& path);
    void TakeInNyEntry(CNetSdkApi* cloud, const NyCloudEntry& entry, int orgId, std::vector<QByteArray>& path);
    static void CloudStatePoll(void* module);
    void SendCloudAnswer(int answerId, int value, int extra = 0);

    // A device record made from a cloud device (see TakeInCloudDevice).
    struct CloudDevice
    {
        QByteArray name;
        QByteArray address; // the cloud id, which identifies the device in the store
        QByteArray userName;
        QByteArray password;
        bool bSetsType = false;
        int nDevType = 0;
        int bIp = 0;
        int nOrgId = 0;
    };
    // Updates the stored device of that address, or adds a new one and logs the addition.
    void TakeInCloudDevice(const CloudDevice& device);
    // Danale and Ali devices log in with the settings' cloud-device login.
    static CloudDevice AccountCloudDevice(const QByteArray& name, const QByteArray& cloudId, int bIp, int orgId);
    void LogAddedCloudDevice(const QByteArray& cloudId);
    // Creates the organisation through the main window (a name that exists is kept) and returns
    // the id of the organisation of that name, 0 when there is none.
    int CreateCloudOrg(const QByteArray& name, int parentId);
    // Runs a main-window operation on the GUI thread and waits for its result; -1 when no main
    // window is installed or the module stops first.
    int CallMainWindow(std::function<int(IMainWindowDevices&)> operation);

    void ResetAlarmState(int deviceId);
    void RemoveAlarmState(int deviceId);
    // The callbacks' work, while the module is registered as their target.
    void ReceiveDisconnect(int login);
    void ReceiveReport(int login, int msgType, const unsigned char* data, int length);

    // A notification from this module to the user interface.
    void SendToGui(Inner_Msg_Envelope_t& notify);
    void SendDeviceNotify(int msgId, int deviceId);
    void SetCallbacks(bool registered);
    // Hands the module's callbacks to one network SDK.
    void HandCallbacksTo(CNetSdkApi& sdk);

    static void ReloginLoop(void* module);
    static void AlarmLoop(void* module);
    static void SweepLoop(void* module);
    void StartWorker(CMyThread& worker, void (*loop)(void*), CStopEvent& stop);
    static void StopWorker(CMyThread& worker, CStopEvent& stop);

    CSdkManager* const m_pSdkManager;
    const std::shared_ptr<CLoginClock> m_clock;
    // Set when the module stops: a GUI-thread call in progress is given up.
    CStopEvent m_moduleStop;

    std::unique_ptr<CMyThread> m_statePollWorker;
    CStopEvent m_statePollStop;
    // Serialises the state queries of 216 and of the poll.
    std::mutex m_statePollMutex;

    std::unique_ptr<CMyThread> m_reloginWorker;
    CStopEvent m_reloginStop;
    CReloginList m_reloginList;
    CDeviceLoginGate m_loginGate;

    std::unique_ptr<CMyThread> m_alarmWorker;
    CStopEvent m_alarmStop;
    std::deque<AlarmQueueItem> m_reports;
    std::mutex m_reportMutex;

    std::map<int, DeviceAlarmState> m_alarmStates;
    std::mutex m_alarmStateMutex;

    std::unique_ptr<CMyThread> m_sweepWorker;
    CStopEvent m_sweepStop;
};
