// The live-view page's sound of a window, which follows the active window, the instant replay
// of a window's channel with the grid's strip, and the image adjust dialog.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CMosaiq.h"
#include "ChannelKey.h"
#include "CImageAdjustDialog.h"
#include "FatherTabWidget.h"

#include <QGuiApplication>
#include <QScreen>

// Switches windows' sound, relays instant replay between the grid and the device handler, and runs
// the image adjust dialog. The sound methods share m_bSound of the window records: ToggleSound
// sets it for one live window and clears it for the other live ones, and FollowSound reads it when
// the active window changes. Replay is addressed by device and channel, with the grid's strip
// opened and moved by the main window's signals. The grid must exist before the connections are
// made; without a main window only the grid's signals are connected.
void CLiveViewWidget::MakeWindowFeatureConnections()
{
    connect(m_pMosaiq, &CMosaiq::sig_VoiceChanged, this, &CLiveViewWidget::slot_setDecVoice);
    connect(m_pMosaiq, &CMosaiq::sig_btnStopClick, this, &CLiveViewWidget::slot_btnStopClick);
    connect(m_pMosaiq, &CMosaiq::sig_btnCloseClick, this, &CLiveViewWidget::slot_btnCloseClick);
    connect(m_pMosaiq, &CMosaiq::sig_ReplaySeek, this, &CLiveViewWidget::slot_ReplaySeek);
    FatherTabWidget* const window = FatherTabWidget::Instance();
    if (!window)
        return;
    connect(window, &FatherTabWidget::sig_setVoice, this, &CLiveViewWidget::slot_setVoice);
    connect(window, &FatherTabWidget::sig_ReplayChange, this, &CLiveViewWidget::slot_ReplayChange);
    connect(window, &FatherTabWidget::sig_ReplayPos, this, &CLiveViewWidget::slot_ReplayPos);
}

// An empty function brings back the default, StopAllPlaySdkSound().
void CLiveViewWidget::SetSoundStopper(std::function<void()> stopAllSound)
{
    m_stopAllSound = std::move(stopAllSound);
}

void CLiveViewWidget::StopAllSound()
{
    if (m_stopAllSound)
        m_stopAllSound();
    else
        StopAllPlaySdkSound();
}

// Works as a switch on m_bSound, so the grid's button is set to match in each branch, also when
// the request is turned down.
void CLiveViewWidget::ToggleSound(CPlayWndInfo* R)
{
    if (!R || R->m_nPlayState != PLAY_LIVE)
        return;
    // Drops the page from the number: 2005 is index 5 of page 2.
    const int index = R->m_nWndNo % 1000;
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    if (R->m_bSound) {
        handle->CloseSound(*R);
        StopAllSound();
        R->m_bSound = 0;
        R->m_bSoundOn = 0;
        m_pMosaiq->SetWndBtnState(index, BTN_AUDIO, 0);
        return;
    }
    // Talk has the sound while it runs.
    if (CGlobalContext::GetInstance()->m_nTalkingDevice != 0) {
        m_pMosaiq->SetWndBtnState(index, BTN_AUDIO, 0);
        return;
    }
    // Silence comes first, so that a window heard until now does not sound along with this one.
    StopAllSound();
    R->m_bSound = 1;
    handle->OpenSound(*R);
    R->m_bSoundOn = 1;
    handle->GetVolume(*R);
    for (int i = 0; i < WINDOWS; ++i) {
        if (i == index) {
            m_pMosaiq->SetWndBtnState(i, BTN_AUDIO, 1);
            continue;
        }
        CPlayWndInfo* const other = WndInfo(i);
        if (other && other->m_nPlayState == PLAY_LIVE) {
            other->m_bSound = 0;
            m_pMosaiq->SetWndBtnState(i, BTN_AUDIO, 0);
        }
    }
}

