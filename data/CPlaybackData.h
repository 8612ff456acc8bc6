#pragma once

#include "PlaybackRecords.h"

#include <map>
#include <mutex>

// The store through which the playback pages and the logic core's playback module share record
// searches and playback or download requests: messages carry only the query id or request
// serial, the records stay here. Used from the GUI thread, the message pump, the playback
// module's thread and the SDK's search thread; each map is touched only under its own lock and no
// operation holds two locks.
class CPlaybackData
{
public:
    // The single instance, created on the first call; it lives until the process ends.
    static CPlaybackData* GetInstance();

    CPlaybackData() = default;
    // Frees the entry arrays of the results still stored.
    ~CPlaybackData();
    CPlaybackData(const CPlaybackData&) = delete;
    CPlaybackData& operator=(const CPlaybackData&) = delete;

    // Stream for searches and playback, 0 main or 1 sub: written by the GUI thread before each
    // device search, read by others without a lock.
    int nStreamType = 0;

    // Replaces any earlier condition of the id; 0.
    int SetQueryCondition(int queryId, const Query_Condition_t* condition);
    // 0 with a copy, -1 (out untouched) for an unknown id.
    int GetQueryCondition(int queryId, Query_Condition_t* condition);
    // 0, also for an unknown id.
    int DelQueryCondition(int queryId);

    // Stores the five words; the store then owns pRecords. The caller has deleted any earlier
    // result of the id. 0.
    int SetQueryResult(int queryId, const VG_Record_Result_Info* result);
    // 0 with a copy that shares pRecords, -1 for an unknown id.
    int GetQueryResult(int queryId, VG_Record_Result_Info* result);
    // Frees the entry array and erases the result; 0, or -1 for an unknown id.
    int DelQueryResult(int queryId);

    // Replaces any earlier request of the serial; 0.
    int AddPlayInfo(int serial, const Series_Play_Info_t* request);
    // Sets the play SDK of a stored request; 0, or -1 for an unknown serial.
    int SetPlayInfoValue(int serial, int playSdk);
    // The stored request or null. The pointer stays valid until the request is deleted, which
    // its owner does only when no one uses it any more.
    Series_Play_Info_t* GetPlayInfo(int serial);
    // 0, or -1 for an unknown serial.
    int DelPlayInfo(int serial);

    int SetTimePlayInfo(int serial, const Time_Play_Info_t* request);
    Time_Play_Info_t* GetTimePlayInfo(int serial);
    int DelTimePlayInfo(int serial);

    // Whether a stored result with entries has its first entry on that device channel; the one
    // of the lowest query id wins.
    bool HasResultFor(int deviceId, int channel);
    // As HasResultFor, copying the five words of the match out (out untouched without one).
    bool FindResultFor(int deviceId, int channel, VG_Record_Result_Info* result);

private:
    // The first result with entries on that device channel, or null; the query lock is held.
    const VG_Record_Result_Info* FindResultLocked(int deviceId, int channel) const;

    std::map<int, Query_Condition_t> m_conditions;
    std::map<int, VG_Record_Result_Info> m_results;
    std::mutex m_queryMutex;

    std::map<int, Series_Play_Info_t> m_playInfos;
    std::mutex m_playInfoMutex;

    std::map<int, Time_Play_Info_t> m_timePlayInfos;
    std::mutex m_timePlayInfoMutex;
};
