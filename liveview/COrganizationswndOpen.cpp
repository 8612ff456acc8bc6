// The organisation tree's items at work: channels dropped on or double-clicked into the page's
// windows, alarm outputs switched, devices and groups moved between groups.

#include "COrganizationswnd.h"

#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "COrgTreeItem.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FatherTabWidget.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "StreamChoice.h"

namespace {

constexpr int kOpenedByOperator = 1;
constexpr int kWndsPerPage = CGlobalContext::LIVE_WNDS_PER_PAGE;

const char kRecordQuestion[] = "LiveView.This operation will stop local record,continue or not?";
const char kPollQuestion[] = "LiveView.The window is polling now,the operation will stop polling until you close "
                             "the window again,continue or not?";

// The id of a cloud account's group; 0 when it does not exist (0 is also the root's id).
int CloudGroupId(const char* key)
{
    return CDataCenter::GetInstance()->GetOrgIdByName(TranslateKey(QLatin1String(key)).toUtf8().constData());
}

bool IsCloudGroup(int orgId)
{
    for (const char* key : {"danale", "AliCloud"}) {
        const int cloud = CloudGroupId(key);
        // A missing cloud group yields 0. Without the first test that would match the root's id,
        // and nothing could be moved to the root.
        if (cloud > 0 && cloud == orgId)
            return true;
    }
    return false;
}

} // namespace

// The drop names its own window; a double-click uses the page's active one. Both then share
// OpenNode.
void COrganizationswnd::slot_DragEvent(QTreeWidgetItem* item, int nWnd)
{
    ASSERT_GUI_THREAD();
    OpenNode(COrgTreeItem::NodeOf(item), nWnd);
}

void COrganizationswnd::OnNMDblclkTree1(const QModelIndex& index)
{
    ASSERT_GUI_THREAD();
    const QModelIndex current = Devicetree->currentIndex();
    if (!current.isValid() || current != index)
        return;
    OpenNode(COrgTreeItem::NodeOf(Devicetree->itemFromIndex(index)),
             CGlobalContext::GetInstance()->m_nActiveLiveWnd[m_nPage]);
}

// Settles the channel and the facts ChooseStream needs from the node's kind, then closes the
// channel if it is playing or opens it in window nWnd. Recorders and alarm outputs are dealt with
// inside the switch and open no stream.
void COrganizationswnd::OpenNode(const ORGTREENODE* node, int nWnd)
{
    if (!node || nWnd < 0 || nWnd >= kWndsPerPage)
        return;
    CDataCenter* const store = CDataCenter::GetInstance();
    CGlobalContext* const context = CGlobalContext::GetInstance();
    StreamChoiceInput choice;
    choice.showMode = context->m_nLiveShowMode;
    int channel = node->channel;
    switch (node->kind) {
    case NODE_DEVICE: {
        const DeviceRef device(store->GetDevice(node->id));
        if (!device)
            return;
        // A recorder has no picture of its own: opening its item logs it in if it is logged out
        // and otherwise does nothing.
        if (!IsSingleCamera(device->DevType)) {
            if (store->GetDeviceStatus(device->ID) == DEVICE_LOGGED_OUT)
                CDeviceHandle::GetInstance()->LoginDevice(device->ID);
            return;
        }
        channel = 0;
        choice.asDevice = true;
        choice.devFac = device->DevFac;
        choice.bIp = device->bIp;
        choice.remoteControl = false;
        break;
    }
    case NODE_CHANNEL:
    case NODE_GROUP_CHANNEL: {
        const DeviceRef device(store->GetDevice(node->id));
        // Unlike a device node, a channel whose device record is missing goes on, and ChooseStream
        // is told so through this flag.
        choice.known = bool(device);
        if (device) {
            choice.devFac = device->DevFac;
            choice.bIp = device->bIp;
        }
        choice.remoteControl = store->IsDeviceChannelCount(node->id, channel);
        break;
    }
    case NODE_ALARM_OUT:
        // Asks for the opposite of the state on the node: 0 requests 1, anything else requests 0.
        // The node itself is not changed here; slot_SetChannelImage sets its state when the
        // output's image changes.
        CConfigureHandle::GetInstance()->SetAlarmOutput(node->id, node->channel, 1, node->state == 0 ? 1 : 0);
        return;
    default:
        return;
    }

    const CPlayWndInfo* const wnd = context->GetLiveWndInfo(m_nPage, nWnd);
    const QString key = MakeChannelKey(node->id, channel);
    CHANNELSTATEINFO state;
    const bool playing = store->GetChannelState(key, &state) && state.nStreamOpen == 1;
    const bool channelRecording = store->IsChannelRecording(key);
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    if (playing) {
        // Dropping an open channel closes it everywhere.
        if (channelRecording && !Ask(QLatin1String(kRecordQuestion)))
            return;
        handle->CloseChannel(node->id, channel);
        return;
    }
    // Tested only now because closing a playing channel, above, needs no window.
    if (!wnd)
        return;
    // Both must hold: a window that a tour filled earlier raises no question once the tour has
    // stopped.
    const bool polling = context->m_nTourRunning == 1 && wnd->m_nWndKind == WND_KIND_TOUR;
    if (polling && !Ask(QLatin1String(kPollQuestion)))
        return;
    if ((channelRecording || wnd->m_bRecording) && !Ask(QLatin1String(kRecordQuestion)))
        return;
    const StreamChoice stream = ChooseStream(choice);
    const int base = m_nPage * 1000;
    handle->OpenRealPlay(node->id, channel, stream.streamType, base + nWnd, kOpenedByOperator, 1, 0, 0, 0,
                         stream.autoSwitch);
    // Selects the following window, so that repeated double-clicks fill the grid in turn. After
    // the last window the remainder is 0 and filling starts again at the first.
    if (IMainWindowCalls* const window = IMainWindowCalls::Installed())
        window->EmitSetActiceWnd(base + (nWnd + 1) % kWndsPerPage);
}

