// Files of the local recording index, played by the window's decode channel.

#include "CPlaybackHandle.h"

#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "GuiThread.h"
#include "IMainWindowCalls.h"

namespace {
constexpr int kPlaybackPage = 2;
} // namespace

void CPlaybackHandle::PlayLocalFile(Series_Play_Info_t request, bool fresh)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(request.nWndNo);
    CDecodeChannel* const channel = Channel(request.nWndNo);
    // The index is checked here because the entry is read by it further down; an empty list of
    // records is refused the same way.
    if (!wnd || !channel || request.nIndex < 0 || request.nIndex >= int(request.records.size()))
        return;
    // Without fresh the request keeps the serial it is already stored under, as when a series
    // moves to its next file or a waiting file starts.
    if (fresh) {
        request.lPlayID = NextSerial();
        m_services.playbackData->AddPlayInfo(request.lPlayID, &request);
    }
    // The module closes the window's decode channel when it stops a device playback: opened
    // before that, the file would be closed under the window.
    const bool fromDevice = wnd->m_nPlayState == PLAY_REMOTE;
    // Read before StopWnd, after which the window need not describe the device playback any more.
    const int deviceSerial = wnd->m_nSerial;
    StopWnd(request.nWndNo);
    if (fromDevice) {
        // A later request for the same window replaces the waiting one. OnStopReply starts it when
        // the stop of this serial is answered.
        m_localAfterStop[request.nWndNo] = {deviceSerial, request};
        return;
    }

    const Record_File_Info_t& entry = request.records[size_t(request.nIndex)];
    const int port = channel->GetPort();
    if (!channel->OpenFileEx(port, 0, entry.szFileName))
        return;
    m_services.playbackData->SetPlayInfoValue(request.lPlayID, channel->GetPlayFactory());
    channel->AddWindow(request.pWnd, WId(request.hWnd), 0);
    if (!channel->StartPlay(port, WId(request.hWnd))) {
        // The file was opened above, so a failed start has to close it again.
        channel->CloseFile(port);
        return;
    }
    channel->SetFileEndCallBack(port, &CPlaybackHandle::OnFileEnd, this);
    // The window takes over the request only now, so a file that fails to open or start never
    // marks it as playing.
    wnd->m_bSoundOn = 0;
    wnd->m_nPlayState = PLAY_LOCAL;
    wnd->m_nSerial = request.lPlayID;
    wnd->m_nPauseState = 1;
    wnd->m_bBelowChannelCount = 1;
    wnd->m_nSource = entry.nSource;
    wnd->m_nStartTime = entry.tBegin;
    wnd->m_nFileStart = entry.tBegin;
    wnd->m_nEndTime = entry.tEnd;
    if (IMainWindowCalls* mainWindow = IMainWindowCalls::Installed()) {
        mainWindow->SetEnableRefresWnd(request.nWndNo, false, kPlaybackPage);
        mainWindow->EmitSetToolBtnEnable(true, true);
    }
}

void CPlaybackHandle::OnFileEnd(int port, void* user)
{
    auto* handle = static_cast<CPlaybackHandle*>(user);
    // The handler is the context object, so Qt drops the queued call if the handler is deleted
    // first.
    QMetaObject::invokeMethod(
        handle, [handle, port] { handle->HandleFileEnd(port); }, Qt::QueuedConnection);
}

void CPlaybackHandle::HandleFileEnd(int port)
{
    ASSERT_GUI_THREAD();
    // Playback ports follow the windows: the base plus 3 is window 3.
    const int wndNo = port - CDecodeManager::PLAYBACK_CHANNEL_BASE;
    CPlayWndInfo* const wnd = Wnd(wndNo);
    // The call was queued, so the window may have been stopped or given to a device playback
    // meanwhile.
    if (!wnd || wnd->m_nPlayState != PLAY_LOCAL)
        return;
    Series_Play_Info_t* const stored = m_services.playbackData->GetPlayInfo(wnd->m_nSerial);
    if (!stored)
        return;
    // The stored index is advanced so that the next file end continues from it: of three files,
    // index 2 becomes 3 and the series ends.
    ++stored->nIndex;
    // A copy, so that the request stays usable whatever StopWnd does to the stored one.
    const Series_Play_Info_t next = *stored;
    StopWnd(wndNo);
    ResetButtons(wndNo);
    if (next.nIndex < int(next.records.size()))
        PlayLocalFile(next, false);
}
