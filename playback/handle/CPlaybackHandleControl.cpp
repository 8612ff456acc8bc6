// Pause, seek, speed, sound, volume, capture, clips and drawing of the playback windows.

#include "CPlaybackHandle.h"

#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "GuiThread.h"
#include "MessageView.h"
#include "PlaybackMessages.h"

namespace {

constexpr int kPaused = 2;
constexpr int kPlaying = 1;
// Ten steps of 6553 make 65530, so the top volume still fits the 16-bit range that ends at
// kFullVolume.
constexpr int kVolumeUnit = 6553;
constexpr int kVolumeSteps = 10;
constexpr int kFullVolume = 65535;

// False for a null window too, so callers may use it as their null check before they read the
// window's fields.
bool IsPlaying(const CPlayWndInfo* wnd)
{
    return wnd && (wnd->m_nPlayState == PLAY_REMOTE || wnd->m_nPlayState == PLAY_LOCAL);
}

// Steps of a speed from normal: 0 for 1024, 1 for 2048 or 512, ... 3 for 8192 or 128.
int SpeedStep(int speed)
{
    int step = 0;
    for (int s = speed; s > CPlaybackHandle::NORMAL_SPEED; s /= 2)
        ++step;
    for (int s = speed; s < CPlaybackHandle::NORMAL_SPEED; s *= 2)
        ++step;
    return step;
}

} // namespace

bool CPlaybackHandle::PauseWnd(int wndNo)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    if (!IsPlaying(wnd))
        return false;
    // A toggle: a state other than kPaused counts as playing, so the first call pauses and the
    // next one resumes.
    const bool pause = wnd->m_nPauseState != kPaused;
    if (wnd->m_nPlayState == PLAY_REMOTE) {
        Inner_Msg_t message = Request(MSG_PLAYBACK_PAUSE);
        WriteMsg(PlaybackRefMsg{wnd->m_nSerial, wnd->m_bByTime ? PLAYBACK_MODE_TIME : PLAYBACK_MODE_FILE, -1, pause, wndNo},
                 message);
        Post(message);
        // The new state is kept as soon as the request is posted, without waiting for the module's
        // answer.
        wnd->m_nPauseState = pause ? kPaused : kPlaying;
        return true;
    }
    CDecodeChannel* const channel = Channel(wndNo);
    // A local file is paused by the channel itself, and the state changes only after the channel
    // has accepted it.
    if (!channel || !channel->PlayPause(channel->GetPort(), pause))
        return false;
    wnd->m_nPauseState = pause ? kPaused : kPlaying;
    return true;
}

bool CPlaybackHandle::SeekFilePlayback(int wndNo, int thousandths)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    CDecodeChannel* const channel = Channel(wndNo);
    if (!IsPlaying(wnd))
        return false;
    if (wnd->m_nPlayState == PLAY_REMOTE) {
        // Marks the shown position as held and notes when the seek was made; the successful or
        // refused start reply of a playback by time clears the hold again.
        wnd->m_bHoldPosition = 1;
        wnd->m_nSeekTime = int(m_services.clock_s());
        Inner_Msg_t message = Request(MSG_PLAYBACK_SEEK);
        WriteMsg(PlaybackSeekMsg{wnd->m_nSerial, wnd->m_nTimePlayKind, -1, true, thousandths, wndNo}, message);
        Post(message);
        // Drops what the channel holds of the old position.
        if (channel)
            channel->SetPlayPos(channel->GetPort(), -1.0f);
        return true;
    }
    // A local file takes the position as a fraction: 250 thousandths become 0.25.
    return channel && channel->SetPlayPos(channel->GetPort(), float(thousandths) / 1000.0f);
}

