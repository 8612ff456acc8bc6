// The channel-rights tree of the users page: what it offers and checks for an allowed and a
// checked map, check propagation, collecting, and the device broadcasts it follows.
#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CUserDeviceTree.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "TreeItemRoles.h"
#include "UserStoreFixture.h"

#include <QTreeWidget>
#include <QtTest>

using RightsMap = QMap<QString, QString>;

// Every test declares its UserStoreFixture before the tree, so the tree is destroyed first, while
// the fixture still stands. Keep that order in new tests. A map passed to LoadRights has
// "device:channel" keys and decimal masks as text, in which the tree of kind k looks at bit 1 <<
// k.
class tst_UserDeviceTree : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with offersAndChecks by the _data suffix and runs the test once for
    // each row, so the two names must change together.
    void offersAndChecks_data();
    void offersAndChecks();
    void formAndItems();
    void checkingPropagates();
    void readOnlyTreeCollectsNothing();
    void collectReplacesKey();
    void broadcastsDeleteAndRename();
    void addedDeviceFollowsLastMaps();
};

namespace {

// The admin entry stands for every right on every channel. As the allowed map it offers all
// channels, as the checked map it checks them all.
const RightsMap kAll{{"admin", "admin"}};
// The add entry marks a new record. It names no channel, so as the checked map it leaves
// everything unchecked.
const RightsMap kNone{{"add", "add"}};

// Finds the first item, in tree order, of this kind and id. Channel ids restart at 0 in every
// device, so a channel lookup needs deviceId too; the default -1 skips that test. Returns nullptr
// when nothing matches, which some callers check and others dereference at once.
QTreeWidgetItem* FindItem(const CUserDeviceTree& tree, int kind, qint64 id, int deviceId = -1)
{
    for (QTreeWidgetItemIterator it(tree.TreeWidget()); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (item->data(0, TREE_KIND_ROLE).toInt() == kind && item->data(0, TREE_ID_ROLE).toLongLong() == id &&
            (deviceId < 0 || item->data(0, TREE_DEVICE_ROLE).toInt() == deviceId))
            return *it;
    }
    return nullptr;
}

// "device:channel" of every channel item, with "+" after the checked ones.
QStringList Channels(const CUserDeviceTree& tree)
{
    // The iterator walks parents before children and siblings from top to bottom, so the list also
    // fixes the order of devices and channels, not just which ones are there.
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree.TreeWidget()); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (item->data(0, TREE_KIND_ROLE).toInt() != TREE_NODE_CHANNEL)
            continue;
        keys << QStringLiteral("%1:%2%3")
                    .arg(item->data(0, TREE_DEVICE_ROLE).toInt())
                    .arg(item->data(0, TREE_ID_ROLE).toInt())
                    .arg(item->checkState(0) == Qt::Checked ? "+" : "");
    }
    return keys;
}

// Builds the expected list for devices whose four channels are all offered. For {12, 13} and
// "12:0" it gives 12:0+, 12:1 and so on up to 13:3. At most one key can be marked as checked.
QStringList AllChannels(const QList<int>& devices, const QString& checked = QString())
{
    QStringList keys;
    for (int device : devices) {
        for (int channel = 0; channel < 4; ++channel) {
            const QString key = QStringLiteral("%1:%2").arg(device).arg(channel);
            keys << (key == checked ? key + QLatin1Char('+') : key);
        }
    }
    return keys;
}

// -1 when the device has no item.
int DeviceState(const CUserDeviceTree& tree, int deviceId)
{
    const QTreeWidgetItem* item = FindItem(tree, TREE_NODE_DEVICE, deviceId);
    // Qt::CheckState runs from 0 to 2, so -1 cannot be mistaken for an unchecked device.
    return item ? item->checkState(0) : -1;
}

// Stands in for a mouse click. setCheckState alone does not emit itemClicked, so the signal is
// sent by hand; the state is set first because a real click also toggles the box before the signal
// goes out.
void Click(CUserDeviceTree& tree, QTreeWidgetItem* item, Qt::CheckState state)
{
    item->setCheckState(0, state);
    emit tree.TreeWidget()->itemClicked(item, 0);
}

} // namespace

