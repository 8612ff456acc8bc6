// The organisation device tree: filled from the store in its three modes, following the device
// and organisation broadcasts, and reporting the current node.
#include "../data/DataXmlFixture.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceTreeWidget.h"
#include "CLoginDeviceTree.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MyMimeData.h"
#include "TestPictures.h"
#include "TreeItemRoles.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace DataXmlText;

// Builds the tree from a small store and then sends broadcasts by hand, comparing the items, their
// roles and the signals afterwards. TreeFixture has to exist before the tree, which reads the
// store and the icons while it is built. Most broadcasts carry ids, so a test that changes a name
// or a count writes it to the store first and broadcasts next. Other tests send the broadcast
// alone, to show that the tree acts on it without any change in the store.
class tst_LoginDeviceTree : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void buildsOrganisationsAndLoggedInDevices_data();
    void buildsOrganisationsAndLoggedInDevices();
    void nodesCarryKindAndIds();
    void iconsFollowKindAndType();
    void channelNamesComeFromTheStore();
    void loginAndLogout_data();
    void loginAndLogout();
    void deletedDeviceLeaves();
    void keptDeviceShowsOfflineAndBack_data();
    void keptDeviceShowsOfflineAndBack();
    void updateRenames();
    void channelCountFollowsUpdates_data();
    void channelCountFollowsUpdates();
    void updateKeepsCurrentChannel();
    void devicesOnlyModeGainsChannelsOnUpdate();
    void devicesOnlyModeMakesRootCurrentWhenCurrentGoes();
    void droppedDeviceMovesToNewGroup();
    void groupsFollowBroadcasts();
    void deviceOfUnknownGroupGetsNoItem();
    void currentNodeSignals();
    void doubleClickReportsChannelsOnly();
    void setCurrentDevice();
    void dragsCarryTagTwoAndDropsAreOff();
};

namespace {

// Root 0 > A 2 > A1 3; Root > B 5. Devices: 10 in A, 11 in A1, 12 in B (not logged in), 13 in
// the root. Every device has 4 channels and 2 alarm inputs.
const QByteArray kTreeFile = File(20, Org(0, 0, "Root", Org(2, 0, "A", Org(3, 2, "A1")) + Org(5, 0, "B")),
                                  Device(10, 2, "10.0.0.10", 80) + Device(11, 3, "10.0.0.11", 80) +
                                      Device(12, 5, "10.0.0.12", 80) + Device(13, 0, "10.0.0.13", 80));

// The position in this list sets the icon's colour, so the twelve names get twelve different
// pictures.
const char* const kIconNames[] = {"Group",        "DVROnline",      "DVROffline", "CameraMonitor",
                                  "CameraOnline", "CameraPlayback", "IPCOnline",  "IPCOffline",
                                  "IPCMonitor",   "IPCPlayback",    "AlarmIn",    "AlarmOut"};

QByteArray ColouredPng(int index)
{
    // Hue steps of 30 degrees run from 0 to 330 for the twelve icons; a thirteenth would come
    // round to 360 and look like the first.
    return SolidPng(QColor::fromHsv(index * 30, 255, 255));
}

// The store loaded from kTreeFile in a dark-skin installation whose tree icons are plain
// colours, with devices 10, 11 and 13 logged in.
class TreeFixture
{
public:
    TreeFixture()
    {
        // The configuration, store file and icons must be on disk before the context and the store
        // are created and read them.
        m_tree.WriteConfig("[style]\nstyle=1\n");
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kTreeFile);
        for (int i = 0; i < int(std::size(kIconNames)); ++i)
            m_tree.WriteFile(QStringLiteral("ResourcesBlank/TreeIcon/%1.png").arg(QLatin1String(kIconNames[i])),
                             ColouredPng(i));
        // Drops a store left from before, so that the next access creates one for this folder.
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder())->LoadImages();
        Store()->LoadAll();
        // Logged in before a test builds its tree, because the tree takes in just the devices that
        // are logged in at that time. Device 12 is left out on purpose.
        for (int id : {10, 11, 13})
            SetLoggedIn(id, true);
    }
    ~TreeFixture()
    {
        // Torn down in the opposite order of creation: the store goes before the context.
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    static CDataCenter* Store() { return CDataCenter::GetInstance(); }
    // Changes made through the reference reach the store's record. The tests rely on this when
    // they set a type, a name or a channel count.
    static DeviceRef Device(int id) { return DeviceRef(Store()->GetDevice(id)); }
    // A handle of zero means logged out. Adding 100 keeps the handle different from zero and from
    // the device id.
    static void SetLoggedIn(int id, bool loggedIn) { Device(id)->LoginHandle = loggedIn ? 100 + id : 0; }

private:
    FixtureTree m_tree;
};

