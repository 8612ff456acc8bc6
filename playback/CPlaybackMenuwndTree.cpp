// The panel's tree of organisations, devices and channels, kept in step with the main window's
// device and organisation broadcasts, and its list of checked channels.

#include "CPlaybackMenuwnd.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DEVICEINFO.h"
#include "DeviceRef.h"
#include "GuiThread.h"
#include "ORGINFO.h"
#include "SdkRecords.h"
#include "TreeItemRoles.h"

#include <QTreeWidget>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Bit tested in a channel's rights number by CanPlayBackChannel: 2, 3 and 6 pass, 1 and 4 do not.
constexpr int kPlaybackRight = 2;

int KindOf(const QTreeWidgetItem* item)
{
    // An item without a stored kind gives -1, because toInt on an invalid QVariant would return 0
    // and could pass for a real kind.
    const QVariant kind = item->data(0, TREE_KIND_ROLE);
    return kind.isValid() ? kind.toInt() : -1;
}

int IdOf(const QTreeWidgetItem* item)
{
    return item->data(0, TREE_ID_ROLE).toInt();
}

// Falls back to the address when the first byte of the name is zero. Both are fixed arrays, so
// strnlen stops at the array's end if there is no terminator, and the QByteArray copy adds the one
// that tr needs.
QString DeviceText(const DEVICEINFO& device)
{
    const char* const text = device.DevName[0] != '\0' ? device.DevName : device.Adress;
    const size_t size = device.DevName[0] != '\0' ? sizeof(device.DevName) : sizeof(device.Adress);
    return QObject::tr(QByteArray(text, int(strnlen(text, size))).constData());
}

QIcon TreeIcon(int kind, int state)
{
    const QIcon* const icon = CGlobalContext::GetInstance()->GetTreeIcon(kind, state);
    return icon ? *icon : QIcon();
}

} // namespace

// The order in which the store lists organisations does not matter: AddOrgItem creates missing
// parents first, and finds them again when the walk reaches them.
void CPlaybackMenuwnd::LoadOrgTree()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    ORGINFO org;
    for (int more = store->GetFirstOrg(&org); more == 0; more = store->GetNextOrg(&org)) {
        QTreeWidgetItem* item = nullptr;
        AddOrgItem(org, &item);
    }
}

// Finds the organisation's item or creates it, together with missing ancestors. Returns 0 with
// *item set, or -1 with *item unchanged when an ancestor cannot be read from the store. In an
// empty tree, organisation 5 under 2 under root 1 recurses up to 1, then creates 1, 2 and 5 in
// that order.
int CPlaybackMenuwnd::AddOrgItem(const ORGINFO& org, QTreeWidgetItem** item)
{
    if (QTreeWidgetItem* const found = FindOrgItem(m_pRootItem, org.ID)) {
        *item = found;
        return 0;
    }
    const QString name = QString::fromUtf8(org.OrgName, int(strnlen(org.OrgName, sizeof(org.OrgName))));
    QTreeWidgetItem* parent = nullptr;
    // A root organisation names itself as its parent, which ends the recursion.
    if (org.OrgID != org.ID) {
        ORGINFO parentOrg;
        if (CDataCenter::GetInstance()->GetOrg(org.OrgID, &parentOrg) != 0 ||
            AddOrgItem(parentOrg, &parent) != 0 || !parent)
            return -1;
    }
    auto* created = new QTreeWidgetItem();
    created->setText(0, tr(name.toUtf8().constData()));
    created->setToolTip(0, name);
    created->setData(0, TREE_KIND_ROLE, int(TREE_NODE_ORG));
    created->setData(0, TREE_ID_ROLE, org.ID);
    created->setIcon(0, TreeIcon(0, 0));
    if (parent) {
        parent->addChild(created);
    } else {
        m_pBacktree->addTopLevelItem(created);
        m_pRootItem = created;
    }
    *item = created;
    return 0;
}

// Depth-first search that tests start itself before its children. A node that is not an
// organisation ends its branch at once, so a device or channel whose ID equals orgId is not
// returned. A null start, as before the root is created, gives nullptr.
QTreeWidgetItem* CPlaybackMenuwnd::FindOrgItem(QTreeWidgetItem* start, int orgId) const
{
    if (!start || KindOf(start) != TREE_NODE_ORG)
        return nullptr;
    if (IdOf(start) == orgId)
        return start;
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem* const found = FindOrgItem(start->child(i), orgId))
            return found;
    }
    return nullptr;
}