bool CPlaybackHandle::SeekTimePlayback(Time_Play_Info_t* request)
{
    ASSERT_GUI_THREAD();
    // With a single playback the request's own serial picks the stored record. The message carries
    // 0 as its position, so the new time is handed over in that record and must be written there
    // before the post.
    if (!m_bMultiTimePlay) {
        Time_Play_Info_t* const stored = m_services.playbackData->GetTimePlayInfo(request->lPlayID);
        if (!stored)
            return false;
        stored->tPlay = request->tPlay;
        Inner_Msg_t message = Request(MSG_PLAYBACK_SEEK);
        WriteMsg(PlaybackSeekMsg{request->lPlayID, PLAYBACK_MODE_TIME, -1, true, 0, stored->nWndNo}, message);
        Post(message);
        return true;
    }
    bool sought = false;
    // With several windows playing together, one seek moves them all to the same time. Windows
    // that are not playing from a device, or whose serial has no stored time request, are passed
    // over; the result is true once at least one was moved.
    for (int wndNo = 0; wndNo < WINDOW_COUNT; ++wndNo) {
        CPlayWndInfo* const wnd = Wnd(wndNo);
        if (wnd->m_nPlayState != PLAY_REMOTE)
            continue;
        Time_Play_Info_t* const stored = m_services.playbackData->GetTimePlayInfo(wnd->m_nSerial);
        if (!stored)
            continue;
        stored->tPlay = request->tPlay;
        Inner_Msg_t message = Request(MSG_PLAYBACK_SEEK);
        WriteMsg(PlaybackSeekMsg{wnd->m_nSerial, PLAYBACK_MODE_TIME, -1, true, 0, wndNo}, message);
        Post(message);
        sought = true;
    }
    return sought;
}

bool CPlaybackHandle::PlayFaster(int wndNo)
{
    return ChangeSpeed(wndNo, true);
}

bool CPlaybackHandle::PlaySlower(int wndNo)
{
    return ChangeSpeed(wndNo, false);
}

bool CPlaybackHandle::ChangeSpeed(int wndNo, bool faster)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    // A paused window keeps its speed; it has to be resumed before a change is accepted.
    if (!IsPlaying(wnd) || wnd->m_nPauseState == kPaused)
        return false;
    if ((faster && wnd->m_nSpeed >= FASTEST_SPEED) || (!faster && wnd->m_nSpeed <= SLOWEST_SPEED))
        return false;
    // Speeds move by doubling and halving. From 1024 three steps up reach 8192 and three down
    // reach 128, where the check above refuses a further step.
    const int speed = faster ? wnd->m_nSpeed * 2 : wnd->m_nSpeed / 2;
    if (wnd->m_nPlayState == PLAY_REMOTE) {
        Inner_Msg_t message = Request(MSG_PLAYBACK_CONTROL);
        // The speed travels as a direction and a step count: 4096 is sent as 1 and 2, 512 as 0 and
        // 1, and normal speed as 1 and 0.
        WriteMsg(PlaybackControlMsg{wnd->m_nSerial, wnd->m_nTimePlayKind, speed >= NORMAL_SPEED ? 1 : 0, SpeedStep(speed)},
                 message);
        Post(message);
    }
    // The channel is stepped for device playback as well as for local files, so decoding follows
    // the rate at which the module is asked to deliver.
    if (CDecodeChannel* const channel = Channel(wndNo)) {
        if (faster)
            channel->PlayFast(channel->GetPort());
        else
            channel->PlaySlow(channel->GetPort());
    }
    wnd->m_nSpeed = speed;
    return true;
}

void CPlaybackHandle::SetSound(int wndNo, bool on)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    if (!wnd)
        return;
    const bool playing = IsPlaying(wnd);
    // Switching off silences the play SDK as a whole, even when this window is idle. Switching on
    // in an idle window changes nothing.
    if (!on || !playing) {
        if (!on && m_services.sdkManager)
            StopAllPlaySdkSound(*m_services.sdkManager);
        if (playing)
            wnd->m_bSoundOn = 0;
        return;
    }
    // Talk owns the sound while it runs.
    if (m_services.context->m_nTalkingDevice != 0)
        return;
    // Other sound is stopped before this window's starts, so that windows are not heard over one
    // another.
    if (m_services.sdkManager)
        StopAllPlaySdkSound(*m_services.sdkManager);
    wnd->m_bSoundOn = 1;
    if (CDecodeChannel* const channel = Channel(wndNo))
        channel->PlaySound(channel->GetPort());
}