CDeviceBroadcasts* Broadcasts()
{
    return CDeviceBroadcasts::GetInstance();
}

// Texts of an item's children, in order.
QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    // A null item gives an empty list, just like an item without children, so a test that cares
    // about the difference must check the item itself.
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Kind and id are needed together, since group 2 and the channel with index 2 share a number.
// Channel ids repeat under each device and the first match wins, so the callers look up groups and
// devices only. Returns null if nothing matches.
QTreeWidgetItem* FindItem(const CLoginDeviceTree& tree, int kind, qint64 id)
{
    for (QTreeWidgetItemIterator it(tree.TreeWidget()); *it; ++it) {
        if ((*it)->data(0, TREE_KIND_ROLE).toInt() == kind && (*it)->data(0, TREE_ID_ROLE).toLongLong() == id)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem* DeviceItem(const CLoginDeviceTree& tree, int id)
{
    return FindItem(tree, TREE_NODE_DEVICE, id);
}

QTreeWidgetItem* OrgItem(const CLoginDeviceTree& tree, int id)
{
    return FindItem(tree, TREE_NODE_ORG, id);
}

// Both ends are included: 9 to 16 gives eight names.
QStringList Numbered(const char* prefix, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i);
    return names;
}

void SetChannelNames(int deviceId, const QStringList& names)
{
    // Zeroed so that channels beyond the given list have empty names. The list must not be longer
    // than the block's channel array.
    VG_CHANNELNAME_CFG block{};
    for (int i = 0; i < names.size(); ++i) {
        block.channels[i].nChannel = i;
        CopyFixedText(block.channels[i].szName, names.at(i).toUtf8());
    }
    TreeFixture::Store()->SetChannelNameCfg(deviceId, &block);
}

QImage IconImage(const QTreeWidgetItem* item)
{
    // Both icon helpers ask for the same size and pixel format, so that two images can be compared
    // pixel by pixel.
    return item->icon(0).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Takes the icon from the same global context as the tree. The comparison thus shows which kind
// and state the tree chose, whatever the picture looks like.
QImage ExpectedIcon(int kind, int state)
{
    return CGlobalContext::GetInstance()
        ->GetTreeIcon(kind, state)
        ->pixmap(16, 16)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// Runs after each test function and data row, when the local tree and fixture are already gone.
// Releasing the broadcaster gives the next test a new one without old connections.
void tst_LoginDeviceTree::cleanup()
{
    CDeviceBroadcasts::ReleaseInstance();
}

// With 4 channels and 2 alarm inputs per device, mode 0 gives four children, mode 1 six and mode 2
// none.
void tst_LoginDeviceTree::buildsOrganisationsAndLoggedInDevices_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("children");
    const QStringList channels = Numbered("Channel", 1, 4);
    QTest::newRow("0: channels") << 0 << channels;
    QTest::newRow("1: channels and alarm inputs") << 1 << channels + Numbered("Alarm Channel", 1, 2);
    QTest::newRow("2: devices only") << 2 << QStringList{};
    QTest::newRow("other values as 0") << 5 << channels;
}

void tst_LoginDeviceTree::buildsOrganisationsAndLoggedInDevices()
{
    QFETCH(int, mode);
    QFETCH(QStringList, children);
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, mode);

    QCOMPARE(tree.TreeWidget()->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree.TreeWidget()->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("Root"));
    // While the tree is being built, subgroups come before the devices of the same group.
    QCOMPARE(ChildTexts(root), (QStringList{"A", "B", "dev13"}));
    QCOMPARE(ChildTexts(OrgItem(tree, 2)), (QStringList{"A1", "dev10"}));
    QCOMPARE(ChildTexts(OrgItem(tree, 3)), QStringList{"dev11"});
    QVERIFY(ChildTexts(OrgItem(tree, 5)).isEmpty());
    // Device 12 is in the store but not logged in. Its group B is shown all the same, empty.
    QVERIFY(!DeviceItem(tree, 12));
    QCOMPARE(ChildTexts(DeviceItem(tree, 10)), children);
    QCOMPARE(tree.objectName(), QStringLiteral("CLoginDeviceTree"));
    QVERIFY(tree.TreeWidget()->isHeaderHidden());
}

void tst_LoginDeviceTree::nodesCarryKindAndIds()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 1);
    const QTreeWidgetItem* org = OrgItem(tree, 3);
    // The type is checked as well as the value: ids are stored as 64-bit numbers.
    QCOMPARE(org->data(0, TREE_ID_ROLE).typeId(), QMetaType::LongLong);
    QCOMPARE(org->toolTip(0), QStringLiteral("A1"));

    const QTreeWidgetItem* device = DeviceItem(tree, 11);
    QCOMPARE(device->data(0, TREE_ID_ROLE).toInt(), 11);
    QCOMPARE(device->toolTip(0), QStringLiteral("dev11"));

    // The third channel is named from "Channel" and 3 and carries index 2.
    const QTreeWidgetItem* channel = device->child(2);
    QCOMPARE(channel->text(0), QStringLiteral("Channel3"));
    QCOMPARE(channel->data(0, TREE_ID_ROLE).toInt(), 2);
    QCOMPARE(channel->data(0, TREE_DEVICE_ROLE).toInt(), 11);
    QCOMPARE(channel->data(0, TREE_KIND_ROLE).toInt(), int(TREE_NODE_CHANNEL));
    QVERIFY(channel->toolTip(0).isEmpty());

    // Children 0 to 3 are the channels, so child 5 is the second alarm input. Alarm inputs are
    // counted from zero on their own, which makes its index 1.
    const QTreeWidgetItem* alarm = device->child(5);
    QCOMPARE(alarm->text(0), QStringLiteral("Alarm Channel2"));
    QCOMPARE(alarm->data(0, TREE_ID_ROLE).toInt(), 1);
    QCOMPARE(alarm->data(0, TREE_DEVICE_ROLE).toInt(), 11);
    QCOMPARE(alarm->data(0, TREE_KIND_ROLE).toInt(), int(TREE_NODE_ALARM));
}

