/*
 * Keeps a tree of organisations, devices, channels and alarm inputs in step with CDataCenter. The
 * constructor copies the store's organisations and logged-in devices, then subscribes to
 * CDeviceBroadcasts. The broadcasts carry only ids, so the slots look up the records they need in
 * the store and find the items by walking the tree. Items carry their kind and id in data roles,
 * and channel and alarm items their device's id too; searches and outgoing signals rely on these
 * and not on the shown text. Selections and double clicks leave as signals.
 */
#include "CLoginDeviceTree.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CSearchEdit.h"
#include "DeviceRef.h"
#include "DeviceTreeNodes.h"
#include "FixedText.h"
#include "TreeItemRoles.h"

#include <QVBoxLayout>

#include <optional>

namespace {

// Modes other than these two bring channels in line with the count (mode 0).
enum { MODE_CHANNELS_AND_ALARMS = 1, MODE_DEVICES_ONLY = 2 };
// How many names the configuration can hold; channels beyond it get a default name.
constexpr int CHANNEL_NAME_SLOTS = sizeof(VG_CHANNELNAME_CFG::channels) / sizeof(VG_CHANNELNAME_CFG::channels[0]);

QString DefaultName(const char* key, int index)
{
    // Indexes count from 0 but shown names from 1, so index 0 ends in "1".
    return QStringLiteral("%1%2").arg(TranslateKey(QLatin1String(key))).arg(index + 1);
}

QTreeWidgetItem* NewNode(const QString& text, int kind, const QIcon& icon, bool withToolTip)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    if (withToolTip)
        item->setToolTip(0, text);
    item->setData(0, TREE_KIND_ROLE, kind);
    item->setIcon(0, icon);
    return item;
}

QTreeWidgetItem* NewOrgNode(const ORGINFO& org)
{
    QTreeWidgetItem* item = NewNode(QString::fromUtf8(FixedText(org.OrgName)), TREE_NODE_ORG, TreeIcon(0, 0), true);
    item->setData(0, TREE_ID_ROLE, static_cast<qint64>(org.ID));
    return item;
}

QTreeWidgetItem* NewSubNode(const QString& text, int kind, int index, int deviceId, const QIcon& icon)
{
    QTreeWidgetItem* item = NewNode(text, kind, icon, false);
    // For a channel or alarm the id role holds its index within the device, from 0, which is why
    // the device's id needs a role of its own.
    item->setData(0, TREE_ID_ROLE, index);
    item->setData(0, TREE_DEVICE_ROLE, deviceId);
    return item;
}

} // namespace

CLoginDeviceTree::CLoginDeviceTree(QWidget* parent, int mode)
    : QWidget(parent)
    , m_mode(mode)
{
    // Creates the search box and the tree that the next lines set up.
    BuildForm();
    m_lineSearch->SetTreeWidget(m_treeWidget);
    m_treeWidget->setHeaderHidden(true);
    m_treeWidget->DisableDrop();
    m_treeWidget->m_strTag = QStringLiteral("2");

    CDataCenter* store = CDataCenter::GetInstance();
    ORGINFO org;
    // The store answers 0 while it has another organisation. Their order does not matter, as
    // AddOrg adds missing parents itself.
    for (int found = store->GetFirstOrg(&org); found == 0; found = store->GetNextOrg(&org))
        AddOrg(org);

    // Ids first: adding a device asks the store again, which must not disturb the walk.
    QList<long> loggedIn;
    for (DeviceRef device(store->GetFirstDevice()); device; device.reset(store->GetNextDevice())) {
        if (device->LoginHandle != 0)
            loggedIn.append(device->ID);
    }
    for (long devId : loggedIn)
        slot_AddDevice(devId);

    // Connected after the tree is filled, so that filling it sends no selection signals to the
    // owner.
    connect(m_treeWidget, &QTreeWidget::currentItemChanged, this, &CLoginDeviceTree::slot_currentItemChanged);
    connect(m_treeWidget, &QTreeWidget::itemDoubleClicked, this, &CLoginDeviceTree::slot_itemDoubleClicked);
    ConnectBroadcasts();
}

