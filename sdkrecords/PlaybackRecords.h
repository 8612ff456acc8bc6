#pragma once

// Records of a recording search and of one found file. They cross into network SDK libraries
// and are copied there byte for byte, so every size and offset below is fixed. Integers are
// 32-bit little-endian, times are seconds since 1970, texts are zero-terminated in fixed arrays
// (local paths in UTF-8). Plain C++ only, so SDK libraries can include it on their own.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class QWidget;

// Record type codes: 0 all kinds, 1 alarm input, 2 motion, 3 timed, 4 manual, 5 intelligent;
// 9 pictures of all kinds; 10-15 the same kinds for pictures.
enum { RECORD_TYPE_MANUAL = 4 };

// What a playback or download request does (word 1 of requests 403-407 and of notification 9).
enum PLAYBACK_MODE {
    PLAYBACK_MODE_FILE = 0,          // play found files
    PLAYBACK_MODE_TIME = 1,          // play a time range
    PLAYBACK_MODE_DOWNLOAD_FILE = 2, // download found files
    PLAYBACK_MODE_DOWNLOAD_TIME = 3, // download a time range
};

// Events of playback and download sessions (word 0 of notification 9).
enum PLAYBACK_EVENT {
    PLAYBACK_EVENT_PROGRESS = 3,
    PLAYBACK_EVENT_STALLED = 7, // a download failed before it was whole; the value says why
};

// Why a download failed: the value of its PLAYBACK_EVENT_STALLED event.
enum DOWNLOAD_FAILURE {
    DOWNLOAD_FAILED_SILENT = 0,      // the device stopped sending
    DOWNLOAD_FAILED_DEVICE_GONE = 1, // the device's connection was lost
    DOWNLOAD_FAILED_UNREADABLE = 2,  // what the device sent holds no video that can be kept
    DOWNLOAD_FAILED_NOT_WRITTEN = 3, // the file could not be written
};

// A download is written under its target path with this added until it is whole. SDKs take
// that path in 256 bytes with its terminating zero, so a target path takes at most
// DOWNLOAD_TARGET_MAX_BYTES of UTF-8.
constexpr char DOWNLOAD_PART_SUFFIX[] = ".part";
constexpr int DOWNLOAD_TARGET_MAX_BYTES = 255 - int(sizeof(DOWNLOAD_PART_SUFFIX) - 1);

// The one contract of the value of a progress event (word 7 of notification 9):
// - downloads and playback by file: per mille, 0-1000, of the file or range; PLAYBACK_PROGRESS_DONE
//   (10000) once the device signalled the end, never before;
// - playback by time: the position itself, seconds since 1970; the range end once the end was
//   reached, whether the device signalled it or the pictures got there.
// Each session reports its end once. Readers that show percent divide per mille by 10.
enum {
    PLAYBACK_PROGRESS_FULL = 1000,
    PLAYBACK_PROGRESS_DONE = 10000,
};

// The search condition (300 bytes).
struct Query_Condition_t
{
    uint8_t bPicture = 0; // 1 search pictures, 0 recordings
    uint8_t byReserved = 0;
    uint8_t byUnused[2] = {};
    int32_t nQueryID = 0;     // serial keying the condition and its result
    int32_t lLoginHandle = 0; // the device's SDK login handle
    int32_t lDevID = 0;
    int32_t nChannel = 0; // from 0
    int32_t tBegin = 0;
    int32_t tEnd = 0; // the same day as tBegin
    int32_t nRecordType = 0;
    int32_t nMaxCount = 0; // room in the caller's result array
    int32_t nSource = 0;   // 0 search the device, 1 the local recording index
    char szDevAddress[256] = {};
    int32_t nStreamType = 0; // 0 main stream, 1 sub stream
};

// One found recording or picture file (552 bytes).
struct Record_File_Info_t
{
    int32_t lDevID = 0;
    uint8_t nSource = 0; // 0 on the device, 1 in the local recording index
    uint8_t bPicture = 0;
    uint8_t nRecordType = 0;
    uint8_t nChannel = 0;
    uint8_t byReserved[4] = {};
    int32_t tBegin = 0;
    int32_t tEnd = 0;
    char szFileName[256] = {}; // the device's file name or the full local path
    int32_t nFileSize = 0;     // bytes from a device; the local index keeps kilobytes
    // The device's address, given when a local file is indexed; zero in entries from a device.
    char szDevAddress[64] = {};
    uint8_t byReserved2[208] = {};
};

