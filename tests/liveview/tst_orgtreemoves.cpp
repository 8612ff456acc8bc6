// Devices and groups moved by drag and drop inside the organisation tree, with the main window,
// a throw-away organisation folder, the trees of all four pages and the device page: the store,
// data.xml, every tree and the device page follow a device's move; moves that would loop or
// reach into a cloud account's group change nothing.

#include "CDataCenter.h"
#include "CDevicesWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "COrgTreeItem.h"
#include "COrganizationswnd.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MainWindowRig.h"

#include <QFile>
#include <QTableWidget>
#include <QTest>

#include <array>
#include <memory>

class tst_OrgTreeMoves : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceMovesEverywhere();
    void groupMoves();
    void groupCannotGoBelowItself();
    void cloudGroups();

private:
    int AddGroup(const char* name, int parentId);
    int AddDevice(const char* name, int orgId);
    QByteArray DataFile() const;
    int StoredOrgOf(int devId) const;
    bool PageShows(const QString& text) const;

    std::unique_ptr<MainWindowRig> m_rig;
    std::array<std::unique_ptr<COrganizationswnd>, 4> m_trees;
};

void tst_OrgTreeMoves::init()
{
    m_rig = std::make_unique<MainWindowRig>();
    CGlobalContext* const context = m_rig->Context();
    context->m_nUserRights = 0xFFFF;
    context->currentUser = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    CGuiCenter::SetPageFactory(TAB_DEVICES, [](int) -> QWidget* { return new CDevicesWidget; });
}

void tst_OrgTreeMoves::cleanup()
{
    for (auto& tree : m_trees)
        tree.reset();
    delete CGuiCenter::GetInstance()->GetDevicesWidget();
    CGuiCenter::SetPageFactory(TAB_DEVICES, nullptr);
    m_rig.reset();
}

int tst_OrgTreeMoves::AddGroup(const char* name, int parentId)
{
    ORGINFO org;
    org.OrgID = parentId;
    CopyFixedText(org.OrgName, name);
    if (m_rig->Window()->AddGroupOrg(org) != 0)
        return -1;
    return CDataCenter::GetInstance()->GetOrgIdByName(name);
}

int tst_OrgTreeMoves::AddDevice(const char* name, int orgId)
{
    static int port = 32000;
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = ++port;
    device.OrgID = orgId;
    if (m_rig->Window()->AddDevice(device) != 0)
        return 0;
    for (DEVICEINFO* raw = CDataCenter::GetInstance()->GetFirstDevice(); raw;
         raw = CDataCenter::GetInstance()->GetNextDevice()) {
        const DeviceRef each(raw);
        if (each->Port == device.Port)
            return each->ID;
    }
    return 0;
}

