#pragma once

#include "CMyThread.h"
#include "PlaybackRecords.h"
#include "PlaybackServices.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CDecodeChannel;
struct DEVICEINFO;
class CNetSdkApi;
class IPlaybackListener;

// One remote playback or one download of recordings on a device, by record file or by time
// range: played into the decode channel of a playback window (window index + 75) or written to
// a local file. Its own thread reports positions once a second, notices downloads whose device
// went silent or away, and finishes a download the device ended: its part becomes the file
// (DownloadFinish), and only then is the end reported. The thread sleeps while there is nothing
// to watch (no playback, or a paused one) until a playback starts or resumes.
//
// Threads: the playback module calls the operations on its thread; the SDK callbacks come on the
// network SDK's threads; the session's thread reads the times and counters those write. Every
// such value is atomic, so a report may use a value one callback old, never a torn one.
class CPlaybackSession
{
public:
    // Silence of the device after which a running download counts as stalled.
    static constexpr qint64 kStallSilence_s = 30;
    // Silence of a download after which a device whose connection is known lost counts as gone:
    // its data stopped with it.
    static constexpr qint64 kGoneSilence_s = 2;
    // A playback by file counts as ended this near the end after this much silence, or after
    // the longer silence anywhere.
    static constexpr qint64 kNearEnd_s = 3;
    static constexpr qint64 kNearEndSilence_s = 6;
    static constexpr qint64 kEndSilence_s = 10;
    // While a playback runs, how often its thread looks whether a report is due (they are due once
    // a second).
    static constexpr std::chrono::milliseconds kReportCheck{200};

    explicit CPlaybackSession(IPlaybackListener* listener,
                              const PlaybackServices& services = PlaybackServices::ProcessWide());
    ~CPlaybackSession();
    CPlaybackSession(const CPlaybackSession&) = delete;
    CPlaybackSession& operator=(const CPlaybackSession&) = delete;

    // The local file of the next download. A relative path is taken inside the download folder
    // (Config.ini Storage/RemoteRecordPath), so a download never lands in whatever the current
    // directory is. The device's bytes go to the file's part until the download is finished.
    // False when the part cannot be created there. A part an earlier try left is kept as it is
    // until the device's bytes replace it.
    bool SetDownloadPath(const QString& path, bool openPicture = false);
    // For a download the device did not start: removes the part and the folders SetDownloadPath
    // made for it, so a refused start leaves nothing new; an earlier try's part is removed only
    // when it was left empty.
    void DiscardDownloadPart();
    // The download's file; once the end was reported, where the finished file is (a raw stream
    // is named after its codec).
    QString DownloadPath() const { return m_strDownloadPath; }

    // Play handle, 0 on failure, -1 when the device record is missing. ratio in thousandths of
    // the entry.
    int PlayByFile(bool download, const Series_Play_Info_t* request, bool byTimeInFile, int ratio = 0);
    int PlayByTime(bool download, const Time_Play_Info_t* request);
    bool SeekByFile(int ratio, const Series_Play_Info_t* request, bool restart);
    bool SeekByTime(const Time_Play_Info_t* request, bool restart);
    bool TogglePause();
    bool Control(int command, int value);
    bool Stop();
    // 0 no change, 1 no data since the last check, 2 data flows again after a stall.
    int CheckStall();
    // Decode mode and the 256-byte decode password (null: none) of an encrypted recording, on
    // the window's decode channel; a widget with a handle is attached first, one without is
    // detached. False without a window.
    bool SetDecodeParam(int mode, const char* password, QWidget* widget, WId handle);

    int Mode() const { return m_nMode; }
    int Serial() const { return m_nSerial; }
    int PlayHandle() const { return m_nPlayHandle; }
    bool IsRunning() const { return m_nPlayHandle != 0; }
    int DeviceId() const { return m_nDevId; }
    int Channel() const { return m_nChannel; }
    int Total() const { return m_nTotal; }
    int Current() const { return m_nCurrent; }

private:
    static void OnProgress(int play, int total, int current, void* user);
    static int OnData(int play, int dataType, const unsigned char* buffer, int length, void* user);
    static void ThreadFunc(void* user);