void tst_LoginDeviceTree::iconsFollowKindAndType()
{
    TreeFixture fixture;
    // Set before the tree is built. Type 2 gets the icon of kind 3 where the other devices get
    // kind 1.
    TreeFixture::Device(13)->DevType = 2;
    CLoginDeviceTree tree(nullptr, 1);
    QCOMPARE(IconImage(OrgItem(tree, 2)), ExpectedIcon(0, 0));
    QCOMPARE(IconImage(DeviceItem(tree, 10)), ExpectedIcon(1, 0));
    QCOMPARE(IconImage(DeviceItem(tree, 13)), ExpectedIcon(3, 0));
    QCOMPARE(IconImage(DeviceItem(tree, 10)->child(0)), ExpectedIcon(2, 1));
    QCOMPARE(IconImage(DeviceItem(tree, 10)->child(4)), ExpectedIcon(4, 0));
    // Shows that the fixture's icons really differ; with equal pictures the comparisons above
    // would prove nothing.
    QVERIFY(ExpectedIcon(1, 0) != ExpectedIcon(3, 0));
}

void tst_LoginDeviceTree::channelNamesComeFromTheStore()
{
    TreeFixture fixture;
    // Only device 10 gets names, so device 11 shows the numbered default texts beside it.
    SetChannelNames(10, {"Door", "Hall", "Yard", "Roof"});
    CLoginDeviceTree tree(nullptr, 0);
    QCOMPARE(ChildTexts(DeviceItem(tree, 10)), (QStringList{"Door", "Hall", "Yard", "Roof"}));
    QCOMPARE(ChildTexts(DeviceItem(tree, 11)), Numbered("Channel", 1, 4));
}