void COrganizationswnd::slot_drag(QTreeWidgetItem* source, QTreeWidgetItem* target)
{
    ASSERT_GUI_THREAD();
    const ORGTREENODE* const from = COrgTreeItem::NodeOf(source);
    const ORGTREENODE* const to = COrgTreeItem::NodeOf(target);
    // Only an ordinary group can receive a drop. A cloud group is refused as a target here, and
    // MoveDevice refuses it as a source.
    if (!from || !to || from->kind == NODE_CHANNEL || to->kind != NODE_GROUP || IsCloudGroup(to->id))
        return;
    if (from->kind == NODE_DEVICE)
        MoveDevice(from->id, to->id);
    else if (from->kind == NODE_GROUP)
        MoveGroup(source, target, from->id, to->id);
}

// Moves the item in the trees first and writes the store afterwards, so a failed write has to be
// answered by moving the item back.
void COrganizationswnd::MoveDevice(int devId, int orgId)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    DEVICEINFO copy;
    {
        // The reference lives only in this block, so it is given up before the signal goes out and
        // the store is written. The rest works on the copy.
        const DeviceRef device(store->GetDevice(devId));
        if (!device)
            return;
        copy = *device;
    }
    const int from = copy.OrgID;
    if (from == orgId || IsCloudGroup(from))
        return;
    FatherTabWidget* const window = FatherTabWidget::Instance();
    // The trees move their items on this signal, before the store changes.
    if (window)
        window->EmitDropDevice(devId, orgId);
    copy.OrgID = orgId;
    if (store->ModifyDevice(devId, &copy) != 0) {
        // Sends the device back to its old group, since the store still holds it there.
        if (window)
            window->EmitDropDevice(devId, from);
        return;
    }
    // The method is found by its name at run time, so renaming it in the widget would break this
    // call without a compile error.
    if (QWidget* const devices = CGuiCenter::GetInstance()->GetDevicesWidget())
        QMetaObject::invokeMethod(devices, "updateLocalTableWidgetinfo");
}

void COrganizationswnd::MoveGroup(QTreeWidgetItem* source, QTreeWidgetItem* target, int orgId, int parentId)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    ORGINFO org;
    // A group dropped into one of its own descendants would become its own ancestor and cut the
    // branch off the tree, so that is refused along with a move to the parent it already has.
    if (store->GetOrg(orgId, &org) != 0 || org.OrgID == parentId || IsAncestorItem(source, target))
        return;
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        window->EmitDropGroup(orgId, parentId);
    org.OrgID = parentId;
    store->ModifyOrg(org);
}
