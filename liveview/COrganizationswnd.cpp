// The organisation tree's form, its build from the store and the slots that keep it in step with
// the main window's broadcasts.

#include "COrganizationswnd.h"

#include "CConfigureHandle.h"
#include "CChannelNameWidget.h"
#include "CDataCenter.h"
#include "CDeviceTreeWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "COrgTreeItem.h"
#include "CSearchEdit.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "HandlerMessages.h"
#include "LiveViewRight.h"
#include "NotifyMessages.h"
#include "SdkRecords.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kIconGroup = 0;
constexpr int kIconDevice = 1;
constexpr int kIconIpc = 3;
// Alarm outputs are shown for devices of this SDK factory only.
constexpr int kAlarmOutFactory = 3;

QString OrgName(const ORGINFO& org)
{
    return QString::fromUtf8(FixedText(org.OrgName));
}

} // namespace

// The order matters: BuildForm makes the tree and the search field that the next lines use, and
// InitTree makes the device items before InitOnlineDevices fills in the devices already logged in.
COrganizationswnd::COrganizationswnd(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    ASSERT_GUI_THREAD();
    BuildForm();
    CGlobalContext::GetInstance()->InitUserChannelRights();
    Devicetree->header()->hide();
    Devicetree->setMouseTracking(true);
    lineSearch->SetTreeWidget(Devicetree);
    InitTree();
    InitOnlineDevices();

    connect(this, &COrganizationswnd::OnCreateDevChannelItem, this, &COrganizationswnd::slot_CreateDevChannelItem);
    connect(this, &COrganizationswnd::OnSetDevImage, this, &COrganizationswnd::slot_SetDevImage);
    // The slot has a second overload that takes a tree item, so qOverload picks the one that
    // matches the signal's device id and flag.
    connect(this, &COrganizationswnd::OnDeleteDevTreeItem, this,
            qOverload<long, bool>(&COrganizationswnd::slot_DeleteDevTreeItem));
    connect(Devicetree, &CDeviceTreeWidget::rightClicked, this, &COrganizationswnd::slot_rightclick);
    connect(Devicetree, &QTreeWidget::doubleClicked, this, &COrganizationswnd::OnNMDblclkTree1);
    connect(Devicetree, &CDeviceTreeWidget::sig_drop, this, &COrganizationswnd::slot_drag);
    connect(Devicetree, &CDeviceTreeWidget::sig_RclickAddGroup, this, &COrganizationswnd::slot_RClickAddGroup);
    CConfigureHandle* const configure = CConfigureHandle::GetInstance();
    connect(configure, &CConfigureHandle::sig_GetChannelNameResult, this, &COrganizationswnd::slot_GetChannelNameRes);
    connect(configure, &CConfigureHandle::sig_SetChannelResult, this, &COrganizationswnd::slot_SetChannelResult);
    connect(configure, &CConfigureHandle::sig_RefreshChannelName, this, &COrganizationswnd::slot_RefreshChannelName);
    ConnectMainWindow();
}

COrganizationswnd::~COrganizationswnd()
{
    // Only page 0 writes its items into the store, so the other pages have nothing to take back.
    if (!IsPrimary() || !Devicetree)
        return;
    // The store's records must not keep pointers into a tree that goes.
    CDataCenter* const store = CDataCenter::GetInstance();
    // The tree is a child widget that the QWidget base destructor deletes later, so its items can
    // still be walked here.
    for (QTreeWidgetItemIterator it(Devicetree); *it; ++it) {
        const ORGTREENODE* const node = COrgTreeItem::NodeOf(*it);
        if (!node || !node->item)
            continue;
        if (node->kind == NODE_DEVICE) {
            const DeviceRef device(store->GetDevice(node->id));
            // The pointer is cleared only if it is this very item; a record that names another
            // item is left alone.
            if (device && device->TreeItem == *it)
                device->TreeItem = nullptr;
        } else {
            // Device records are changed in place through the reference, but a group is read into
            // a local copy, so its cleared pointer has to be written back with ModifyOrg.
            ORGINFO org;
            if (store->GetOrg(node->id, &org) == 0 && org.TreeItem == *it) {
                org.TreeItem = nullptr;
                store->ModifyOrg(org);
            }
        }
    }
}