void tst_UserDeviceTree::offersAndChecks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<RightsMap>("allowed");
    QTest::addColumn<RightsMap>("checked");
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<int>("device12");
    QTest::addColumn<int>("orgA");
    QTest::addColumn<int>("root");

    // The enum values are stored as int because the columns must also hold the -1 that DeviceState
    // gives for a missing device.
    const int none = Qt::Unchecked;
    const int part = Qt::PartiallyChecked;
    const int all = Qt::Checked;
    // 3 is 1 + 2, so channel 0 of device 12 counts as checked for kinds 0 and 1 but not for kind 2
    // (bit 4) or kind 4 (bit 16). With one of four channels checked, the device and both
    // organisations above it become partial.
    const RightsMap key12 = {{"12:0", "3"}};
    QTest::newRow("new record: every channel, none checked")
        << 0 << kAll << kNone << AllChannels({12, 13, 14}) << none << none << none;
    QTest::newRow("12:0 = 3, Preview") << 0 << kAll << key12 << AllChannels({12, 13, 14}, "12:0") << part << part
                                       << part;
    QTest::newRow("12:0 = 3, Playback") << 1 << kAll << key12 << AllChannels({12, 13, 14}, "12:0") << part << part
                                        << part;
    QTest::newRow("12:0 = 3, Backup") << 2 << kAll << key12 << AllChannels({12, 13, 14}) << none << none << none;
    QTest::newRow("12:0 = 3, E_focus") << 4 << kAll << key12 << AllChannels({12, 13, 14}) << none << none << none;
    // Replacing the end of each string appends the "+" that Channels puts after a checked key.
    QTest::newRow("admin checks everything") << 3 << kAll << kAll << QStringList(AllChannels({12, 13, 14}))
                                                                            .replaceInStrings(QRegularExpression("$"), "+")
                                             << all << all << all;
    // Only channels whose mask has the tree's bit; device 13 has none for Preview and is absent.
    const RightsMap role{{"12:1", "1"}, {"12:3", "5"}, {"13:0", "2"}, {"14:2", "1"}};
    // 12:3 is listed because 5 is 4 + 1 and so has bit 1; 13:0 has only bit 2 and is left out.
    QTest::newRow("role map, Preview") << 0 << role << kNone << QStringList{"12:1", "12:3", "14:2"} << none << none
                                       << none;
    // Only 13:0 has bit 2, so device 12 has no item at all. Organisation A is fully checked
    // because a state counts offered channels only, while the root stays partial since the
    // organisations without devices count as unchecked.
    QTest::newRow("role map, Playback") << 1 << role << RightsMap{{"13:0", "2"}} << QStringList{"13:0+"} << -1 << all
                                        << part;
    // Kind 3 looks for bit 8, which none of the masks 1, 5, 2 and 1 has.
    QTest::newRow("role map, PTZ: nothing") << 3 << role << kNone << QStringList{} << -1 << none << none;
}

void tst_UserDeviceTree::offersAndChecks()
{
    QFETCH(int, kind);
    QFETCH(RightsMap, allowed);
    QFETCH(RightsMap, checked);
    QFETCH(QStringList, channels);
    QFETCH(int, device12);
    QFETCH(int, orgA);
    QFETCH(int, root);
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    tree.LoadRights(kind, 1, allowed, checked);

    QCOMPARE(Channels(tree), channels);
    QCOMPARE(DeviceState(tree, 12), device12);
    // FindItem is dereferenced without a check here and for the root, which relies on
    // organisations being present in every row, even when no channel is offered.
    QCOMPARE(int(FindItem(tree, TREE_NODE_ORG, 2)->checkState(0)), orgA);
    QCOMPARE(int(FindItem(tree, TREE_NODE_ORG, 0)->checkState(0)), root);
    // Organisations stay even without devices; the root is the only top-level item.
    QCOMPARE(tree.TreeWidget()->topLevelItemCount(), 1);
    QVERIFY(FindItem(tree, TREE_NODE_ORG, 5));
}

