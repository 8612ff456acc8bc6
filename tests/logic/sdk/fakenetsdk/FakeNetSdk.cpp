// A network SDK for tests: a subset of the Brav_ exports with the types a network SDK has. Each
// export logs its name and arguments (prefixed with the variant's name) and answers what the
// test scripted for it. The bare variant lacks Brav_InitSDK and BRAV_ZQ_GerDevState.

#include "FakeNetSdkLog.h"
#include "NetSdkCallbacks.h"
#include "SdkRecords.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace {

// Formats the call, puts the variant's name in front and adds the line to the shared log, so
// Brav_Logout(5) in the full variant becomes "full:Brav_Logout(5)". A call text beyond 511
// characters is cut, not overrun.
void Record(const char* format, ...)
{
    char call[512] = {};
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(call, sizeof call, format, arguments);
    va_end(arguments);
    char line[600] = {};
    std::snprintf(line, sizeof line, "%s:%s", FAKE_NETSDK_NAME, call);
    FakeNetSdk_Record(line);
}

// Passing null to a %s conversion is undefined behaviour, so string arguments go through here
// before they are logged.
const char* Text(const char* text)
{
    return text ? text : "(null)";
}

} // namespace

#ifndef FAKE_NETSDK_BARE
// An unscripted key yields 0, so this answers false until a test sets a non-zero result.
FAKE_NETSDK_EXPORT bool Brav_InitSDK(int sdk_index)
{
    Record("Brav_InitSDK(%d)", sdk_index);
    return FakeNetSdk_Result("Brav_InitSDK") != 0;
}

// The list is neither read nor filled; the log tells only whether a pointer came through.
FAKE_NETSDK_EXPORT int BRAV_ZQ_GerDevState(void* states, int count)
{
    Record("BRAV_ZQ_GerDevState(%s,%d)", states ? "list" : "null", count);
    return FakeNetSdk_Result("BRAV_ZQ_GerDevState");
}
#endif

FAKE_NETSDK_EXPORT void Brav_UnInitSDK()
{
    Record("Brav_UnInitSDK()");
}

// Fills the record and the error code from their own keys, independently of the login result, so a
// test can script a login of 0 together with 16 channels. Keys left unscripted overwrite the
// caller's fields with 0. The two output pointers do not appear in the log line.
FAKE_NETSDK_EXPORT int Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password,
                                        DEVLOGININFO* info, int* error, int connection_kind)
{
    Record("Brav_LoginDevice(%s,%d,%s,%s,%d)", Text(address), port, Text(user_name), Text(password), connection_kind);
    if (info) {
        info->nTotalChannel = FakeNetSdk_Result("Brav_LoginDevice.channels");
        info->nAlarmChannel = FakeNetSdk_Result("Brav_LoginDevice.alarmInputs");
        info->nAlarmOutChannel = FakeNetSdk_Result("Brav_LoginDevice.alarmOutputs");
        info->nTalkChannel = FakeNetSdk_Result("Brav_LoginDevice.talkChannels");
    }
    if (error)
        *error = FakeNetSdk_Result("Brav_LoginDevice.error");
    return FakeNetSdk_Result("Brav_LoginDevice");
}

FAKE_NETSDK_EXPORT bool Brav_Logout(int login)
{
    Record("Brav_Logout(%d)", login);
    return FakeNetSdk_Result("Brav_Logout") != 0;
}

// Delivers one block of data at once, so a test sees the callback and its user come through.
FAKE_NETSDK_EXPORT int Brav_StartRealPlay(int login, int channel, int stream, int window, BravRealDataCallback callback,
                                          void* user, int* error)
{
    Record("Brav_StartRealPlay(%d,%d,%d,%d)", login, channel, stream, window);
    // The handle is fetched before the delivery because the callback gets the same value that is
    // returned afterwards.
    const int handle = FakeNetSdk_Result("Brav_StartRealPlay");
    if (error)
        *error = FakeNetSdk_Result("Brav_StartRealPlay.error");
    // Four separate characters without a terminating zero, so sizeof gives the exact length of 4
    // that the callback receives.
    static const unsigned char kBlock[] = {'N', 'Y', 'F', 'R'};
    // Runs on the caller's thread before this function returns, so the callback sees the handle
    // before the caller does.
    if (callback)
        callback(handle, 1, kBlock, static_cast<int>(sizeof kBlock), user);
    return handle;
}

// The bool return type reduces the scripted number: 7 leaves here as true, and a caller that reads
// it as an int gets 1.
FAKE_NETSDK_EXPORT bool Brav_StopRealPlay(int real_play, int login, int channel)
{
    Record("Brav_StopRealPlay(%d,%d,%d)", real_play, login, channel);
    return FakeNetSdk_Result("Brav_StopRealPlay") != 0;
}

