/*
 * Shows the store's organisations, devices and channels as a tree, filtered by one rights map and
 * ticked by another. LoadRights keeps the kind and both maps, then builds organisations, devices
 * and, through slot_refreshChannel, channels; a newly added device left without channels is
 * removed again. The broadcast slots later change the tree in place, using the maps of the last
 * load. Ticks spread down to descendants and up to ancestors, and CollectRights reads only those
 * of the channels. Searches for organisations start at m_pRootItem, which must therefore be null
 * or point at a live item.
 */
#include "CUserDeviceTree.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CSearchEdit.h"
#include "DeviceRef.h"
#include "DeviceTreeNodes.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "TreeItemRoles.h"

#include <QSet>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <optional>
#include <vector>

namespace {

// Taken from the array itself, so the bound follows the structure if its size changes.
constexpr int CHANNEL_NAME_SLOTS = sizeof(VG_CHANNELNAME_CFG::channels) / sizeof(VG_CHANNELNAME_CFG::channels[0]);

// A map entry with this text as both key and value grants every channel. It cannot clash with a
// channel key, which always contains a colon.
const QString kAllRightsKey = QStringLiteral("admin");
// In the same form, this entry refuses every channel, unless the "admin" entry is there too.
const QString kNewRecordKey = QStringLiteral("add");

// The channel number counts from 0: the second channel of device 12 is "12:1". Lookup and
// collection both build their keys here, so the form must match that of the maps given to
// LoadRights.
QString ChannelKey(qint64 devId, qint64 channel)
{
    return QString::number(devId) + QLatin1Char(':') + QString::number(channel);
}

// Looks at direct children only. The kind is tested as well as the id, because sub-organisations
// are children too and may carry the same number. A null organisation gives null.
QTreeWidgetItem* DeviceChild(const QTreeWidgetItem* orgItem, long devId)
{
    for (int i = 0; orgItem && i < orgItem->childCount(); ++i) {
        QTreeWidgetItem* child = orgItem->child(i);
        if (NodeKind(child) == TREE_NODE_DEVICE && NodeId(child) == devId)
            return child;
    }
    return nullptr;
}

} // namespace

CUserDeviceTree::CUserDeviceTree(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
    m_lineSearch->SetTreeWidget(m_treeWidget);
    m_treeWidget->setHeaderHidden(true);

    // itemClicked comes only from the user. itemChanged would also fire for each tick the handler
    // itself sets, and so call it again.
    connect(m_treeWidget, &QTreeWidget::itemClicked, this, &CUserDeviceTree::onTreeItemCheckChange);
    const CDeviceBroadcasts* source = CDeviceBroadcasts::GetInstance();
    connect(source, &CDeviceBroadcasts::sig_AddDevice, this, &CUserDeviceTree::slot_AddDevice);
    connect(source, &CDeviceBroadcasts::sig_DelDevice, this, &CUserDeviceTree::slot_DelDevice);
    connect(source, &CDeviceBroadcasts::sig_UpdateDevice, this, &CUserDeviceTree::slot_UpDateDevice);
    connect(source, &CDeviceBroadcasts::sig_DropDevice, this, &CUserDeviceTree::slot_DropDevice);
    connect(source, &CDeviceBroadcasts::sig_DelGroupOrg, this, &CUserDeviceTree::slot_DelGroup);
    connect(source, &CDeviceBroadcasts::sig_EditGroupOrg, this, &CUserDeviceTree::slot_UpDateGroup);
    connect(source, &CDeviceBroadcasts::sig_AddGroupOrg, this, &CUserDeviceTree::slot_AddGroupOrg);
    connect(source, &CDeviceBroadcasts::sig_DropGroup, this, &CUserDeviceTree::slot_DropGroup);
}