void COrganizationswnd::BuildForm()
{
    setWindowTitle(QStringLiteral("COrganizationswnd"));
    resize(210, 473);
    auto* horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    frameTree = new QFrame(this);
    frameTree->setObjectName(QStringLiteral("frameTree"));
    frameTree->setFrameShape(QFrame::StyledPanel);
    frameTree->setFrameShadow(QFrame::Raised);
    frameTree->setFixedWidth(210);
    horizontalLayout->addWidget(frameTree);
    auto* verticalLayout = new QVBoxLayout(frameTree);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    lineSearch = new CSearchEdit(frameTree);
    lineSearch->setObjectName(QStringLiteral("lineSearch"));
    lineSearch->setMinimumHeight(23);
    verticalLayout->addWidget(lineSearch);
    Devicetree = new CDeviceTreeWidget(frameTree);
    Devicetree->setObjectName(QStringLiteral("Devicetree"));
    // The drag tag of the organisation tree, which the grid's drop reads.
    Devicetree->m_strTag = QStringLiteral("0");
    Devicetree->headerItem()->setText(0, QStringLiteral("1"));
    verticalLayout->addWidget(Devicetree);
}

void COrganizationswnd::ConnectMainWindow()
{
    // Without a main window the form still works from the store's contents, but it gets none of
    // the broadcasts connected below.
    FatherTabWidget* const window = FatherTabWidget::Instance();
    if (!window)
        return;
    connect(window, &FatherTabWidget::sig_OnLogicMsgNotify, this, &COrganizationswnd::slot_OnLogicMsgNotify);
    connect(window, &FatherTabWidget::sig_SetDevImage, this, &COrganizationswnd::slot_SetDevImage);
    connect(window, &FatherTabWidget::sig_SetChannelImage, this, &COrganizationswnd::slot_SetChannelImage);
    connect(window, &FatherTabWidget::sig_CreateDevChannelItem, this, &COrganizationswnd::slot_CreateDevChannelItem);
    connect(window, &FatherTabWidget::sig_AddGroupOrg, this, &COrganizationswnd::slot_AddGroupOrg);
    connect(window, &FatherTabWidget::sig_EditGroupOrg, this, &COrganizationswnd::slot_EditGroup);
    connect(window, &FatherTabWidget::sig_DropGroup, this, &COrganizationswnd::slot_DropGroup);
    connect(window, &FatherTabWidget::sig_AddDevice, this, &COrganizationswnd::slot_AddDevice);
    connect(window, &FatherTabWidget::sig_UpdateDevice, this, &COrganizationswnd::slot_UpdateDevice);
    connect(window, &FatherTabWidget::sig_DropDevice, this, &COrganizationswnd::slot_DropDevice);
    connect(window, &FatherTabWidget::sig_DelDevTreeItem, this,
            qOverload<long, bool>(&COrganizationswnd::slot_DeleteDevTreeItem));
    connect(window, &FatherTabWidget::sig_DelOrgItem, this, &COrganizationswnd::slot_DeleteOrgItem);
}

void COrganizationswnd::SetIcon(QTreeWidgetItem* item, int kind, int state) const
{
    // A missing icon is replaced by an empty one, which also removes whatever icon the item had
    // before.
    const QIcon* const icon = CGlobalContext::GetInstance()->GetTreeIcon(kind, state);
    item->setIcon(0, icon ? *icon : QIcon());
}

int COrganizationswnd::AlarmCount(const DEVICEINFO& device)
{
    // A factory 3 device with AlarmOutChannel 4 gives 4; the same device with another factory
    // gives 0, whatever its record says.
    return device.DevFac == kAlarmOutFactory ? device.AlarmOutChannel : 0;
}

QString COrganizationswnd::DeviceText(const DEVICEINFO& device)
{
    // A device without a name is shown by its address, so that its row is not blank.
    const QByteArray name = FixedText(device.DevName);
    return QString::fromUtf8(name.isEmpty() ? FixedText(device.Adress) : name);
}

bool COrganizationswnd::HasRight(const QString& key, bool device) const
{
    // The flag picks the rights list: device keys are looked up among the device rights, others
    // among the channel rights.
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    return GrantsLiveView(device ? context->userDeviceRights : context->userChannelRights, key);
}