// The scripted int is returned whole, so 256, whose low byte is zero, reaches the caller
// unchanged.
FAKE_NETSDK_EXPORT int Brav_StopTalk(int talk, int ignored)
{
    Record("Brav_StopTalk(%d,%d)", talk, ignored);
    return FakeNetSdk_Result("Brav_StopTalk");
}

FAKE_NETSDK_EXPORT bool Brav_SendTalkData(int talk, const char* packet, int length)
{
    // The precision limits the text to the given length, so the packet needs no terminating zero.
    // A null packet is logged as empty text with precision 0, while the last field still shows the
    // length passed.
    Record("Brav_SendTalkData(%d,%.*s,%d)", talk, packet ? length : 0, packet ? packet : "", length);
    return FakeNetSdk_Result("Brav_SendTalkData") != 0;
}

FAKE_NETSDK_EXPORT bool Brav_GetDevConfig(int login, int command, int channel, const void* input, void* output,
                                          int wait_ms, int extra, bool raw)
{
    Record("Brav_GetDevConfig(%d,%d,%d,%s,%d,%d,%d)", login, command, channel, input ? "input" : "null", wait_ms, extra,
           raw ? 1 : 0);
    // The output is written as an int whatever the command, so a non-null buffer must have room
    // for one.
    if (output)
        *static_cast<int*>(output) = FakeNetSdk_Result("Brav_GetDevConfig.output");
    return FakeNetSdk_Result("Brav_GetDevConfig") != 0;
}

FAKE_NETSDK_EXPORT int Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, void* first_callback,
                                           void* second_callback, void* user, int value, int record_type)
{
    // The width of time_t depends on the platform; the casts make both times match %lld. Pointers
    // are logged as words, because their addresses would differ from run to run.
    Record("Brav_PlaybackByTime(%d,%d,%lld,%lld,%s,%s,%s,%d,%d)", login, channel, static_cast<long long>(start),
           static_cast<long long>(end), first_callback ? "first" : "null", second_callback ? "second" : "null",
           user ? "user" : "null", value, record_type);
    return FakeNetSdk_Result("Brav_PlaybackByTime");
}

FAKE_NETSDK_EXPORT bool Brav_PlaybackControl(int play, int command, int value, int reserved1, int reserved2)
{
    Record("Brav_PlaybackControl(%d,%d,%d,%d,%d)", play, command, value, reserved1, reserved2);
    return FakeNetSdk_Result("Brav_PlaybackControl") != 0;
}

// The callback is only logged, not kept, so no message is ever delivered to it.
FAKE_NETSDK_EXPORT void Brav_SetMessageCallback(int kind, void* callback, void* user)
{
    Record("Brav_SetMessageCallback(%d,%s,%s)", kind, callback ? "function" : "null", user ? "user" : "null");
}

FAKE_NETSDK_EXPORT bool BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name,
                                                  const char* password, int kind)
{
    Record("BRAV_InitP2PServerAddress(%s,%d,%s,%s,%d)", Text(address), port, Text(login_name), Text(password), kind);
    return FakeNetSdk_Result("BRAV_InitP2PServerAddress") != 0;
}

// The record's content is not looked at; the log shows the length the caller claims for it.
FAKE_NETSDK_EXPORT int BRAV_SetConfigOverNet(int command, int channel, void* record, int length, int wait_ms)
{
    Record("BRAV_SetConfigOverNet(%d,%d,%s,%d,%d)", command, channel, record ? "record" : "null", length, wait_ms);
    return FakeNetSdk_Result("BRAV_SetConfigOverNet");
}

FAKE_NETSDK_EXPORT int BRAV_LoginUser(const char* account, const char* password, void* result)
{
    Record("BRAV_LoginUser(%s,%s,%s)", Text(account), Text(password), result ? "result" : "null");
    return FakeNetSdk_Result("BRAV_LoginUser");
}

FAKE_NETSDK_EXPORT int BRAV_GetDeviceList(void* list, int start, int count)
{
    Record("BRAV_GetDeviceList(%s,%d,%d)", list ? "list" : "null", start, count);
    return FakeNetSdk_Result("BRAV_GetDeviceList");
}

FAKE_NETSDK_EXPORT bool BRAV_GetNyDevList(const char* group, int page, int page_size, void* devices, int* count)
{
    // The count pointer is left out of the log line; its value is scripted under a key of its own,
    // apart from the result.
    Record("BRAV_GetNyDevList(%s,%d,%d,%s)", Text(group), page, page_size, devices ? "devices" : "null");
    if (count)
        *count = FakeNetSdk_Result("BRAV_GetNyDevList.count");
    return FakeNetSdk_Result("BRAV_GetNyDevList") != 0;
}