void CUserDeviceTree::BuildForm()
{
    setObjectName(QStringLiteral("CUserDeviceTree"));
    resize(216, 401);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    m_lineSearch = new CSearchEdit(this);
    m_lineSearch->setObjectName(QStringLiteral("lineSearch"));
    m_lineSearch->setMinimumHeight(23);
    verticalLayout->addWidget(m_lineSearch);

    m_treeWidget = new QTreeWidget(this);
    m_treeWidget->setObjectName(QStringLiteral("treeWidget"));
    m_treeWidget->setHeaderLabels({QStringLiteral("1")});
    verticalLayout->addWidget(m_treeWidget);
}

// The two marker entries are tried first, "admin" before "add". Otherwise the channel's value is a
// number with one bit per kind: for kind 2 the mask is 4, so "6" grants the right and "3" does
// not. An absent key or a text that is no number refuses it.
bool CUserDeviceTree::HasRight(const QString& channelKey, int which) const
{
    const QMap<QString, QString>& rights = which == 1 ? m_mapAllowed : m_mapChecked;
    if (rights.value(kAllRightsKey) == kAllRightsKey)
        return true;
    if (rights.value(kNewRecordKey) == kNewRecordKey)
        return false;
    const auto entry = rights.constFind(channelKey);
    return entry != rights.cend() && (entry.value().toInt() & (1 << m_nKind)) != 0;
}

void CUserDeviceTree::LoadRights(int kind, int editable, QMap<QString, QString> allowed,
                                 QMap<QString, QString> checked)
{
    ASSERT_GUI_THREAD();
    // Kind, editability and maps must be set before any item is made: NewItem and HasRight read
    // them during the build.
    m_nKind = kind;
    m_bEditable = editable;
    m_mapAllowed = std::move(allowed);
    m_mapChecked = std::move(checked);
    m_treeWidget->clear();
    // clear() has deleted the item this pointed to, and AddAllOrgs starts by searching from it.
    m_pRootItem = nullptr;

    AddAllOrgs();
    // The records first: building a device's channels asks the store again, which must not
    // disturb the walk.
    CDataCenter* store = CDataCenter::GetInstance();
    std::vector<DeviceRef> devices;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice()))
        devices.push_back(std::move(device));
    for (const DeviceRef& device : devices) {
        const std::optional<ORGINFO> org = StoredOrg(device->OrgID);
        // A device whose organisation is not in the store has no place in the tree and is left
        // out.
        if (!org)
            continue;
        QTreeWidgetItem* orgItem = FindOrgItem(m_pRootItem, org->ID);
        if (!orgItem)
            orgItem = AddOrgItem(*org);
        if (orgItem)
            AddDeviceItem(orgItem, *device);
    }
    m_treeWidget->expandAll();
}

// Only channels are written, since the ticks of devices and organisations merely sum them up. For
// kind 3 each ticked channel gets "8". In a read-only tree items have no check state, which reads
// as unchecked, so nothing is added.
void CUserDeviceTree::CollectRights(QMap<QString, QString>& out) const
{
    const QString bit = QString::number(1 << m_nKind);
    for (QTreeWidgetItemIterator it(m_treeWidget); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (NodeKind(item) == TREE_NODE_CHANNEL && item->checkState(0) == Qt::Checked)
            out.insert(ChannelKey(item->data(0, TREE_DEVICE_ROLE).toLongLong(), NodeId(item)), bit);
    }
}

// The walk through the store ends before the first item is built, because AddOrgItem looks up
// parents in the store. The order of the records does not matter: a parent that comes later is
// added on demand.
void CUserDeviceTree::AddAllOrgs()
{
    CDataCenter* store = CDataCenter::GetInstance();
    QList<ORGINFO> orgs;
    ORGINFO org;
    for (int found = store->GetFirstOrg(&org); found == 0; found = store->GetNextOrg(&org))
        orgs.append(org);
    for (const ORGINFO& each : orgs)
        AddOrgItem(each);
}

// The item belongs to nobody yet; the caller must put it in the tree. Only an editable tree sets a
// check state, and without one Qt draws no check box.
QTreeWidgetItem* CUserDeviceTree::NewItem(const QString& text, int kind) const
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, TREE_KIND_ROLE, kind);
    if (m_bEditable)
        item->setCheckState(0, Qt::Unchecked);
    return item;
}

