// The organisation tree's right-click menu and the actions behind its entries.

#include "COrganizationswnd.h"

#include "CConfigureHandle.h"
#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CVideoGroupAddDialog.h"
#include "COrgTreeItem.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FatherTabWidget.h"
#include "HandlerMessages.h"
#include "IMainWindowCalls.h"
#include "MessageView.h"
#include "UserRights.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <memory>

namespace {

constexpr int kLiveWindowKind = 1;
constexpr int kOpenedByTour = WND_KIND_TOUR;
constexpr int kMainStream = 1;
constexpr int kSubStream = 2;
// Reaches further than its name: BuildMenu also withholds the stream and open-all entries from
// devices of this factory.
constexpr int kFactoryNoRemoteConfig = 12;
constexpr int kWndsPerPage = CGlobalContext::LIVE_WNDS_PER_PAGE;

// The code travels in the action's data, where Onmenutriggered reads it back, so one slot can
// serve all entries. The menu owns the action it creates, so nothing here needs freeing.
void AddEntry(QMenu* menu, const char* key, int code)
{
    QAction* const action = menu->addAction(TranslateKey(QLatin1String(key)));
    action->setData(code);
}

// Remote configuration and clock setting of a factory-0 device need a plain link to it.
bool HasDirectLink(const DEVICEINFO& device)
{
    // Address kind 3 passes only together with ServiceFlag 1. For example, a factory-0 device of
    // type 1, class 0 and bIp 3 fails with flag 0 and passes with flag 1. Kinds 9 and 16 fail
    // whatever the flag says.
    return device.DevFac == 0 && device.DevType != 3 && (device.bIp != 3 || device.ServiceFlag == 1) &&
           (device.DevClass == 0 || device.DevClass == 5) && device.bIp != 9 && device.bIp != 16;
}

} // namespace

