#pragma once

#include "PlaybackRecords.h"

#include <QString>

#include <cstdint>
#include <vector>

// The states of a download item (Download_Info_t::nState).
enum DownloadState {
    DOWNLOAD_WAITING = 0,
    DOWNLOAD_RUNNING = 1,
    DOWNLOAD_PAUSED = 2,
    DOWNLOAD_COMPLETED = 3,
    DOWNLOAD_FAILED = 4,
};

// One download of the download list: found files (nDownMode PLAYBACK_MODE_DOWNLOAD_FILE) or a
// time range (any other mode). A producer creates it with new and hands it to
// CDownloadDialog::AddDownload, which owns it from then on.
struct Download_Info_t
{
    // 1: the list shows the start, end and size of the first entry of records; 0: tBegin, tEnd
    // and nSize.
    uint8_t bFromRecords = 0;
    int32_t lDevID = 0;
    int32_t nChannel = 0; // from 0
    int32_t tBegin = 0;   // seconds since 1970, a download by time
    int32_t tEnd = 0;
    int32_t nSize = 0;
    int32_t nDownMode = 0;
    // Serial of the latest request for the item; 0 until it was first started.
    int32_t lPlayID = 0;
    // The files of a download by file, in order; a clip carries its range as one entry.
    std::vector<Record_File_Info_t> records;
    int32_t nState = DOWNLOAD_WAITING;
    // The local file, set when the item starts.
    QString strFilePath;
    // Its start was refused while its channel played back in a window: it waits, saying so,
    // until that playback ends.
    bool bAfterPlayback = false;
    // It waits on its device, refused or offline, since it last ran: its row says why, and the
    // log said so once.
    bool bHeldByDevice = false;
};
