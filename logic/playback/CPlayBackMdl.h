#pragma once

#include "CMyThread.h"
#include "CProcessBase.h"
#include "IPlaybackListener.h"
#include "PlaybackRecords.h"
#include "PlaybackServices.h"

#include <QString>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

class CPlaybackSession;

// The logic module of recordings on the devices (MODULE_PLAYBACK): searches a device's
// recordings, starts, pauses, seeks, controls and stops playbacks and downloads by file or by
// time, watches them for stalls and passes their events to the user interface as notification
// 9. The user interface registers every search condition and request in the playback store and
// sends only its query id or serial.
class CPlayBackMdl : public CProcessBase, public IPlaybackListener
{
public:
    explicit CPlayBackMdl(CProcessBase* router, const PlaybackServices& services = PlaybackServices::ProcessWide());
    // Stops the watchdog and every session.
    ~CPlayBackMdl() override;

    // Session events become notification 9; called on the sessions' threads.
    void OnPlaybackEvent(int event, CPlaybackSession* session, int value) override;

protected:
    int OnRequest(const Inner_Msg_Envelope_t& request) override;
    int OnNotify(const Inner_Msg_Envelope_t& notify) override;
    int OnResponse(const Inner_Msg_Envelope_t& response, const Inner_Msg_Envelope_t& request) override;

private:
    // What a search callback needs to find its parked request.
    struct SearchContext
    {
        int key = 0;
        CPlayBackMdl* module = nullptr;
    };

    // Sends the answer itself and returns 0, as the framework answers only other values.
    int Reply(const Inner_Msg_Envelope_t& request, int result);
    // Starts the search of a 402 on the module's thread; a search the SDK refuses is asked
    // again for up to a second, as the SDK's last search may still be ending.
    int QueryRecords(const Inner_Msg_Envelope_t& request);
    static void OnQueryResult(const void* files, int count, void* user);
    void FinishQuery(int key, const Record_File_Info_t* files, int count);
    // Appends one page of found files to the stored result of the query.
    void MergePage(int queryId, const Record_File_Info_t* files, int count);

    int StartPlayback(const Inner_Msg_Envelope_t& request);
    int StopPlayback(const Inner_Msg_Envelope_t& request);
    int PausePlayback(const Inner_Msg_Envelope_t& request);
    int SeekPlayback(const Inner_Msg_Envelope_t& request);
    int ControlPlayback(const Inner_Msg_Envelope_t& request);

    // The device and channel of the request of that serial (by file for the file modes); false
    // when the store does not hold it.
    bool RequestChannel(int serial, bool byFile, int* deviceId, int* channel) const;
    // A playback and a download of one channel are sessions of their own, so that the list can
    // copy a recording while it plays.
    static QString SessionKey(int deviceId, int channel, bool download);
    // The session of the request of that serial (by file for the file modes), or null; the table
    // lock is held.
    CPlaybackSession* FindSessionLocked(int serial, bool byFile, bool download);

    static void WatchdogFunc(void* user);
    void RunWatchdog();
    void CheckSessions();
    void SendWindowRefresh(int msgId, const CPlaybackSession& session);

    const PlaybackServices m_services;
    // Keyed "%1:%2" (device id, channel) for playbacks and "%1:%2:d" for downloads: at most one
    // playback and one download per device channel.
    std::map<QString, std::unique_ptr<CPlaybackSession>> m_sessions;
    std::mutex m_sessionMutex;
    CMyThread m_watchdog;
    std::atomic<bool> m_bWatchdogStop{false};
};
