#pragma once

#include "CDeviceConfigConverter.h"
#include "CMyThread.h"
#include "NetSdkModule.h"
#include "NySdkApi.h"
#include "NySdkSettings.h"
#include "P2PLinkTable.h"
#include "SdkRecords.h"

#include <QMap>
#include <QMutex>
#include <array>
#include <atomic>

// The one process-wide object behind NySDK's exports: it turns the client's calls into calls
// of the device library and relays the library's callbacks back to the client.
class CNetSdkAdapter
{
public:
    // Created on first use; creation is serialised, so racing first calls share one adapter.
    static CNetSdkAdapter* GetInstance();
    // Exits the cloud back-end and destroys the adapter (creating one first when none exists);
    // the next call starts afresh.
    static void ReleaseInstance();

    bool InitSDK(int sdk_index);
    void SetMessageCallback(int kind, void* callback, void* user);
    bool InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password, int kind);
    int SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user);

    int LoginDevice(const char* address, int port, const char* user_name, const char* password, DEVLOGININFO* info,
                    int* error, int connection_kind);
    bool Logout(int login);
    int AddPreLink(const char* device_id);

    int StartRealPlay(int login, int channel, int stream, BravRealDataCallback callback, void* user, int* error);
    bool StopRealPlay(int real_play);
    int MakeKeyFrame(int login, int channel, int stream);
    int AudioEnableSend(int real_play, bool on);
    int StartTalk(int login, BravTalkDataCallback callback, void* user);
    int StopTalk(int talk);
    bool SendTalkData(int talk, const char* buffer, int length);
    bool SendPtzCtrl(int login, int channel, int command, const BRAV_PTZ_PARAM* param);
    int MouseClick(int login, const void* mouse_event);

    CDeviceConfigConverter& Config() { return m_config; }

    int QueryRecordFile(const Query_Condition_t* condition, BravRecordQueryCallback callback, void* user);
    int PlaybackByRecordFile(int login, const Record_File_Info_t* file, BravPlayDataCallback data_callback,
                             BravPlayPosCallback position_callback, void* user);
    int DownLoadByRecordFile(int login, const Record_File_Info_t* file, const char* local_path,
                             BravPlayPosCallback progress_callback, void* user);
    int PlaybackByTime(int login, int channel, time_t start, time_t end, BravPlayDataCallback data_callback,
                       BravPlayPosCallback position_callback, void* user, int record_type);
    int DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type, const char* local_path,
                       bool flag, BravPlayPosCallback progress_callback, void* user, int value);
    bool PlaybackControl(int play, int code, int value);
    bool PausePlayback(int play, bool pause);
    bool SeekPlayBack(int play, int position, int alternative_position);
    bool StopPlayback(int play);
    bool StopDownLoad(int download);

    bool SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms);
    bool SynDeviceTime(int login);
    int Upgrade(int login, const char* firmware_path, int value, BravUpgradeCallback callback, void* user);
    int CheckUpgradeFromServer(int login, char* answer, int wait_ms);
    int StartUpgradeFromServer(int login, char* answer, BravUpgradeCallback callback, void* user);

    bool LoginNyUser(const char* account, const char* password);
    bool GetNyDevList(const char* account, int page, int page_size, NYCLOUDDEVINFO* devices, int* count);
    bool Importend();
    int GetDevState(DEVSTATEINFO* states, int count);

    static constexpr int kAlarmRows = 9;
    static constexpr int kAlarmChannels = ALARM_STATE_CHANNELS;
    static constexpr int kMaxAddressLength = 63;
    // The most results one LAN search gives.
    static constexpr int kMaxSearchResults = 100;
    // The most entries one record search or state query may ask for.
    static constexpr int kMaxQueryResults = 10000;
    // How long a device-state query waits for the state server's connection.
    static constexpr int kStateServerWait_ms = 10000;

private:
    CNetSdkAdapter() = default;
    ~CNetSdkAdapter();

    using AlarmRows = std::array<std::array<unsigned char, kAlarmChannels>, kAlarmRows>;
    struct RealPlayRelay
    {
        BravRealDataCallback callback = nullptr;
        void* user = nullptr;
    };

    static void OnConnectionEvent(int login, int event, int detail, void* adapter);
    static void OnMessage(int login, NetSdkAlarmMessage* message, void* adapter);
    static int OnRealData(int real_play, NetSdkFrameData* data, void* adapter);

    // Maps a ZQ P2P device to a local port: 0 on success, else why not (a positive value).
    int MapZqPort(const QByteArray& device_id, P2PLinkRecord* record);
    // Connects to the port server when there is no live connection; false when it cannot.
    bool ConnectPortServer();
    // The record search, on the query worker.
    static void RunRecordSearch(void* adapter);
    void ForgetP2PLink(const QByteArray& device_id, P2PLinkRecord record, bool remove_mapping);

    // One mutex for the callbacks and both tables the library's threads read.
    QMutex m_tableMutex;
    BravMessageCallback m_messageCallback = nullptr;
    void* m_messageUser = nullptr;
    QMap<int, RealPlayRelay> m_realPlays;
    QMap<int, AlarmRows> m_alarmStates;
    BravDisconnectCallback m_disconnectCallback = nullptr;
    void* m_disconnectUser = nullptr;

    P2PLinkTable m_p2pLinks;
    // Runs record searches; released only after it finished. The flag says a search runs: it
    // is taken atomically, so a second search cannot replace the first one's callback.
    CMyThread m_queryWorker;
    std::atomic<bool> m_queryRunning{false};
    Query_Condition_t m_queryCondition{};
    BravRecordQueryCallback m_queryCallback = nullptr;
    void* m_queryUser = nullptr;
    std::atomic<bool> m_relaysRegistered{false};
    CDeviceConfigConverter m_config;
    NySdkSettings m_settings = NySdkSettings::Load();
    int m_cloudHandle = 0;

    int m_sdkIndex = 0;
    char m_kind2Address[256] = {};
    int m_kind2Port = 0;
    char m_kind2Text[256] = {};
    char m_portServerAddress[256] = {};
    unsigned short m_portServerPort = 0;
    char m_portServerLoginName[64] = {};
    char m_portServerPassword[64] = {};
    // Logins and state queries on different threads share the port-server connection.
    QMutex m_portServerMutex;
    std::atomic<int> m_portServerHandle{0};
    BravDevStatusCallback m_devStatusCallback = nullptr;
    void* m_devStatusUser = nullptr;
};
