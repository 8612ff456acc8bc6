/*
 * Gives the client one object for calling the network SDK, looking each export up in the library
 * that object owns. Nearly all methods pass their arguments on unchanged through one of three
 * macros, chosen by return type: bool methods supply false as the fallback, int methods use the
 * printed form and void methods drop the result. Construction initialises the SDK first and then
 * hands it the P2P server's details. Login is the exception with logic of its own: it checks the
 * counts a device reports and can close the new login again before the caller sees a handle.
 */
#include "CNetSdkApi.h"

#include "CGlobalContext.h"
#include "DeviceCounts.h"
#include "NetSdkExports.h"
#include "SdkExportCall.h"

// The export's name and type come from its declaration, so the looked-up name and the type it
// is called with cannot drift apart.
#define NETSDK_CALL(name, fallback, ...)                                                                               \
    SdkExportCall::Call<decltype(&NetSdkExport::name)>(m_module.get(), #name, fallback, ##__VA_ARGS__)
// Takes no fallback argument, unlike the macro above. As in all three macros, decltype does not
// evaluate its operand, so naming the export here needs no import library at link time.
#define NETSDK_CALL_PRINTED(name, ...)                                                                                 \
    SdkExportCall::CallPrinted<decltype(&NetSdkExport::name)>(m_module.get(), #name, ##__VA_ARGS__)
// The ## before __VA_ARGS__ removes the comma left over when an export has no arguments, as with
// Brav_UnInitSDK.
#define NETSDK_CALL_IGNORING_RESULT(name, ...)                                                                         \
    SdkExportCall::CallIgnoringResult<decltype(&NetSdkExport::name)>(m_module.get(), #name, ##__VA_ARGS__)

// Takes ownership of the loaded library. The global context must already hold the P2P server's
// address, port, login and type, because they are read here during construction.
CNetSdkApi::CNetSdkApi(int fac, std::unique_ptr<QLibrary> module)
    : m_module(std::move(module))
    , m_nFac(fac)
{
    // Goes through m_module like every other call, so the library has to be in place before the
    // constructor's body runs.
    Brav_InitSDK(fac);
    m_bInitialised = true;
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // Each toUtf8() makes a temporary that lives until the end of this statement, so the four
    // arguments must stay inside the call: a const char* saved from one beforehand would dangle.
    BRAV_InitP2PServerAddress(context->m_strTarkoServerIP.toUtf8().constData(), context->m_nTarkoServerPort,
                              context->m_strTarkoLoginName.toUtf8().constData(),
                              context->m_strTarkoLoginPwd.toUtf8().constData(), context->m_nTarkoType);
}

bool CNetSdkApi::Brav_InitSDK(int fac)
{
    return NETSDK_CALL(Brav_InitSDK, false, fac);
}

void CNetSdkApi::Brav_UnInitSDK()
{
    NETSDK_CALL_IGNORING_RESULT(Brav_UnInitSDK);
}

// Returns the login handle, or 0 both when the SDK fails and when the reported counts are refused;
// error tells the two apart. Both info and error may be null as far as this method's own code
// goes.
int CNetSdkApi::Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password,
                                 DEVLOGININFO* info, int* error, int connection_kind)
{
    // Copied before the SDK can write to the record, so that a refusal can put back exactly what
    // the caller passed in. With a null info the blank record is never used.
    const DEVLOGININFO given = info ? *info : DEVLOGININFO{};
    const int login =
        NETSDK_CALL_PRINTED(Brav_LoginDevice, address, port, user_name, password, info, error, connection_kind);
    // On failure the SDK's own error code is left as it is. A caller that passes no info gets its
    // handle with no check of the counts.
    if (login == 0 || !info)
        return login;
    // The refusal's log line below widens the total to 64 bits before subtracting, because the
    // counts are out of range there: a total of -2147483648 less 1 digital channel would overflow
    // an int. An ordinary total of 40 with 32 digital channels would give 8 analog.
    if (LoginCountsInRange(*info)) {
        // More alarm inputs, outputs or talk channels than the client follows do not keep the
        // device's video from the operator: the device logs in with the ones the client holds.
        const DEVLOGININFO reported = *info;
        // This call can change info in place, which is why the counts were copied first: the
        // warning shows the device's figures beside the ones kept.
        if (HoldPortCounts(info))
            qWarning("Device %s reports %d alarm inputs, %d alarm outputs and %d talk channels; the client follows "
                     "%d, %d and %d of them",
                     address, reported.nAlarmChannel, reported.nAlarmOutChannel, reported.nTalkChannel,
                     info->nAlarmChannel, info->nAlarmOutChannel, info->nTalkChannel);
        return login;
    }
    // A device that claims more video channels than the windows and channel records hold, or a
    // negative count, would have the client build trees and windows without end: its login is
    // refused, nothing of its reply is kept. The log gives the device's analog count as what its
    // total was summed from: the record's analog word holds an NVR's digital channels.
    qWarning(
        "Login to %s refused: the device reports %d channels (%lld analog, %d digital, %d extra), %d alarm inputs, "
        "%d alarm outputs, %d talk channels",
        address, info->nTotalChannel, static_cast<long long>(info->nTotalChannel) - info->nDigitChannel,
        info->nDigitChannel, info->nExtraChannel, info->nAlarmChannel, info->nAlarmOutChannel, info->nTalkChannel);
    // The device did accept this login, and the caller is about to get 0 instead of its handle, so
    // nobody else could close it later.
    Brav_Logout(login);
    *info = given;
    // Replaces whatever the SDK stored during the successful login, so the caller can tell this
    // refusal from a failed connection.
    if (error)
        *error = kLoginCountsOutOfRange;
    return 0;
}

void CNetSdkApi::Brav_Logout(int login)
{
    NETSDK_CALL_IGNORING_RESULT(Brav_Logout, login);
}

// The SDK gets callback and user as they are, so what user points to must stay valid until the SDK
// can no longer call back. A stream's handle is needed again for Brav_StopRealPlay, together with
// the login and channel.
int CNetSdkApi::Brav_StartRealPlay(int login, int channel, int stream_type, int window, BravRealDataCallback callback,
                                   void* user, int* error)
{
    return NETSDK_CALL_PRINTED(Brav_StartRealPlay, login, channel, stream_type, window, callback, user, error);
}

int CNetSdkApi::Brav_StopRealPlay(int real_play, int login, int channel)
{
    return NETSDK_CALL_PRINTED(Brav_StopRealPlay, real_play, login, channel);
}

int CNetSdkApi::Brav_StartTalk(int login, const void* talk_params, BravTalkDataCallback callback, void* user)
{
    return NETSDK_CALL_PRINTED(Brav_StartTalk, login, talk_params, callback, user);
}

bool CNetSdkApi::Brav_StopTalk(int talk, int reserved)
{
    return NETSDK_CALL(Brav_StopTalk, false, talk, reserved);
}

int CNetSdkApi::Brav_SendTalkData(int talk, const char* packet, int length)
{
    return NETSDK_CALL_PRINTED(Brav_SendTalkData, talk, packet, length);
}

// The void pointers carry no type, so nothing here checks that input and output fit the command;
// the caller has to match them. The same holds for the record in Brav_SetDevConfig.
bool CNetSdkApi::Brav_GetDevConfig(int login, int command, int channel, const void* input, void* output, int wait_ms,
                                   int extra, bool raw)
{
    return NETSDK_CALL(Brav_GetDevConfig, false, login, command, channel, input, output, wait_ms, extra, raw);
}

bool CNetSdkApi::Brav_SetDevConfig(int login, int command, int channel, const void* record, int extra, bool raw)
{
    return NETSDK_CALL(Brav_SetDevConfig, false, login, command, channel, record, extra, raw);
}

bool CNetSdkApi::Brav_MakeKeyFrame(int login, int channel, int stream)
{
    return NETSDK_CALL(Brav_MakeKeyFrame, false, login, channel, stream);
}

bool CNetSdkApi::Brav_SendPtzCtrl(int login, int channel, int command, const void* param, const void* second, int flag,
                                  bool raw)
{
    return NETSDK_CALL(Brav_SendPtzCtrl, false, login, channel, command, param, second, flag, raw);
}

int CNetSdkApi::Brav_QueryRecrodFile(const void* condition, BravRecordQueryCallback callback, void* user)
{
    return NETSDK_CALL_PRINTED(Brav_QueryRecrodFile, condition, callback, user);
}

int CNetSdkApi::Brav_PlaybackByRecordFile(int login, int channel, const void* file, void* first_callback,
                                          void* second_callback, void* user)
{
    return NETSDK_CALL_PRINTED(Brav_PlaybackByRecordFile, login, channel, file, first_callback, second_callback, user);
}

int CNetSdkApi::Brav_DownLoadByRecordFile(int login, int channel, const void* file, const char* local_path,
                                          void* progress_callback, void* user)
{
    return NETSDK_CALL_PRINTED(Brav_DownLoadByRecordFile, login, channel, file, local_path, progress_callback, user);
}

// Both callbacks travel as void*, so the compiler accepts them swapped or with a wrong signature.
// The last two arguments are value and then record_type.
int CNetSdkApi::Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, void* first_callback,
                                    void* second_callback, void* user, int value, int record_type)
{
    return NETSDK_CALL_PRINTED(Brav_PlaybackByTime, login, channel, start, end, first_callback, second_callback, user,
                               value, record_type);
}

bool CNetSdkApi::Brav_PlaybackControl(int play, int command, int value, int reserved1, int reserved2)
{
    return NETSDK_CALL(Brav_PlaybackControl, false, play, command, value, reserved1, reserved2);
}

bool CNetSdkApi::Brav_PausePlayback(int play, int reserved1, int reserved2, bool pause)
{
    return NETSDK_CALL(Brav_PausePlayback, false, play, reserved1, reserved2, pause);
}

bool CNetSdkApi::Brav_StopPlayback(int play, int reserved1, int reserved2)
{
    return NETSDK_CALL(Brav_StopPlayback, false, play, reserved1, reserved2);
}

bool CNetSdkApi::Brav_StopDownLoad(int download, int reserved1, int reserved2)
{
    return NETSDK_CALL(Brav_StopDownLoad, false, download, reserved1, reserved2);
}

bool CNetSdkApi::Brav_SeekPlayBack(int play, int position, int alternative_position, int reserved1, int reserved2)
{
    return NETSDK_CALL(Brav_SeekPlayBack, false, play, position, alternative_position, reserved1, reserved2);
}

// The results array comes without a separate capacity argument; count is the sole number that
// travels with it, and it is passed by pointer.
bool CNetSdkApi::Brav_SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms)
{
    return NETSDK_CALL(Brav_SearchDevice, false, results, count, wait_ms);
}