void tst_LoginDeviceTree::loginAndLogout_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("0") << 0;
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
}

void tst_LoginDeviceTree::loginAndLogout()
{
    QFETCH(int, mode);
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, mode);

    // A logout removes the device with its channels; a login brings it back at the end.
    emit Broadcasts()->sig_LogoutDevice(13, 0);
    QVERIFY(!DeviceItem(tree, 13));
    QCOMPARE(ChildTexts(tree.TreeWidget()->topLevelItem(0)), (QStringList{"A", "B"}));
    // The store still has no login for device 12. The broadcast alone is enough to add it.
    emit Broadcasts()->sig_LoginDevice(12);
    emit Broadcasts()->sig_LoginDevice(13);
    QCOMPARE(ChildTexts(tree.TreeWidget()->topLevelItem(0)), (QStringList{"A", "B", "dev13"}));
    QCOMPARE(ChildTexts(OrgItem(tree, 5)), QStringList{"dev12"});
    // A second login broadcast adds nothing.
    emit Broadcasts()->sig_LoginDevice(13);
    QCOMPARE(ChildTexts(tree.TreeWidget()->topLevelItem(0)), (QStringList{"A", "B", "dev13"}));
    // Mode 1 has four channels and two alarm inputs, which makes six. A device that comes back has
    // the same children as when the tree was built.
    QCOMPARE(DeviceItem(tree, 13)->childCount(), mode == 2 ? 0 : mode == 1 ? 6 : 4);
}

void tst_LoginDeviceTree::deletedDeviceLeaves()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    // Broadcast before the store removes the record; the store's organisation is used.
    emit Broadcasts()->sig_DelDevice(11, 99);
    QVERIFY(!DeviceItem(tree, 11));
    // The group stays although its last device is gone.
    QVERIFY(OrgItem(tree, 3));
}

void tst_LoginDeviceTree::keptDeviceShowsOfflineAndBack_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("devType");
    QTest::newRow("devices only, a DVR") << 2 << 0;
    QTest::newRow("devices only, an IP camera") << 2 << 2;
    QTest::newRow("with channels") << 0 << 0;
}

// Kept, a device that logs out stays in place with its channels and current, shown offline in
// icon, tip and role; back online it shows so again, its name changes keep the offline look, and
// only its deletion takes it out.
void tst_LoginDeviceTree::keptDeviceShowsOfflineAndBack()
{
    QFETCH(int, mode);
    QFETCH(int, devType);
    TreeFixture fixture;
    TreeFixture::Device(11)->DevType = devType;
    // An IP camera, type 2, uses another pair of online and offline icons than a DVR.
    const int iconKind = devType == 2 ? 3 : 1;
    CLoginDeviceTree tree(nullptr, mode);
    tree.KeepLoggedOutDevices(true);
    QSignalSpy current(&tree, &CLoginDeviceTree::sig_currentCHNNL);
    QSignalSpy disabled(&tree, &CLoginDeviceTree::sig_disable);
    tree.SetCurrentDevice(11);
    // Drops the signal caused by making device 11 current, so that the count below covers the
    // logout and the rename alone.
    current.clear();

    // The record goes offline before the broadcast, so the later rename also finds a device
    // without a login.
    TreeFixture::SetLoggedIn(11, false);
    emit Broadcasts()->sig_LogoutDevice(11, 3);
    QTreeWidgetItem* item = DeviceItem(tree, 11);
    QVERIFY(item);
    QCOMPARE(item->childCount(), mode == 2 ? 0 : 4);
    QCOMPARE(tree.TreeWidget()->currentItem(), item);
    QVERIFY(tree.ShowsOffline(11));
    QCOMPARE(IconImage(item), ExpectedIcon(iconKind, 1));
    // No language file is loaded: the key's text is shown as it is.
    QVERIFY2(item->toolTip(0).endsWith(QStringLiteral("dev11 (offline)")), qPrintable(item->toolTip(0)));
    CopyFixedText(TreeFixture::Device(11)->DevName, "Gate");
    // The update comes while the device is offline: it has to bring the new name and keep the
    // offline mark.
    emit Broadcasts()->sig_UpdateDevice(11);
    QVERIFY2(item->toolTip(0).endsWith(QStringLiteral("Gate (offline)")), qPrintable(item->toolTip(0)));
    QCOMPARE(current.count(), 0);
    // The device stays current while offline, so nobody is told that the current node has gone or
    // changed.
    QCOMPARE(disabled.count(), 0);

    TreeFixture::SetLoggedIn(11, true);
    emit Broadcasts()->sig_LoginDevice(11);
    // The same item has to come back, not a new one, or the selection and the channels under it
    // would be lost.
    QCOMPARE(DeviceItem(tree, 11), item);
    QVERIFY(!tree.ShowsOffline(11));
    QCOMPARE(IconImage(item), ExpectedIcon(iconKind, 0));
    QCOMPARE(item->toolTip(0), QStringLiteral("Gate"));
    QCOMPARE(ChildTexts(OrgItem(tree, 3)), QStringList{"Gate"});

    // Keeping logged out devices does not hold back a deletion. Afterwards ShowsOffline answers
    // false for the id that is no longer in the tree.
    emit Broadcasts()->sig_DelDevice(11, 3);
    QVERIFY(!DeviceItem(tree, 11));
    QVERIFY(!tree.ShowsOffline(11));
}

