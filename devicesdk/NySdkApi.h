#pragma once

// The exported interface of NySDK, the system's own network SDK: 52 plain C functions that
// the client looks up by name. Records cross by pointer; the caller owns every buffer. The
// records are those of the SDK boundary (sdkrecords/).

#include "PlaybackRecords.h"
#include "SdkRecords.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <time.h>

#if defined(NYSDK_BUILD)
#define NYSDK_API __attribute__((visibility("default")))
#else
#define NYSDK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The PTZ parameters a command reads (values by position; meaning per command).
typedef struct BRAV_PTZ_PARAM
{
    int32_t nValue1;
    int32_t nValue2;
    int32_t nValue3;
    uint8_t byUnused[8];
    uint8_t byStop; // non-zero: stop the running action
    uint8_t byUnused2[3];
} BRAV_PTZ_PARAM;

#ifdef __cplusplus
static_assert(sizeof(BRAV_PTZ_PARAM) == 24 && offsetof(BRAV_PTZ_PARAM, byStop) == 20, "BRAV_PTZ_PARAM layout");
#endif

// Alarm states of one kind on all 32 channels of a device: 0 or 1 per channel.
typedef void (*BravMessageCallback)(int login, int alarm_type, const unsigned char* channel_states, int length,
                                    void* user);
// A device's connection event: login handle and the library's two event values.
typedef void (*BravDisconnectCallback)(int login, int event, int detail, void* user);
// One block of live data: one NYFR frame; data_type is its frame type (0 P, 1 key, 2 audio).
typedef int (*BravRealDataCallback)(int real_play, int data_type, const unsigned char* buffer, int length, void* user);
// The device's talk audio: one NYFR audio frame, data type 2.
typedef void (*BravTalkDataCallback)(int talk, const char* data, int length, int data_type, void* user);
// A device-state record (DEVSTATEINFO) whose state changed, with its new state.
typedef void (*BravDevStatusCallback)(const void* state_record, int new_state, void* user);
// The whole result of a record search: count entries, or -1 when the device refused the search.
// The array lives only during the call.
typedef void (*BravRecordQueryCallback)(const Record_File_Info_t* files, int count, void* user);
// One block of playback data: one NYFR frame; data_type is its frame type (0 P, 1 key, 2 audio).
typedef int (*BravPlayDataCallback)(int play, int data_type, const unsigned char* buffer, int length, void* user);
// Position of a playback or progress of a download: position of total, -1 once it ended.
typedef void (*BravPlayPosCallback)(int play, int total, int position, void* user);
// Firmware upgrade progress: login handle, stage, percent done, state (see the library's README).
typedef void (*BravUpgradeCallback)(int login, int stage, int percent, int state, void* user);

// Frame: initialisation, callbacks and P2P server settings.
NYSDK_API bool Brav_InitSDK(int sdk_index);
NYSDK_API void Brav_UnInitSDK(void);
NYSDK_API void Brav_SetMessageCallback(int kind, void* callback, void* user);
NYSDK_API bool BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password,
                                         int kind);
NYSDK_API int BRAV_SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user);

// Login and logout.
NYSDK_API int Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password,
                               DEVLOGININFO* info, int* error, int connection_kind);
NYSDK_API bool Brav_Logout(int login);
NYSDK_API int BRAV_AddPreLink(const char* device_id);

// Live view, talk, PTZ and device control.
NYSDK_API int Brav_StartRealPlay(int login, int channel, int stream, int window, BravRealDataCallback callback,
                                 void* user, int* error);
NYSDK_API bool Brav_StopRealPlay(int real_play, int ignored1, int ignored2);
NYSDK_API int Brav_MakeKeyFrame(int login, int channel, int stream);
NYSDK_API int BRAV_AudioEnableSend(int real_play, bool on);
NYSDK_API int Brav_StartTalk(int login, const void* ignored, BravTalkDataCallback callback, void* user);
NYSDK_API int Brav_StopTalk(int talk, int ignored);
NYSDK_API bool Brav_SendTalkData(int talk, const char* buffer, int length);
NYSDK_API bool Brav_SendPtzCtrl(int login, int channel, int command, const BRAV_PTZ_PARAM* param, const void* extra,
                                int flag1, bool flag2);
