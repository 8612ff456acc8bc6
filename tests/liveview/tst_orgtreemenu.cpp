// The organisation tree's menu on a throw-away store: the entries by node kind, login status,
// SDK factory, address kind, camera or recorder and the remote-configuration right; and the
// actions, seen in what they post to the logic.

#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "CInformation.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Codes = QList<int>;

Codes CodesOf(QMenu* menu)
{
    Codes codes;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>())
        codes << action->data().toInt();
    return codes;
}

struct Open
{
    int devId;
    int channel;
    int stream;
    int wndNo;
};

} // namespace

class tst_OrgTreeMenu : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void deviceMenu_data();
    void deviceMenu();
    void groupMenus();
    void channelMenu();
    void mainThenExternStream();
    void talkWithASecondDevice();
    void openAllWrapsOnTheScreen();
    void openAllMainStopsAtTheLastWindow();
    void syncTimeAndLogin();

private:
    std::vector<Open> Opens() const;
    int Stops(int devId) const;
    void Choose(COrganizationswnd& tree, QTreeWidgetItem* item, int code);

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_OrgTreeMenu::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    m_store->Context()->m_nLiveSplit = 4;
    m_store->Context()->m_nActiveLiveWnd[0] = 0;
    m_store->Context()->m_nTalkingDevice = 0;
}

void tst_OrgTreeMenu::cleanup()
{
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

std::vector<Open> tst_OrgTreeMenu::Opens() const
{
    std::vector<Open> opens;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId != MSG_REALPLAY_OPEN)
            continue;
        const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(message);
        opens.push_back({open.deviceId, open.channel, open.streamType, open.wndNo});
    }
    return opens;
}

int tst_OrgTreeMenu::Stops(int devId) const
{
    int stops = 0;
    for (const Inner_Msg_t& message : m_calls->Posted())
        stops += message.nMsgId == MSG_REALPLAY_STOP && ReadMsg<RealPlayStopMsg>(message).deviceId == devId;
    return stops;
}

void tst_OrgTreeMenu::Choose(COrganizationswnd& tree, QTreeWidgetItem* item, int code)
{
    std::unique_ptr<QMenu> menu(tree.BuildMenu(item));
    QVERIFY(CodesOf(menu.get()).contains(code));
    tree.Tree()->setCurrentItem(item);
    tree.RunMenuAction(code);
}

void tst_OrgTreeMenu::deviceMenu_data()
{
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("devFac");
    QTest::addColumn<int>("bIp");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("rights");
    QTest::addColumn<int>("talk");
    QTest::addColumn<Codes>("codes");
    QTest::newRow("recorder logged out") << 1 << 0 << 0 << 0 << 64 << 0 << Codes{328};
    QTest::newRow("camera logged out") << 2 << 0 << 0 << 0 << 64 << 0 << Codes{305, 306, 328};
    QTest::newRow("camera factory 12 logged out") << 2 << 12 << 0 << 0 << 64 << 0 << Codes{328};
    QTest::newRow("reconnecting") << 1 << 0 << 0 << 3 << 64 << 0 << Codes{};
    QTest::newRow("recorder, right 6") << 1 << 0 << 0 << 2 << 64 << 1
                                       << Codes{300, 301, 302, 303, 307, 308, 309, 310, 329};
    QTest::newRow("recorder, no right 6") << 1 << 0 << 0 << 2 << 0 << 0 << Codes{301, 303, 307, 308, 309, 310, 329};
    QTest::newRow("camera factory 0") << 2 << 0 << 0 << 2 << 64 << 0 << Codes{300, 301, 305, 306, 329};
    QTest::newRow("camera type 3") << 3 << 0 << 0 << 2 << 64 << 0 << Codes{305, 306, 329};
    QTest::newRow("camera factory 1") << 2 << 1 << 0 << 2 << 64 << 0 << Codes{301, 305, 306, 329};
    QTest::newRow("recorder factory 1") << 1 << 1 << 0 << 2 << 64 << 0 << Codes{329};
    QTest::newRow("recorder factory 3") << 1 << 3 << 0 << 2 << 64 << 0 << Codes{303, 307, 308, 309, 310, 329};
    QTest::newRow("recorder factory 4") << 1 << 4 << 0 << 2 << 64 << 0 << Codes{303, 308, 309, 310, 329};
    QTest::newRow("recorder factory 6") << 1 << 6 << 0 << 2 << 64 << 0 << Codes{307, 308, 309, 310, 329};
    QTest::newRow("recorder factory 10") << 1 << 10 << 0 << 2 << 64 << 0 << Codes{301, 303, 307, 308, 309, 310, 329};
    QTest::newRow("recorder factory 12") << 1 << 12 << 0 << 2 << 64 << 0 << Codes{303, 310, 329};
    QTest::newRow("recorder P2P") << 1 << 0 << 3 << 2 << 64 << 0 << Codes{303, 309, 310, 329};
    QTest::newRow("recorder Danale") << 1 << 0 << 9 << 2 << 64 << 0 << Codes{303, 307, 308, 309, 310, 329};
}