// Searches depth first, the start item included. Devices and channels fail the kind check, so
// their subtrees are never entered. A null start also gives null, which lets callers pass
// m_pRootItem before the tree has a root.
QTreeWidgetItem* COrganizationswnd::FindOrgItem(QTreeWidgetItem* start, int orgId)
{
    const ORGTREENODE* const node = COrgTreeItem::NodeOf(start);
    if (!node || (node->kind != NODE_GROUP && node->kind != NODE_CHANNEL_GROUP))
        return nullptr;
    if (node->id == orgId)
        return start;
    for (int i = 0; i < start->childCount(); ++i) {
        if (QTreeWidgetItem* const found = FindOrgItem(start->child(i), orgId))
            return found;
    }
    return nullptr;
}

// Looks only at the direct children of the given group, so orgId must be the group under which
// this tree shows the device now; with another group the result is null even if the device has an
// item elsewhere.
QTreeWidgetItem* COrganizationswnd::FindDeviceItem(int devId, int orgId) const
{
    QTreeWidgetItem* const group = FindOrgItem(m_pRootItem, orgId);
    if (!group)
        return nullptr;
    for (int i = 0; i < group->childCount(); ++i) {
        const ORGTREENODE* const node = COrgTreeItem::NodeOf(group->child(i));
        if (node && node->kind == NODE_DEVICE && node->id == devId)
            return group->child(i);
    }
    return nullptr;
}

// The walk begins at the parent, so an item does not count as its own ancestor, and a null item
// gives false.
bool COrganizationswnd::IsAncestorItem(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* item)
{
    for (const QTreeWidgetItem* up = item ? item->parent() : nullptr; up; up = up->parent()) {
        if (up == ancestor)
            return true;
    }
    return false;
}

// The primary tree reads its item from the store's record. That record points into page 0's tree,
// so the other pages must search their own items instead.
QTreeWidgetItem* COrganizationswnd::GroupItem(int orgId) const
{
    if (!IsPrimary())
        return FindOrgItem(m_pRootItem, orgId);
    ORGINFO org;
    return CDataCenter::GetInstance()->GetOrg(orgId, &org) == 0 ? org.TreeItem : nullptr;
}

QTreeWidgetItem* COrganizationswnd::DeviceItem(int devId) const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    if (!device)
        return nullptr;
    // As with groups, the stored pointer belongs to page 0; another page searches below the group
    // that the device's record names.
    return IsPrimary() ? device->TreeItem : FindDeviceItem(devId, device->OrgID);
}

// Groups come first, then each device is hung under its group. A device whose group can't be read
// from the store gets no item.
void COrganizationswnd::InitTree()
{
    CreateAllGroupItems();
    CDataCenter* const store = CDataCenter::GetInstance();
    for (DEVICEINFO* raw = store->GetFirstDevice(); raw; raw = store->GetNextDevice()) {
        const DeviceRef device(raw);
        ORGINFO org;
        if (store->GetOrg(device->OrgID, &org) != 0)
            continue;
        // On a page other than 0 a set TreeItem says nothing about this tree, so CreateGroupItem
        // is called regardless; there it returns 0 at once if this tree has the group.
        if (!org.TreeItem || !IsPrimary()) {
            if (CreateGroupItem(org) != 0)
                continue;
        }
        if (!IsPrimary())
            org.TreeItem = FindOrgItem(m_pRootItem, org.ID);
        if (org.TreeItem)
            CreateDevItem(org.TreeItem, device->ID);
    }
}

void COrganizationswnd::CreateAllGroupItems()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    QList<ORGINFO> orgs;
    ORGINFO org;
    for (int more = store->GetFirstOrg(&org); more == 0; more = store->GetNextOrg(&org))
        orgs << org;
    for (ORGINFO& each : orgs)
        CreateGroupItem(each);
}