// A search result. A result stored in the playback store owns pRecords (array new); copies
// share the pointer and own nothing.
struct VG_Record_Result_Info
{
    int32_t nTotal = 0;
    int32_t nLastCount = 0; // entries the last page added
    Record_File_Info_t* pRecords = nullptr;
    int32_t nReserved1 = 0;
    int32_t nReserved2 = 0;
};

// A request to play or download one or more found files.
struct Series_Play_Info_t
{
    int32_t nSource = 0; // the entries' nSource
    int32_t lPlayID = 0;
    int32_t lDevID = 0;
    int32_t nChannel = 0;
    int32_t nWndNo = -1; // playback window 0-8
    int32_t nReserved = -1;
    QWidget* pWnd = nullptr;
    uintptr_t hWnd = 0;   // native handle of pWnd
    // pWnd's key in the handle registry: the playback module attaches the window by it, so a
    // window closed while the start is on its way is refused rather than drawn into.
    int32_t nWndKey = 0;
    int32_t nIndex = 0;   // entry of records now playing
    int32_t nPlaySdk = 0; // play SDK that decodes a local file
    std::vector<Record_File_Info_t> records;
    uint8_t bOpenWhenDone = 0;
    uint8_t bPicture = 0;

    Series_Play_Info_t() {}
};

// A request to play or download a time range.
struct Time_Play_Info_t
{
    int32_t lPlayID = 0;
    int32_t nReserved1 = 0;
    int32_t tBegin = 0;
    int32_t tPlay = 0; // position to play from
    int32_t tEnd = 0;
    int32_t nReserved2 = 0;
    int32_t lDevID = 0;
    int32_t nChannel = 0;
    int32_t nWndNo = -1;
    int32_t nReserved3 = -1;
    QWidget* pWnd = nullptr;
    uintptr_t hWnd = 0;
    int32_t nWndKey = 0; // as in Series_Play_Info_t

    Time_Play_Info_t() {}
};

static_assert(std::is_trivially_copyable_v<Query_Condition_t> && std::is_standard_layout_v<Query_Condition_t>);
static_assert(sizeof(Query_Condition_t) == 300);
static_assert(offsetof(Query_Condition_t, bPicture) == 0);
static_assert(offsetof(Query_Condition_t, nQueryID) == 4);
static_assert(offsetof(Query_Condition_t, lLoginHandle) == 8);
static_assert(offsetof(Query_Condition_t, lDevID) == 12);
static_assert(offsetof(Query_Condition_t, nChannel) == 16);
static_assert(offsetof(Query_Condition_t, tBegin) == 20);
static_assert(offsetof(Query_Condition_t, tEnd) == 24);
static_assert(offsetof(Query_Condition_t, nRecordType) == 28);
static_assert(offsetof(Query_Condition_t, nMaxCount) == 32);
static_assert(offsetof(Query_Condition_t, nSource) == 36);
static_assert(offsetof(Query_Condition_t, szDevAddress) == 40);
static_assert(offsetof(Query_Condition_t, nStreamType) == 296);

static_assert(std::is_trivially_copyable_v<Record_File_Info_t> && std::is_standard_layout_v<Record_File_Info_t>);
static_assert(sizeof(Record_File_Info_t) == 552);
static_assert(offsetof(Record_File_Info_t, lDevID) == 0);
static_assert(offsetof(Record_File_Info_t, nSource) == 4);
static_assert(offsetof(Record_File_Info_t, bPicture) == 5);
static_assert(offsetof(Record_File_Info_t, nRecordType) == 6);
static_assert(offsetof(Record_File_Info_t, nChannel) == 7);
static_assert(offsetof(Record_File_Info_t, tBegin) == 12);
static_assert(offsetof(Record_File_Info_t, tEnd) == 16);
static_assert(offsetof(Record_File_Info_t, szFileName) == 20);
static_assert(offsetof(Record_File_Info_t, nFileSize) == 276);
static_assert(offsetof(Record_File_Info_t, szDevAddress) == 280);
static_assert(std::is_trivially_copyable_v<VG_Record_Result_Info> && std::is_trivially_copyable_v<Time_Play_Info_t>);