void tst_OrgTreeMenu::deviceMenu()
{
    QFETCH(int, devType);
    QFETCH(int, devFac);
    QFETCH(int, bIp);
    QFETCH(int, status);
    QFETCH(int, rights);
    QFETCH(int, talk);
    QFETCH(Codes, codes);
    const int devId = m_store->AddDevice("dev", 0, {devType, 4, 0, 0, devFac, bIp, talk, status == 2});
    m_store->Store()->SetDeviceStatus(devId, status);
    m_store->Context()->m_nUserRights = rights;
    COrganizationswnd tree(0, nullptr);
    std::unique_ptr<QMenu> menu(tree.BuildMenu(tree.DeviceItem(devId)));
    QCOMPARE(CodesOf(menu.get()), codes);
}

void tst_OrgTreeMenu::groupMenus()
{
    const int site = m_store->AddGroup("site", 0);
    const int cameras = m_store->AddGroup("cameras", 0, 1);
    {
        // Without cloud groups their lookups give 0: the root gets no menu.
        COrganizationswnd tree(0, nullptr);
        QVERIFY(!tree.BuildMenu(tree.GroupItem(0)));
    }
    const int danale = m_store->AddGroup(TranslateKey(QStringLiteral("danale")).toUtf8().constData(), 0);
    const int ali = m_store->AddGroup(TranslateKey(QStringLiteral("AliCloud")).toUtf8().constData(), 0);
    COrganizationswnd tree(0, nullptr);
    std::unique_ptr<QMenu> menu(tree.BuildMenu(tree.GroupItem(site)));
    QCOMPARE(CodesOf(menu.get()), (Codes{319, 321}));
    QVERIFY(!tree.BuildMenu(tree.GroupItem(danale)));
    QVERIFY(!tree.BuildMenu(tree.GroupItem(ali)));
    QVERIFY(tree.GroupItem(cameras));
    QVERIFY(!tree.BuildMenu(tree.GroupItem(cameras)));
}

void tst_OrgTreeMenu::channelMenu()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 1, 3, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* const device = tree.DeviceItem(devId);
    std::unique_ptr<QMenu> channel(tree.BuildMenu(device->child(1)));
    QCOMPARE(CodesOf(channel.get()), (Codes{305, 306}));
    // The alarm output has none.
    QCOMPARE(OrgTreeFixture::Kind(device->child(2)), int(NODE_ALARM_OUT));
    QVERIFY(!tree.BuildMenu(device->child(2)));
}

void tst_OrgTreeMenu::mainThenExternStream()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    QTreeWidgetItem* const channel = tree.DeviceItem(devId)->child(1);
    // Channel 1 plays on the main stream in window 3.
    CDeviceHandle::GetInstance()->OpenRealPlay(devId, 1, 1, 3, 1, 1, 0, 0, 0, 0);
    CHANNELSTATEINFO state;
    state.nStreamOpen = 1;
    state.nStreamType = 1;
    m_store->Store()->SetChannelState(MakeChannelKey(devId, 1), state);
    m_calls->Clear();
    m_store->Context()->m_nActiveLiveWnd[0] = 5;

    Choose(tree, channel, COrganizationswnd::MENU_MAIN_STREAM);
    QCOMPARE(Stops(devId), 1);
    QVERIFY(Opens().empty());
    QVERIFY(m_calls->Calls("SetActiceWnd").empty());

    // The stop's reply leaves the channel closed.
    m_store->Store()->SetChannelState(MakeChannelKey(devId, 1), CHANNELSTATEINFO{});
    Choose(tree, channel, COrganizationswnd::MENU_EXTERN_STREAM);
    const std::vector<Open> opens = Opens();
    QCOMPARE(int(opens.size()), 1);
    QCOMPARE(opens[0].channel, 1);
    QCOMPARE(opens[0].stream, 2);
    QCOMPARE(opens[0].wndNo, 5);
    QCOMPARE(m_calls->Calls("SetActiceWnd").back().numbers, (QList<qint64>{6}));
}

