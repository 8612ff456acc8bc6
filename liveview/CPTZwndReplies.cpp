// The PTZ panel's replies: preset names, the tour editor's replies and the running function.

#include "CPTZwnd.h"

#include "CDataCenter.h"
#include "CPlayWndInfo.h"
#include "CPTZButtons.h"
#include "CPushButton.h"
#include "CToollistdialog.h"
#include "ChannelKey.h"
#include "ConfigureMessages.h"
#include "PtzPanelParts.h"

using namespace PtzPanelParts;

namespace {

// Command numbers as they come back in a function reply. FN_TOUR serves both ways, since the tour
// page sends 14 with parameter 0 to start and 1 to stop, while pan, scan, pattern and aux have
// separate numbers for the two.
enum PtzFunctionCode {
    FN_TOUR = 14,
    FN_PAN_START = 40,
    FN_PAN_STOP = 41,
    FN_SCAN_START = 44,
    FN_SCAN_STOP = 45,
    FN_PATTERN_RECORD = 46,
    FN_PATTERN_RUN = 48,
    FN_PATTERN_STOP = 49,
    FN_AUX_ON = 53,
    FN_AUX_OFF = 54,
};

} // namespace

void CPTZwnd::slot_ptzOnLogicMsgAck(Inner_Msg_t request, Inner_Msg_t& response)
{
    ProcessPtzAck(request, response);
}

void CPTZwnd::ProcessPtzAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    switch (request.nMsgId) {
    case MSG_PTZ_GET_PRESETS:
    case MSG_PTZ_SET_PRESET:
    case MSG_PTZ_DEL_PRESET: {
        // Every panel that shows the channel refreshes its names.
        const ChannelMsg channel = ReadMsg<ChannelMsg>(request);
        // Names belong to one channel, so a reply for a channel other than the bound one must
        // leave this panel's list alone.
        const CPlayWndInfo* const wnd = BoundLiveWnd();
        if (wnd && wnd->m_nDevId == channel.deviceId && wnd->m_nChannel == channel.channel)
            UpdatePresetList(m_nWnd);
        break;
    }
    case MSG_PTZ_GET_TOURS:
    case MSG_PTZ_ADD_TOUR_POINT:
    case MSG_PTZ_DEL_TOUR_POINT:
        m_pToolList->OnPtzReply(request, response);
        break;
    case MSG_PTZ_FUNCTION:
        ProcessFunctionAck(request, response);
        break;
    default:
        break;
    }
    // Runs for every reply, even an unknown id or one that ProcessFunctionAck leaves early, so the
    // locks follow the latest state.
    SyncFunctionLocks(true);
}

void CPTZwnd::ProcessFunctionAck(const Inner_Msg_t& request, const Inner_Msg_t& response)
{
    // The toggles show the bound channel only.
    const PtzCommandMsg function = ReadMsg<PtzCommandMsg>(request);
    const CPlayWndInfo* const wnd = BoundLiveWnd();
    if (!wnd || wnd->m_nDevId != function.deviceId || wnd->m_nChannel != function.channel)
        return;
    const bool failed = response.nResult != 0;
    switch (function.command) {
    case FN_TOUR:
    case FN_PAN_START:
    case FN_PAN_STOP:
    case FN_SCAN_START:
    case FN_SCAN_STOP:
    case FN_PATTERN_RUN:
    case FN_PATTERN_STOP: {
        // The store changes only on success, so it holds what runs.
        PTZSTATEINFO state;
        // A result of 0 means that state was filled; otherwise it is not read and RUN_NONE is
        // shown.
        const bool stored = CDataCenter::GetInstance()->GetPtzState(MakeChannelKey(function.deviceId, function.channel),
                                                                    &state) == 0;
        // The toggles are set from the stored mode, not from the command, so a refused start falls
        // back to what is stored. The aux button's own state is passed through.
        ShowRunning(stored ? state.nMode : RUN_NONE, btnOpenAux->isChecked());
        if (!stored)
            btnptz->m_btnCenter->setChecked(false);
        break;
    }
    case FN_PATTERN_RECORD:
        if (failed)
            btnPattenset->setChecked(false);
        break;
    case FN_AUX_ON:
    case FN_AUX_OFF:
        // A refused switch leaves the output as it was.
        if (failed)
            btnOpenAux->setChecked(function.command == FN_AUX_OFF);
        break;
    default:
        break;
    }
}