// Returns the existing item if there is one, so repeated calls make no duplicates. Otherwise it
// first adds the missing ancestors by recursion: for 7 under 3 under root 1, it adds 1, then 3,
// then 7. The chain of parents has to end at an item already shown or at a record that is its own
// parent. Null means an ancestor is not in the store.
QTreeWidgetItem* CUserDeviceTree::AddOrgItem(const ORGINFO& org)
{
    if (QTreeWidgetItem* existing = FindOrgItem(m_pRootItem, org.ID))
        return existing;
    QTreeWidgetItem* parentItem = nullptr;
    // An organisation that names itself as its parent is the root.
    if (org.OrgID != org.ID) {
        const std::optional<ORGINFO> parent = StoredOrg(org.OrgID);
        if (!parent)
            return nullptr;
        parentItem = AddOrgItem(*parent);
        if (!parentItem)
            return nullptr;
    }
    const QString name = QString::fromUtf8(FixedText(org.OrgName));
    QTreeWidgetItem* item = NewItem(name, TREE_NODE_ORG);
    item->setToolTip(0, name);
    item->setData(0, TREE_ID_ROLE, static_cast<qint64>(org.ID));
    item->setIcon(0, TreeIcon(0, 0));
    if (parentItem) {
        parentItem->addChild(item);
    } else {
        // Searches see only what lies below this item, so the code counts on a single root.
        m_pRootItem = item;
        m_treeWidget->addTopLevelItem(item);
    }
    return item;
}

void CUserDeviceTree::AddDeviceItem(QTreeWidgetItem* orgItem, const DEVICEINFO& device)
{
    const QString text = DeviceText(device);
    QTreeWidgetItem* item = NewItem(text, TREE_NODE_DEVICE);
    item->setToolTip(0, text);
    item->setData(0, TREE_ID_ROLE, device.ID);
    const bool ipCamera = device.DevType == 2 || device.DevType == 3;
    item->setIcon(0, ipCamera ? TreeIcon(3, 0) : TreeIcon(1, 0));
    // Attached before its channels are built, because each new channel passes its tick up through
    // the device to the organisations.
    orgItem->addChild(item);
    slot_refreshChannel(item);
    // No channel is allowed, so the device is not shown. Deleting the item also takes it out of
    // its parent.
    if (item->childCount() == 0)
        delete item;
}

// Brings a device's channels in line with the store, both for a new, empty device item and for one
// already shown.
void CUserDeviceTree::slot_refreshChannel(QTreeWidgetItem* item)
{
    const long devId = static_cast<long>(NodeId(item));
    const DeviceRef device = StoredDevice(devId);
    if (!device)
        return;
    const int total = device->TotalChannel;

    // Channel items the device still has stay, with their texts and states; the others go.
    // Missing offered channels are added at their place in channel order.
    QSet<qint64> present;
    // Runs backwards so that taking a child out does not shift those still to be visited. Ids
    // count from 0: with a total of 4, channels 0 to 3 stay and channel 4 goes.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        if (NodeId(child) >= total) {
            delete item->takeChild(i);
            continue;
        }
        child->setData(0, TREE_DEVICE_ROLE, device->ID);
        child->setData(0, TREE_KIND_ROLE, TREE_NODE_CHANNEL);
        present.insert(NodeId(child));
    }
    // Every channel has its item, so the names need not be fetched. A device with refused channels
    // does not stop here, and those channels are checked against the rights again.
    if (present.size() == total)
        return;

    VG_CHANNELNAME_CFG names{};
    const bool hasNames = CDataCenter::GetInstance()->GetChannelNameCfg(device->ID, &names) == 0;
    const QIcon icon = TreeIcon(2, 1);
    // The child index for the next insertion, which differs from the channel number once a channel
    // is refused. With 0 and 3 present, 1 refused and 2 missing, channel 2 goes in at index 1,
    // between them.
    int position = 0;
    for (int channel = 0; channel < total; ++channel) {
        if (present.contains(channel)) {
            ++position;
            continue;
        }
        const QString key = ChannelKey(device->ID, channel);
        if (!HasRight(key, 1))
            continue;
        // Without stored names, or past the last name slot, channel 4 gets the translated word
        // "Channel" followed by 5.
        const QString text = hasNames && channel < CHANNEL_NAME_SLOTS
                                 ? QString::fromUtf8(FixedText(names.channels[channel].szName))
                                 : QStringLiteral("%1%2").arg(TranslateKey(QStringLiteral("Channel"))).arg(channel + 1);
        QTreeWidgetItem* child = NewItem(text, TREE_NODE_CHANNEL);
        child->setData(0, TREE_ID_ROLE, channel);
        child->setData(0, TREE_DEVICE_ROLE, device->ID);
        child->setIcon(0, icon);
        item->insertChild(position++, child);
        // Done after the insertion, since the update of the ancestors needs the child's parent. A
        // ticked first channel makes the device ticked; an unticked second one then makes it
        // partially ticked.
        if (m_bEditable) {
            child->setCheckState(0, HasRight(key, 2) ? Qt::Checked : Qt::Unchecked);
            onTreeItemCheckChange(child, 0);
        }
    }
}

