#pragma once

#include "NetSdkCallbacks.h"
#include "SdkRecords.h"

#include <ctime>

// The functions a network SDK exports, in the client's argument order and with the result
// types the library itself has. Never defined nor linked: the binder only takes their types to
// call what it looks up by name. Where the client's view of a result differs (an int it only
// tests for truth, a bool it hands on as an int), the binder converts, so a one-byte bool is
// never read as a 32-bit int. Trailing arguments the client passes as 0 are passed on; a
// library that takes fewer ignores them.
namespace NetSdkExport {
bool Brav_InitSDK(int sdk_index);
void Brav_UnInitSDK();
int Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password, DEVLOGININFO* info,
                     int* error, int connection_kind);
bool Brav_Logout(int login);
int Brav_StartRealPlay(int login, int channel, int stream, int window, BravRealDataCallback callback, void* user,
                       int* error);
bool Brav_StopRealPlay(int real_play, int login, int channel);
int Brav_StartTalk(int login, const void* talk_params, BravTalkDataCallback callback, void* user);
int Brav_StopTalk(int talk, int ignored);
bool Brav_SendTalkData(int talk, const char* packet, int length);
bool Brav_GetDevConfig(int login, int command, int channel, const void* input, void* output, int wait_ms, int extra,
                       bool raw);
bool Brav_SetDevConfig(int login, int command, int channel, const void* record, int extra, bool raw);
int Brav_MakeKeyFrame(int login, int channel, int stream);
bool Brav_SendPtzCtrl(int login, int channel, int command, const void* param, const void* second, int flag, bool raw);
int Brav_QueryRecrodFile(const void* condition, BravRecordQueryCallback callback, void* user);
int Brav_PlaybackByRecordFile(int login, int channel, const void* file, void* first_callback, void* second_callback,
                              void* user);
int Brav_DownLoadByRecordFile(int login, int channel, const void* file, const char* local_path, void* progress_callback,
                              void* user);
int Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, void* first_callback, void* second_callback,
                        void* user, int value, int record_type);
bool Brav_PlaybackControl(int play, int command, int value, int reserved1, int reserved2);
bool Brav_PausePlayback(int play, int reserved1, int reserved2, bool pause);
bool Brav_StopPlayback(int play, int reserved1, int reserved2);
bool Brav_StopDownLoad(int download, int reserved1, int reserved2);
bool Brav_SeekPlayBack(int play, int position, int alternative_position, int reserved1, int reserved2);
bool Brav_SearchDevice(void* results, int* count, int wait_ms);
void Brav_SetMessageCallback(int kind, void* callback, void* user);
bool Brav_SynDeviceTime(int login);
bool Brav_IoControl(int login, int channel, int value, int kind);
bool BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password, int kind);
int BRAV_SetConfigOverNet(int command, int channel, void* record, int length, int wait_ms);
int BRAV_AudioEnableSend(int real_play, bool on);
int BRAV_DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type, const char* local_path,
                        bool flag, void* progress_callback, void* user, int value);
int BRAV_MouseClick(int login, const void* mouse_event);
int BRAV_Upgrade(int login, const char* firmware_path, int value, void* progress_callback, void* user);
int BRAV_CheckUpgradeFromServer(int login, char* answer, int wait_ms);
int BRAV_StartUpgradeFromServer(int login, char* answer, void* progress_callback, void* user);
int BRAV_LoginUser(const char* account, const char* password, void* result);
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
int BRAV_LoginAliUser(const char* account, const char* password, void* result);
int BRAV_GetAliDeviceList(void* list);
} // namespace NetSdkExport