// Nothing is returned, so a caller cannot learn from this method whether the callback was
// registered.
void CNetSdkApi::Brav_SetMessageCallback(int kind, void* callback, void* user)
{
    NETSDK_CALL_IGNORING_RESULT(Brav_SetMessageCallback, kind, callback, user);
}

void CNetSdkApi::Brav_SynDeviceTime(int login)
{
    NETSDK_CALL_IGNORING_RESULT(Brav_SynDeviceTime, login);
}

bool CNetSdkApi::Brav_IoControl(int login, int channel, int value, int kind)
{
    return NETSDK_CALL(Brav_IoControl, false, login, channel, value, kind);
}

bool CNetSdkApi::BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password,
                                           int kind)
{
    return NETSDK_CALL(BRAV_InitP2PServerAddress, false, address, port, login_name, password, kind);
}

// Unlike Brav_SetDevConfig this takes no login handle, and the size of the record travels beside
// it in length.
int CNetSdkApi::BRAV_SetConfigOverNet(int command, int channel, VG_CONFIG_NET_COMMON* record, int length, int wait_ms)
{
    return NETSDK_CALL_PRINTED(BRAV_SetConfigOverNet, command, channel, record, length, wait_ms);
}

// Expects the handle of a live stream, not a login handle; both are plain ints, so a mix-up
// compiles.
bool CNetSdkApi::BRAV_AudioEnableSend(int real_play, bool on)
{
    return NETSDK_CALL(BRAV_AudioEnableSend, false, real_play, on);
}