void tst_LoginDeviceTree::updateRenames()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    // The broadcast carries only the id, so the new name must be in the store before it is sent.
    CopyFixedText(TreeFixture::Device(10)->DevName, "Lobby NVR");
    emit Broadcasts()->sig_UpdateDevice(10);
    QCOMPARE(DeviceItem(tree, 10)->text(0), QStringLiteral("Lobby NVR"));
    QCOMPARE(DeviceItem(tree, 10)->toolTip(0), QStringLiteral("Lobby NVR"));
    // Without a name the address is shown.
    CopyFixedText(TreeFixture::Device(10)->DevName, "");
    emit Broadcasts()->sig_UpdateDevice(10);
    QCOMPARE(DeviceItem(tree, 10)->text(0), QStringLiteral("10.0.0.10"));
}

void tst_LoginDeviceTree::channelCountFollowsUpdates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QStringList>("children");
    // Channel items made before the names were known keep their texts; new ones take the names.
    QTest::newRow("0: 16 down to 8") << 0 << 16 << 8 << Numbered("Channel", 1, 8);
    QTest::newRow("0: 8 up to 16") << 0 << 8 << 16 << Numbered("Channel", 1, 8) + Numbered("Cam", 9, 16);
    // Mode 1 does not follow the count: after the change to 16 the device still has its first
    // eight channels and the two alarm inputs.
    QTest::newRow("1: built once") << 1 << 8 << 16 << Numbered("Channel", 1, 8) + Numbered("Alarm Channel", 1, 2);
}

void tst_LoginDeviceTree::channelCountFollowsUpdates()
{
    QFETCH(int, mode);
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QStringList, children);
    TreeFixture fixture;
    // Set before the tree is built, so this is the number of channel items it starts with.
    TreeFixture::Device(10)->TotalChannel = before;
    CLoginDeviceTree tree(nullptr, mode);
    SetChannelNames(10, Numbered("Cam", 1, 16));
    TreeFixture::Device(10)->TotalChannel = after;
    emit Broadcasts()->sig_UpdateDevice(10);
    QCOMPARE(ChildTexts(DeviceItem(tree, 10)), children);
}

void tst_LoginDeviceTree::updateKeepsCurrentChannel()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    QTreeWidgetItem* channel = DeviceItem(tree, 10)->child(2);
    tree.TreeWidget()->setCurrentItem(channel);
    QSignalSpy current(&tree, &CLoginDeviceTree::sig_currentCHNNL);
    QSignalSpy disabled(&tree, &CLoginDeviceTree::sig_disable);
    emit Broadcasts()->sig_UpdateDevice(10);
    // Comparing pointers shows that the update left the existing channel items in place. A rebuild
    // would have lost the current one.
    QCOMPARE(tree.TreeWidget()->currentItem(), channel);
    QCOMPARE(current.count() + disabled.count(), 0);
}