void tst_OrgTreeMenu::talkWithASecondDevice()
{
    const int first = m_store->AddDevice("one", 0, {1, 1, 0, 0, 0, 0, 1, true});
    const int second = m_store->AddDevice("two", 0, {1, 1, 0, 0, 0, 0, 1, true});
    COrganizationswnd tree(0, nullptr);
    m_store->Context()->m_nTalkingDevice = first;
    std::unique_ptr<QMenu> menu(tree.BuildMenu(tree.DeviceItem(first)));
    const int talkEntry = CodesOf(menu.get()).indexOf(COrganizationswnd::MENU_TALK);
    QVERIFY(talkEntry >= 0);
    QCOMPARE(menu->actions().at(talkEntry)->text(), TranslateKey(QStringLiteral("LiveView.StopTalk")));
    Choose(tree, tree.DeviceItem(second), COrganizationswnd::MENU_TALK);
    QStringList talk;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId == MSG_TALK_STOP || message.nMsgId == MSG_TALK_START)
            talk << QStringLiteral("%1 %2").arg(message.nMsgId).arg(ReadMsg<DeviceMsg>(message).deviceId);
    }
    QCOMPARE(talk, (QStringList{QStringLiteral("%1 %2").arg(MSG_TALK_STOP).arg(first),
                                QStringLiteral("%1 %2").arg(MSG_TALK_START).arg(second)}));
    QCOMPARE(m_store->Context()->m_nTalkingDevice, second);
}

void tst_OrgTreeMenu::openAllWrapsOnTheScreen()
{
    const int devId = m_store->AddDevice("nvr", 0, {4, 8, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    QSignalSpy wanted(&tree, &COrganizationswnd::sig_ChangeWndNum);
    // The page would enlarge its split at once.
    connect(&tree, &COrganizationswnd::sig_ChangeWndNum, this, [this](int) { m_store->Context()->m_nLiveSplit = 8; });
    m_store->Context()->m_nActiveLiveWnd[0] = 2;
    Choose(tree, tree.DeviceItem(devId), COrganizationswnd::MENU_OPEN_ALL);
    QCOMPARE(wanted.count(), 1);
    QCOMPARE(wanted.at(0).at(0).toInt(), 8);
    const std::vector<Open> opens = Opens();
    QCOMPARE(int(opens.size()), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(opens[i].channel, i);
        QCOMPARE(opens[i].wndNo, i + 2);
        QCOMPARE(opens[i].stream, 2);
    }
    QCOMPARE(m_calls->Calls("SetActiceWnd").back().numbers, (QList<qint64>{0}));
}

void tst_OrgTreeMenu::openAllMainStopsAtTheLastWindow()
{
    const int devId = m_store->AddDevice("nvr", 0, {4, 8, 0, 0, 0, 0, 0, true});
    m_store->Context()->m_nLiveSplit = 64;
    m_store->Context()->m_nActiveLiveWnd[0] = 70;
    COrganizationswnd tree(0, nullptr);
    Choose(tree, tree.DeviceItem(devId), COrganizationswnd::MENU_OPEN_ALL_MAIN);
    const std::vector<Open> opens = Opens();
    QCOMPARE(int(opens.size()), 5);
    QCOMPARE(opens.back().wndNo, 74);
    QCOMPARE(opens.back().stream, 1);
    QCOMPARE(m_calls->Calls("SetActiceWnd").back().numbers, (QList<qint64>{74}));
}

void tst_OrgTreeMenu::syncTimeAndLogin()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 1, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    Choose(tree, tree.DeviceItem(devId), COrganizationswnd::MENU_SYNC_TIME);
    Choose(tree, tree.DeviceItem(devId), COrganizationswnd::MENU_LOGOUT);
    m_store->SetLoggedIn(devId, false);
    Choose(tree, tree.DeviceItem(devId), COrganizationswnd::MENU_LOGIN);
    QList<int> ids;
    for (const Inner_Msg_t& message : m_calls->Posted())
        ids << message.nMsgId;
    QVERIFY(ids.contains(MSG_CFG_SYNC_TIME));
    QVERIFY(ids.contains(MSG_LOGIN_DEVICE));
    QVERIFY(ids.indexOf(MSG_CFG_SYNC_TIME) < ids.indexOf(MSG_LOGIN_DEVICE));
}

QTEST_MAIN(tst_OrgTreeMenu)
#include "tst_orgtreemenu.moc"