CLoginDeviceTree::~CLoginDeviceTree()
{
    // A root taken out of the tree by a group deletion is no longer the tree's to delete.
    if (m_rootItem && !m_rootItem->treeWidget())
        delete m_rootItem;
}

void CLoginDeviceTree::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLoginDeviceTree"));
    resize(212, 386);
    setWindowTitle(QStringLiteral("CLoginDeviceTree"));

    auto* verticalLayout2 = new QVBoxLayout(this);
    verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout2->setSpacing(0);
    verticalLayout2->setContentsMargins(0, 0, 0, 0);

    auto* treeWnd = new QWidget(this);
    treeWnd->setObjectName(QStringLiteral("TreeWnd"));
    verticalLayout2->addWidget(treeWnd);

    auto* verticalLayout = new QVBoxLayout(treeWnd);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(1, 9, 1, 1);

    m_lineSearch = new CSearchEdit(treeWnd);
    m_lineSearch->setObjectName(QStringLiteral("lineSearch"));
    m_lineSearch->setMinimumHeight(23);
    verticalLayout->addWidget(m_lineSearch);

    m_treeWidget = new CDeviceTreeWidget(treeWnd);
    m_treeWidget->setObjectName(QStringLiteral("treeWidget"));
    m_treeWidget->setColumnCount(1);
    verticalLayout->addWidget(m_treeWidget);
}

void CLoginDeviceTree::ConnectBroadcasts()
{
    const CDeviceBroadcasts* source = CDeviceBroadcasts::GetInstance();
    connect(source, &CDeviceBroadcasts::sig_LoginDevice, this, &CLoginDeviceTree::slot_AddDevice);
    connect(source, &CDeviceBroadcasts::sig_LogoutDevice, this, &CLoginDeviceTree::slot_LogoutDevice);
    connect(source, &CDeviceBroadcasts::sig_DelDevice, this, &CLoginDeviceTree::slot_DelDevice);
    connect(source, &CDeviceBroadcasts::sig_UpdateDevice, this, &CLoginDeviceTree::slot_UpDateDevice);
    connect(source, &CDeviceBroadcasts::sig_DropDevice, this, &CLoginDeviceTree::slot_DropDevice);
    connect(source, &CDeviceBroadcasts::sig_DelGroupOrg, this, &CLoginDeviceTree::slot_DelGroup);
    connect(source, &CDeviceBroadcasts::sig_EditGroupOrg, this, &CLoginDeviceTree::slot_UpDateGroup);
    connect(source, &CDeviceBroadcasts::sig_AddGroupOrg, this, &CLoginDeviceTree::slot_AddGroupOrg);
    connect(source, &CDeviceBroadcasts::sig_DropGroup, this, &CLoginDeviceTree::slot_DropGroup);
}

void CLoginDeviceTree::SetDragEnable(bool enable)
{
    m_treeWidget->SetDragEnable(enable);
}

QTreeWidgetItem* CLoginDeviceTree::FindOrgItem(long orgId) const
{
    if (!m_rootItem)
        return nullptr;
    // Depth first through organisations only; devices end their branch.
    QList<QTreeWidgetItem*> pending{m_rootItem};
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        if (NodeKind(item) != TREE_NODE_ORG)
            continue;
        if (NodeId(item) == orgId)
            return item;
        // The list is used as a stack, so children go on last first and are visited in their shown
        // order.
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
    return nullptr;
}

QTreeWidgetItem* CLoginDeviceTree::FindDeviceItem(long devId, long orgId) const
{
    // The store knows better than the caller which organisation holds the device.
    if (DeviceRef device = StoredDevice(devId))
        orgId = device->OrgID;
    QTreeWidgetItem* orgItem = FindOrgItem(orgId);
    if (!orgItem)
        return nullptr;
    // Only direct children are compared; a device filed under a nested organisation is found
    // through that organisation's id.
    for (int i = 0; i < orgItem->childCount(); ++i) {
        QTreeWidgetItem* child = orgItem->child(i);
        if (NodeKind(child) == TREE_NODE_DEVICE && NodeId(child) == devId)
            return child;
    }
    return nullptr;
}