// The order differs from Brav_PlaybackByTime: record_type comes straight after the time span and
// value goes last. Both are ints, so copying the argument list from one to the other compiles with
// the two exchanged.
int CNetSdkApi::BRAV_DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type,
                                    const char* local_path, bool flag, void* progress_callback, void* user, int value)
{
    return NETSDK_CALL_PRINTED(BRAV_DownLoadByTime, login, channel, start, end, record_type, local_path, flag,
                               progress_callback, user, value);
}

bool CNetSdkApi::BRAV_MouseClick(int login, const void* mouse_event)
{
    return NETSDK_CALL(BRAV_MouseClick, false, login, mouse_event);
}

bool CNetSdkApi::BRAV_Upgrade(int login, const char* firmware_path, int value, void* progress_callback, void* user)
{
    return NETSDK_CALL(BRAV_Upgrade, false, login, firmware_path, value, progress_callback, user);
}

// The answer buffer goes to the SDK without its size, so neither this method nor the export is
// told how much room there is. The caller must provide enough, here and in
// Brav_StartUpgradeFromServer's counterpart below.
int CNetSdkApi::BRAV_CheckUpgradeFromServer(int login, char* answer, int wait_ms)
{
    return NETSDK_CALL_PRINTED(BRAV_CheckUpgradeFromServer, login, answer, wait_ms);
}

