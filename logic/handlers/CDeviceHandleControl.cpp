// Local recording, PTZ commands and mouse events of the live windows.

#include "CDeviceHandle.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CRecordFileStore.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "DeviceRef.h"
#include "DiskSpace.h"
#include "HandlerMessages.h"
#include "RealPlayMessages.h"

namespace {

constexpr int kRecordFreeSpace_mb = 1;
constexpr int kDiskUnreadable = -1;
constexpr int kDiskFull = -2;
// Shares its value with kDiskUnreadable but belongs to another set: this is a result for the
// caller, that one an answer of the free-space check.
constexpr int kNoRecordFolder = -1;

// The reverse of the split in LiveWindow: page 2, window 13 gives 2013.
int WindowNumber(const CPlayWndInfo& wnd)
{
    return wnd.m_nPage * 1000 + wnd.m_nWndNo;
}

int PtzMode(int devId, int channel)
{
    PTZSTATEINFO state;
    // With no stored state the result is -1, which equals none of the modes compared below, so the
    // toggling commands then send their start form.
    if (CDataCenter::GetInstance()->GetPtzState(MakeChannelKey(devId, channel), &state) != 0)
        return -1;
    return state.nMode;
}

// Message id, sent command, value and stop word of a PTZ command; false when the command is
// not sent.
struct PtzMessage
{
    int msgId = 0;
    int command = 0;
    int value = 0;
    int stop = 0;
};

// Translates a panel command into what is sent. The out fields are message id, command, value and
// stop word, in that order; out counts only when the result is true.
bool MakePtzMessage(const CPlayWndInfo& wnd, int command, int parameter, int speed, PtzMessage& out)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    switch (command) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 32:
    case 33:
    case 34:
    case 35:
    case 67:
    case 68:
        // Moves and lens commands carry the speed as value and the parameter as stop word: command
        // 2 with parameter 1 and speed 5 becomes command 2, value 5, stop 1.
        out = {MSG_PTZ_MOVE, command, speed, parameter};
        return true;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        out = {MSG_PTZ_LENS, command, speed, parameter};
        return true;
    case 11:
        out = {MSG_PTZ_FUNCTION, command, context->m_nPtzPreset, 0};
        // Sent for parameter 0 only; with any other value the filled message is discarded by the
        // caller.
        return parameter == 0;
    case 14:
        out = {MSG_PTZ_FUNCTION, command, context->m_nPtzTour, parameter};
        return true;
    case 15:
        // One command becomes two: 54 for a non-zero parameter, 53 for zero, with the number taken
        // from the context. Command 16 does the same with the fixed number 2.
        out = {MSG_PTZ_FUNCTION, parameter != 0 ? 54 : 53, context->m_nPtzAux, 0};
        return true;
    case 16:
        out = {MSG_PTZ_FUNCTION, parameter != 0 ? 54 : 53, 2, 0};
        return true;
    case 40:
        // A toggle on the stored mode: 4 sends 41, anything else, an unknown state included, sends
        // 40.
        out = {MSG_PTZ_FUNCTION, PtzMode(wnd.m_nDevId, wnd.m_nChannel) == 4 ? 41 : 40, 0, 0};
        return true;
    // Of this group only 44 can change: with parameter 0 it becomes 45 when the stored mode is 1
    // and stays 44 otherwise. The stored mode is not read when the parameter is non-zero.
    case 42:
    case 43:
    case 44:
    case 45:
        // The panel's stop flag always stops; without it the stored running function decides.
        out = {MSG_PTZ_FUNCTION,
               command == 44 && (parameter != 0 || PtzMode(wnd.m_nDevId, wnd.m_nChannel) == 1) ? 45 : command, 1, 0};
        return true;
    // The same scheme with 48, 49 and mode 2; the others, 53 and 54 among them, go out unchanged
    // with value 1.
    case 46:
    case 47:
    case 48:
    case 49:
    case 53:
    case 54:
        out = {MSG_PTZ_FUNCTION,
               command == 48 && (parameter != 0 || PtzMode(wnd.m_nDevId, wnd.m_nChannel) == 2) ? 49 : command, 1, 0};
        return true;
    default:
        return false;
    }
}

} // namespace

void CDeviceHandle::SetFreeSpaceCheck(FreeSpaceCheck check)
{
    // Calling an empty std::function throws, and StartRecordChecked calls this one without testing
    // it.
    m_freeSpaceCheck = check ? std::move(check) : FreeSpaceCheck(&CheckDiskFreeSpace);
}

void CDeviceHandle::StartLocalRecord(const CPlayWndInfo& wnd)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_START_RECORD, INNER_MSG_REQUEST);
    WriteMsg(RealPlayRecordMsg{wnd.m_nChannel, CGlobalContext::GetInstance()->m_nRecordType, wnd.m_nDevId}, message);
    // The window number travels beside the packed body; StopChannelRecord knows no window and
    // leaves the field alone.
    message.nOrigKey = WindowNumber(wnd);
    Post(message);
}

void CDeviceHandle::StopLocalRecord(const CPlayWndInfo& wnd)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP_RECORD, INNER_MSG_REQUEST);
    WriteMsg(ChannelMsg{wnd.m_nChannel, wnd.m_nDevId}, message);
    message.nOrigKey = WindowNumber(wnd);
    Post(message);
}

