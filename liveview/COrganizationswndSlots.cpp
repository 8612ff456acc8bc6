// The organisation tree's slots that follow logins, icon changes, and added, changed, moved and
// deleted devices and groups.

#include "COrganizationswnd.h"

#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "COrgTreeItem.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "HandlerMessages.h"
#include "NotifyMessages.h"
#include "SdkRecords.h"

#include <memory>

namespace {

constexpr int kIconChannel = 2;
constexpr int kIconIpc = 3;
constexpr int kIconAlarmOut = 4;
constexpr int kIconDevice = 1;
// Devices of this address kind bring their online state with them instead of a login.
constexpr int kOnlineWithDevice = 9;

} // namespace

// The message only prompts a look at the device; the status in the store decides what happens. A
// device that is logged in gets its children built, and one in any other state loses them.
void COrganizationswnd::slot_OnLogicMsgNotify(Inner_Msg_t& msg)
{
    if (msg.nMsgId != MSG_NOTIFY_DEVICE_DISCONNECT)
        return;
    const int devId = ReadMsg<DeviceDisconnectMsg>(msg).deviceId;
    CDataCenter* const store = CDataCenter::GetInstance();
    const int status = store->GetDeviceStatus(devId);
    const DeviceRef device(store->GetDevice(devId));
    if (!device)
        return;
    const bool ipc = IsSingleCamera(device->DevType);
    if (status != DEVICE_LOGGED_IN) {
        emit OnSetDevImage(devId, 1, ipc);
        // False keeps the device's own item and removes just the children below it.
        emit OnDeleteDevTreeItem(devId, false);
        return;
    }
    // Extra channels are numbered after the regular ones: 16 regular and 2 extra channels ask for
    // 18 items.
    emit OnCreateDevChannelItem(DeviceItem(devId), devId, device->TotalChannel + device->ExtraChannel,
                                AlarmCount(*device), ipc);
    emit OnSetDevImage(devId, 0, ipc);
}

void COrganizationswnd::slot_CreateDevChannelItem(QTreeWidgetItem*, long lDevID, int nChannelNo, int nAlarmChannel,
                                                  bool bIpc)
{
    // The item passed in is ignored and the device looked up by id, because each page's tree has
    // an item of its own. Existing children mean that the device is already built, so a repeated
    // notice adds no duplicates.
    QTreeWidgetItem* const deviceItem = DeviceItem(int(lDevID));
    if (!deviceItem || deviceItem->childCount() > 0)
        return;
    if (!bIpc) {
        CDataCenter* const store = CDataCenter::GetInstance();
        int total = 0;
        // nChannelNo can include extra channels, so ChannelText is also given the regular count
        // from the record, or 0 when there is no record.
        if (const DeviceRef device{store->GetDevice(int(lDevID))})
            total = device->TotalChannel;
        auto names = std::make_unique<VG_CHANNELNAME_CFG>();
        // A failed read is replaced by an empty record, so that ChannelText never works from
        // half-filled names.
        if (store->GetChannelNameCfg(int(lDevID), names.get()) != 0)
            *names = VG_CHANNELNAME_CFG{};
        for (int i = 0; i < nChannelNo; ++i) {
            const QString key = MakeChannelKey(int(lDevID), i);
            // Channels the user has no right to get no item, yet i stays the device's own channel
            // number. A child's position can therefore differ from its channel, and items must be
            // found by node->channel, not by index.
            if (!HasRight(key, false))
                continue;
            const QString text = ChannelText(names.get(), i, total);
            auto* item = new COrgTreeItem(NODE_CHANNEL, int(lDevID), i);
            item->setText(0, text);
            item->setToolTip(0, text);
            CHANNELSTATEINFO state;
            const bool playing = store->GetChannelState(key, &state) && state.nStreamOpen == 1;
            SetIcon(item, kIconChannel, playing ? 2 : 1);
            deviceItem->addChild(item);
        }
    }
    const QString alarmWord = TranslateKey(QStringLiteral("LiveView.Alarm output Channel"));
    // Outside the recorder branch, so cameras get their alarm outputs too. The nodes count from 0
    // and the labels from 1.
    for (int j = 0; j < nAlarmChannel; ++j) {
        const QString text = alarmWord + QStringLiteral("%1").arg(j + 1);
        auto* item = new COrgTreeItem(NODE_ALARM_OUT, int(lDevID), j);
        item->setText(0, text);
        item->setToolTip(0, text);
        SetIcon(item, kIconAlarmOut, 1);
        deviceItem->addChild(item);
    }
}

void COrganizationswnd::slot_SetDevImage(long lID, int nImage, bool bIpc)
{
    if (QTreeWidgetItem* const item = DeviceItem(int(lID)))
        SetIcon(item, bIpc ? kIconIpc : kIconDevice, nImage);
}

