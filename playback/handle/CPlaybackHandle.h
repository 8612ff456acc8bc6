#pragma once

#include "InnerMsg.h"
#include "PlaybackHandleServices.h"
#include "PlaybackRecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>

class CDecodeChannel;
class CPlayWndInfo;
class IPlaybackPageCalls;

// The one object through which the user interface drives remote playback, local files and
// downloads in the nine playback windows: requests 402-407 to the playback module through the
// main window, each request registered in the playback store under a fresh serial first; the
// windows' decode channels for local files, speed, sound, volume, capture and clips; the day
// timeline of a playback by time; and the replies to 403 and 404.
//
// Threads: the handler and the windows' play state live on the GUI thread, where every
// operation runs (asserted). OnReply and the play SDK's end-of-file callback may come from any
// thread; they queue copies of their data to the GUI thread.
class CPlaybackHandle : public QObject
{
    Q_OBJECT
public:
    enum {
        WINDOW_COUNT = 9,
        NORMAL_SPEED = 1024,
        FASTEST_SPEED = 8192,
        SLOWEST_SPEED = 128,
        TIMELINE_SECONDS = 86400,
        TIMELINE_BYTES = TIMELINE_SECONDS * 4,
    };

    // The process-wide handler, created on the first call (GUI thread).
    static CPlaybackHandle* GetInstance();
    // Deletes it; the main window calls it at quit after StopAll.
    static void ReleaseInstance();

    // A handler of its own (tests); the process-wide one uses the process-wide services.
    explicit CPlaybackHandle(const PlaybackHandleServices& services);
    ~CPlaybackHandle() override;

    // The page that learns of button resets and download states; null removes it.
    void SetPageCalls(IPlaybackPageCalls* page);

    // Posts 402; the condition is already stored under the id.
    void StartQuery(int queryId);
    // Plays entry nIndex of the request's records in window nWndNo; fills lPlayID and nWndKey.
    bool PlayFile(Series_Play_Info_t* request);
    // False when nWndNo is no playback window; fills lPlayID, nWndNo, pWnd and nWndKey.
    bool PlayByTime(Time_Play_Info_t* request);
    // PlayByTime for each in order, then several windows play together.
    void PlayByTimeMulti(QList<Time_Play_Info_t> requests);
    bool IsMultiTimePlay() const { return m_bMultiTimePlay; }
    bool DownloadFile(Series_Play_Info_t* request, const QString& path);
    bool DownloadByTime(Time_Play_Info_t* request, const QString& path);
    bool StopDownloadFile(int serial);
    bool StopDownloadByTime(int serial);
    // False for an unknown serial or one whose window now belongs to another request.
    bool StopFilePlayback(int serial, bool final);
    bool StopTimePlayback(int serial);
    void StopWnd(int wndNo);
    void StopAll();

    // Each true when acted on.
    bool PauseWnd(int wndNo);
    bool SeekFilePlayback(int wndNo, int thousandths);
    // The caller has set the request's tPlay.
    bool SeekTimePlayback(Time_Play_Info_t* request);
    bool PlayFaster(int wndNo);
    bool PlaySlower(int wndNo);

    // A request of entries in the local recording index; fresh gives it a new serial. In a window
    // that plays from a device the files start once the module has answered that playback's stop.
    void PlayLocalFile(Series_Play_Info_t request, bool fresh);

    void SetSound(int wndNo, bool on);
    // Volume 0-10.
    void SetVolume(int wndNo, int volume);
    // 1-10; 1 for an idle window.
    int GetVolume(int wndNo);
    // The play position of the window's decode channel, 0.0-1.0; -1.0 without a channel.
    float GetPlayPos(int wndNo) const;
    bool CapturePicture(int wndNo, const QString& path, int format);
    // start: begins a clip into path; otherwise ends the running one.
    bool SetLocalRecord(int wndNo, const QString& path, int format, bool start);
    void DrawRect(int wndNo, int x1, int y1, int x2, int y2);
    void SetDisplayRegion(int wndNo, int startX, int startY, int endX, int endY);

    // A reply to 403 or 404 with its request; any thread.
    void OnReply(const Inner_Msg_t& request, const Inner_Msg_t& reply);

    // Colours the seconds of the result's entries in a picture of TIMELINE_SECONDS values. The
    // searched day is that of dayBegin, or without it each entry's own start day; an entry
    // begun before the day starts at its second 0, one ending after it runs to its last second.
    static void DrawTimeline(uint32_t* picture, const VG_Record_Result_Info& result, qint64 dayBegin = 0);
    // The record type code of a file name's first "[x]", -1 when it has none or x is unknown.
    static int ParseRecordTypeFromName(const char* name, size_t size);

private:
    CPlayWndInfo* Wnd(int wndNo) const;
    // The window's decode channel, null outside 0-8.
    CDecodeChannel* Channel(int wndNo) const;
    static Inner_Msg_t Request(int msgId);
    int NextSerial() const;
    bool PostDownloadStop(int serial, int mode) const;
    void Post(Inner_Msg_t& message) const;
    void ResetButtons(int wndNo) const;
    // The window plays a request other than the serial's.
    bool PlaysNewer(int wndNo, int serial) const;
    // File playback on the device's side runs by time except for P2P devices that said so.
    static bool FileByTime(int devId, bool askLogin);
    static bool HasAudio(int devId, int channel);
    bool PostStart(int serial, int mode, bool byTime, const QString& path) const;
    void ResetTimeline(CPlayWndInfo* wnd, const Time_Play_Info_t& request) const;

    void HandleReply(const Inner_Msg_t& request, const Inner_Msg_t& reply);
    void OnStartReply(const Inner_Msg_t& request, const Inner_Msg_t& reply);
    void OnStopReply(const Inner_Msg_t& request);
    void EnableWindowDrawing(int wndNo) const;

    static void OnFileEnd(int port, void* user);
    void HandleFileEnd(int port);
    bool ChangeSpeed(int wndNo, bool faster);

    // Local files waiting for the stop of the device playback their window had, by window.
    struct LocalAfterStop
    {
        int stopSerial = 0;
        Series_Play_Info_t request;
    };
    std::map<int, LocalAfterStop> m_localAfterStop;

    const PlaybackHandleServices m_services;
    IPlaybackPageCalls* m_pPage = nullptr;
    bool m_bMultiTimePlay = false;
};