void tst_UserDeviceTree::formAndItems()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    QCOMPARE(tree.objectName(), QStringLiteral("CUserDeviceTree"));
    QVERIFY(tree.TreeWidget()->isHeaderHidden());
    tree.LoadRights(0, 0, kAll, kAll);
    const QTreeWidgetItem* device = FindItem(tree, TREE_NODE_DEVICE, 12);
    QCOMPARE(device->text(0), QStringLiteral("dev12"));
    QCOMPARE(device->toolTip(0), QStringLiteral("dev12"));
    QCOMPARE(device->parent()->text(0), QStringLiteral("A"));
    // The label counts from 1 while the key and the id count from 0, so the second child, 12:1,
    // reads Channel2.
    QCOMPARE(device->child(1)->text(0), QStringLiteral("Channel2"));
    QCOMPARE(device->child(1)->data(0, TREE_DEVICE_ROLE).toInt(), 12);
    QVERIFY(device->isExpanded());
    // Read-only: no check boxes at all.
    QVERIFY(!device->data(0, Qt::CheckStateRole).isValid());
    // The role itself is tested because checkState would return Qt::Unchecked for an item without
    // a box as well as for an empty box.
    QVERIFY(!device->child(0)->data(0, Qt::CheckStateRole).isValid());
    // Both maps hold the admin entry, so a key that neither of them names, of a device that is not
    // in the tree, is still granted.
    QCOMPARE(tree.HasRight("99:0", 1), true);
}

void tst_UserDeviceTree::checkingPropagates()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    tree.LoadRights(0, 1, kAll, kNone);
    QTreeWidgetItem* device = FindItem(tree, TREE_NODE_DEVICE, 12);
    Click(tree, device, Qt::Checked);
    // The fifth key shows that the check stops at the device: 13:0, the next channel in tree
    // order, stays unchecked.
    QCOMPARE(Channels(tree).mid(0, 5), (QStringList{"12:0+", "12:1+", "12:2+", "12:3+", "13:0"}));
    QCOMPARE(FindItem(tree, TREE_NODE_ORG, 2)->checkState(0), Qt::PartiallyChecked);

    // Device 13 too: organisation A is whole, the root still partial because of B.
    Click(tree, FindItem(tree, TREE_NODE_DEVICE, 13), Qt::Checked);
    QCOMPARE(FindItem(tree, TREE_NODE_ORG, 2)->checkState(0), Qt::Checked);
    QCOMPARE(FindItem(tree, TREE_NODE_ORG, 0)->checkState(0), Qt::PartiallyChecked);

    // Id 2 exists in devices 12, 13 and 14, hence the device argument. Clearing this one channel
    // has to turn the device, A and the root back to partial, although the device and A were whole
    // before.
    Click(tree, FindItem(tree, TREE_NODE_CHANNEL, 2, 12), Qt::Unchecked);
    // The pointer fetched before the first click is still used here, so clicks must change the
    // items in place and not rebuild them.
    QCOMPARE(device->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(FindItem(tree, TREE_NODE_ORG, 2)->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(FindItem(tree, TREE_NODE_ORG, 0)->checkState(0), Qt::PartiallyChecked);

    // Checking the root checks everything below it.
    Click(tree, FindItem(tree, TREE_NODE_ORG, 0), Qt::Checked);
    QCOMPARE(Channels(tree), QStringList(AllChannels({12, 13, 14})).replaceInStrings(QRegularExpression("$"), "+"));
}

void tst_UserDeviceTree::readOnlyTreeCollectsNothing()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    tree.LoadRights(1, 0, kAll, RightsMap{{"12:0", "3"}});
    QTreeWidgetItem* device = FindItem(tree, TREE_NODE_DEVICE, 12);
    // The signal is sent without Click, because setCheckState would itself give the item a check
    // box and spoil the test below.
    emit tree.TreeWidget()->itemClicked(device, 0);
    QVERIFY(!device->child(0)->data(0, Qt::CheckStateRole).isValid());
    RightsMap out;
    tree.CollectRights(out);
    QVERIFY(out.isEmpty());
}