// Returns the organisation's item, adding it and any missing ancestors first. With 3 under 2 under
// the root 1, adding 3 to an empty tree creates 1, then 2, then 3. An organisation already present
// is returned as it is, so repeated calls add no duplicate.
QTreeWidgetItem* CLoginDeviceTree::AddOrg(const ORGINFO& org)
{
    if (QTreeWidgetItem* existing = FindOrgItem(org.ID))
        return existing;
    // The root is the organisation that names itself as its parent; this is also what ends the
    // climb through the ancestors.
    if (org.OrgID == org.ID) {
        m_rootItem = NewOrgNode(org);
        m_treeWidget->addTopLevelItem(m_rootItem);
        return m_rootItem;
    }
    const std::optional<ORGINFO> parent = StoredOrg(org.OrgID);
    // Without a stored parent there is no place to hang the item, and the null passes down to each
    // waiting call.
    if (!parent)
        return nullptr;
    QTreeWidgetItem* parentItem = AddOrg(*parent);
    if (!parentItem)
        return nullptr;
    QTreeWidgetItem* item = NewOrgNode(org);
    parentItem->addChild(item);
    return item;
}

void CLoginDeviceTree::AddDevice(QTreeWidgetItem* orgItem, const DEVICEINFO& device)
{
    QTreeWidgetItem* item = NewNode(DeviceText(device), TREE_NODE_DEVICE, QIcon(), true);
    item->setData(0, TREE_ID_ROLE, device.ID);
    // Sets the icon, which NewNode was given empty, and the offline mark that later slots read.
    ShowOnline(item, device, true);
    orgItem->addChild(item);
    if (m_mode != MODE_DEVICES_ONLY)
        slot_refreshChannel(item);
}

// Appends channels from firstChannel up to the device's count. With firstChannel 4 and a count of
// 6 it adds indexes 4 and 5; with firstChannel at the count or above it adds none.
void CLoginDeviceTree::AddChannelNodes(QTreeWidgetItem* deviceItem, const DEVICEINFO& device, int firstChannel)
{
    VG_CHANNELNAME_CFG names{};
    // The store returns 0 on success; otherwise all the channels get default names.
    const bool hasNames = CDataCenter::GetInstance()->GetChannelNameCfg(device.ID, &names) == 0;
    const QIcon icon = TreeIcon(2, 1);
    QList<QTreeWidgetItem*> nodes;
    for (int channel = firstChannel; channel < device.TotalChannel; ++channel) {
        const QString text = hasNames && channel < CHANNEL_NAME_SLOTS
                                 ? QString::fromUtf8(FixedText(names.channels[channel].szName))
                                 : DefaultName("Channel", channel);
        nodes.append(NewSubNode(text, TREE_NODE_CHANNEL, channel, device.ID, icon));
    }
    deviceItem->addChildren(nodes);
}

void CLoginDeviceTree::AddAlarmNodes(QTreeWidgetItem* deviceItem, const DEVICEINFO& device)
{
    const QIcon icon = TreeIcon(4, 0);
    QList<QTreeWidgetItem*> nodes;
    for (int alarm = 0; alarm < device.AlarmChannel; ++alarm)
        nodes.append(NewSubNode(DefaultName("Alarm Channel", alarm), TREE_NODE_ALARM, alarm, device.ID, icon));
    deviceItem->addChildren(nodes);
}

void CLoginDeviceTree::slot_refreshChannel(QTreeWidgetItem* item)
{
    const DeviceRef device = StoredDevice(NodeId(item));
    if (!device)
        return;
    // Here the children mix channels and alarms, which the counting further down would take for
    // channels alone. They are therefore built once, while the device has none, and then left as
    // they are.
    if (m_mode == MODE_CHANNELS_AND_ALARMS) {
        if (item->childCount() > 0)
            return;
        AddChannelNodes(item, *device, 0);
        AddAlarmNodes(item, *device);
        return;
    }

    // Channels the device still has keep their items and texts, in place, so the current item
    // stays; surplus items go and missing channels are added.
    const int kept = qBound(0, device->TotalChannel, item->childCount());
    // Deleting from the end keeps each remaining item's position equal to its channel index.
    while (item->childCount() > kept)
        delete item->takeChild(item->childCount() - 1);
    for (int i = 0; i < kept; ++i) {
        item->child(i)->setData(0, TREE_DEVICE_ROLE, device->ID);
        item->child(i)->setData(0, TREE_KIND_ROLE, TREE_NODE_CHANNEL);
    }
    if (kept < device->TotalChannel)
        AddChannelNodes(item, *device, kept);
}