void COrganizationswnd::slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm)
{
    QTreeWidgetItem* const deviceItem = DeviceItem(int(lID));
    if (!deviceItem)
        return;
    const int wanted = bAlarm ? NODE_ALARM_OUT : NODE_CHANNEL;
    const int iconKind = bAlarm ? kIconAlarmOut : (bIpc ? kIconIpc : kIconChannel);
    // A single camera has no channel items, so its picture state shows on the device item itself.
    // Its alarm outputs are children like a recorder's and are searched for here.
    if (!bIpc || bAlarm) {
        for (int i = 0; i < deviceItem->childCount(); ++i) {
            ORGTREENODE* const node = COrgTreeItem::NodeOf(deviceItem->child(i));
            if (!node || node->kind != wanted || node->channel != nChannel)
                continue;
            // Image 0 sets state 1, and any other image sets state 0. OpenNode reads this to
            // decide which way to switch the output next.
            if (bAlarm)
                node->state = nImage == 0 ? 1 : 0;
            SetIcon(deviceItem->child(i), iconKind, nImage);
            break;
        }
    } else {
        SetIcon(deviceItem, kIconIpc, nImage);
    }
    if (!bAlarm) {
        // Copies in channel groups use the channel icons, so a camera's image number is translated
        // for them: 2 becomes 0 and 0 becomes 1. Other numbers, and all those of a recorder, pass
        // unchanged.
        int status = nImage;
        if (bIpc && nImage == 2)
            status = 0;
        else if (bIpc && nImage == 0)
            status = 1;
        SetGroupChannelImage(lID, 0, nChannel, status);
    }
}

// Repaints the copies of a channel that stand in channel groups. A non-zero orgId limits this to
// one group; 0 walks the root's direct children and takes those of type 1.
void COrganizationswnd::SetGroupChannelImage(long devId, long orgId, int channel, int status)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const auto paint = [&](QTreeWidgetItem* groupItem) {
        if (!groupItem)
            return;
        for (int i = 0; i < groupItem->childCount(); ++i) {
            const ORGTREENODE* const node = COrgTreeItem::NodeOf(groupItem->child(i));
            // The loop doesn't stop at the first match, so a channel listed twice in a group has
            // both items painted.
            if (node && node->kind == NODE_GROUP_CHANNEL && node->id == devId && node->channel == channel)
                SetIcon(groupItem->child(i), kIconChannel, status);
        }
    };
    ORGINFO org;
    if (orgId != 0) {
        if (store->GetOrg(int(orgId), &org) == 0)
            paint(GroupItem(org.ID));
        return;
    }
    if (store->GetOrg(0, &org) != 0)
        return;
    for (int childId : org.Children) {
        ORGINFO child;
        // An id of 0 would be the root itself and is passed over.
        if (childId != 0 && store->GetOrg(childId, &child) == 0 && child.OrgType == 1)
            paint(GroupItem(child.ID));
    }
}

void COrganizationswnd::slot_AddDevice(long lDevID)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(int(lDevID)));
    if (!device)
        return;
    ORGINFO org;
    if (store->GetOrg(device->OrgID, &org) == 0) {
        // The group's item is looked for in this tree first, then taken from the store's record,
        // and created only when both fail.
        QTreeWidgetItem* groupItem = FindOrgItem(m_pRootItem, org.ID);
        // The item pointer kept in the store belongs to the primary tree. Any other page's tree
        // must not use it, or the device would be added to the wrong tree.
        if (!groupItem && IsPrimary())
            groupItem = org.TreeItem;
        if (!groupItem && CreateGroupItem(org) == 0)
            groupItem = GroupItem(org.ID);
        CreateDevItem(groupItem, lDevID);
    }
    if (device->bIp == kOnlineWithDevice) {
        const bool ipc = IsSingleCamera(device->DevType);
        // Their state comes with the device into the store's status.
        if (store->GetDeviceStatus(device->ID) != DEVICE_LOGGED_IN) {
            emit OnSetDevImage(lDevID, 1, ipc);
        } else {
            emit OnCreateDevChannelItem(DeviceItem(int(lDevID)), lDevID, device->TotalChannel + device->ExtraChannel,
                                        AlarmCount(*device), ipc);
            emit OnSetDevImage(lDevID, 0, ipc);
        }
    }
}

void COrganizationswnd::slot_UpdateDevice(long lDevID)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(int(lDevID)));
    if (!device)
        return;
    // Every page's tree renames its own item.
    QTreeWidgetItem* const item = DeviceItem(int(lDevID));
    if (!item)
        return;
    const QString text = tr(DeviceText(*device).toUtf8().constData());
    if (item->text(0) != text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
}