// Serves both user clicks and channels just added. The item's own state is the starting point: it
// is copied to all descendants, then the ancestors are worked out anew.
void CUserDeviceTree::onTreeItemCheckChange(QTreeWidgetItem* item, int column)
{
    if (!m_bEditable || column != 0 || !item)
        return;
    SetChildrenCheck(item);
    SetParentCheck(item);
}

void CUserDeviceTree::SetChildrenCheck(QTreeWidgetItem* item)
{
    const Qt::CheckState state = item->checkState(0);
    for (int i = 0; i < item->childCount(); ++i) {
        item->child(i)->setCheckState(0, state);
        SetChildrenCheck(item->child(i));
    }
}

// Comparing each sibling with this item is enough: if all match, the parent takes that state, and
// one that differs makes it partial. The recursion repeats this up to the top, so a partial child
// makes every ancestor partial.
void CUserDeviceTree::SetParentCheck(QTreeWidgetItem* item)
{
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return;
    const Qt::CheckState state = item->checkState(0);
    Qt::CheckState parentState = state;
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->checkState(0) != state) {
            parentState = Qt::PartiallyChecked;
            break;
        }
    }
    parent->setCheckState(0, parentState);
    SetParentCheck(parent);
}

// Depth-first search that turns back at anything but an organisation, so a device or channel with
// the same number is never returned. A null start gives null, which covers a tree not yet loaded.
QTreeWidgetItem* CUserDeviceTree::FindOrgItem(QTreeWidgetItem* start, long orgId) const
{
    if (!start || NodeKind(start) != TREE_NODE_ORG)
        return nullptr;
    if (NodeId(start) == orgId)
        return start;
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindOrgItem(start->child(i), orgId))
            return found;
    }
    return nullptr;
}

// The caller's orgId counts only when the store no longer has the device, as can happen after a
// deletion.
QTreeWidgetItem* CUserDeviceTree::FindDeviceItem(long devId, long orgId) const
{
    // The store knows better than the caller which organisation holds the device.
    if (const DeviceRef device = StoredDevice(devId))
        orgId = device->OrgID;
    return DeviceChild(FindOrgItem(m_pRootItem, orgId), devId);
}

// Returns 0 when the device is there and -1 when not, so the result must not be used as a bool.
// Unlike FindDeviceItem, it searches the organisation as given.
int CUserDeviceTree::HasDeviceInOrg(long devId, long orgId) const
{
    return DeviceChild(FindOrgItem(m_pRootItem, orgId), devId) ? 0 : -1;
}

// Deleting a child deletes everything below it. The root item is only emptied, even when
// deleteItself is set, so m_pRootItem stays valid; any other item is gone after the call.
void CUserDeviceTree::DeleteItem(QTreeWidgetItem* item, bool deleteItself)
{
    while (item->childCount() > 0)
        delete item->takeChild(0);
    if (deleteItself && item != m_pRootItem)
        delete item;
}