// Picks the entries by node kind first, then by the device's login state and its factory. The
// result has no parent, so the caller owns it and must free it; null means that this item has no
// menu. Until release() hands it over, the unique_ptr frees a half-built menu on each early
// return.
QMenu* COrganizationswnd::BuildMenu(QTreeWidgetItem* item)
{
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(item);
    if (!node)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    CDataCenter* const store = CDataCenter::GetInstance();
    if (node->kind == NODE_GROUP) {
        // The two cloud groups are recognised by their names in the current language, not by a
        // fixed id. Neither may be deleted or renamed from the tree, so they get no menu.
        const int danale = store->GetOrgIdByName(TranslateKey(QStringLiteral("danale")).toUtf8().constData());
        const int ali = store->GetOrgIdByName(TranslateKey(QStringLiteral("AliCloud")).toUtf8().constData());
        if (node->id == danale || node->id == ali)
            return nullptr;
        AddEntry(menu.get(), "LiveView.Delete Group", MENU_DELETE_GROUP);
        AddEntry(menu.get(), "LiveView.Edit Group", MENU_EDIT_GROUP);
        return menu.release();
    }
    // Alarm outputs, channel groups and the channels inside them stop here. From this point on
    // node->id is a device id, no longer an organisation id.
    if (node->kind != NODE_CHANNEL && node->kind != NODE_DEVICE)
        return nullptr;
    const DeviceRef device(store->GetDevice(node->id));
    if (!device)
        return nullptr;
    const bool ipc = IsSingleCamera(device->DevType);
    // A channel gets both stream entries without a look at the login state, which is why this
    // branch comes before the status is read.
    if (node->kind == NODE_CHANNEL) {
        AddEntry(menu.get(), "LiveView.Main Stream", MENU_MAIN_STREAM);
        AddEntry(menu.get(), "LiveView.Extern Stream", MENU_EXTERN_STREAM);
        return menu.release();
    }
    const int status = store->GetDeviceStatus(device->ID);
    // A single camera can be asked for a stream while logged out, so its stream entries stand
    // beside Login. A recorder, or a camera of factory 12, gets Login alone.
    if (status == DEVICE_LOGGED_OUT) {
        if (ipc && device->DevFac != kFactoryNoRemoteConfig) {
            AddEntry(menu.get(), "LiveView.Main Stream", MENU_MAIN_STREAM);
            AddEntry(menu.get(), "LiveView.Extern Stream", MENU_EXTERN_STREAM);
        }
        AddEntry(menu.get(), "LiveView.Login", MENU_LOGIN);
        return menu.release();
    }
    // A status that is neither logged out nor logged in gets no menu, so neither Login nor Logout
    // can be picked during it.
    if (status != DEVICE_LOGGED_IN)
        return nullptr;
    // Factory 1 is finished here and doesn't reach the talk, refresh and open-all entries below.
    // Its recorders are left with Logout alone.
    if (device->DevFac == 1) {
        if (ipc) {
            AddEntry(menu.get(), "LiveView.Sync time", MENU_SYNC_TIME);
            AddEntry(menu.get(), "LiveView.Main Stream", MENU_MAIN_STREAM);
            AddEntry(menu.get(), "LiveView.Extern Stream", MENU_EXTERN_STREAM);
        }
        AddEntry(menu.get(), "LiveView.Logout", MENU_LOGOUT);
        return menu.release();
    }
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    if (HasDirectLink(*device)) {
        // The right guards only the configuration entry; the clock entry below needs just the
        // direct link.
        if (HasMenuRight(context->m_nUserRights, MENU_RIGHT_DEVICECFG))
            AddEntry(menu.get(), "LiveView.RemoteConfig", MENU_REMOTE_CONFIG);
        AddEntry(menu.get(), "LiveView.Sync time", MENU_SYNC_TIME);
    }
    // HasDirectLink demands factory 0, so a factory 10 device can't have received this entry above
    // and it never appears twice.
    if (device->DevFac == 10)
        AddEntry(menu.get(), "LiveView.Sync time", MENU_SYNC_TIME);
    if (device->TalkChannel > 0 && (device->DevClass == 0 || device->DevClass == 5)) {
        // Only the label depends on who is talking. Both labels carry MENU_TALK, and SwitchTalk
        // looks at the talking device again when the entry is clicked.
        const bool talking = context->m_nTalkingDevice == device->ID;
        AddEntry(menu.get(), talking ? "LiveView.StopTalk" : "LiveView.StartTalk", MENU_TALK);
    }
    if (device->DevFac != 6 && device->DevFac != 7 && !ipc)
        AddEntry(menu.get(), "LiveView.Refresh ChanName", MENU_REFRESH_NAMES);
    if (ipc) {
        if (device->DevFac != kFactoryNoRemoteConfig) {
            AddEntry(menu.get(), "LiveView.Main Stream", MENU_MAIN_STREAM);
            AddEntry(menu.get(), "LiveView.Extern Stream", MENU_EXTERN_STREAM);
        }
    } else {
        if (device->DevFac != kFactoryNoRemoteConfig) {
            // With bIp 3 a recorder can open all its channels as sub streams only. Otherwise
            // factory 4 loses just the first of the three entries, the one whose stream follows
            // the show mode.
            if (device->bIp == 3) {
                AddEntry(menu.get(), "LiveView.Open All SubStream", MENU_OPEN_ALL_SUB);
            } else {
                if (device->DevFac != 4)
                    AddEntry(menu.get(), "LiveView.Open All Channel", MENU_OPEN_ALL);
                AddEntry(menu.get(), "LiveView.Open All MainStream", MENU_OPEN_ALL_MAIN);
                AddEntry(menu.get(), "LiveView.Open All SubStream", MENU_OPEN_ALL_SUB);
            }
        }
        // Stands outside the factory test, so a recorder of factory 12 can still close its
        // channels although it is offered no entry to open them.
        AddEntry(menu.get(), "LiveView.Close All Channel", MENU_CLOSE_ALL);
    }
    AddEntry(menu.get(), "LiveView.Logout", MENU_LOGOUT);
    return menu.release();
}

void COrganizationswnd::slot_rightclick(QModelIndex index)
{
    std::unique_ptr<QMenu> menu(BuildMenu(Devicetree->itemFromIndex(index)));
    if (!menu || menu->actions().isEmpty())
        return;
    // The slot runs directly, before exec returns, so the menu and its action are still alive
    // while the entry's work is done. The unique_ptr frees them when this function ends.
    connect(menu.get(), &QMenu::triggered, this, &COrganizationswnd::Onmenutriggered);
    menu->exec(QCursor::pos());
}

void COrganizationswnd::Onmenutriggered(QAction* action)
{
    if (action)
        RunMenuAction(action->data().toInt());
}

// Blocks until the box is closed. Any result but 1 counts as a refusal, so callers can simply
// return on false.
bool COrganizationswnd::Ask(const QString& key) const
{
    CInformation box(nullptr);
    box.SetText(TranslateKey(key));
    box.ShowCancel();
    return box.exec() == 1;
}

