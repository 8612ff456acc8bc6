#pragma once

#include "WndKind.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>

// What a window plays (CPlayWndInfo::m_nPlayState).
enum PLAY_STATE {
    PLAY_IDLE = 0,
    PLAY_LIVE = 1,
    PLAY_REMOTE = 2, // a remote playback
    PLAY_LOCAL = 3,  // a local file
};

// The play state of one video window: which window it is (widget and native handle) and what
// plays in it. Records are created once by the application context and reused for every stream;
// they carry no lock and are read and written on the GUI and message-pump threads.
class CPlayWndInfo
{
public:
    // The timeline picture of a remote playback by time.
    static constexpr int kPictureBytes = 345600;
    static constexpr int kNormalSpeed = 1024;

    explicit CPlayWndInfo(int wndNo, int page = 0);
    ~CPlayWndInfo();
    CPlayWndInfo(const CPlayWndInfo&) = delete;
    CPlayWndInfo& operator=(const CPlayWndInfo&) = delete;

    void SetWnd(QWidget* widget, WId handle);
    // Every play-state field back to its start value; the picture buffer is freed. The widget,
    // handle, window number, time-play kind and page stay.
    void Reset();
    // Takes the play state of another window (the live view swaps two windows' streams with it).
    void CopyState(const CPlayWndInfo& other);
    bool IsSameSource(const CPlayWndInfo& other) const;
    bool IsChannel(int devId, int channel) const;
    // Copies kPictureBytes from the source, allocating the buffer the first time.
    void SetPicture(const unsigned char* source);
    const unsigned char* Picture() const { return m_pPicture.get(); }
    // The device's name, or its address when it has none; false when the store lacks the
    // device. Defined with the data store.
    bool GetDeviceName(QString& name) const;

    QWidget* m_pWnd = nullptr;
    // The widget's CHandleRegistry key: messages carry it instead of the address.
    int32_t m_nWndKey = 0;
    int m_nWndNo = 0;
    WId m_hWnd = 0;
    int m_bOpened = 0; // 1 once a stream or file was opened in the window
    int m_nPlayState = PLAY_IDLE;
    int m_nWndKind = 0; // WND_KIND, 0 before the first view
    int m_nStreamType = 0;
    int m_nTimePlayKind = 0; // 1 remote playback by time, 0 by file
    char m_bReconnecting = 0;
    int m_nDevId = 0;
    int m_nChannel = 0;
    int m_nSpeed = kNormalSpeed;
    int m_nFileKind = 0;
    int m_nFileSize = 0;
    int m_nOpenArg = 0;
    int m_nSerial = 0; // the playback request, or the live open, its replies are matched with
    int m_nStartTime = 0;
    int m_nEndTime = 0;
    int m_nFileStart = 0;
    int m_nSeekTime = 0;
    char m_bByTime = 0;
    char m_bPlayback = 0;
    char m_bRecording = 0;
    char m_bSoundOn = 0;
    char m_bBelowChannelCount = 0;
    char m_bSound = 0;
    int m_nFunctionMode = -1; // -1 none, 1 mouse PTZ, 2 playback zoom
    char m_bHoldPosition = 0;
    int m_nAlarmValue[2] = {0, 0};
    // Playback: 1 playing, 2 paused (0 outside playback).
    int m_nPauseState = 0;
    // Playback: the reply to the window's start has arrived.
    char m_bStarted = 0;
    // Playback by file: the source of the file playing, 0 device, 1 local.
    int m_nSource = 0;
    // The clip being recorded from the window, empty when none.
    QString m_strClipPath;
    CPlayWndInfo* m_pLinkedWnd = nullptr;
    char m_bLinked = 0;
    QString m_strTitle;
    int m_nPage = 0;

private:
    std::unique_ptr<unsigned char[]> m_pPicture;
};