void tst_LoginDeviceTree::devicesOnlyModeGainsChannelsOnUpdate()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 2);
    QCOMPARE(DeviceItem(tree, 10)->childCount(), 0);
    // An update brings the channel items up to the store's count even in this mode, where building
    // the tree leaves them out.
    emit Broadcasts()->sig_UpdateDevice(10);
    QCOMPARE(ChildTexts(DeviceItem(tree, 10)), Numbered("Channel", 1, 4));
}

void tst_LoginDeviceTree::devicesOnlyModeMakesRootCurrentWhenCurrentGoes()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 2);
    tree.SetCurrentDevice(11);
    // Attached after device 11 was made current, so the one signal counted below belongs to the
    // logout.
    QSignalSpy disabled(&tree, &CLoginDeviceTree::sig_disable);
    emit Broadcasts()->sig_LogoutDevice(11, 3);
    // The root is an organisation and not a device, so making it current is reported through
    // sig_disable.
    QCOMPARE(tree.TreeWidget()->currentItem(), tree.TreeWidget()->topLevelItem(0));
    QCOMPARE(disabled.count(), 1);
}

void tst_LoginDeviceTree::droppedDeviceMovesToNewGroup()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    // Broadcast while the store still names the old group.
    emit Broadcasts()->sig_DropDevice(10, 5);
    QCOMPARE(ChildTexts(OrgItem(tree, 2)), QStringList{"A1"});
    QCOMPARE(ChildTexts(OrgItem(tree, 5)), QStringList{"dev10"});
    // The device arrives with its four channels, although it now hangs under another group.
    QCOMPARE(DeviceItem(tree, 10)->childCount(), 4);
    // A move to a group the tree does not know changes nothing.
    emit Broadcasts()->sig_DropDevice(11, 77);
    QCOMPARE(ChildTexts(OrgItem(tree, 3)), QStringList{"dev11"});
}

void tst_LoginDeviceTree::groupsFollowBroadcasts()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    CDataCenter* store = TreeFixture::Store();

    ORGINFO added;
    // For a new record this is the parent: the group appears under A1, with the id that AddOrg
    // returns.
    added.OrgID = 3;
    CopyFixedText(added.OrgName, "A1 north");
    const int addedId = store->AddOrg(&added);
    QVERIFY(addedId > 0);
    emit Broadcasts()->sig_AddGroupOrg(addedId);
    // A group added later goes to the end, after dev11, unlike the order in which the tree is
    // first built.
    QCOMPARE(ChildTexts(OrgItem(tree, 3)), (QStringList{"dev11", "A1 north"}));

    ORGINFO renamed;
    QCOMPARE(store->GetOrg(5, &renamed), 0);
    CopyFixedText(renamed.OrgName, "B east");
    // As with devices, the store is changed first and the broadcast names just the group.
    store->ModifyOrg(renamed);
    emit Broadcasts()->sig_EditGroupOrg(5);
    QCOMPARE(OrgItem(tree, 5)->text(0), QStringLiteral("B east"));

    // Moves group 3 under group 5. The store is not changed here, so the tree follows the two ids
    // of the broadcast.
    emit Broadcasts()->sig_DropGroup(3, 5);
    QCOMPARE(ChildTexts(OrgItem(tree, 5)), QStringList{"A1"});
    QCOMPARE(ChildTexts(OrgItem(tree, 2)), QStringList{"dev10"});

    // Deleting a group takes everything under it along, here device 10. A1 and its device were
    // moved to B east before and so survive.
    emit Broadcasts()->sig_DelGroupOrg(2);
    QVERIFY(!OrgItem(tree, 2));
    QVERIFY(!DeviceItem(tree, 10));
    QCOMPARE(ChildTexts(tree.TreeWidget()->topLevelItem(0)), (QStringList{"B east", "dev13"}));
}

void tst_LoginDeviceTree::deviceOfUnknownGroupGetsNoItem()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    // No group 42 exists in the tree. The device has nowhere to go and is left out instead of
    // being put under the root.
    TreeFixture::Device(12)->OrgID = 42;
    emit Broadcasts()->sig_LoginDevice(12);
    QVERIFY(!DeviceItem(tree, 12));
    emit Broadcasts()->sig_UpdateDevice(77);
    emit Broadcasts()->sig_EditGroupOrg(77);
}