// Sorts the codes in three stages: group codes, which need no node here, then stream codes, which
// accept cameras and channels, and last the codes for a whole device. It works on the tree's
// current item, read afresh at the click, and not on the node the menu was built from.
void COrganizationswnd::RunMenuAction(int code)
{
    switch (code) {
    case MENU_DELETE_GROUP:
        slot_DelGroup_click();
        return;
    case MENU_EDIT_GROUP:
        slot_EditGroup_click();
        return;
    case MENU_ADD_GROUP:
        slot_AddGroup_click();
        return;
    default:
        break;
    }
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(Devicetree->currentItem());
    if (!node)
        return;
    if (code == MENU_MAIN_STREAM || code == MENU_EXTERN_STREAM) {
        // A group's id names an organisation, so it must not reach OpenStream, which uses the id
        // as a device's.
        if (node->kind != NODE_GROUP && node->kind != NODE_CHANNEL_GROUP)
            OpenStream(*node, code == MENU_MAIN_STREAM ? kMainStream : kSubStream);
        return;
    }
    if (node->kind != NODE_DEVICE)
        return;
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    DeviceRef device(CDataCenter::GetInstance()->GetDevice(node->id));
    if (!device)
        return;
    switch (code) {
    case MENU_REMOTE_CONFIG:
        // The entry is offered only with the right; a menu built before a change of user is not.
        if (!HasMenuRight(CGlobalContext::GetInstance()->m_nUserRights, MENU_RIGHT_DEVICECFG))
            break;
        Devicetree->setCursor(Qt::WaitCursor);
        if (device->DevFac == kFactoryNoRemoteConfig)
            CConfigureHandle::GetInstance()->GetRemoteConfig(device->ID, 0, 0, 0, 0, 0);
        else if (FatherTabWidget* window = FatherTabWidget::Instance())
            window->slot_ShowRemoteConfigure(device.get());
        Devicetree->setCursor(Qt::ArrowCursor);
        break;
    case MENU_SYNC_TIME: {
        Inner_Msg_t message = MakeHandlerMsg(MSG_CFG_SYNC_TIME, INNER_MSG_NOTIFY);
        // The payload has to be in the message before it is posted. With no main window installed
        // the request is dropped.
        WriteMsg(DeviceMsg{device->ID}, message);
        if (IMainWindowCalls* const window = IMainWindowCalls::Installed())
            window->PostLogicMsg(message);
        break;
    }
    case MENU_TALK:
        SwitchTalk(device->ID);
        break;
    case MENU_REFRESH_NAMES: {
        // Id and count are copied out so that the reference to the record can be given up before
        // EditChannelNames runs. After the reset, device must not be read.
        const int devId = device->ID;
        const int count = device->TotalChannel;
        device.reset();
        EditChannelNames(devId, count);
        break;
    }
    case MENU_OPEN_ALL:
    case MENU_OPEN_ALL_MAIN:
    case MENU_OPEN_ALL_SUB:
        OpenAll(device->ID, code);
        break;
    case MENU_CLOSE_ALL:
        // Goes through the channel numbers from 0 without asking which are open; a device of 4
        // channels gets four calls, for 0 to 3.
        for (int i = 0; i < device->TotalChannel; ++i)
            handle->CloseChannel(device->ID, i);
        break;
    case MENU_LOGIN:
        handle->LoginDevice(device->ID);
        break;
    case MENU_LOGOUT:
        handle->LogoutDevice(device->ID);
        break;
    default:
        break;
    }
}

// Talking goes to one device at a time, and 0 means none. If device 7 is talking, a call with 7
// just stops it, while a call with 9 silences playback, stops 7 and then starts 9.
void COrganizationswnd::SwitchTalk(int devId)
{
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    const int talking = CGlobalContext::GetInstance()->m_nTalkingDevice;
    if (talking == devId) {
        handle->StopTalk(devId);
        return;
    }
    StopAllPlaySdkSound();
    if (talking != 0)
        handle->StopTalk(talking);
    handle->StartTalk(devId, 2);
}

// Works as a toggle on the page's active window: the stream already open is closed, a different
// one replaces it. Every question comes before the first change, so a refusal leaves channel and
// window as they were.
void COrganizationswnd::OpenStream(const ORGTREENODE& node, int streamType)
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    CDataCenter* const store = CDataCenter::GetInstance();
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    // A device node stands for a single camera here, whose picture is channel 0.
    const int channel = node.kind == NODE_DEVICE ? 0 : node.channel;
    const QString key = MakeChannelKey(node.id, channel);
    const int active = context->m_nActiveLiveWnd[m_nPage];
    // Window numbers hold the page in the thousands: window 5 of page 2 is 2005.
    const int wndNo = m_nPage * 1000 + active;
    const CPlayWndInfo* const wnd = context->GetLiveWndInfo(m_nPage, active);
    const bool polling = wnd && wnd->m_nWndKind == kOpenedByTour;
    const bool wndRecording = wnd && wnd->m_bRecording;
    CHANNELSTATEINFO state;
    const bool playing = store->GetChannelState(key, &state) && state.nStreamOpen == 1;
    const bool channelRecording = store->IsChannelRecording(key);
    const QString recordQuestion = QStringLiteral("LiveView.This operation will stop local record,continue or not?");
    const QString pollQuestion = QStringLiteral(
        "LiveView.The window is polling now,the operation will stop polling until you close the window again,"
        "continue or not?");
    // With the sub stream open, choosing it again closes the channel, while choosing the main
    // stream goes on to close and reopen it.
    if (playing && state.nStreamType == streamType) {
        if (channelRecording && !Ask(recordQuestion))
            return;
        handle->CloseChannel(node.id, channel);
        return;
    }
    if (polling && !Ask(pollQuestion))
        return;
    if (playing) {
        // The channel may be recording, or the target window may be recording something else. One
        // question covers both, and it must come before the close.
        if ((channelRecording || wndRecording) && !Ask(recordQuestion))
            return;
        handle->CloseChannel(node.id, channel);
    } else if (wndRecording && !Ask(recordQuestion)) {
        return;
    }
    handle->OpenRealPlay(node.id, channel, streamType, wndNo, kLiveWindowKind, 1, 0, 0, 0, 0);
    // Changing a playing channel to the main stream keeps the selection. Otherwise it moves one
    // on, from window 5 to 6 on page 0, so that the next choice lands in another window.
    if (playing && streamType == kMainStream)
        return;
    if (IMainWindowCalls* const window = IMainWindowCalls::Installed())
        window->EmitSetActiceWnd(wndNo + 1);
}

