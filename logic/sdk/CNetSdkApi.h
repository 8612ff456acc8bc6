#pragma once

#include "NetSdkCallbacks.h"
#include "SdkRecords.h"

#include <QLibrary>

#include <ctime>
#include <memory>

// The binder of one loaded network SDK library: the only way the client calls a network SDK.
// Every operation looks its export up by name at the moment of the call and passes the caller's
// arguments on unchanged. Without a library, or without the export, it returns its default (0,
// false or nothing) as if the SDK had refused. Every int result that came from the library is
// also traced as the debug message "--------<result>".
//
// No state changes after construction, so any thread may call at once. Destroying the binder
// neither un-initialises the SDK nor unloads the library.
class CNetSdkApi
{
public:
    // Initialises the SDK with its factory id and hands it the P2P server settings of the
    // context's "tarko" group. A null module gives a binder that refuses everything.
    CNetSdkApi(int fac, std::unique_ptr<QLibrary> module);

    int GetFactoryId() const { return m_nFac; }
    bool HasModule() const { return m_module != nullptr; }
    bool IsInitialised() const { return m_bInitialised; }

    // The error a refused Brav_LoginDevice leaves when the device's counts lie beyond what the
    // client can show (LoginCountsInRange).
    static constexpr int kLoginCountsOutOfRange = -11390;

    bool Brav_InitSDK(int fac);
    void Brav_UnInitSDK();
    // A login whose reply holds a negative count or more video channels than the client can
    // show is logged out again and refused (0) with kLoginCountsOutOfRange; the caller's record
    // is left as it was given. More alarm inputs, alarm outputs or talk channels than the client
    // follows are held to those (HoldPortCounts), with a warning.
    int Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password, DEVLOGININFO* info,
                         int* error, int connection_kind);
    void Brav_Logout(int login);
    int Brav_StartRealPlay(int login, int channel, int stream_type, int window, BravRealDataCallback callback,
                           void* user, int* error);
    int Brav_StopRealPlay(int real_play, int login, int channel);
    int Brav_StartTalk(int login, const void* talk_params, BravTalkDataCallback callback, void* user);
    bool Brav_StopTalk(int talk, int reserved);
    int Brav_SendTalkData(int talk, const char* packet, int length);
    bool Brav_GetDevConfig(int login, int command, int channel, const void* input, void* output, int wait_ms, int extra,
                           bool raw);
    bool Brav_SetDevConfig(int login, int command, int channel, const void* record, int extra, bool raw);
    bool Brav_MakeKeyFrame(int login, int channel, int stream);
    bool Brav_SendPtzCtrl(int login, int channel, int command, const void* param, const void* second, int flag,
                          bool raw);
    int Brav_QueryRecrodFile(const void* condition, BravRecordQueryCallback callback, void* user);
    // The two callbacks go to the SDK in the order given.
    int Brav_PlaybackByRecordFile(int login, int channel, const void* file, void* first_callback, void* second_callback,
                                  void* user);
    int Brav_DownLoadByRecordFile(int login, int channel, const void* file, const char* local_path,
                                  void* progress_callback, void* user);
    int Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, void* first_callback,
                            void* second_callback, void* user, int value, int record_type);
    bool Brav_PlaybackControl(int play, int command, int value, int reserved1, int reserved2);
    bool Brav_PausePlayback(int play, int reserved1, int reserved2, bool pause);
    bool Brav_StopPlayback(int play, int reserved1, int reserved2);
    bool Brav_StopDownLoad(int download, int reserved1, int reserved2);
    bool Brav_SeekPlayBack(int play, int position, int alternative_position, int reserved1, int reserved2);
    bool Brav_SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms);
    // Kind 0 takes a BravMessageCallback, kind 3 a BravDisconnectCallback.
    void Brav_SetMessageCallback(int kind, void* callback, void* user);
    void Brav_SynDeviceTime(int login);
    bool Brav_IoControl(int login, int channel, int value, int kind);
    bool BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password,
                                   int kind);
    int BRAV_SetConfigOverNet(int command, int channel, VG_CONFIG_NET_COMMON* record, int length, int wait_ms);
    bool BRAV_AudioEnableSend(int real_play, bool on);
    int BRAV_DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type, const char* local_path,
                            bool flag, void* progress_callback, void* user, int value);
    bool BRAV_MouseClick(int login, const void* mouse_event);
    bool BRAV_Upgrade(int login, const char* firmware_path, int value, void* progress_callback, void* user);
    int BRAV_CheckUpgradeFromServer(int login, char* answer, int wait_ms);
    int BRAV_StartUpgradeFromServer(int login, char* answer, void* progress_callback, void* user);
    bool BRAV_LoginUser(const char* account, const char* password, void* result);
    int BRAV_GetDeviceList(void* list, int start, int count);
    int BRAV_Registered(const char* account);
    int BRAV_UserRegCheck(const char* text1, const char* text2, const char* text3);
    int BRAV_ForgetPwd(const char* account);
    int BRAV_ForgetPwdCheck(const char* text1, const char* text2, const char* text3);
    int BRAV_AddDevice(const char* text1, const char* text2);
    int BRAV_DecDevice(const char* device);
    int BRAV_DeviceEdit(const char* text1, const char* text2);
    int BRAV_DeviceShare(const char* text1, const char* text2, const char* text3, int value);
    int BRAV_SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user);
    int BRAV_ZQ_GerDevState(void* states, int count);
    bool BRAV_LoginNyUser(const char* account, const char* password);
    bool BRAV_GetNyDevList(const char* group, int page, int page_size, void* devices, int* count);
    bool BRAV_Importend();
    bool BRAV_LoginAliUser(const char* account, const char* password, void* result);
    int BRAV_GetAliDeviceList(void* list);

private:
    const std::unique_ptr<QLibrary> m_module;
    const int m_nFac = 0;
    bool m_bInitialised = false;
};