void CPlaybackMenuwnd::LoadLoggedInDevices()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    QList<int> loggedIn;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        if (device->LoginHandle != 0)
            loggedIn.append(device->ID);
        device->Release();
    }
    // The store's cursor is shared: the inserts read the store only after the walk.
    for (const int devId : loggedIn)
        slot_InsertDevice(devId);
}

// Unlike slot_InsertDevice, this does not look for an item already present, so it expects a tree
// without device items.
void CPlaybackMenuwnd::LoadAllDevices()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    std::vector<std::unique_ptr<DEVICEINFO>> devices;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        // The copy is taken before Release, because the loop below still reads the device after
        // its reference is given back.
        devices.push_back(std::make_unique<DEVICEINFO>(*device));
        device->Release();
    }
    for (const auto& device : devices) {
        ORGINFO org;
        if (store->GetOrg(device->OrgID, &org) != 0)
            continue;
        QTreeWidgetItem* item = FindOrgItem(m_pRootItem, org.ID);
        if (!item && AddOrgItem(org, &item) != 0)
            continue;
        AddDeviceItem(item, *device);
    }
}

void CPlaybackMenuwnd::slot_InsertDevice(long devId)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(int(devId)));
    // HasDeviceItem returns 0 when the item exists, so a repeated insert ends here instead of
    // adding a second item.
    if (!device || HasDeviceItem(device->ID, device->OrgID) == 0)
        return;
    ORGINFO org;
    QTreeWidgetItem* item = nullptr;
    if (CDataCenter::GetInstance()->GetOrg(device->OrgID, &org) != 0 || AddOrgItem(org, &item) != 0 || !item)
        return;
    AddDeviceItem(item, *device);
}

void CPlaybackMenuwnd::AddDeviceItem(QTreeWidgetItem* parent, const DEVICEINFO& device)
{
    if (!parent)
        return;
    auto* item = new QTreeWidgetItem();
    const QString text = DeviceText(device);
    item->setText(0, text);
    item->setToolTip(0, text);
    item->setData(0, TREE_ID_ROLE, device.ID);
    item->setData(0, TREE_KIND_ROLE, int(TREE_NODE_DEVICE));
    item->setIcon(0, TreeIcon(1, 0));
    parent->addChild(item);
    // slot_refreshChannel looks the device up by TREE_ID_ROLE, so that role must be set before
    // this call.
    slot_refreshChannel(item);
}

void CPlaybackMenuwnd::DropChannelsFrom(QTreeWidgetItem* deviceItem, int count)
{
    // Runs backwards because takeChild shifts the later children down by one. With count 4 and
    // channels 0 to 7 shown, 7, 6, 5 and 4 go in turn.
    for (int i = deviceItem->childCount() - 1; i >= 0; --i) {
        if (IdOf(deviceItem->child(i)) < count)
            continue;
        QTreeWidgetItem* const child = deviceItem->takeChild(i);
        m_checkedItems.removeAll(child);
        delete child;
    }
}

// Brings the channel items into line with the device's channel count: surplus ones go, missing
// ones are created, and those that stay keep their item and with it their tick.
void CPlaybackMenuwnd::slot_refreshChannel(QTreeWidgetItem* deviceItem)
{
    if (!deviceItem)
        return;
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(IdOf(deviceItem)));
    if (!device)
        return;
    const int total = std::max(device->TotalChannel, 0);
    const QSignalBlocker quiet(m_pBacktree);
    // Channels beyond the new count leave the checked list before their items go.
    DropChannelsFrom(deviceItem, total);
    QList<int> present;
    for (int i = 0; i < deviceItem->childCount(); ++i) {
        deviceItem->child(i)->setData(0, TREE_DEVICE_ROLE, device->ID);
        deviceItem->child(i)->setData(0, TREE_KIND_ROLE, int(TREE_NODE_CHANNEL));
        present.append(IdOf(deviceItem->child(i)));
    }
    if (present.size() >= total)
        return;
    auto names = std::make_unique<VG_CHANNELNAME_CFG>();
    const bool named = CDataCenter::GetInstance()->GetChannelNameCfg(device->ID, names.get()) == 0;
    const QString word = TranslateKey(QStringLiteral("PlayBack.Channel"));
    // Child index for the next missing channel. With total 4 and channels 0 and 2 present, channel
    // 1 goes in at index 1 and channel 3 at index 3. A channel without the playback right does not
    // advance it.
    int position = 0;
    for (int i = 0; i < total; ++i) {
        // Items stay in channel order; a channel shown already keeps its item.
        if (present.contains(i)) {
            ++position;
            continue;
        }
        if (!CanPlayBackChannel(QStringLiteral("%1:%2").arg(device->ID).arg(i)))
            continue;
        auto* item = new QTreeWidgetItem();
        // A channel beyond the config's array, or a failed config read, falls back to the
        // translated word and a one-based number, so channel 0 ends in 1.
        if (named && i < int(std::size(names->channels))) {
            const char* const name = names->channels[i].szName;
            item->setText(0, QString::fromUtf8(name, int(strnlen(name, sizeof(names->channels[i].szName)))));
        } else {
            item->setText(0, QStringLiteral("%1%2").arg(word).arg(i + 1));
        }
        item->setData(0, TREE_ID_ROLE, i);
        item->setData(0, TREE_DEVICE_ROLE, device->ID);
        item->setData(0, TREE_KIND_ROLE, int(TREE_NODE_CHANNEL));
        item->setIcon(0, TreeIcon(2, 1));
        if (m_nMode == DEVICE_PANEL)
            item->setCheckState(0, Qt::Unchecked);
        deviceItem->insertChild(position++, item);
    }
}

