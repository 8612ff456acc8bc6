// The organisation tree on a throw-away store: the items it builds for the administrator and a
// restricted user, channels while a device is logged in, and the four pages' trees following
// added, changed, moved and deleted devices and groups.

#include "CInitLanguage.h"
#include "CSearchEdit.h"
#include "CDeviceTreeWidget.h"
#include "NotifyMessages.h"
#include "OrgTreeFixture.h"

#include <QHeaderView>
#include <QTest>

#include <memory>

namespace {

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

Inner_Msg_t ConnectionNotice(int devId)
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_DEVICE_DISCONNECT;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(DeviceDisconnectMsg{devId, 0}, message);
    return message;
}

} // namespace

class tst_OrgTree : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_store = std::make_unique<OrgTreeFixture>(); }
    void cleanup() { m_store.reset(); }

    void form();
    void rights_data();
    void rights();
    void channelsAndRemoteControl();
    void alarmOutputs_data();
    void alarmOutputs();
    void loginAddsChannelsOnce();
    void staleItemFromThePumpIsIgnored();
    void deletingTheRootKeepsIt();
    void dropUnderOwnDescendantStays();
    void missingParentMadeFirst();
    void fourTreesFollow();
    void deletedItemsAreUnpublished();

private:
    std::unique_ptr<OrgTreeFixture> m_store;
};

void tst_OrgTree::form()
{
    COrganizationswnd tree(0, nullptr);
    QCOMPARE(tree.windowTitle(), QStringLiteral("COrganizationswnd"));
    QVERIFY(tree.findChild<CSearchEdit*>(QStringLiteral("lineSearch")));
    QVERIFY(tree.Tree()->header()->isHidden());
    QVERIFY(tree.Tree()->hasMouseTracking());
    QCOMPARE(tree.Tree()->m_strTag, QStringLiteral("0"));
}

void tst_OrgTree::rights_data()
{
    QTest::addColumn<QStringList>("channelRights"); // key=value pairs; empty: administrator
    QTest::addColumn<bool>("deviceShown");
    QTest::addColumn<QStringList>("channels");
    const QString ch = Tr("LiveView.Channel");
    QTest::newRow("administrator") << QStringList() << true << QStringList{ch + "1", ch + "2", ch + "3"};
    QTest::newRow("missing key") << QStringList{"0=1", "1=3"} << true << QStringList{ch + "1", ch + "2"};
    QTest::newRow("even value hides the device") << QStringList{"0=1", "1=1", "2=2"} << false << QStringList();
    QTest::newRow("no entry") << QStringList{"x"} << false << QStringList();
}

void tst_OrgTree::rights()
{
    QFETCH(QStringList, channelRights);
    QFETCH(bool, deviceShown);
    QFETCH(QStringList, channels);
    const int devId = m_store->AddDevice("dvr", 0, {1, 3, 0, 0, 0, 0, 0, true});
    if (!channelRights.isEmpty()) {
        QMap<QString, QString> rights;
        for (const QString& pair : channelRights) {
            const QStringList parts = pair.split('=');
            if (parts.size() == 2)
                rights.insert(QStringLiteral("%1:%2").arg(devId).arg(parts[0]), parts[1]);
        }
        m_store->SetOperator(rights);
    }
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* const item = tree.DeviceItem(devId);
    QCOMPARE(item != nullptr, deviceShown);
    QCOMPARE(OrgTreeFixture::ChildTexts(item), channels);
    // A device without an item publishes none.
    const DeviceRef device(m_store->Store()->GetDevice(devId));
    QCOMPARE(device->TreeItem, item);
}

