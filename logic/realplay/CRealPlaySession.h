#pragma once

#include "DrawBackPair.h"
#include "RealPlayEnvironment.h"

#include <QString>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>

class CDecodeChannel;
class CNetSdkApi;
class CPeriodicThread;
class IReplayOwner;

// The stream of one device channel while it is shown live: the network SDK's live stream, the
// decode channel that decodes it into every window showing the channel, the local recording of
// it, and its temporary switch to instant playback (the last minutes of the device's recording,
// played into the same window).
//
// Threads: the live-view module calls the operations, one at a time. The SDK's data callbacks
// and the position thread touch only the atomic members.
class CRealPlaySession
{
public:
    static constexpr int kStartFailed = -10009;

    CRealPlaySession(int deviceId, int channel, const RealPlayEnvironment& environment);
    // Stops a running stream or instant playback, then the position thread.
    ~CRealPlaySession();
    CRealPlaySession(const CRealPlaySession&) = delete;
    CRealPlaySession& operator=(const CRealPlaySession&) = delete;

    // Takes the lowest free live decode channel, shows it in the window under the handle
    // registry's key and starts the device's stream of the set stream type. 0, kStartFailed for
    // a failure on this side (a window closed meanwhile included), or the network SDK's error
    // code.
    int StartRealPlay(int32_t windowKey, WId handle, int unused, int kind);
    // With a widget: detaches that window and returns the number of windows left; the stream
    // stops only when none is left. Without a widget: stops for every window. 0 once stopped.
    int StopRealPlay(QWidget* widget, int word);
    // Restarts the device's stream with the other stream type (1 <-> 2) into the same decode
    // channel: 0, or the SDK's error after tearing everything down (a recording included).
    int SwitchStream();
    // Attaches one more window, under the handle registry's key, to an open decode channel;
    // false when there is none or the window was closed meanwhile.
    bool AddWindow(int32_t windowKey, WId handle, int kind);
    // Detaches the old window (may be null) and attaches the one under the new key (may be 0).
    void MoveWindow(QWidget* oldWidget, int32_t newWindowKey);
    int GetWindowCount() const;
    bool HasWindow(QWidget* widget) const;
    // Whether the decode channel shows any window but the one under the handle registry's key.
    bool ShowsOtherWindowsThan(int32_t windowKey) const;

    // Decoder settings: false or nothing without a decode channel; colour and drawing also need
    // it open. Colour values are those of the play SDK (1-128, 64 neutral).
    bool SetColor(int brightness, int contrast, int saturation, int hue);
    bool GetColor(int* brightness, int* contrast, int* saturation, int* hue);
    bool CatchPic(const QString& picturePath, int pictureFormat);
    // Plays the decoder's sound; with noDeviceAudio 0 also asks a device of SDK 0 to send audio.
    bool OpenSound(int noDeviceAudio);
    // Asks a device of SDK 0 to stop sending audio; false for other SDKs.
    bool CloseSound();
    // Level 0-10.
    bool SetVolume(int level);
    bool GetVolume(int* level);
    void DrawRect(QWidget* window, int x1, int y1, int x2, int y2);
    void SetDrawBack(QWidget* window, std::unique_ptr<DrawBackPair> drawBack);
    void SetDisplayRegion(QWidget* window, int x1, int y1, int x2, int y2, bool enable);
    // Decode mode and the 256-byte decode password (null: none) of an encrypted stream; a widget
    // with a handle is attached first, one without is detached. False without a decode channel.
    bool SetDecodeParam(int mode, const char* password, QWidget* widget, WId handle);

    // Container 0 raw stream (".h264", ".h265" for an H.265 stream), 1 ".avi", 2 ".mp4", -1 the
    // last one given. The file goes into Storage/HandleRecordPath.
    bool StartRecord(int container);
    void StopRecord();

