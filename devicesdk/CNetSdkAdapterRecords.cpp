// Record search, playback and download.

#include "CNetSdkAdapter.h"
#include "TimeRecords.h"

#include <QDebug>
#include <cstring>
#include <vector>

namespace {

// The page buffer, the byte size given to the library and the clamp on its count all use this
// number, and a reply with fewer items marks the last page.
constexpr int kPageItems = 64;
constexpr int kSearchWait_ms = 5000;
// Record types from here up are reported as pictures: type 10 sets bPicture to 1, type 9 leaves it
// at 0.
constexpr int kFirstPictureType = 10;
constexpr int kNameBytes = 108;

enum ControlCode { kPause = 0, kResume = 1, kSeek = 2, kFaster = 3, kSlower = 4 };

// The outside record of a found file, for playback and download requests.
NetSdkRecordFile OutsideFile(const Record_File_Info_t& file, bool name_as_text)
{
    NetSdkRecordFile item{};
    item.channel = file.nChannel;
    item.size = file.nFileSize;
    // Text copying stops at the first zero and takes at most 107 bytes, so the zeroed item always
    // keeps a terminator. The other branch takes all 108 bytes, including whatever follows the
    // name's end.
    if (name_as_text)
        std::memcpy(item.name, file.szFileName, strnlen(file.szFileName, kNameBytes - 1));
    else
        std::memcpy(item.name, file.szFileName, kNameBytes);
    item.start = TimeRecords::LongTime(file.tBegin);
    item.end = TimeRecords::LongTime(file.tEnd);
    return item;
}

// The search passes the record type and stream type as type and value. PlaybackByTime passes 0 and
// the record type, DownLoadByTime the record type and 0, so the two must not be swapped when a
// caller changes.
NetSdkFileCondition RangeCondition(int channel, int type, int value, time_t start, time_t end)
{
    NetSdkFileCondition condition{};
    condition.channel = channel;
    condition.type = type;
    condition.value = value;
    condition.start = TimeRecords::ShortTime(start);
    condition.end = TimeRecords::ShortTime(end);
    return condition;
}

// What a found item gives the client: false when the search keeps nothing of it.
bool ResultOf(const Query_Condition_t& condition, const NetSdkRecordFile& item, Record_File_Info_t* result)
{
    const time_t start = TimeRecords::FromLongTime(item.start);
    time_t end = TimeRecords::FromLongTime(item.end);
    // Times of day are compared before dates: 08:00 to 09:00 goes in here, while 23:50 to 00:10 of
    // the next day falls to the date check below.
    if (TimeRecords::TimeOfDay(item.end) >= TimeRecords::TimeOfDay(item.start)) {
        if (end <= condition.tBegin)
            return false;
    } else if (TimeRecords::DateNumber(item.end) > TimeRecords::DateNumber(item.start)) {
        end = condition.tEnd; // runs past midnight: it ends, for this day's search, at the search's end
    } else {
        // The end is earlier in the day and not on a later date, so the item has no usable range.
        return false;
    }
    *result = Record_File_Info_t();
    result->lDevID = condition.lDevID;
    result->bPicture = condition.nRecordType >= kFirstPictureType ? 1 : 0;
    // Only the low byte of the type fits the result field: 0x10A would be stored as 0x0A. The
    // picture mark above is taken from the full value.
    result->nRecordType = static_cast<uint8_t>(condition.nRecordType & 0xFF);
    result->nChannel = static_cast<uint8_t>(item.channel);
    result->tBegin = static_cast<int32_t>(start);
    result->tEnd = static_cast<int32_t>(end);
    std::memcpy(result->szFileName, item.name, kNameBytes);
    result->nFileSize = item.size;
    return true;
}

} // namespace

// Only starts the search and returns 0; the outcome arrives later through the callback, from the
// worker. A null condition or a search still running gives -1, and the callback is then not
// called.
int CNetSdkAdapter::QueryRecordFile(const Query_Condition_t* condition, BravRecordQueryCallback callback, void* user)
{
    if (!condition)
        return -1;
    bool idle = false;
    // Test and set are one step, so two callers at once cannot both start a worker. It must come
    // before the query fields are written, because a running search still uses them.
    if (!m_queryRunning.compare_exchange_strong(idle, true))
        return -1;
    // The flag is ours: the worker of the last search has done its work and at most returns.
    m_queryWorker.wait();
    // The condition is copied, so the caller's record need not outlive this call. All three query
    // fields must be set before the worker starts.
    std::memcpy(&m_queryCondition, condition, sizeof(m_queryCondition));
    m_queryCallback = callback;
    m_queryUser = user;
    m_queryWorker.SetThreadFunc(&CNetSdkAdapter::RunRecordSearch, this);
    m_queryWorker.start(QThread::InheritPriority);
    return 0;
}