void tst_OrgTree::channelsAndRemoteControl()
{
    const int group = m_store->AddGroup("site", 0);
    const int dvr = m_store->AddDevice("dvr", group, {1, 4, 1, 0, 0, 0, 0, true});
    const int ipc = m_store->AddDevice("cam", group, {2, 1, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    const QString ch = Tr("LiveView.Channel");
    QCOMPARE(OrgTreeFixture::ChildTexts(tree.DeviceItem(dvr)),
             (QStringList{ch + "1", ch + "2", ch + "3", ch + "4", Tr("LiveView.RemoteControl")}));
    QCOMPARE(OrgTreeFixture::Kind(tree.DeviceItem(dvr)->child(4)), int(NODE_CHANNEL));
    // A camera's one channel is its own item.
    QCOMPARE(tree.DeviceItem(ipc)->childCount(), 0);
    QCOMPARE(tree.DeviceItem(ipc)->data(0, ORG_ICON_KIND_ROLE).toInt(), 3);
    QCOMPARE(tree.DeviceItem(dvr)->data(0, ORG_ICON_KIND_ROLE).toInt(), 1);
    QCOMPARE(tree.DeviceItem(dvr)->parent(), tree.GroupItem(group));
}

void tst_OrgTree::alarmOutputs_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("devFac");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("alarmItems");
    QTest::newRow("factory 3 recorder") << 1 << 3 << 2 << 2;
    QTest::newRow("factory 3 camera: alarm outputs only") << 2 << 3 << 0 << 2;
    QTest::newRow("factory 0") << 1 << 0 << 2 << 0;
    QTest::newRow("factory 1 camera") << 3 << 1 << 0 << 0;
}

void tst_OrgTree::alarmOutputs()
{
    QFETCH(int, devType);
    QFETCH(int, devFac);
    QFETCH(int, channels);
    QFETCH(int, alarmItems);
    const int devId = m_store->AddDevice("dev", 0, {devType, 2, 0, 2, devFac, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* const item = tree.DeviceItem(devId);
    int channelCount = 0;
    int alarmCount = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        const int kind = OrgTreeFixture::Kind(item->child(i));
        channelCount += kind == NODE_CHANNEL;
        alarmCount += kind == NODE_ALARM_OUT;
    }
    QCOMPARE(channelCount, channels);
    QCOMPARE(alarmCount, alarmItems);
    if (alarmItems > 0)
        QCOMPARE(item->child(item->childCount() - 1)->text(0), Tr("LiveView.Alarm output Channel") + "2");
}

void tst_OrgTree::loginAddsChannelsOnce()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 0, 0, 0, 0, false});
    COrganizationswnd tree(0, nullptr);
    QCOMPARE(tree.DeviceItem(devId)->childCount(), 0);
    m_store->SetLoggedIn(devId, true);
    Inner_Msg_t notice = ConnectionNotice(devId);
    tree.slot_OnLogicMsgNotify(notice);
    QCOMPARE(tree.DeviceItem(devId)->childCount(), 2);
    tree.slot_OnLogicMsgNotify(notice);
    QCOMPARE(tree.DeviceItem(devId)->childCount(), 2);
    m_store->SetLoggedIn(devId, false);
    tree.slot_OnLogicMsgNotify(notice);
    QVERIFY(tree.DeviceItem(devId));
    QCOMPARE(tree.DeviceItem(devId)->childCount(), 0);
}

void tst_OrgTree::staleItemFromThePumpIsIgnored()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 0, 0, 0, 0, false});
    COrganizationswnd tree(0, nullptr);
    // The pump read the published pointer before the item went; the tree finds its own.
    auto* stale = new QTreeWidgetItem;
    delete stale;
    tree.slot_CreateDevChannelItem(stale, devId, 2, 0, false);
    QCOMPARE(tree.DeviceItem(devId)->childCount(), 2);
}

void tst_OrgTree::deletingTheRootKeepsIt()
{
    const int group = m_store->AddGroup("site", 0);
    m_store->AddDevice("dvr", group, {});
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* const root = tree.GroupItem(0);
    QVERIFY(root);
    tree.slot_DeleteOrgItem(0, true);
    QCOMPARE(tree.Tree()->topLevelItem(0), root);
    QCOMPARE(root->childCount(), 0);
    QCOMPARE(tree.GroupItem(group), nullptr);
}