    void Reset();
    void ReportProgress(int total, int current);
    void RunThread();
    void StartThread();
    void StopThread();
    // Wakes the thread to look at the session again (a playback started or resumed); any thread.
    void WakeThread();
    // One pass of the thread; true when a playback position was reported.
    bool ReportOnce();
    void CheckDownloadSilence(qint64 now_s);
    // The device's connection is lost, or it logged in anew since the download started.
    bool DeviceGone() const;
    // Reports a download's failure (a DOWNLOAD_FAILURE) once.
    void ReportDownloadFailure(int reason);
    // Turns the part the device ended into the file and reports the end, or the failure.
    void FinishDownload();
    // Position of a playback to report, or -1 for none.
    int PlaybackPosition(qint64 now_s);
    // The value that reports the end: PLAYBACK_PROGRESS_DONE, or the range end of a playback by
    // time.
    int EndValue() const;
    // Whether the device's silence means the playback reached its end.
    bool SilenceMeansEnd(qint64 time_s, qint64 now_s) const;
    // The play time of the window's decode channel, -1 when it has none.
    qint64 PlayTime() const;
    // Reports the end once; false when it had been reported.
    bool ReportEndOnce();
    void OpenDownloadedPicture() const;

    CNetSdkApi* Binder(int fac) const;
    CDecodeChannel* WindowChannel() const;
    // Attaches the window under the handle registry's key (none for 0) and opens and starts the
    // window's decode channel for a stream; false on failure, a window closed meanwhile included.
    bool OpenWindowChannel(int window, int32_t windowKey, WId handle, int fac);
    void CloseWindowChannel();
    // The entry's offset at ratio thousandths, as the device seeks by file.
    static int SeekPosition(const Record_File_Info_t& entry, int ratio);
    // Stores the request's device, channel and serial; the device's binder, or null.
    CNetSdkApi* TakeRequest(const DEVICEINFO& device, int deviceId, int channel, int serial);
    // Keeps a started handle and runs the thread; without a handle closes what was opened and
    // resets. Returns the handle, 0 on failure.
    int Started(int handle, bool withWindow);
    // What a download remembers at its start: the login its connection belongs to and when its
    // recording starts.
    void StartDownloadWatch(int loginHandle, qint64 recordingStart_s);
    int StartFilePlayback(CNetSdkApi* sdk, int loginHandle, const Series_Play_Info_t* request, bool byTimeInFile,
                          int ratio);
    int StartFileDownload(CNetSdkApi* sdk, int loginHandle, const Series_Play_Info_t* request, bool byTimeInFile);
    QByteArray LocalDownloadPath() const;
    // After a remote seek: data flows to the decoder again, and on success its stale pictures
    // are dropped and the end may be reported anew.
    void AfterRemoteSeek(bool sought);

    const PlaybackServices m_services;

    std::atomic<int> m_nMode{0};
    IPlaybackListener* const m_pListener;
    std::atomic<int> m_nSerial{0};
    std::atomic<int> m_nPlayHandle{0};
    std::atomic<bool> m_bDownload{false};
    bool m_bStopAsDownload = true;
    std::atomic<int> m_nDevId{0};
    std::atomic<int> m_nChannel{0};
    std::atomic<int> m_nWindow{-1};
    std::atomic<bool> m_bPaused{false};
    QString m_strDownloadPath;
    // What SetDownloadPath made: the part (not when an earlier try left one) and the outermost
    // folder it had to create (empty when none).
    bool m_bMadePart = false;
    QString m_strMadeFolder;
    std::atomic<int> m_nTotal{0};
    std::atomic<int> m_nCurrent{0};
    std::atomic<int> m_nFac{2};
    bool m_bByTimeInFile = false;
    std::atomic<bool> m_bStalled{false};

    CMyThread m_thread;
    std::atomic<qint64> m_nLastReport_s{0};
    std::atomic<bool> m_bThreadStop{false};
    // The thread's sleep: a wake or the stop, set under m_wakeMutex, ends it.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_bWakePending = false;

    std::atomic<qint64> m_nSpanBegin{0};
    std::atomic<qint64> m_nSpanEnd{0};
    std::atomic<qint64> m_nLastData_s{0};
    std::atomic<bool> m_bEndReported{false};
    // Set while a seek is under way: data from before it is not decoded.
    std::atomic<bool> m_bDropData{false};
    bool m_bOpenPicture = false;
    // Set by the device's end of a download; the thread then finishes the file.
    std::atomic<bool> m_bFinishPending{false};
    std::atomic<int> m_nLoginHandle{0};
    std::atomic<qint64> m_nStarted_s{0};
    std::atomic<qint64> m_nRecordingStart_s{0};

    bool m_bWatchStalled = false;
    std::atomic<int> m_nDataCount{0};
    int m_nLastSeenCount = 0;
};