void tst_UserDeviceTree::collectReplacesKey()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    // Kind 2 looks at bit 4. The masks 4 and 5 have it, so 12:0 and 12:2 start checked; 3 lacks
    // it, so 13:1 does not.
    tree.LoadRights(2, 1, kAll, RightsMap{{"12:0", "4"}, {"12:2", "5"}, {"13:1", "3"}});
    RightsMap out{{"12:0", "3"}, {"99:0", "1"}};
    tree.CollectRights(out);
    // A collected key gets only this tree's own bit: 12:0 goes from 3 to 4, not to 7, and 12:2
    // gets 4 although its loaded mask was 5. 99:0 has no item here and is left alone.
    QCOMPARE(out, (RightsMap{{"12:0", "4"}, {"12:2", "4"}, {"99:0", "1"}}));
}

void tst_UserDeviceTree::broadcastsDeleteAndRename()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    tree.LoadRights(0, 1, kAll, kNone);
    emit CDeviceBroadcasts::GetInstance()->sig_DelDevice(13, 2);
    QVERIFY(!FindItem(tree, TREE_NODE_DEVICE, 13));
    // The device's channels have to go with it, or a later collect could still find them.
    QVERIFY(!FindItem(tree, TREE_NODE_CHANNEL, 0, 13));

    // The broadcast carries only the device id, so the new name must be in the data centre before
    // the signal is emitted.
    CopyFixedText(DeviceRef(CDataCenter::GetInstance()->GetDevice(12))->DevName, "Demo DVR");
    emit CDeviceBroadcasts::GetInstance()->sig_UpdateDevice(12);
    QCOMPARE(FindItem(tree, TREE_NODE_DEVICE, 12)->text(0), QStringLiteral("Demo DVR"));
    // An update of a device whose channel count has not changed must not append its channels a
    // second time.
    QCOMPARE(FindItem(tree, TREE_NODE_DEVICE, 12)->childCount(), 4);

    // Fewer channels: the surplus items go, the rest keep their state.
    Click(tree, FindItem(tree, TREE_NODE_CHANNEL, 0, 12), Qt::Checked);
    DeviceRef(CDataCenter::GetInstance()->GetDevice(12))->TotalChannel = 2;
    emit CDeviceBroadcasts::GetInstance()->sig_UpdateDevice(12);
    // Only the first two keys are compared because the channels of device 14 follow them in the
    // list.
    QCOMPARE(Channels(tree).mid(0, 2), (QStringList{"12:0+", "12:1"}));
    QCOMPARE(FindItem(tree, TREE_NODE_DEVICE, 12)->childCount(), 2);

    // The root organisation stays, emptied.
    emit CDeviceBroadcasts::GetInstance()->sig_DelGroupOrg(0);
    QCOMPARE(tree.TreeWidget()->topLevelItemCount(), 1);
    QCOMPARE(tree.TreeWidget()->topLevelItem(0)->childCount(), 0);
}

void tst_UserDeviceTree::addedDeviceFollowsLastMaps()
{
    UserStoreFixture fixture;
    CUserDeviceTree tree(nullptr);
    // Only channels 1 and 3 of device 12 are offered; more channels must not repeat one.
    tree.LoadRights(0, 1, RightsMap{{"12:1", "1"}, {"12:3", "1"}, {"12:5", "1"}}, RightsMap{{"12:3", "1"}});
    // 12:5 is allowed but not offered yet, as the device has only channels 0 to 3.
    QCOMPARE(Channels(tree), (QStringList{"12:1", "12:3+"}));
    DeviceRef(CDataCenter::GetInstance()->GetDevice(12))->TotalChannel = 8;
    emit CDeviceBroadcasts::GetInstance()->sig_UpdateDevice(12);
    // The tree must remember the maps of the last LoadRights to decide on new channels. Going by
    // the number of items would fail here: two items exist, but for channels 1 and 3, so starting
    // at channel 2 would add 12:3 twice.
    QCOMPARE(Channels(tree), (QStringList{"12:1", "12:3+", "12:5"}));
}

// The class with Q_OBJECT stands in a .cpp file, so the moc output has to be included after it for
// the program to link.
QTEST_MAIN(tst_UserDeviceTree)
#include "tst_userdevicetree.moc"