void tst_OrgTree::dropUnderOwnDescendantStays()
{
    const int a = m_store->AddGroup("a", 0);
    const int b = m_store->AddGroup("b", a);
    COrganizationswnd tree(0, nullptr);
    tree.slot_DropGroup(a, b);
    QCOMPARE(tree.GroupItem(a)->parent(), tree.GroupItem(0));
    QCOMPARE(tree.GroupItem(b)->parent(), tree.GroupItem(a));
    const int c = m_store->AddGroup("c", 0);
    tree.slot_AddGroupOrg(c);
    tree.slot_DropGroup(b, c);
    QCOMPARE(tree.GroupItem(b)->parent(), tree.GroupItem(c));
}

void tst_OrgTree::missingParentMadeFirst()
{
    COrganizationswnd tree(0, nullptr);
    const int a = m_store->AddGroup("a", 0);
    const int b = m_store->AddGroup("b", a);
    QCOMPARE(tree.GroupItem(a), nullptr);
    tree.slot_AddGroupOrg(b);
    QVERIFY(tree.GroupItem(a));
    QCOMPARE(tree.GroupItem(b)->parent(), tree.GroupItem(a));
    QCOMPARE(tree.GroupItem(a)->parent(), tree.GroupItem(0));
}

void tst_OrgTree::fourTreesFollow()
{
    const int a = m_store->AddGroup("a", 0);
    const int b = m_store->AddGroup("b", 0);
    std::vector<std::unique_ptr<COrganizationswnd>> trees;
    for (int page = 0; page < 4; ++page)
        trees.push_back(std::make_unique<COrganizationswnd>(page, nullptr));
    const int devId = m_store->AddDevice("dvr", a, {});
    for (auto& tree : trees)
        tree->slot_AddDevice(devId);
    for (auto& tree : trees)
        QCOMPARE(tree->DeviceItem(devId)->parent(), tree->GroupItem(a));

    {
        const DeviceRef device(m_store->Store()->GetDevice(devId));
        CopyFixedText(device->DevName, "renamed");
    }
    for (auto& tree : trees) {
        tree->slot_UpdateDevice(devId);
        QCOMPARE(tree->DeviceItem(devId)->text(0), QStringLiteral("renamed"));
    }

    // The move is broadcast before the store records it.
    for (auto& tree : trees)
        tree->slot_DropDevice(devId, b);
    {
        const DeviceRef device(m_store->Store()->GetDevice(devId));
        device->OrgID = b;
    }
    for (auto& tree : trees)
        QCOMPARE(tree->DeviceItem(devId)->parent(), tree->GroupItem(b));

    ORGINFO org;
    QCOMPARE(m_store->Store()->GetOrg(a, &org), 0);
    CopyFixedText(org.OrgName, "first");
    m_store->Store()->ModifyOrg(org);
    for (auto& tree : trees) {
        tree->slot_EditGroup(a);
        QCOMPARE(tree->GroupItem(a)->text(0), QStringLiteral("first"));
    }

    for (auto& tree : trees)
        tree->slot_DropGroup(b, a);
    for (auto& tree : trees)
        QCOMPARE(tree->GroupItem(b)->parent(), tree->GroupItem(a));

    for (auto& tree : trees)
        tree->slot_DeleteOrgItem(a, true);
    for (auto& tree : trees) {
        QCOMPARE(tree->GroupItem(a), nullptr);
        QCOMPARE(tree->GroupItem(0)->childCount(), 0);
    }
}

void tst_OrgTree::deletedItemsAreUnpublished()
{
    const int group = m_store->AddGroup("site", 0);
    const int devId = m_store->AddDevice("dvr", group, {});
    COrganizationswnd tree(0, nullptr);
    {
        const DeviceRef device(m_store->Store()->GetDevice(devId));
        QVERIFY(device->TreeItem);
    }
    tree.slot_DeleteDevTreeItem(long(devId), true);
    const DeviceRef device(m_store->Store()->GetDevice(devId));
    QCOMPARE(device->TreeItem, nullptr);
    tree.slot_DeleteOrgItem(group, true);
    ORGINFO org;
    QCOMPARE(m_store->Store()->GetOrg(group, &org), 0);
    QCOMPARE(org.TreeItem, nullptr);
}

QTEST_MAIN(tst_OrgTree)
#include "tst_orgtree.moc"