void CPlaybackHandle::SetVolume(int wndNo, int volume)
{
    ASSERT_GUI_THREAD();
    if (CDecodeChannel* const channel = Channel(wndNo))
        channel->SetVolume(channel->GetPort(), volume * kVolumeUnit);
}

int CPlaybackHandle::GetVolume(int wndNo)
{
    ASSERT_GUI_THREAD();
    CDecodeChannel* const channel = Channel(wndNo);
    if (!IsPlaying(Wnd(wndNo)) || !channel)
        return 1;
    // The low 16 bits are scaled to 0-10 and the division rounds down, so one is added back.
    // Volume 5 was set as 32765, which gives 4 here and 5 as the result; 65535 already gives 10
    // and is capped. Volumes 0 and 1 both read back as 1.
    const int steps = (channel->GetVolume(channel->GetPort()) & 0xFFFF) * kVolumeSteps / kFullVolume;
    return steps < kVolumeSteps ? steps + 1 : kVolumeSteps;
}

float CPlaybackHandle::GetPlayPos(int wndNo) const
{
    CDecodeChannel* const channel = Channel(wndNo);
    return channel ? channel->GetPlayPos(channel->GetPort()) : -1.0f;
}

bool CPlaybackHandle::CapturePicture(int wndNo, const QString& path, int format)
{
    ASSERT_GUI_THREAD();
    CDecodeChannel* const channel = Channel(wndNo);
    // The UTF-8 copy of the path lives until the end of this full expression, so the pointer is
    // valid during the call but must not be kept by the channel.
    return IsPlaying(Wnd(wndNo)) && channel &&
           channel->CatchPic(channel->GetPort(), path.toUtf8().constData(), format);
}

bool CPlaybackHandle::SetLocalRecord(int wndNo, const QString& path, int format, bool start)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    CDecodeChannel* const channel = Channel(wndNo);
    if (!wnd || !channel)
        return false;
    if (!start) {
        // A non-empty clip path is the mark of a running clip, so a second stop returns false. The
        // mark is cleared before the channel stops, and stays cleared even if that stop fails.
        if (wnd->m_strClipPath.isEmpty())
            return false;
        wnd->m_strClipPath.clear();
        return channel->StopDataRecord(channel->GetPort());
    }
    // The path is remembered only after the channel has begun recording; a failed start leaves no
    // clip to end.
    if (!IsPlaying(wnd) || !channel->StartDataRecord(channel->GetPort(), path.toUtf8().constData(), format))
        return false;
    wnd->m_strClipPath = path;
    return true;
}

void CPlaybackHandle::DrawRect(int wndNo, int x1, int y1, int x2, int y2)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    CDecodeChannel* const channel = Channel(wndNo);
    if (IsPlaying(wnd) && channel && channel->m_bOpen)
        channel->DrawRect(wnd->m_pWnd, x1, y1, x2, y2);
}

void CPlaybackHandle::SetDisplayRegion(int wndNo, int startX, int startY, int endX, int endY)
{
    ASSERT_GUI_THREAD();
    CPlayWndInfo* const wnd = Wnd(wndNo);
    CDecodeChannel* const channel = Channel(wndNo);
    // The last argument tells which way the region was drawn: startX 100 with endX 300 gives true,
    // 300 with 100 gives false.
    if (IsPlaying(wnd) && channel && channel->m_bOpen)
        channel->SetDisplayRegion(wnd->m_pWnd, startX, startY, endX, endY, startX <= endX);
}