void COrganizationswnd::OpenAll(int devId, int code)
{
    CGlobalContext* const context = CGlobalContext::GetInstance();
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!device)
        return;
    // Asks for a bigger grid before the active window and split are read below, because a directly
    // connected slot may change them.
    if (context->m_nLiveSplit < device->TotalChannel)
        emit sig_ChangeWndNum(device->TotalChannel);
    int w = context->m_nActiveLiveWnd[m_nPage];
    // At least 1, since the split is a divisor below.
    const int n = qMax(1, context->m_nLiveSplit);
    const int base = m_nPage * 1000;
    if (code == MENU_OPEN_ALL) {
        // With a split of 4 and window 2 active, first is 0: channels 0 and 1 of a four-channel
        // device go to windows 2 and 3, then w wraps to 0 and the loop ends before a window is
        // filled twice.
        const int first = (w / n) * n;
        const int mode = context->m_nLiveShowMode;
        int stream = mode == 1 || mode == 2 || mode == 3 ? kMainStream : kSubStream;
        int finalFlag = 1;
        // Overrides the show mode: these address kinds get the sub stream whatever it says. The
        // flag goes into the argument where OpenNode passes autoSwitch.
        if (device->bIp >= 3) {
            stream = kSubStream;
            finalFlag = 0;
        }
        for (int i = 0; i < device->TotalChannel; ++i) {
            // Closed first, so that a channel already playing moves to its new window instead of
            // being opened a second time.
            handle->CloseChannel(devId, i);
            handle->OpenRealPlay(devId, i, stream, base + w, kLiveWindowKind, 1, 0, 0, 0, finalFlag);
            w = w + 1 < n ? w + 1 : 0;
            if (w == first)
                break;
        }
    } else {
        const int stream = code == MENU_OPEN_ALL_MAIN ? kMainStream : kSubStream;
        // The grid ends at its last window: the channels that do not fit stay closed.
        for (int i = 0; i < device->TotalChannel && w < kWndsPerPage; ++i, ++w) {
            handle->CloseChannel(devId, i);
            handle->OpenRealPlay(devId, i, stream, base + w, kLiveWindowKind, 1, 0, 0, 0, 0);
        }
        if (code == MENU_OPEN_ALL_SUB)
            return;
        // After the loop w stands one past the last window filled, which can be kWndsPerPage
        // itself; the cap keeps the number within the page.
        w = qMin(w, kWndsPerPage - 1);
    }
    if (IMainWindowCalls* const window = IMainWindowCalls::Installed())
        window->EmitSetActiceWnd(base + w);
}

void COrganizationswnd::slot_DelGroup_click()
{
    if (!Ask(QStringLiteral("LiveView.Are you sure to delete the groud?")))
        return;
    // Read after the question, because the box runs its own event loop and the tree can change
    // while it is open.
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(Devicetree->currentItem());
    ORGINFO org;
    if (!node || CDataCenter::GetInstance()->GetOrg(node->id, &org) != 0)
        return;
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        window->DelGroupOrg(org);
}

void COrganizationswnd::slot_EditGroup_click()
{
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(Devicetree->currentItem());
    if (!node || node->kind != NODE_GROUP)
        return;
    CVideoGroupAddDialog dialog(nullptr);
    dialog.SetGroupType(CVideoGroupAddDialog::ORG_GROUP);
    dialog.SetRenameMode();
    // The id tells the dialog which group to rename, so it has to be set before exec, which
    // returns only when the dialog is closed.
    dialog.m_lID = node->id;
    dialog.resize(320, 120);
    dialog.exec();
}