void CDeviceHandle::StopChannelRecord(int devId, int channel)
{
    Inner_Msg_t message = MakeHandlerMsg(MSG_REALPLAY_STOP_RECORD, INNER_MSG_REQUEST);
    WriteMsg(ChannelMsg{channel, devId}, message);
    Post(message);
}

int CDeviceHandle::StartRecordChecked(const CPlayWndInfo& wnd)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString folder = context->m_strHandleRecordPath;
    if (folder.isEmpty())
        return kNoRecordFolder;
    int check = m_freeSpaceCheck(folder, kRecordFreeSpace_mb);
    // Reported as -2, because -1 already tells the caller that no folder is set.
    if (check == kDiskUnreadable)
        return kDiskFull;
    if (check == kDiskFull) {
        // Without overwriting nothing can be recorded: say so rather than report success.
        if (!context->m_bIsCover)
            return kDiskFull;
        CRecordFileStore::GetInstance()->RequestCleanup(true, true);
        // The second check decides: if the cleanup has not made room by now, nothing is started.
        check = m_freeSpaceCheck(folder, kRecordFreeSpace_mb);
        if (check != 0)
            return kDiskFull;
    }
    StartLocalRecord(wnd);
    return 0;
}

int CDeviceHandle::ToggleLocalRecord(int wndNo)
{
    const CPlayWndInfo* wnd = LiveWindow(wndNo);
    // A window without a live picture is no error: nothing is posted and the result is 0.
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return 0;
    // The store's recording state chooses between stop and start; no flag is kept here.
    if (CDataCenter::GetInstance()->IsChannelRecording(MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel))) {
        StopLocalRecord(*wnd);
        return 0;
    }
    return StartRecordChecked(*wnd);
}

int CDeviceHandle::StartAllLocalRecords()
{
    int result = 0;
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int) {
        // The loop goes on after a failure, so the remaining windows are skipped by this test. If
        // the second of three starts fails with -2, the first stays started, the third is not
        // tried and -2 is returned.
        if (result != 0 || wnd.m_nPlayState != PLAY_LIVE)
            return;
        if (!CDataCenter::GetInstance()->IsChannelRecording(MakeChannelKey(wnd.m_nDevId, wnd.m_nChannel)))
            result = StartRecordChecked(wnd);
    });
    return result;
}

void CDeviceHandle::StopAllLocalRecords()
{
    ForEachLiveWnd([&](CPlayWndInfo& wnd, int) {
        if (wnd.m_nPlayState == PLAY_LIVE &&
            CDataCenter::GetInstance()->IsChannelRecording(MakeChannelKey(wnd.m_nDevId, wnd.m_nChannel)))
            StopLocalRecord(wnd);
    });
}

void CDeviceHandle::SendPtzCommand(int page, int command, int parameter, int speed)
{
    if (page < 0 || page >= CGlobalContext::LIVE_PAGES)
        return;
    // The active window's index is passed on untested, since the callee drops a command whose
    // window is not found or not live.
    SendPtzCommandToWindow(page, CGlobalContext::GetInstance()->ShownActiveLiveWnd(page), command, parameter, speed);
}

void CDeviceHandle::SendPtzCommandToWindow(int page, int wndIndex, int command, int parameter, int speed)
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    // Also guards the index into m_nPtzSpeed below.
    if (page < 0 || page >= CGlobalContext::LIVE_PAGES)
        return;
    const CPlayWndInfo* wnd = context->GetLiveWndInfo(page, wndIndex);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return;
    PtzMessage ptz;
    // Speed 0 is replaced before the translation: with a page speed of 5, a move sent with speed 0
    // carries value 5.
    if (!MakePtzMessage(*wnd, command, parameter, speed != 0 ? speed : context->m_nPtzSpeed[page], ptz))
        return;
    Inner_Msg_t message = MakeHandlerMsg(ptz.msgId, INNER_MSG_REQUEST);
    WriteMsg(PtzCommandMsg{wnd->m_nChannel, ptz.command, ptz.value, wnd->m_nDevId, ptz.stop}, message);
    Post(message);
}

void CDeviceHandle::SendMouseEvent(const MouseEventRecord_t& event)
{
    const CPlayWndInfo* wnd = LiveWindow(event.nWndNo);
    // The cell's size is a divisor below, so zero must be refused here.
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE || event.nWidth <= 0 || event.nHeight <= 0)
        return;
    CDataCenter* store = CDataCenter::GetInstance();
    // Only the extra channel that shows the device's own screen takes mouse events.
    if (!store->IsDeviceChannelCount(wnd->m_nDevId, wnd->m_nChannel))
        return;
    const DeviceRef device(store->GetDevice(wnd->m_nDevId));
    // Without a known resolution every click would land on 0,0.
    if (!device || device->ResWidth == 0 || device->ResHeight == 0)
        return;
    CfgMouseClickMsg click;
    // Scales from cell to device coordinates, multiplying first: x 100 in a cell 400 wide on a
    // 1920 wide screen gives 192000 / 400 = 480, while 100 / 400 in integers would be 0.
    click.x = device->ResWidth * event.point.x() / event.nWidth;
    click.y = device->ResHeight * event.point.y() / event.nHeight;
    click.button = event.nMouseType;
    click.action = event.nDownUp;
    click.deviceId = wnd->m_nDevId;
    Inner_Msg_t message = MakeHandlerMsg(MSG_CFG_MOUSE_CLICK, INNER_MSG_NOTIFY);
    WriteMsg(click, message);
    Post(message);
}