QByteArray tst_OrgTreeMoves::DataFile() const
{
    QFile file(m_rig->Context()->m_strOrgPath + QStringLiteral("/data.xml"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int tst_OrgTreeMoves::StoredOrgOf(int devId) const
{
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(devId));
    return device ? device->OrgID : -1;
}

bool tst_OrgTreeMoves::PageShows(const QString& text) const
{
    for (const QTableWidget* table : CGuiCenter::GetInstance()->GetDevicesWidget()->findChildren<QTableWidget*>()) {
        if (!table->findItems(text, Qt::MatchExactly).isEmpty())
            return true;
    }
    return false;
}

void tst_OrgTreeMoves::deviceMovesEverywhere()
{
    const int yard = AddGroup("Yard", 0);
    QVERIFY(yard > 0);
    const int devId = AddDevice("gate", 0);
    QVERIFY(devId > 0);
    for (int page = 0; page < 4; ++page)
        m_trees[page] = std::make_unique<COrganizationswnd>(page, nullptr);
    QVERIFY(!PageShows(QStringLiteral("Yard")));

    COrganizationswnd& tree = *m_trees[2];
    tree.slot_drag(tree.DeviceItem(devId), tree.GroupItem(yard));
    QCOMPARE(StoredOrgOf(devId), yard);
    QVERIFY(DataFile().contains(QStringLiteral("DevName=\"gate\"").toUtf8()));
    QVERIFY(DataFile().contains(QStringLiteral("OrgID=\"%1\"").arg(yard).toUtf8()));
    for (const auto& each : m_trees) {
        QTreeWidgetItem* const item = each->DeviceItem(devId);
        QVERIFY(item);
        QCOMPARE(item->parent(), each->GroupItem(yard));
    }
    QVERIFY(PageShows(QStringLiteral("Yard")));

    // Onto the group it is in: nothing.
    m_rig->ClearSignals();
    tree.slot_drag(tree.DeviceItem(devId), tree.GroupItem(yard));
    QVERIFY(!m_rig->Signals().contains(QStringLiteral("sig_DropDevice")));
}

void tst_OrgTreeMoves::groupMoves()
{
    const int a = AddGroup("A", 0);
    const int b = AddGroup("B", 0);
    m_trees[0] = std::make_unique<COrganizationswnd>(0, nullptr);
    m_trees[1] = std::make_unique<COrganizationswnd>(1, nullptr);
    COrganizationswnd& tree = *m_trees[1];
    tree.slot_drag(tree.GroupItem(b), tree.GroupItem(a));
    ORGINFO org;
    QCOMPARE(CDataCenter::GetInstance()->GetOrg(b, &org), 0);
    QCOMPARE(org.OrgID, a);
    for (int page = 0; page < 2; ++page)
        QCOMPARE(m_trees[page]->GroupItem(b)->parent(), m_trees[page]->GroupItem(a));

    // Onto its own parent: nothing.
    m_rig->ClearSignals();
    tree.slot_drag(tree.GroupItem(b), tree.GroupItem(a));
    QVERIFY(!m_rig->Signals().contains(QStringLiteral("sig_DropGroup")));
}

void tst_OrgTreeMoves::groupCannotGoBelowItself()
{
    const int a = AddGroup("A", 0);
    const int b = AddGroup("B", a);
    const int c = AddGroup("C", b);
    m_trees[0] = std::make_unique<COrganizationswnd>(0, nullptr);
    COrganizationswnd& tree = *m_trees[0];
    m_rig->ClearSignals();
    tree.slot_drag(tree.GroupItem(a), tree.GroupItem(c));
    tree.slot_drag(tree.GroupItem(a), tree.GroupItem(b));
    QVERIFY(!m_rig->Signals().contains(QStringLiteral("sig_DropGroup")));
    ORGINFO org;
    QCOMPARE(CDataCenter::GetInstance()->GetOrg(a, &org), 0);
    QCOMPARE(org.OrgID, 0);
    QCOMPARE(tree.GroupItem(a)->parent(), tree.GroupItem(0));
}

void tst_OrgTreeMoves::cloudGroups()
{
    const QByteArray danaleName = TranslateKey(QStringLiteral("danale")).toUtf8();
    const int yard = AddGroup("Yard", 0);
    const int devId = AddDevice("gate", yard);
    m_trees[0] = std::make_unique<COrganizationswnd>(0, nullptr);
    COrganizationswnd& tree = *m_trees[0];
    // Without cloud groups the root takes drops.
    tree.slot_drag(tree.DeviceItem(devId), tree.GroupItem(0));
    QCOMPARE(StoredOrgOf(devId), 0);

    const int danale = AddGroup(danaleName.constData(), 0);
    QVERIFY(danale > 0);
    const int cloudDevice = AddDevice("cloud", danale);
    tree.slot_drag(tree.DeviceItem(devId), tree.GroupItem(danale));
    QCOMPARE(StoredOrgOf(devId), 0);
    tree.slot_drag(tree.GroupItem(yard), tree.GroupItem(danale));
    ORGINFO org;
    QCOMPARE(CDataCenter::GetInstance()->GetOrg(yard, &org), 0);
    QCOMPARE(org.OrgID, 0);
    // A cloud account's device stays in its group.
    tree.slot_drag(tree.DeviceItem(cloudDevice), tree.GroupItem(yard));
    QCOMPARE(StoredOrgOf(cloudDevice), danale);
    // The root still takes drops while the cloud group exists.
    tree.slot_drag(tree.DeviceItem(devId), tree.GroupItem(yard));
    QCOMPARE(StoredOrgOf(devId), yard);
}

QTEST_MAIN(tst_OrgTreeMoves)
#include "tst_orgtreemoves.moc"
