#pragma once

// The records of a recording search and of a playback or download request. The search
// condition and one found file cross into network SDK libraries and are copied there byte for
// byte, so their sizes and offsets are fixed (static_asserts below). Times are signed 32-bit
// seconds since 1970 (UTC), shown in local time; channels are 0-based; texts are NUL-terminated.
// Plain C++ only: the SDK libraries include this header without linking anything of the client.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class QWidget;

// The search condition (300 bytes).
struct Query_Condition_t
{
    uint8_t bPicture = 0;        // 1 = search pictures, 0 = recordings
    uint8_t byReserved1 = 0;     // not read by any user
    uint8_t byUnused[2] = {};
    int32_t nQueryID = 0;        // key of the condition and of its result in the playback store
    int32_t lLoginHandle = 0;    // the device's SDK login handle
    int32_t lDevID = 0;
    int32_t nChannel = 0;
    int32_t tBegin = 0;
    int32_t tEnd = 0;            // the same day as tBegin
    int32_t nRecordType = 0;     // 0 all, 1 alarm input, 2 motion, 3 timed, 4 manual, 5 intelligent; +10 pictures
    int32_t nMaxCount = 0;       // entries one search returns at most
    int32_t nSource = 0;         // 0 the device, 1 the local recording index
    char szDevAddress[256] = {};
    int32_t nStreamType = 0;     // 0 main stream, 1 sub stream
};

// One found recording or picture file (552 bytes).
struct Record_File_Info_t
{
    int32_t lDevID = 0;
    uint8_t nSource = 0;         // 0 on the device, 1 in the local recording index
    uint8_t bPicture = 0;
    uint8_t nRecordType = 0;
    uint8_t nChannel = 0;
    uint8_t byReserved8[4] = {};
    int32_t tBegin = 0;
    int32_t tEnd = 0;
    char szFileName[256] = {};   // the device's name (at most 108 bytes used) or a local path
    int32_t nFileSize = 0;
    uint8_t byReserved280[272] = {};
};

// A search result. A result stored in the playback store owns pRecords (array new); copies
// share the pointer and own nothing.
struct VG_Record_Result_Info
{
    int32_t nTotal = 0;
    int32_t nLastCount = 0;      // entries the last page added
    Record_File_Info_t* pRecords = nullptr;
    int32_t nReserved1 = 0;
    int32_t nReserved2 = 0;
};

// A request to play or download one or more found files.
struct Series_Play_Info_t
{
    int32_t nSource;             // the entries' nSource; left unset
    int32_t lPlayID = 0;
    int32_t lDevID = 0;
    int32_t nChannel = 0;
    int32_t nWndNo = -1;         // playback window 0-8
    int32_t nReserved = -1;
    QWidget* pWnd = nullptr;
    uintptr_t hWnd = 0;          // native handle of pWnd
    int32_t nIndex = 0;          // entry of records now playing
    int32_t nPlaySdk = 0;        // play SDK that decodes a local file
    std::vector<Record_File_Info_t> records;
    uint8_t bOpenWhenDone = 0;
    uint8_t bPicture = 0;

    Series_Play_Info_t() {}
};

// A request to play or download a time range.
struct Time_Play_Info_t
{
    int32_t lPlayID = 0;
    int32_t nReserved1;          // left unset
    int32_t tBegin = 0;
    int32_t tPlay;               // position to play from; left unset
    int32_t tEnd = 0;
    int32_t nReserved2 = 0;
    int32_t lDevID;              // left unset
    int32_t nChannel;            // left unset
    int32_t nWndNo = -1;
    int32_t nReserved3 = -1;
    QWidget* pWnd = nullptr;
    uintptr_t hWnd = 0;

    Time_Play_Info_t() {}
};

static_assert(sizeof(Query_Condition_t) == 300);
static_assert(offsetof(Query_Condition_t, nQueryID) == 4 && offsetof(Query_Condition_t, lLoginHandle) == 8);
static_assert(offsetof(Query_Condition_t, lDevID) == 12 && offsetof(Query_Condition_t, nChannel) == 16);
static_assert(offsetof(Query_Condition_t, tBegin) == 20 && offsetof(Query_Condition_t, tEnd) == 24);
static_assert(offsetof(Query_Condition_t, nRecordType) == 28 && offsetof(Query_Condition_t, nMaxCount) == 32);
static_assert(offsetof(Query_Condition_t, nSource) == 36 && offsetof(Query_Condition_t, szDevAddress) == 40);
static_assert(offsetof(Query_Condition_t, nStreamType) == 296);

static_assert(sizeof(Record_File_Info_t) == 552);
static_assert(offsetof(Record_File_Info_t, nSource) == 4 && offsetof(Record_File_Info_t, bPicture) == 5);
static_assert(offsetof(Record_File_Info_t, nRecordType) == 6 && offsetof(Record_File_Info_t, nChannel) == 7);
static_assert(offsetof(Record_File_Info_t, tBegin) == 12 && offsetof(Record_File_Info_t, tEnd) == 16);
static_assert(offsetof(Record_File_Info_t, szFileName) == 20 && offsetof(Record_File_Info_t, nFileSize) == 276);
static_assert(offsetof(Record_File_Info_t, byReserved280) == 280);

static_assert(std::is_trivially_copyable_v<Query_Condition_t> && std::is_standard_layout_v<Query_Condition_t>);
static_assert(std::is_trivially_copyable_v<Record_File_Info_t> && std::is_standard_layout_v<Record_File_Info_t>);
static_assert(std::is_trivially_copyable_v<VG_Record_Result_Info> && std::is_trivially_copyable_v<Time_Play_Info_t>);