// Makes the item of a group after making sure that its parents have theirs, by calling itself up
// the chain. Returns 0 when the item exists or was made, the store's code when a parent can't be
// loaded, and -1 when the parent has no item in this tree. On success org.TreeItem holds this
// tree's item.
int COrganizationswnd::CreateGroupItem(ORGINFO& org)
{
    CDataCenter* const store = CDataCenter::GetInstance();
    // Whether the item exists is decided differently per page: the primary tree goes by the
    // pointer in the record passed in, the others by a search of their own tree.
    if (!IsPrimary()) {
        if (QTreeWidgetItem* const found = FindOrgItem(m_pRootItem, org.ID)) {
            org.TreeItem = found;
            return 0;
        }
    } else if (org.TreeItem) {
        return 0;
    }
    QTreeWidgetItem* parentItem = nullptr;
    // A group that names itself as parent is a root, which ends the recursion. For example, a
    // group with ID 5 and OrgID 1 first gets group 1 built; group 1 with OrgID 1 skips this block
    // and becomes a top-level item.
    if (org.OrgID != org.ID) {
        ORGINFO parent;
        const int loaded = store->GetOrg(org.OrgID, &parent);
        if (loaded != 0)
            return loaded;
        const int created = CreateGroupItem(parent);
        if (created != 0)
            return created;
        parentItem = IsPrimary() ? parent.TreeItem : FindOrgItem(m_pRootItem, parent.ID);
        if (!parentItem)
            return -1;
    }
    const QString name = OrgName(org);
    // OrgType 0 makes an ordinary group and any other value a channel group; FindOrgItem accepts
    // both kinds.
    auto* item = new COrgTreeItem(org.OrgType == 0 ? NODE_GROUP : NODE_CHANNEL_GROUP, org.ID, 0);
    item->setText(0, name);
    item->setToolTip(0, name);
    SetIcon(item, kIconGroup, 0);
    if (parentItem) {
        parentItem->addChild(item);
        parentItem->setExpanded(true);
    } else {
        Devicetree->addTopLevelItem(item);
        // The searches by id start from this item, so groups under another top-level item would
        // not be found by them.
        m_pRootItem = item;
    }
    org.TreeItem = item;
    // Only page 0 stores its pointer. If another page did so, GroupItem on page 0 would return an
    // item of the wrong tree.
    if (IsPrimary())
        store->ModifyOrg(org);
    return 0;
}

// Adds a device's item under the given group, or nothing when the device is gone, the parent is
// null or the operator has no right to the device. It doesn't look for an existing item, so the
// caller must know that the tree has none for this device yet.
void COrganizationswnd::CreateDevItem(QTreeWidgetItem* parent, long devId)
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(int(devId)));
    if (!device || !parent)
        return;
    if (!HasRight(QString::number(devId), true))
        return;
    const QString text = DeviceText(*device);
    auto* item = new COrgTreeItem(NODE_DEVICE, int(devId), 0);
    item->setText(0, text);
    item->setToolTip(0, text);
    const int iconKind = IsSingleCamera(device->DevType) ? kIconIpc : kIconDevice;
    item->setData(0, ORG_ICON_KIND_ROLE, iconKind);
    SetIcon(item, iconKind, 1);
    parent->addChild(item);
    parent->setExpanded(true);
    // Publishing the item lets DeviceItem on page 0 answer from the record without a search.
    if (IsPrimary())
        device->TreeItem = item;
}

// Catches up with devices that logged in before this tree was connected to the broadcasts, by
// running the same slots that a login broadcast would reach.
void COrganizationswnd::InitOnlineDevices()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    // The walk through the store only notes ids; the slots run after it has ended, so what they do
    // can't disturb the store's first/next iteration.
    QList<int> online;
    for (DEVICEINFO* raw = store->GetFirstDevice(); raw; raw = store->GetNextDevice()) {
        const DeviceRef device(raw);
        if (device->LoginHandle != 0)
            online << device->ID;
    }
    for (int devId : online) {
        // The device is fetched again by id, since it may have gone after the walk noted it.
        const DeviceRef device(store->GetDevice(devId));
        if (!device)
            continue;
        // Extra channels are numbered after the ordinary ones: with TotalChannel 16 and
        // ExtraChannel 1 the count is 17, and channel 16 is the one ChannelText labels as remote
        // control.
        slot_CreateDevChannelItem(nullptr, devId, device->TotalChannel + device->ExtraChannel,
                                  AlarmCount(*device), IsSingleCamera(device->DevType));
        slot_SetDevImage(devId, 0, IsSingleCamera(device->DevType));
    }
}