// Asks the library for one page after another, moving the start of the range past the last item
// each time, until the range or the result limit is used up.
void CNetSdkAdapter::RunRecordSearch(void* adapter)
{
    auto* self = static_cast<CNetSdkAdapter*>(adapter);
    const Query_Condition_t condition = self->m_queryCondition;
    if (self->m_queryCallback) {
        // Bounded whatever the caller asks, so a wild maximum cannot exhaust memory.
        const int maximum = qBound(0, condition.nMaxCount, kMaxQueryResults);
        std::vector<Record_File_Info_t> results(static_cast<size_t>(maximum));
        std::vector<NetSdkRecordFile> page(kPageItems);
        NetSdkFileCondition outside = RangeCondition(condition.nChannel, condition.nRecordType, condition.nStreamType,
                                                     condition.tBegin, condition.tEnd);
        // Stays -1 only when the first request is refused. Because -1 is below a maximum of 0,
        // even that search asks the device once and can tell a refusal from an empty result.
        int filled = -1;
        time_t last_end = 0;
        while (filled < maximum) {
            int count = 0;
            const int answer = NetSdk_Ord21(condition.lLoginHandle, &outside, page.data(),
                                            kPageItems * NETSDK_RECORD_FILE_BYTES, &count, kSearchWait_ms);
            // A refusal on a later page ends the search but keeps the results gathered so far.
            if (answer < 1)
                break;
            filled = qMax(filled, 0);
            // The library's count is held to the page size, so the loop cannot read past the 64
            // items of the buffer.
            count = qBound(0, count, kPageItems);
            for (int index = 0; index < count && filled < maximum; ++index) {
                // Taken from dropped items too, so the next page starts after them as well.
                last_end = TimeRecords::FromLongTime(page[index].end);
                if (ResultOf(condition, page[index], &results[static_cast<size_t>(filled)]))
                    ++filled;
            }
            // A short page means nothing is left; a full page whose last item ends after the range
            // needs no successor.
            if (count < kPageItems || last_end > condition.tEnd)
                break;
            // One second past the last end: an item ending at 1000 makes the next request start at
            // 1001, so that item is not asked for again.
            outside.start = TimeRecords::ShortTime(last_end + 1);
        }
        // Also called after a refusal, with a count of -1.
        self->m_queryCallback(results.data(), filled, self->m_queryUser);
    }
    // Cleared only after the callback has returned, so a search started from inside the callback
    // gets -1.
    self->m_queryRunning = false;
}

int CNetSdkAdapter::PlaybackByRecordFile(int login, const Record_File_Info_t* file, BravPlayDataCallback data_callback,
                                         BravPlayPosCallback position_callback, void* user)
{
    // Without a file the library is not asked, and 0 is returned in place of a handle.
    if (!file)
        return 0;
    const NetSdkRecordFile item = OutsideFile(*file, true);
    return NetSdk_Ord23(login, &item, data_callback, position_callback, user);
}

int CNetSdkAdapter::DownLoadByRecordFile(int login, const Record_File_Info_t* file, const char* local_path,
                                         BravPlayPosCallback progress_callback, void* user)
{
    if (!file)
        return 0;
    const NetSdkRecordFile item = OutsideFile(*file, false);
    return NetSdk_Ord28(login, &item, local_path, progress_callback, user);
}

int CNetSdkAdapter::PlaybackByTime(int login, int channel, time_t start, time_t end, BravPlayDataCallback data_callback,
                                   BravPlayPosCallback position_callback, void* user, int record_type)
{
    const NetSdkFileCondition condition = RangeCondition(channel, 0, record_type, start, end);
    // The user pointer goes in twice, once for each callback.
    return NetSdk_Ord25(login, &condition, position_callback, user, data_callback, user);
}

int CNetSdkAdapter::DownLoadByTime(int login, int channel, time_t start, time_t end, int record_type,
                                   const char* local_path, bool flag, BravPlayPosCallback progress_callback, void* user,
                                   int value)
{
    const NetSdkFileCondition condition = RangeCondition(channel, record_type, 0, start, end);
    return NET_SDK_GetFileByTime_V4(login, &condition, local_path, flag ? 1 : 0, progress_callback, user, value);
}

bool CNetSdkAdapter::PlaybackControl(int play, int code, int value)
{
    // Only code 1 means faster; every other code slows the playback down.
    return NetSdk_Ord27(play, code == 1 ? kFaster : kSlower, value) != 0;
}

bool CNetSdkAdapter::PausePlayback(int play, bool pause)
{
    return NetSdk_Ord27(play, pause ? kPause : kResume, 0) != 0;
}

bool CNetSdkAdapter::SeekPlayBack(int play, int position, int alternative_position)
{
    // A value of -1 marks the position that is not used: (30, -1) seeks to 30, (-1, 45) seeks to
    // 45, and (30, 45) returns false without a library call.
    if (alternative_position == -1)
        return NetSdk_Ord27(play, kSeek, position) != 0;
    if (position == -1)
        return NetSdk_Ord27(play, kSeek, alternative_position) != 0;
    return false; // two positions: which one was meant is unknown
}

bool CNetSdkAdapter::StopPlayback(int play)
{
    return NetSdk_Ord26(play) != 0;
}

bool CNetSdkAdapter::StopDownLoad(int download)
{
    return NetSdk_Ord30(download) != 0;
}