int CNetSdkApi::BRAV_StartUpgradeFromServer(int login, char* answer, void* progress_callback, void* user)
{
    return NETSDK_CALL_PRINTED(BRAV_StartUpgradeFromServer, login, answer, progress_callback, user);
}

bool CNetSdkApi::BRAV_LoginUser(const char* account, const char* password, void* result)
{
    return NETSDK_CALL(BRAV_LoginUser, false, account, password, result);
}

int CNetSdkApi::BRAV_GetDeviceList(void* list, int start, int count)
{
    return NETSDK_CALL_PRINTED(BRAV_GetDeviceList, list, start, count);
}

int CNetSdkApi::BRAV_Registered(const char* account)
{
    return NETSDK_CALL_PRINTED(BRAV_Registered, account);
}

// The texts share one type, so their order is the caller's responsibility; a swap goes through
// unnoticed here and in the other calls taking several texts.
int CNetSdkApi::BRAV_UserRegCheck(const char* text1, const char* text2, const char* text3)
{
    return NETSDK_CALL_PRINTED(BRAV_UserRegCheck, text1, text2, text3);
}

int CNetSdkApi::BRAV_ForgetPwd(const char* account)
{
    return NETSDK_CALL_PRINTED(BRAV_ForgetPwd, account);
}

int CNetSdkApi::BRAV_ForgetPwdCheck(const char* text1, const char* text2, const char* text3)
{
    return NETSDK_CALL_PRINTED(BRAV_ForgetPwdCheck, text1, text2, text3);
}

int CNetSdkApi::BRAV_AddDevice(const char* text1, const char* text2)
{
    return NETSDK_CALL_PRINTED(BRAV_AddDevice, text1, text2);
}

int CNetSdkApi::BRAV_DecDevice(const char* device)
{
    return NETSDK_CALL_PRINTED(BRAV_DecDevice, device);
}

int CNetSdkApi::BRAV_DeviceEdit(const char* text1, const char* text2)
{
    return NETSDK_CALL_PRINTED(BRAV_DeviceEdit, text1, text2);
}

int CNetSdkApi::BRAV_DeviceShare(const char* text1, const char* text2, const char* text3, int value)
{
    return NETSDK_CALL_PRINTED(BRAV_DeviceShare, text1, text2, text3, value);
}

// The callback has a real function type here, unlike the void* ones above, so a wrong signature
// fails to compile.
int CNetSdkApi::BRAV_SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user)
{
    return NETSDK_CALL_PRINTED(BRAV_SetDevStatusChangeCallback, callback, user);
}

// The spelling has to stay as it is: the macro turns the name into the string that is looked up in
// the library, so a corrected name would ask for a different export.
int CNetSdkApi::BRAV_ZQ_GerDevState(void* states, int count)
{
    return NETSDK_CALL_PRINTED(BRAV_ZQ_GerDevState, states, count);
}

bool CNetSdkApi::BRAV_LoginNyUser(const char* account, const char* password)
{
    return NETSDK_CALL(BRAV_LoginNyUser, false, account, password);
}

bool CNetSdkApi::BRAV_GetNyDevList(const char* group, int page, int page_size, void* devices, int* count)
{
    return NETSDK_CALL(BRAV_GetNyDevList, false, group, page, page_size, devices, count);
}

bool CNetSdkApi::BRAV_Importend()
{
    return NETSDK_CALL(BRAV_Importend, false);
}

bool CNetSdkApi::BRAV_LoginAliUser(const char* account, const char* password, void* result)
{
    return NETSDK_CALL(BRAV_LoginAliUser, false, account, password, result);
}

int CNetSdkApi::BRAV_GetAliDeviceList(void* list)
{
    return NETSDK_CALL_PRINTED(BRAV_GetAliDeviceList, list);
}