// The key is device and zero-based channel, such as "12:0". The "admin" entry grants every
// channel; otherwise a missing key refuses, and so does a value that is not a number, because
// toInt then gives 0.
bool CPlaybackMenuwnd::CanPlayBackChannel(const QString& key) const
{
    const QMap<QString, QString>& rights = CGlobalContext::GetInstance()->userChannelRights;
    if (rights.value(QStringLiteral("admin")) == QStringLiteral("admin"))
        return true;
    const auto found = rights.constFind(key);
    return found != rights.constEnd() && (found->toInt() & kPlaybackRight) != 0;
}

// The organisation the store gives for the device takes precedence; orgId serves when the store no
// longer has the device. Only direct children of the organisation are compared.
QTreeWidgetItem* CPlaybackMenuwnd::FindDeviceItem(int devId, int orgId) const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    QTreeWidgetItem* const org = FindOrgItem(m_pRootItem, device ? device->OrgID : orgId);
    if (!org)
        return nullptr;
    for (int i = 0; i < org->childCount(); ++i) {
        QTreeWidgetItem* const child = org->child(i);
        if (KindOf(child) == TREE_NODE_DEVICE && IdOf(child) == devId)
            return child;
    }
    return nullptr;
}

int CPlaybackMenuwnd::HasDeviceItem(int devId, int orgId) const
{
    const QTreeWidgetItem* const org = FindOrgItem(m_pRootItem, orgId);
    if (!org)
        return -1;
    for (int i = 0; i < org->childCount(); ++i) {
        if (KindOf(org->child(i)) == TREE_NODE_DEVICE && IdOf(org->child(i)) == devId)
            return 0;
    }
    return -1;
}

// Deletes the subtree from the leaves up. Taking child 0 each time works because the recursive
// call deletes it, which moves the next child to index 0. With top false the item itself stays,
// and so does the item m_pRootItem points to.
void CPlaybackMenuwnd::RemoveItem(QTreeWidgetItem* item, bool top)
{
    if (!item)
        return;
    // Runs before the children are deleted, since RemoveCheckedChannels reads data from the listed
    // items.
    if (KindOf(item) == TREE_NODE_DEVICE)
        RemoveCheckedChannels(IdOf(item));
    for (int count = item->childCount(); count > 0; --count)
        RemoveItem(item->child(0), true);
    if (top && item != m_pRootItem) {
        m_checkedItems.removeAll(item);
        delete item;
    }
}

void CPlaybackMenuwnd::RemoveCheckedChannels(int devId)
{
    for (int i = int(m_checkedItems.size()) - 1; i >= 0; --i) {
        if (m_checkedItems[i]->data(0, TREE_DEVICE_ROLE).toInt() == devId)
            m_checkedItems.removeAt(i);
    }
}

void CPlaybackMenuwnd::slot_DelDevice(long devId, long orgId)
{
    RemoveItem(FindDeviceItem(int(devId), int(orgId)), true);
}

void CPlaybackMenuwnd::slot_insertDeviceToPlaybackDlg(long devId)
{
    slot_InsertDevice(devId);
}

void CPlaybackMenuwnd::slot_delDeviceToPlaybackDlg(long devId, long orgId)
{
    slot_DelDevice(devId, orgId);
}