void tst_LoginDeviceTree::currentNodeSignals()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 1);
    QSignalSpy current(&tree, &CLoginDeviceTree::sig_currentCHNNL);
    QSignalSpy disabled(&tree, &CLoginDeviceTree::sig_disable);
    QTreeWidget* view = tree.TreeWidget();

    view->setCurrentItem(DeviceItem(tree, 10)->child(2));
    view->setCurrentItem(DeviceItem(tree, 10)->child(5));
    view->setCurrentItem(DeviceItem(tree, 10));
    QCOMPARE(current.count(), 3);
    // The arguments are device id, index and kind, where kind is 0 for a channel, 1 for an alarm
    // input and 2 for the device itself. A device always has index 0 here.
    QCOMPARE(current.at(0), (QList<QVariant>{10, 2, 0}));
    QCOMPARE(current.at(1), (QList<QVariant>{10, 1, 1}));
    QCOMPARE(current.at(2), (QList<QVariant>{10, 0, 2}));

    view->setCurrentItem(OrgItem(tree, 2));
    QCOMPARE(disabled.count(), 1);
    // Having no current item at all is reported in the same way as having a group current.
    view->setCurrentItem(nullptr);
    QCOMPARE(disabled.count(), 2);
}

void tst_LoginDeviceTree::doubleClickReportsChannelsOnly()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 1);
    QSignalSpy doubled(&tree, &CLoginDeviceTree::sig_ChannelDouble);
    QTreeWidget* view = tree.TreeWidget();
    QTreeWidgetItem* device = DeviceItem(tree, 11);
    // The view's signal is emitted directly, so no mouse position is needed. Of the device, its
    // first alarm input and its fourth channel, just the channel is passed on.
    for (QTreeWidgetItem* item : {device, device->child(4), device->child(3)})
        emit view->itemDoubleClicked(item, 0);
    QCOMPARE(doubled.count(), 1);
    QCOMPARE(doubled.at(0), (QList<QVariant>{11, 3}));
}

void tst_LoginDeviceTree::setCurrentDevice()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    tree.SetCurrentDevice(11);
    QCOMPARE(tree.TreeWidget()->currentItem(), DeviceItem(tree, 11));
    // Device 12 is not logged in and has no item, so the call leaves the current item as it was.
    tree.SetCurrentDevice(12);
    QCOMPARE(tree.TreeWidget()->currentItem(), DeviceItem(tree, 11));
}

void tst_LoginDeviceTree::dragsCarryTagTwoAndDropsAreOff()
{
    TreeFixture fixture;
    CLoginDeviceTree tree(nullptr, 0);
    QCOMPARE(tree.TreeWidget()->m_strTag, QStringLiteral("2"));
    tree.resize(300, 400);
    tree.show();
    QTreeWidget* view = tree.TreeWidget();
    // Nested items have a position on the screen only when the groups above them are open.
    view->expandAll();

    tree.TreeWidget()->setCurrentItem(DeviceItem(tree, 10)->child(1));
    tree.TreeWidget()->StartItemDrag();
    QCOMPARE(view->findChildren<QDrag*>().size(), 1);
    // Delivers the pending deletions at once, without waiting for the event loop, so a finished
    // drag does not linger into the next part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    MyMimeData payload;
    // The payload has the tree's own tag, a real item and the tree as its source, so a mismatch in
    // these cannot be the reason for a refusal.
    payload.setText(QStringLiteral("2"));
    payload.SetItem(DeviceItem(tree, 11));
    payload.SetSourceWidget(view);
    const QPoint over = view->visualItemRect(OrgItem(tree, 5)).center();
    QDragEnterEvent enter(over, Qt::MoveAction, &payload, Qt::LeftButton, Qt::NoModifier);
    // Starts the event as not accepted, so that the last check would fail if the tree accepted it.
    enter.ignore();
    // Drag events of a scrolling view arrive at its viewport, so the event is sent there.
    QApplication::sendEvent(view->viewport(), &enter);
    QVERIFY(!enter.isAccepted());
}

QTEST_MAIN(tst_LoginDeviceTree)
#include "tst_logindevicetree.moc"
