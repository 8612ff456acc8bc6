/*
 * Keeps search conditions, search results and play requests in maps under their query id or
 * serial. Conditions and results share one mutex; each kind of play request has its own. Records
 * are copied in and out, with two exceptions: copies of a result share its entry array, and the
 * request getters return pointers into the map. A result or request may therefore be deleted only
 * after its last reader has finished.
 */
#include "CPlaybackData.h"

CPlaybackData* CPlaybackData::GetInstance()
{
    // The static is a pointer, so the object is not destroyed at exit and threads still running
    // then can go on using it.
    static CPlaybackData* const instance = new CPlaybackData;
    return instance;
}

CPlaybackData::~CPlaybackData()
{
    for (auto& entry : m_results)
        delete[] entry.second.pRecords;
}

int CPlaybackData::SetQueryCondition(int queryId, const Query_Condition_t* condition)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    m_conditions[queryId] = *condition;
    return 0;
}

int CPlaybackData::GetQueryCondition(int queryId, Query_Condition_t* condition)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    const auto it = m_conditions.find(queryId);
    if (it == m_conditions.end())
        return -1;
    *condition = it->second;
    return 0;
}

int CPlaybackData::DelQueryCondition(int queryId)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    m_conditions.erase(queryId);
    return 0;
}

int CPlaybackData::SetQueryResult(int queryId, const VG_Record_Result_Info* result)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    // The assignment overwrites an earlier pRecords without freeing it, hence the need to call
    // DelQueryResult first. The array must come from new[], as it is released with delete[].
    m_results[queryId] = *result;
    return 0;
}

int CPlaybackData::GetQueryResult(int queryId, VG_Record_Result_Info* result)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    const auto it = m_results.find(queryId);
    if (it == m_results.end())
        return -1;
    *result = it->second;
    return 0;
}

int CPlaybackData::DelQueryResult(int queryId)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    const auto it = m_results.find(queryId);
    if (it == m_results.end())
        return -1;
    // This also invalidates pRecords in every copy handed out by GetQueryResult or FindResultFor.
    // A null array is fine here.
    delete[] it->second.pRecords;
    m_results.erase(it);
    return 0;
}

int CPlaybackData::AddPlayInfo(int serial, const Series_Play_Info_t* request)
{
    std::lock_guard<std::mutex> lock(m_playInfoMutex);
    m_playInfos[serial] = *request;
    return 0;
}

int CPlaybackData::SetPlayInfoValue(int serial, int playSdk)
{
    std::lock_guard<std::mutex> lock(m_playInfoMutex);
    const auto it = m_playInfos.find(serial);
    if (it == m_playInfos.end())
        return -1;
    it->second.nPlaySdk = playSdk;
    return 0;
}

Series_Play_Info_t* CPlaybackData::GetPlayInfo(int serial)
{
    std::lock_guard<std::mutex> lock(m_playInfoMutex);
    const auto it = m_playInfos.find(serial);
    // Nodes of a std::map do not move when others are added or erased, so the pointer outlasts the
    // lock. The lock does not cover what the caller reads or writes through it.
    return it == m_playInfos.end() ? nullptr : &it->second;
}

int CPlaybackData::DelPlayInfo(int serial)
{
    std::lock_guard<std::mutex> lock(m_playInfoMutex);
    return m_playInfos.erase(serial) == 1 ? 0 : -1;
}

int CPlaybackData::SetTimePlayInfo(int serial, const Time_Play_Info_t* request)
{
    std::lock_guard<std::mutex> lock(m_timePlayInfoMutex);
    m_timePlayInfos[serial] = *request;
    return 0;
}

Time_Play_Info_t* CPlaybackData::GetTimePlayInfo(int serial)
{
    std::lock_guard<std::mutex> lock(m_timePlayInfoMutex);
    const auto it = m_timePlayInfos.find(serial);
    return it == m_timePlayInfos.end() ? nullptr : &it->second;
}

int CPlaybackData::DelTimePlayInfo(int serial)
{
    std::lock_guard<std::mutex> lock(m_timePlayInfoMutex);
    return m_timePlayInfos.erase(serial) == 1 ? 0 : -1;
}

const VG_Record_Result_Info* CPlaybackData::FindResultLocked(int deviceId, int channel) const
{
    // A search covers one channel of one device, so the first entry names the whole result.
    for (const auto& entry : m_results) {
        const VG_Record_Result_Info& result = entry.second;
        // The count and the array are tested before entry 0 is read, so a search that found
        // nothing never matches. If queries 3 and 7 both match, 3 is returned.
        if (result.nTotal > 0 && result.pRecords && result.pRecords[0].lDevID == deviceId &&
            result.pRecords[0].nChannel == channel)
            return &result;
    }
    return nullptr;
}

bool CPlaybackData::HasResultFor(int deviceId, int channel)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    return FindResultLocked(deviceId, channel) != nullptr;
}

bool CPlaybackData::FindResultFor(int deviceId, int channel, VG_Record_Result_Info* result)
{
    std::lock_guard<std::mutex> lock(m_queryMutex);
    // The match points into the map, so the lock is held until the copy is made.
    const VG_Record_Result_Info* found = FindResultLocked(deviceId, channel);
    if (found)
        *result = *found;
    return found != nullptr;
}
