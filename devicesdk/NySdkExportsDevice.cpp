// The exports of configuration, record search, playback and download, LAN search, time sync and
// upgrade: each reaches the adapter and forwards its arguments.

#include "CNetSdkAdapter.h"

#include <cstdint>

namespace {

// Config calls go one step further than the others: they take the configuration object from the
// adapter and call that.
CNetSdkAdapter* Adapter()
{
    return CNetSdkAdapter::GetInstance();
}

// The extra value travels in a pointer-sized argument; the commands read it as a number.
int ExtraValue(const void* input)
{
    // The pointer is never followed. It goes through intptr_t because a direct cast to a narrower
    // int is not allowed; a pointer made from 5 gives 5, and null gives 0.
    return static_cast<int>(reinterpret_cast<intptr_t>(input));
}

} // namespace

extern "C" {

// `input` must be a number cast to a pointer. A real address would be cut down to an int where
// pointers are wider, and the data behind it would not be read.
bool Brav_GetDevConfig(int login, int command, int channel, const void* input, void* buffer, int wait_ms, int extra,
                       bool raw)
{
    return Adapter()->Config().Get(login, command, channel, ExtraValue(input), buffer, wait_ms, extra, raw);
}

// There is no counterpart to the `input` value of the read call, so ExtraValue plays no part here;
// `buffer` is a true address.
bool Brav_SetDevConfig(int login, int command, int channel, const void* buffer, int extra, bool raw)
{
    return Adapter()->Config().Set(login, command, channel, buffer, extra, raw);
}

// The command, channel and wait time are dropped, so only the content and length of `buffer` can
// tell the adapter what is wanted.
int BRAV_SetConfigOverNet(int /*command*/, int /*channel*/, void* buffer, int length, int /*wait_ms*/)
{
    return Adapter()->Config().SetOverNet(buffer, length);
}

int Brav_QueryRecrodFile(const Query_Condition_t* condition, BravRecordQueryCallback callback, void* user)
{
    return Adapter()->QueryRecordFile(condition, callback, user);
}

// Both callbacks share the one `user` value, so the client must be able to serve data and position
// reports from the same context.
int Brav_PlaybackByRecordFile(int login, int /*ignored*/, const Record_File_Info_t* file,
                              BravPlayDataCallback data_callback, BravPlayPosCallback position_callback, void* user)
{
    return Adapter()->PlaybackByRecordFile(login, file, data_callback, position_callback, user);
}

// Takes a local path where playback takes a data callback; the one callback left reports progress.
int Brav_DownLoadByRecordFile(int login, int /*ignored*/, const Record_File_Info_t* file, const char* local_path,
                              BravPlayPosCallback progress_callback, void* user)
{
    return Adapter()->DownLoadByRecordFile(login, file, local_path, progress_callback, user);
}

// The ignored argument sits between `user` and `record_type`. The adapter call closes that gap, so
// the argument positions differ from there on.
int Brav_PlaybackByTime(int login, int channel, time_t start, time_t end, BravPlayDataCallback data_callback,
                        BravPlayPosCallback position_callback, void* user, int /*ignored*/, int record_type)
{
    return Adapter()->PlaybackByTime(login, channel, start, end, data_callback, position_callback, user, record_type);
}

// Here `record_type` comes before the path, whereas Brav_PlaybackByTime has it last. Both are
// plain ints among other ints, so the compiler would not catch a mix-up.
int BRAV_DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type, const char* local_path,
                        bool flag, BravPlayPosCallback progress_callback, void* user, int value)
{
    return Adapter()->DownLoadByTime(login, channel, start, end, record_type, local_path, flag, progress_callback, user,
                                     value);
}

bool Brav_PlaybackControl(int play, int code, int value)
{
    return Adapter()->PlaybackControl(play, code, value);
}

// One export serves both directions: `pause` is handed on as it is, and the two values before it
// are ignored.
bool Brav_PausePlayback(int play, int /*ignored1*/, int /*ignored2*/, bool pause)
{
    return Adapter()->PausePlayback(play, pause);
}

bool Brav_StopPlayback(int play, int /*ignored1*/, int /*ignored2*/)
{
    return Adapter()->StopPlayback(play);
}

bool Brav_StopDownLoad(int download, int /*ignored1*/, int /*ignored2*/)
{
    return Adapter()->StopDownLoad(download);
}

// Both positions are forwarded without choosing between them; the choice is left to the adapter.
bool Brav_SeekPlayBack(int play, int position, int alternative_position, int /*ignored1*/, int /*ignored2*/)
{
    return Adapter()->SeekPlayBack(play, position, alternative_position);
}

// `count` is a pointer, so the adapter can read it as well as write it. It is not checked or
// preset here.
bool Brav_SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms)
{
    return Adapter()->SearchDevice(results, count, wait_ms);
}

bool Brav_SynDeviceTime(int login)
{
    return Adapter()->SynDeviceTime(login);
}

int BRAV_Upgrade(int login, const char* firmware_path, int value, BravUpgradeCallback progress_callback, void* user)
{
    return Adapter()->Upgrade(login, firmware_path, value, progress_callback, user);
}

int BRAV_CheckUpgradeFromServer(int login, char* answer, int wait_ms)
{
    return Adapter()->CheckUpgradeFromServer(login, answer, wait_ms);
}

// Takes a progress callback where the check takes a wait time; `answer` is a bare buffer whose
// size is not passed in either call.
int BRAV_StartUpgradeFromServer(int login, char* answer, BravUpgradeCallback progress_callback, void* user)
{
    return Adapter()->StartUpgradeFromServer(login, answer, progress_callback, user);
}

} // extern "C"
