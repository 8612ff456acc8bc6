/*
 * Turns a failure code into a translation key, not into finished text: the caller still has to
 * translate it, and codes without a case of their own share the general key.
 */
#include "DownloadFailureText.h"

#include "CInitLanguage.h"
#include "PlaybackRecords.h"

const char* DownloadFailureKey(int reason)
{
    switch (reason) {
    case DOWNLOAD_FAILED_SILENT:
        return LANG_KEY("PlayBack.The device stopped sending");
    case DOWNLOAD_FAILED_DEVICE_GONE:
        return LANG_KEY("PlayBack.The device went offline");
    case DOWNLOAD_FAILED_UNREADABLE:
        return LANG_KEY("PlayBack.The device sent no video");
    case DOWNLOAD_FAILED_NOT_WRITTEN:
        return LANG_KEY("PlayBack.The file could not be written");
    default:
        return LANG_KEY("toolFuction.Playback or download error!");
    }
}
