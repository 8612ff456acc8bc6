/*
 * Keeps the state of one video window and lets a stream's state move between windows. The
 * constructor and Reset share one list of start values. SetWnd ties the record to a widget through
 * a registry key, which is held until the next SetWnd or the destructor. Reset and CopyState leave
 * that identity alone, so each record stays with its own window whatever plays there.
 */
#include "CPlayWndInfo.h"

#include "CHandleRegistry.h"

#include <cstring>

CPlayWndInfo::CPlayWndInfo(int wndNo, int page)
    : m_nWndNo(wndNo)
    , m_nPage(page)
{
    Reset();
}

CPlayWndInfo::~CPlayWndInfo()
{
    CHandleRegistry::Release(m_nWndKey);
}

void CPlayWndInfo::SetWnd(QWidget* widget, WId handle)
{
    // The previous key is given up before a new one is stored, so a record holds at most one key.
    CHandleRegistry::Release(m_nWndKey);
    m_nWndKey = CHandleRegistry::Register(widget);
    m_pWnd = widget;
    m_hWnd = handle;
}

void CPlayWndInfo::Reset()
{
    m_bOpened = 0;
    m_nPlayState = PLAY_IDLE;
    m_nWndKind = 0;
    m_nStreamType = 0;
    m_bReconnecting = 0;
    m_nDevId = 0;
    m_nChannel = 0;
    m_nSpeed = kNormalSpeed;
    m_nFileKind = 0;
    m_nFileSize = 0;
    m_nOpenArg = 0;
    m_nSerial = 0;
    m_nStartTime = 0;
    m_nEndTime = 0;
    m_nFileStart = 0;
    m_nSeekTime = 0;
    m_bByTime = 0;
    m_bPlayback = 0;
    m_bRecording = 0;
    m_bSoundOn = 0;
    m_bBelowChannelCount = 0;
    m_bSound = 0;
    m_nFunctionMode = -1;
    m_bHoldPosition = 0;
    m_nAlarmValue[0] = 0;
    m_nAlarmValue[1] = 0;
    m_nPauseState = 0;
    m_bStarted = 0;
    m_nSource = 0;
    m_strClipPath.clear();
    m_pLinkedWnd = nullptr;
    m_bLinked = 0;
    m_strTitle.clear();
    m_pPicture.reset();
}

// The open argument, seek time, function mode, pause state, clip path, link and picture are among
// the fields not taken over; they keep this window's values. Swapping two windows needs a third
// record to hold one side meanwhile.
void CPlayWndInfo::CopyState(const CPlayWndInfo& other)
{
    m_bOpened = other.m_bOpened;
    m_nPlayState = other.m_nPlayState;
    m_nWndKind = other.m_nWndKind;
    m_nStreamType = other.m_nStreamType;
    m_bReconnecting = other.m_bReconnecting;
    m_nDevId = other.m_nDevId;
    m_nChannel = other.m_nChannel;
    m_nSpeed = other.m_nSpeed;
    m_nFileKind = other.m_nFileKind;
    m_nFileSize = other.m_nFileSize;
    m_nSerial = other.m_nSerial;
    m_nStartTime = other.m_nStartTime;
    m_nEndTime = other.m_nEndTime;
    m_nFileStart = other.m_nFileStart;
    m_bByTime = other.m_bByTime;
    m_bPlayback = other.m_bPlayback;
    m_bRecording = other.m_bRecording;
    m_bBelowChannelCount = other.m_bBelowChannelCount;
    m_bSound = other.m_bSound;
    m_nAlarmValue[0] = other.m_nAlarmValue[0];
    m_nAlarmValue[1] = other.m_nAlarmValue[1];
    m_strTitle = other.m_strTitle;
}

bool CPlayWndInfo::IsSameSource(const CPlayWndInfo& other) const
{
    return m_nStreamType == other.m_nStreamType && m_nDevId == other.m_nDevId && m_nChannel == other.m_nChannel;
}

// Looser than IsSameSource: the stream type is ignored, so windows showing different streams of
// one channel both match.
bool CPlayWndInfo::IsChannel(int devId, int channel) const
{
    return m_nDevId == devId && m_nChannel == channel;
}

void CPlayWndInfo::SetPicture(const unsigned char* source)
{
    // The buffer is reused until Reset frees it. No length is passed, so the source must hold at
    // least kPictureBytes.
    if (!m_pPicture)
        m_pPicture = std::make_unique<unsigned char[]>(kPictureBytes);
    std::memcpy(m_pPicture.get(), source, kPictureBytes);
}