// Sets everything that tells online from offline: icon, tooltip, mark and text colour. The item's
// own text is left to the callers.
void CLoginDeviceTree::ShowOnline(QTreeWidgetItem* item, const DEVICEINFO& device, bool online)
{
    const bool ipCamera = device.DevType == 2 || device.DevType == 3;
    const int state = online ? 0 : 1;
    item->setIcon(0, ipCamera ? TreeIcon(3, state) : TreeIcon(1, state));
    const QString text = DeviceText(device);
    item->setToolTip(0, online ? text : TranslateKey(QStringLiteral("Tree.%1 (offline)")).arg(text));
    // This mark is where the tree remembers the state; ShowsOffline and slot_UpDateDevice read it
    // back.
    item->setData(0, TREE_OFFLINE_ROLE, !online);
    // An empty brush removes the item's own colour, so an online device returns to the view's
    // normal text colour.
    item->setForeground(0, online ? QBrush() : m_treeWidget->palette().brush(QPalette::Disabled, QPalette::Text));
}

bool CLoginDeviceTree::ShowsOffline(long devId) const
{
    // The 0 matters only for a device the store no longer has; otherwise FindDeviceItem takes the
    // organisation from the store.
    const QTreeWidgetItem* item = FindDeviceItem(devId, 0);
    return item && item->data(0, TREE_OFFLINE_ROLE).toBool();
}

void CLoginDeviceTree::slot_LogoutDevice(long devId, long orgId)
{
    if (!m_bKeepLoggedOut) {
        slot_DelDevice(devId, orgId);
        return;
    }
    const DeviceRef device = StoredDevice(devId);
    // The item stays in place, so the next login finds it in slot_AddDevice and only turns it
    // online again.
    if (QTreeWidgetItem* item = FindDeviceItem(devId, orgId); item && device)
        ShowOnline(item, *device, false);
}

void CLoginDeviceTree::slot_AddDevice(long devId)
{
    const DeviceRef device = StoredDevice(devId);
    if (!device)
        return;
    // A kept device back online: only its look changes.
    if (QTreeWidgetItem* item = FindDeviceItem(devId, device->OrgID)) {
        ShowOnline(item, *device, true);
        return;
    }
    const std::optional<ORGINFO> org = StoredOrg(device->OrgID);
    if (!org)
        return;
    // Null when the chain of parents is incomplete in the store; the device is then not shown.
    if (QTreeWidgetItem* orgItem = AddOrg(*org))
        AddDevice(orgItem, *device);
}

void CLoginDeviceTree::slot_DelDevice(long devId, long orgId)
{
    if (QTreeWidgetItem* item = FindDeviceItem(devId, orgId))
        RemoveItem(item);
}

void CLoginDeviceTree::RemoveItem(QTreeWidgetItem* item)
{
    // Deleting a child also deletes what hangs below it, so one level is enough here.
    while (item->childCount() > 0)
        delete item->takeChild(0);
    // The root is only emptied, never deleted here, because m_rootItem goes on pointing at it.
    if (item == m_rootItem)
        return;
    // Moving the selection to the root first makes slot_currentItemChanged emit sig_disable, where
    // the view would otherwise pick a new current item itself.
    if (m_mode == MODE_DEVICES_ONLY && item == m_treeWidget->currentItem())
        m_treeWidget->setCurrentItem(m_rootItem);
    delete item;
}

void CLoginDeviceTree::slot_UpDateDevice(long devId)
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
        // The tooltip contains the text, so it is rebuilt too, with the online state read back
        // from the item so that a rename does not change it.
        ShowOnline(item, *device, !item->data(0, TREE_OFFLINE_ROLE).toBool());
    }
    slot_refreshChannel(item);
}