    // Instant playback of the last Basic/ReplayTime minutes in place of live view: the playback
    // handle, or 0 (live view is restored when the device refused the playback).
    int StartReplay(int32_t windowKey, WId handle, IReplayOwner* owner);
    // Back to live view in the saved window, unless it was closed meanwhile; the SDK's answer to stopping the playback (true
    // when a refused seek had stopped it already).
    bool StopReplay();
    bool PauseReplay(bool pause);
    // Restarts the playback at thousandths of the span; 0. When the device has nothing to play
    // from there on, the owner hears of the span's end.
    int SeekReplay(int position);

    // 0 nothing new, 1 no packet since the last check (the first such check after a start is
    // forgiven), 2 packets again after a stall.
    int StallCheck();

    int GetDeviceId() const { return m_nDeviceId; }
    // The device login the stream was started on.
    int GetLoginHandle() const { return m_nLoginHandle; }
    int GetChannel() const { return m_nChannel; }
    // The live stream's handle, or the playback's during instant playback; 0 when idle.
    int GetSdkHandle() const { return m_nSdkHandle; }
    int GetStreamType() const { return m_nStreamType; }
    void SetStreamType(int streamType) { m_nStreamType = streamType; }
    int GetDecodeChannel() const { return m_nDecodeChannel; }
    bool IsRecording() const { return m_bRecording; }
    qint64 GetRecordStartTime() const { return m_nRecordStart_s; }
    qint64 GetRecordStopTime() const { return m_nRecordStop_s; }
    QString GetRecordFileName() const { return m_strRecordFileName; }
    QString GetRecordFolder() const { return m_strRecordFolder; }
    bool IsInstantPlayback() const { return m_nInstant != 0; }
    int GetPacketCount() const { return m_nPacketCount; }

private:
    static int LiveDataCallback(int handle, int dataType, const unsigned char* buffer, int length, void* user);
    static int ReplayDataCallback(int handle, int dataType, const unsigned char* buffer, int length, void* user);
    static void ReplayPositionCallback(int handle, int total, int position, void* user);

    int FeedDecoder(const unsigned char* buffer, int length, int dataType);
    CDecodeChannel* DecodeChannel() const;
    // The decode channel when a stream is open on it.
    CDecodeChannel* OpenDecodeChannel() const;
    CNetSdkApi* NetSdk() const;
    // Takes the lowest free live decode channel and reserves it at once, so two workers starting
    // together never share one; false when all are taken.
    bool ReserveDecodeChannel();
    void FreeDecodeChannel();
    // Attaches the window and opens and starts the decode channel; false on failure, a window
    // closed meanwhile included.
    bool StartDecoding(CDecodeChannel* decode, int32_t windowKey, WId handle, int kind, bool live);
    // Back to idle: handle, stream type, recording, decode channel, SDK ids and stall state.
    void Reset();
    int StartPlaybackByTime(qint64 begin_s, qint64 end_s, WId handle);
    // One step of the position thread; always true (it runs until stopped).
    bool ReportReplayPosition();
    // The picture time of the open decode channel in seconds since 1970; false when it has none.
    bool QueryPlayTime(qint64* time_s) const;

    const RealPlayEnvironment m_environment;
    const int m_nDeviceId;
    const int m_nChannel;
    int m_nSdkHandle = 0;
    int m_nStreamType = 0;
    std::atomic<int> m_nDecodeChannel{-1};
    bool m_bRecording = false;
    qint64 m_nRecordStart_s = 0;
    qint64 m_nRecordStop_s = 0;
    QString m_strRecordFileName;
    QString m_strRecordFolder;
    int m_nContainer = 0;
    int m_nFac = 0;
    int m_nLoginHandle = 0;
    bool m_bStalled = false;
    bool m_bGrace = false;
    std::atomic<int> m_nPacketCount{0};
    int m_nLastSeen = 0;
    std::atomic<int> m_nInstant{0};
    std::atomic<IReplayOwner*> m_pOwner{nullptr};
    std::atomic<qint64> m_nReplayBegin_s{0};
    std::atomic<qint64> m_nReplayEnd_s{0};
    int32_t m_nSavedWindowKey = 0;
    WId m_savedHandle = 0;
    int m_nSavedStreamType = 0;
    // Last: it calls into the members above until it is stopped.
    std::unique_ptr<CPeriodicThread> m_pPositionThread;
};