NYSDK_API int BRAV_MouseClick(int login, const void* mouse_event);
NYSDK_API bool Brav_IoControl(int value1, int value2, int value3, int value4);

// Configuration.
NYSDK_API bool Brav_GetDevConfig(int login, int command, int channel, const void* input, void* buffer, int wait_ms,
                                 int extra, bool raw);
NYSDK_API bool Brav_SetDevConfig(int login, int command, int channel, const void* buffer, int extra, bool raw);
NYSDK_API int BRAV_SetConfigOverNet(int command, int channel, void* buffer, int length, int wait_ms);

// Record search, playback and download.
NYSDK_API int Brav_QueryRecrodFile(const Query_Condition_t* condition, BravRecordQueryCallback callback, void* user);
NYSDK_API int Brav_PlaybackByRecordFile(int login, int ignored, const Record_File_Info_t* file,
                                        BravPlayDataCallback data_callback, BravPlayPosCallback position_callback,
                                        void* user);
NYSDK_API int Brav_DownLoadByRecordFile(int login, int ignored, const Record_File_Info_t* file, const char* local_path,
                                        BravPlayPosCallback progress_callback, void* user);
NYSDK_API int Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, BravPlayDataCallback data_callback,
                                  BravPlayPosCallback position_callback, void* user, int ignored, int record_type);
NYSDK_API int BRAV_DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type,
                                  const char* local_path, bool flag, BravPlayPosCallback progress_callback, void* user,
                                  int value);
NYSDK_API bool Brav_PlaybackControl(int play, int code, int value);
NYSDK_API bool Brav_PausePlayback(int play, int ignored1, int ignored2, bool pause);
NYSDK_API bool Brav_StopPlayback(int play, int ignored1, int ignored2);
NYSDK_API bool Brav_StopDownLoad(int download, int ignored1, int ignored2);
NYSDK_API bool Brav_SeekPlayBack(int play, int position, int alternative_position, int ignored1, int ignored2);

// LAN search, time sync and upgrade.
NYSDK_API bool Brav_SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms);
NYSDK_API bool Brav_SynDeviceTime(int login);
NYSDK_API int BRAV_Upgrade(int login, const char* firmware_path, int value, BravUpgradeCallback progress_callback,
                           void* user);
NYSDK_API int BRAV_CheckUpgradeFromServer(int login, char* answer, int wait_ms);
NYSDK_API int BRAV_StartUpgradeFromServer(int login, char* answer, BravUpgradeCallback progress_callback, void* user);

// Cloud accounts and device state.
NYSDK_API int BRAV_ZQ_GerDevState(DEVSTATEINFO* states, int count);
NYSDK_API int BRAV_AddDevice(const char* text1, const char* text2);
NYSDK_API int BRAV_DecDevice(const char* device);
NYSDK_API int BRAV_DeviceEdit(const char* text1, const char* text2);
NYSDK_API int BRAV_DeviceShare(const char* text1, const char* text2, const char* text3, int value);
NYSDK_API int BRAV_ForgetPwd(const char* account);
NYSDK_API int BRAV_ForgetPwdCheck(const char* text1, const char* text2, const char* text3);
NYSDK_API int BRAV_GetAliDeviceList(void* list);
NYSDK_API int BRAV_GetDeviceList(void* list, int start, int count);
NYSDK_API bool BRAV_GetNyDevList(const char* account, int page, int page_size, NYCLOUDDEVINFO* devices, int* count);
NYSDK_API bool BRAV_Importend(void);
NYSDK_API int BRAV_LoginAliUser(const char* account, const char* password, void* result);
NYSDK_API bool BRAV_LoginNyUser(const char* account, const char* password);
NYSDK_API int BRAV_LoginUser(const char* account, const char* password, void* result);
NYSDK_API int BRAV_Registered(const char* account);
NYSDK_API int BRAV_UserRegCheck(const char* text1, const char* text2, const char* text3);

#ifdef __cplusplus
}
#endif