// A window that is not live silences everything, even if it was active before. For a live one, an
// unchanged index leaves the sound as it is. While talk runs nothing is touched.
void CLiveViewWidget::FollowSound(int previous, int nNum)
{
    CPlayWndInfo* const wnd = WndInfo(nNum);
    if (!wnd || CGlobalContext::GetInstance()->m_nTalkingDevice != 0)
        return;
    if (wnd->m_nPlayState != PLAY_LIVE) {
        StopAllSound();
        return;
    }
    if (nNum == previous)
        return;
    if (wnd->m_bSound) {
        CDeviceHandle::GetInstance()->OpenSound(*wnd);
        CDeviceHandle::GetInstance()->GetVolume(*wnd);
    } else {
        StopAllSound();
    }
}

void CLiveViewWidget::slot_setDecVoice(int nWndIndex, int nVoice)
{
    const CPlayWndInfo* const wnd = WndInfo(nWndIndex);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE && wnd->m_bSound)
        CDeviceHandle::GetInstance()->SetVolume(*wnd, nVoice);
}

void CLiveViewWidget::slot_setVoice(int volume)
{
    m_pMosaiq->SetVoiceValue(-1, volume);
}

// The flag belongs to the channel, not to the window, so a replay started from one window is
// stopped from another that shows the same channel. The strip is not touched here;
// slot_ReplayChange does that when the main window signals.
void CLiveViewWidget::ToggleInstantPlayback(const CPlayWndInfo& R)
{
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    if (!CDataCenter::GetInstance()->GetChannelFlag(MakeChannelKey(R.m_nDevId, R.m_nChannel)))
        handle->StartInstantPlayback(R.m_nDevId, R.m_nChannel, m_nPage * 1000 + R.m_nWndNo % 1000);
    else
        handle->StopInstantPlayback(R.m_nDevId, R.m_nChannel);
}

// The signal reaches the slot with a page-based number; IndexOf gives -1 for another page's
// window, which is ignored.
void CLiveViewWidget::slot_ReplayChange(int number, bool open)
{
    const int index = IndexOf(number);
    if (index < 0)
        return;
    if (open)
        m_pMosaiq->OpenPlayBackSlider(index);
    else
        m_pMosaiq->ClosePlayBackSlider(index);
}

void CLiveViewWidget::slot_ReplayPos(int number, int position, long time)
{
    const int index = IndexOf(number);
    if (index >= 0)
        m_pMosaiq->SetPlayBackSliderPos(index, position, time);
}

// The strip's signals carry the plain grid index, so IndexOf is not needed here or in the two
// slots below.
void CLiveViewWidget::slot_btnStopClick(int index, bool pause)
{
    const CPlayWndInfo* const wnd = WndInfo(index);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE)
        CDeviceHandle::GetInstance()->PauseInstantPlayback(wnd->m_nDevId, wnd->m_nChannel, pause ? 1 : 0);
}

void CLiveViewWidget::slot_btnCloseClick(int index)
{
    const CPlayWndInfo* const wnd = WndInfo(index);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE)
        CDeviceHandle::GetInstance()->StopInstantPlayback(wnd->m_nDevId, wnd->m_nChannel);
}

void CLiveViewWidget::slot_ReplaySeek(int index, int position)
{
    const CPlayWndInfo* const wnd = WndInfo(index);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE)
        CDeviceHandle::GetInstance()->SeekInstantPlayback(wnd->m_nDevId, wnd->m_nChannel, position);
}

void CLiveViewWidget::RunImageAdjust(int index)
{
    // LoadWindowColor below gets only the index, so the page is put in the context beforehand.
    CGlobalContext::GetInstance()->m_nCurLivePage = m_nPage;
    if (const QScreen* const screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->geometry();
        // Centres the dialog: on a screen 1920 wide, a dialog 400 wide goes to x = 760.
        m_pImageAdjust->move((desktop.width() - m_pImageAdjust->width()) / 2,
                             (desktop.height() - m_pImageAdjust->height()) / 2);
    }
    // Must come before exec(), which does not return until the dialog is closed.
    m_pImageAdjust->LoadWindowColor(index);
    m_pImageAdjust->exec();
}