// Nothing is deleted: the caller owns the item afterwards and must add it again or delete it.
void CUserDeviceTree::Detach(QTreeWidgetItem* item)
{
    if (item->parent())
        item->parent()->removeChild(item);
    else
        m_treeWidget->takeTopLevelItem(m_treeWidget->indexOfTopLevelItem(item));
}

// A repeated broadcast for a device already shown does nothing. The organisation and its ancestors
// are added if they are missing.
void CUserDeviceTree::slot_AddDevice(long devId)
{
    const DeviceRef device = StoredDevice(devId);
    if (!device || HasDeviceInOrg(devId, device->OrgID) == 0)
        return;
    const std::optional<ORGINFO> org = StoredOrg(device->OrgID);
    if (!org)
        return;
    if (QTreeWidgetItem* orgItem = AddOrgItem(*org))
        AddDeviceItem(orgItem, *device);
}

void CUserDeviceTree::slot_DelDevice(long devId, long orgId)
{
    if (QTreeWidgetItem* item = FindDeviceItem(devId, orgId))
        DeleteItem(item, true);
}

// A device that is not shown, for instance because none of its channels is allowed, is not added
// here.
void CUserDeviceTree::slot_UpDateDevice(long devId)
{
    const DeviceRef device = StoredDevice(devId);
    if (!device)
        return;
    QTreeWidgetItem* item = FindDeviceItem(devId, device->OrgID);
    if (!item)
        return;
    const QString text = DeviceText(*device);
    if (text != item->text(0)) {
        item->setText(0, text);
        item->setToolTip(0, text);
    }
    slot_refreshChannel(item);
}

void CUserDeviceTree::slot_DropDevice(long devId, long newOrgId)
{
    // The store still names the old organisation: the move is broadcast before it is stored.
    QTreeWidgetItem* item = FindDeviceItem(devId, newOrgId);
    QTreeWidgetItem* orgItem = FindOrgItem(m_pRootItem, newOrgId);
    if (!item || !orgItem)
        return;
    // Taken out first, because addChild ignores an item that still has a parent. The channels move
    // along with their ticks.
    item->parent()->removeChild(item);
    orgItem->addChild(item);
}

// Sub-organisations and devices below the group go with it.
void CUserDeviceTree::slot_DelGroup(long orgId)
{
    QTreeWidgetItem* item = FindOrgItem(m_pRootItem, orgId);
    if (!item)
        return;
    // The root stays in the tree, emptied, as the store keeps it.
    if (item != m_pRootItem)
        Detach(item);
    DeleteItem(item, true);
}

// Only the name is renewed; the item keeps its place.
void CUserDeviceTree::slot_UpDateGroup(long orgId)
{
    QTreeWidgetItem* item = FindOrgItem(m_pRootItem, orgId);
    const std::optional<ORGINFO> org = StoredOrg(orgId);
    if (item && org) {
        const QString name = QString::fromUtf8(FixedText(org->OrgName));
        item->setText(0, name);
        item->setToolTip(0, name);
    }
}

// Does nothing new for an organisation already shown, since AddOrgItem then returns the item it
// finds.
void CUserDeviceTree::slot_AddGroupOrg(long orgId)
{
    if (const std::optional<ORGINFO> org = StoredOrg(orgId))
        AddOrgItem(*org);
}

// Moves the whole branch with its ticks. Searching for parentId from the child also catches a move
// onto itself, because the search begins with the child.
void CUserDeviceTree::slot_DropGroup(long childId, long parentId)
{
    QTreeWidgetItem* child = FindOrgItem(m_pRootItem, childId);
    QTreeWidgetItem* parent = FindOrgItem(m_pRootItem, parentId);
    // An organisation cannot move below itself, nor can the root move.
    if (!child || !parent || child == m_pRootItem || FindOrgItem(child, parentId))
        return;
    Detach(child);
    parent->addChild(child);
}