// Moves only the item, together with its children; MoveDevice writes the new group to the store. A
// tree that lacks either item ignores the signal.
void COrganizationswnd::slot_DropDevice(long lDevID, long lOrgID)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const DeviceRef device(store->GetDevice(int(lDevID)));
    ORGINFO org;
    if (!device || store->GetOrg(int(lOrgID), &org) != 0)
        return;
    QTreeWidgetItem* const deviceItem = DeviceItem(int(lDevID));
    QTreeWidgetItem* const groupItem = GroupItem(int(lOrgID));
    if (!deviceItem || !groupItem || !deviceItem->parent())
        return;
    // Taken out first, because Qt's addChild ignores an item that still has a parent.
    deviceItem->parent()->removeChild(deviceItem);
    groupItem->addChild(deviceItem);
}

void COrganizationswnd::slot_AddGroupOrg(long lOrgID)
{
    ORGINFO org;
    if (CDataCenter::GetInstance()->GetOrg(int(lOrgID), &org) == 0)
        CreateGroupItem(org);
}

void COrganizationswnd::slot_EditGroup(long lID)
{
    ORGINFO org;
    if (CDataCenter::GetInstance()->GetOrg(int(lID), &org) != 0)
        return;
    // The name is read from the store, so the store has to be changed before this slot runs.
    if (QTreeWidgetItem* const item = GroupItem(org.ID)) {
        const QString name = QString::fromUtf8(FixedText(org.OrgName));
        item->setText(0, name);
        item->setToolTip(0, name);
    }
}

void COrganizationswnd::slot_DropGroup(long nchildID, long nfatherID)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    ORGINFO child;
    ORGINFO father;
    if (store->GetOrg(int(nchildID), &child) != 0 || store->GetOrg(int(nfatherID), &father) != 0)
        return;
    QTreeWidgetItem* const childItem = GroupItem(child.ID);
    QTreeWidgetItem* const fatherItem = GroupItem(father.ID);
    // A top-level group stays where it is.
    if (!childItem || !fatherItem || childItem == fatherItem || !childItem->parent())
        return;
    // Checked again here although MoveGroup does so too, since this tree's items may be arranged
    // differently from those the drag came from.
    if (IsAncestorItem(childItem, fatherItem))
        return;
    childItem->parent()->removeChild(childItem);
    fatherItem->addChild(childItem);
}

void COrganizationswnd::slot_DeleteDevTreeItem(long lID, bool bDeleteItem)
{
    slot_DeleteDevTreeItem(DeviceItem(int(lID)), bDeleteItem);
}

void COrganizationswnd::slot_DeleteOrgItem(long id, bool bDelete)
{
    slot_DeleteDevTreeItem(FindOrgItem(m_pRootItem, int(id)), bDelete);
}

// Deletes the children depth first, then the item itself if bDeleteItem is set. The recursion
// passes true, so false spares only the item the call began with.
void COrganizationswnd::slot_DeleteDevTreeItem(QTreeWidgetItem* pCurNode, bool bDeleteItem)
{
    if (!pCurNode)
        return;
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(pCurNode);
    // Takes child 0 each time because every deletion moves the others up. The count is fixed
    // beforehand, which bounds the loop.
    for (int count = pCurNode->childCount(); count > 0; --count)
        slot_DeleteDevTreeItem(pCurNode->child(0), true);
    // The top item stays even when its deletion is asked for; it just loses its children.
    if (pCurNode == Devicetree->topLevelItem(0) || !bDeleteItem)
        return;
    // The store's item pointers refer to the primary tree, so only that tree clears them, and it
    // must do so before the delete or they would dangle. The comparison leaves a pointer alone
    // that already names another item.
    if (node && IsPrimary()) {
        CDataCenter* const store = CDataCenter::GetInstance();
        if (node->kind == NODE_GROUP || node->kind == NODE_CHANNEL_GROUP) {
            ORGINFO org;
            if (store->GetOrg(node->id, &org) == 0 && org.TreeItem == pCurNode) {
                org.TreeItem = nullptr;
                store->ModifyOrg(org);
            }
        } else if (node->kind == NODE_DEVICE) {
            const DeviceRef device(store->GetDevice(node->id));
            if (device && device->TreeItem == pCurNode)
                device->TreeItem = nullptr;
        }
    }
    // Later searches start from m_pRootItem, so it must not be left pointing at the item about to
    // go.
    if (pCurNode == m_pRootItem)
        m_pRootItem = Devicetree->topLevelItem(0);
    // Qt's destructor takes the item out of its parent and the tree, so no removeChild is needed.
    delete pCurNode;
}