void CLoginDeviceTree::slot_DropDevice(long devId, long newOrgId)
{
    const DeviceRef device = StoredDevice(devId);
    if (!device)
        return;
    // The store still names the old organisation: the move is broadcast before it is stored.
    QTreeWidgetItem* item = FindDeviceItem(devId, device->OrgID);
    QTreeWidgetItem* newOrgItem = FindOrgItem(newOrgId);
    if (!item || !newOrgItem)
        return;
    // Qt ignores addChild for an item that still has a parent, so it must be detached first. Its
    // channels move along with it.
    item->parent()->removeChild(item);
    newOrgItem->addChild(item);
}

void CLoginDeviceTree::slot_DelGroup(long orgId)
{
    QTreeWidgetItem* item = FindOrgItem(orgId);
    if (!item)
        return;
    // The branch leaves the tree in one step, before its children are deleted. An item without a
    // parent is at the top level and can only be taken out through the tree widget.
    if (item->parent())
        item->parent()->removeChild(item);
    else
        m_treeWidget->takeTopLevelItem(m_treeWidget->indexOfTopLevelItem(item));
    RemoveItem(item);
}

void CLoginDeviceTree::slot_UpDateGroup(long orgId)
{
    QTreeWidgetItem* item = FindOrgItem(orgId);
    const std::optional<ORGINFO> org = StoredOrg(orgId);
    if (item && org)
        item->setText(0, QString::fromUtf8(FixedText(org->OrgName)));
}

void CLoginDeviceTree::slot_AddGroupOrg(long orgId)
{
    if (const std::optional<ORGINFO> org = StoredOrg(orgId))
        AddOrg(*org);
}

void CLoginDeviceTree::slot_DropGroup(long nchildID, long nfatherID)
{
    QTreeWidgetItem* child = FindOrgItem(nchildID);
    QTreeWidgetItem* father = FindOrgItem(nfatherID);
    // Both ends must be found before anything is detached, or the branch would be left outside the
    // tree.
    if (!child || !father)
        return;
    if (child->parent())
        child->parent()->removeChild(child);
    else
        m_treeWidget->takeTopLevelItem(m_treeWidget->indexOfTopLevelItem(child));
    father->addChild(child);
}

void CLoginDeviceTree::slot_currentItemChanged(QTreeWidgetItem* /*current*/, QTreeWidgetItem* /*previous*/)
{
    const QTreeWidgetItem* item = m_treeWidget->currentItem();
    if (!item) {
        emit sig_disable();
        return;
    }
    // Set on channel and alarm items only; a device item carries its own id in the id role
    // instead.
    const int deviceId = item->data(0, TREE_DEVICE_ROLE).toInt();
    const int id = static_cast<int>(NodeId(item));
    switch (NodeKind(item)) {
    case TREE_NODE_CHANNEL:
        // The third argument tells the receiver what was selected: 0 a channel, 1 an alarm, 2 a
        // device, for which the second argument is just 0.
        emit sig_currentCHNNL(deviceId, id, 0);
        break;
    case TREE_NODE_ALARM:
        emit sig_currentCHNNL(deviceId, id, 1);
        break;
    case TREE_NODE_DEVICE:
        emit sig_currentCHNNL(id, 0, 2);
        break;
    // Organisations have no device to report, so selecting one counts as selecting nothing.
    default:
        emit sig_disable();
        break;
    }
}

void CLoginDeviceTree::slot_itemDoubleClicked(QTreeWidgetItem* item, int column)
{
    if (item->data(column, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL)
        emit sig_ChannelDouble(item->data(column, TREE_DEVICE_ROLE).toInt(), item->data(column, TREE_ID_ROLE).toInt());
}

void CLoginDeviceTree::SetCurrentDevice(long devId)
{
    const DeviceRef device = StoredDevice(devId);
    if (!device)
        return;
    // A change of the current item runs slot_currentItemChanged, so listeners hear of it as of a
    // click. A device not in the tree leaves the selection alone.
    if (QTreeWidgetItem* item = FindDeviceItem(devId, device->OrgID))
        m_treeWidget->setCurrentItem(item);
}