void CPlaybackMenuwnd::slot_UpDateDevice(long devId)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(int(devId)));
    if (!device)
        return;
    QTreeWidgetItem* const item = FindDeviceItem(device->ID, device->OrgID);
    if (!item)
        return;
    const QString text = DeviceText(*device);
    if (item->text(0) != text) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
    slot_refreshChannel(item);
}

void CPlaybackMenuwnd::slot_DropDevice(long devId, long orgId)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(int(devId)));
    if (!device)
        return;
    QTreeWidgetItem* const item = FindDeviceItem(device->ID, device->OrgID);
    QTreeWidgetItem* const target = FindOrgItem(m_pRootItem, int(orgId));
    if (!item || !target || !item->parent())
        return;
    // removeChild detaches the item without deleting it, so its channels, their ticks and the
    // pointers in m_checkedItems survive the move.
    item->parent()->removeChild(item);
    target->addChild(item);
}

void CPlaybackMenuwnd::slot_AddGroupOrg(long orgId)
{
    ORGINFO org;
    QTreeWidgetItem* item = nullptr;
    if (CDataCenter::GetInstance()->GetOrg(int(orgId), &org) == 0)
        AddOrgItem(org, &item);
}

void CPlaybackMenuwnd::slot_UpDateGroup(long orgId)
{
    QTreeWidgetItem* const item = FindOrgItem(m_pRootItem, int(orgId));
    ORGINFO org;
    if (item && CDataCenter::GetInstance()->GetOrg(int(orgId), &org) == 0)
        item->setText(0, QString::fromUtf8(org.OrgName, int(strnlen(org.OrgName, sizeof(org.OrgName)))));
}

void CPlaybackMenuwnd::slot_DelGroup(long orgId)
{
    QTreeWidgetItem* const item = FindOrgItem(m_pRootItem, int(orgId));
    if (!item)
        return;
    if (item == m_pRootItem) {
        // The root goes too: nothing may keep pointing at it.
        m_pBacktree->takeTopLevelItem(m_pBacktree->indexOfTopLevelItem(item));
        // Must be cleared before the call to RemoveItem, which does not delete the item
        // m_pRootItem points to.
        m_pRootItem = nullptr;
    }
    RemoveItem(item, true);
}

void CPlaybackMenuwnd::slot_DropGroup(long childId, long fatherId)
{
    QTreeWidgetItem* const child = FindOrgItem(m_pRootItem, int(childId));
    QTreeWidgetItem* const father = FindOrgItem(m_pRootItem, int(fatherId));
    if (!child || !father || !child->parent() || child == father)
        return;
    child->parent()->removeChild(child);
    father->addChild(child);
}

// Keeps m_checkedItems in the order of ticking, oldest first, and makes room by unticking the
// oldest once MAX_CHECKED are listed.
void CPlaybackMenuwnd::slot_itemChange(QTreeWidgetItem* item, int)
{
    ASSERT_GUI_THREAD();
    if (!item || m_nMode != DEVICE_PANEL || KindOf(item) != TREE_NODE_CHANNEL)
        return;
    if (m_checkedItems.contains(item)) {
        if (item->checkState(0) != Qt::Checked)
            m_checkedItems.removeAll(item);
        ReportSeveralChecked();
        return;
    }
    if (item->checkState(0) != Qt::Checked)
        return;
    QTreeWidgetItem* evicted = nullptr;
    if (m_checkedItems.size() >= MAX_CHECKED)
        evicted = m_checkedItems.takeFirst();
    m_checkedItems.append(item);
    // Unticking emits itemChanged and can enter this slot again. The evicted item has already left
    // the list by then, so the nested call finds it unlisted and unticked and returns without
    // effect.
    if (evicted)
        evicted->setCheckState(0, Qt::Unchecked);
    ReportSeveralChecked();
}

// Emits when the count crosses between one and two: going from 1 to 2 reports true, 2 to 3 stays
// quiet, and 2 to 1 reports false.
void CPlaybackMenuwnd::ReportSeveralChecked()
{
    const bool several = m_checkedItems.size() > 1;
    if (several == m_bSeveralChecked)
        return;
    m_bSeveralChecked = several;
    emit sig_MultiChecked(several);
}

// The channel must be both listed and ticked, so a click that has just taken the tick away does
// nothing here.
void CPlaybackMenuwnd::slot_itemClick(QTreeWidgetItem* item, int)
{
    ASSERT_GUI_THREAD();
    if (item && m_checkedItems.contains(item) && item->checkState(0) == Qt::Checked)
        slot_chanelListChange(item);
}
