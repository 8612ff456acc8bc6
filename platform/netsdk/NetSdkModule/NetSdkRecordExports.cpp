// Record search, playback and download of the NetSdkModule stand-in.

#include "DeviceSession.h"
#include "NetSdkContext.h"
#include "NetSdkModule.h"
#include "RecordDownload.h"
#include "RecordPlayback.h"
#include "RecordTimes.h"

#include <algorithm>
#include <cstring>

namespace {

NetSdkContext& Context()
{
    return NetSdkContext::Instance();
}

// Sets the last error itself, so callers just return 0 on null. The shared_ptr keeps the session
// alive for the whole call, even if another thread removes it from the table meanwhile.
std::shared_ptr<DeviceSession> FindSession(int login)
{
    std::shared_ptr<DeviceSession> session = Context().sessions.Find(login);
    if (!session)
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
    return session;
}

// strnlen stops at the end of the array, so a name that fills it without a terminating zero is
// still read within bounds.
std::string FileName(const NetSdkRecordFile& file)
{
    return std::string(file.name, strnlen(file.name, sizeof(file.name)));
}

// Turns the condition's local start and end times into time_t numbers, the form the request
// carries. Search, playback by time and download by time share it.
SimFields RangeRequest(const NetSdkFileCondition& condition)
{
    return SimFields()
        .Set("channel", condition.channel)
        .Set("type", condition.type)
        .Set("value", condition.value)
        .Set("start", static_cast<long long>(FromShortTime(condition.start)))
        .Set("end", static_cast<long long>(FromShortTime(condition.end)));
}

// Names a field of one record in a flat answer: index 2 and "name" give "2.name".
std::string Key(int index, const char* field)
{
    return std::to_string(index) + "." + field;
}

// Takes a playback or download out of its table and ends it; 0 for a handle that names none.
template <typename T>
int TakeAndClose(HandleTable<T>& table, int handle)
{
    // Take removes the entry before closing, so of two closes of one handle only the first gets
    // the object; the second returns 0 with the invalid-handle error.
    std::shared_ptr<T> taken = table.Take(handle);
    if (!taken) {
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
        return 0;
    }
    // Another thread may still hold the object through Find, so it is closed explicitly here
    // instead of relying on the last reference to go.
    taken->Close();
    return 1;
}

// The table's shared_ptr keeps the playback running after this returns, until NetSdk_Ord26 takes
// it out. A failed open inserts nothing and returns 0, so 0 must never be a valid handle.
int OpenPlayback(int login, const SimFields& request, const RecordPlayback::Callbacks& callbacks)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    if (!session)
        return 0;
    std::shared_ptr<RecordPlayback> playback = RecordPlayback::Open(*session, request, callbacks);
    if (!playback)
        return 0;
    Context().playbacks.Insert(playback->Handle(), playback);
    return playback->Handle();
}

int OpenDownload(int login, const SimFields& request, const char* path, NetSdkPlayPosCallback progress, void* user)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    // The path must be checked here, because RecordDownload::Open takes a std::string, which
    // cannot be built from null.
    if (!session || !path || !*path)
        return 0;
    std::shared_ptr<RecordDownload> download = RecordDownload::Open(*session, request, path, progress, user);
    if (!download)
        return 0;
    // From here the table owns the download; it stays there after the last byte arrives, until
    // NetSdk_Ord30 takes it out.
    Context().downloads.Insert(download->Handle(), download);
    return download->Handle();
}

} // namespace

extern "C" {

int NetSdk_Ord21(int login, const NetSdkFileCondition* condition, void* items, int length, int* count, int timeout_ms)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    if (!session || !condition || !items || !count || length < 0)
        return 0;
    // Whole records only: a buffer of two and a half records gives room 2. The loop below steps by
    // sizeof(NetSdkRecordFile), so that size and this constant must agree.
    const int room = length / NETSDK_RECORD_FILE_BYTES;
    SimFields answer;
    if (!session->Ask(NY_SIM_RECORD_SEARCH, RangeRequest(*condition).Set("max", room), &answer, timeout_ms))
        return 0;
    // The device's count is not taken as it is: with room 5, an answer of 7 becomes 5 and -1
    // becomes 0, so the loop stays within the caller's buffer.
    const int found = static_cast<int>(std::clamp<long long>(answer.Number("count"), 0, room));
    auto* files = static_cast<NetSdkRecordFile*>(items);
    for (int index = 0; index < found; ++index) {
        NetSdkRecordFile& file = files[index];
        // Clears the caller's old bytes, which also supplies the zero that ends the name copied
        // below.
        std::memset(&file, 0, sizeof(file));
        file.channel = static_cast<int>(answer.Number(Key(index, "channel")));
        file.size = static_cast<int>(answer.Number(Key(index, "size")));
        const std::string name = answer.Text(Key(index, "name"));
        // Copies at most one byte less than the array holds, so a longer name is cut and the last
        // byte stays zero.
        std::memcpy(file.name, name.data(), std::min(name.size(), sizeof(file.name) - 1));
        file.start = ToLongTime(static_cast<time_t>(answer.Number(Key(index, "start"))));
        file.end = ToLongTime(static_cast<time_t>(answer.Number(Key(index, "end"))));
    }
    *count = found;
    // Finding nothing is still a success: the result is 1 with a count of 0. The count is written
    // only on this path.
    return 1;
}

int NetSdk_Ord23(int login, const NetSdkRecordFile* file, NetSdkPlayDataCallback data, NetSdkPlayPosCallback position,
                 void* user)
{
    if (!file)
        return 0;
    // One user value serves both callbacks here, while NetSdk_Ord25 takes one for each.
    return OpenPlayback(login, SimFields().Set("name", FileName(*file)), {data, user, position, user});
}

int NetSdk_Ord25(int login, const NetSdkFileCondition* condition, NetSdkPlayPosCallback position, void* position_user,
                 NetSdkPlayDataCallback data, void* data_user)
{
    if (!condition)
        return 0;
    // The braces follow the member order of Callbacks, data first, which differs from the
    // parameter order of this function.
    return OpenPlayback(login, RangeRequest(*condition), {data, data_user, position, position_user});
}

int NetSdk_Ord26(int play)
{
    return TakeAndClose(Context().playbacks, play);
}

int NetSdk_Ord27(int play, int code, int value)
{
    // The reference from Find keeps the playback alive during the request, even if NetSdk_Ord26
    // closes it on another thread.
    std::shared_ptr<RecordPlayback> playback = Context().playbacks.Find(play);
    if (!playback) {
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
        return 0;
    }
    return playback->Control(code, value) ? 1 : 0;
}

int NetSdk_Ord28(int login, const NetSdkRecordFile* file, const char* path, NetSdkPlayPosCallback progress, void* user)
{
    if (!file)
        return 0;
    return OpenDownload(login, SimFields().Set("name", FileName(*file)), path, progress, user);
}

int NetSdk_Ord30(int download)
{
    return TakeAndClose(Context().downloads, download);
}

// The file keeps the device's recording form whatever container the value names.
int NET_SDK_GetFileByTime_V4(int login, const NetSdkFileCondition* condition, const char* path, int /*flag*/,
                             NetSdkPlayPosCallback progress, void* user, int /*value*/)
{
    if (!condition)
        return 0;
    // The range request carries no file name, so the device picks the recordings by channel, type,
    // value and times.
    return OpenDownload(login, RangeRequest(*condition), path, progress, user);
}

} // extern "C"
