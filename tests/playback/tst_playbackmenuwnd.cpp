// The playback side panel in both modes: its tree following the device broadcasts, the
// Playback right and channel names, the nine checked channels, and its search: refusals, device
// queries one after the other, picture codes, the local index search and time-play requests.

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CRecordFileStore.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "ORGINFO.h"
#include "HandlerStoreFixture.h"
#include "../widgets/ModalAnswer.h"
#include "PlaybackMessages.h"
#include "RecordingMainWindowCalls.h"
#include "SdkRecords.h"
#include "TreeItemRoles.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A non-zero LoginHandle marks a device as logged in and 0 marks it as logged out, so the tests
// log a device in or out by writing this field before they send the matching broadcast.
constexpr int kLogin = 7;

// The shared calendar day matters because a device search takes a range within one day. At(8, 0)
// to At(9, 0) passes, while At(23, 0) to At(1, 0).addDays(1) crosses midnight and serves as a
// refusal case.
QDateTime At(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second));
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each data row, so the members
// below are built anew for every run. The panels are locals of the tests and are gone before
// cleanup() takes away the handle and the store they point to.
class tst_PlaybackMenuwnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treeFollowsBroadcasts_data();
    void treeFollowsBroadcasts();
    void treeFollowsGroupBroadcasts_data();
    void treeFollowsGroupBroadcasts();
    void channelsNeedThePlaybackRight_data();
    void channelsNeedThePlaybackRight();
    void tenthCheckEvictsTheFirst();
    void severalCheckedChannelsAreReported();
    void fewerChannelsLeaveTheCheckedList();
    void recordAndPictureCodes();
    void refusals_data();
    void refusals();
    void checkedChannelsAreQueriedInTurn();
    void pictureSearchCodes_data();
    void pictureSearchCodes();
    void localSearch();
    void timePlayRequests();

private:
    int AddDevice(const char* name, int channels, bool loggedIn, int orgId = 0);
    // Mode 0 builds the device panel, whose channels carry check boxes and whose search posts
    // queries; mode 1 builds the local panel, which searches the record index for the current tree
    // item.
    std::unique_ptr<CPlaybackMenuwnd> Panel(int mode);
    // The tree's items below the root: "device" or "device/channel" texts, in order.
    static QStringList Items(const QTreeWidget* tree);
    // The channel counts from zero, although generated labels count from one. The result is null
    // when the tree holds no such channel, which the tests also use to prove that an item has
    // gone.
    QTreeWidgetItem* ChannelItem(CPlaybackMenuwnd& panel, int devId, int channel) const;
    void SetRange(CPlaybackMenuwnd& panel, const QDateTime& from, const QDateTime& to);
    std::vector<Inner_Msg_t> Queries() const;

    // The handle is given a raw pointer to the store, and both work with the context, so init()
    // creates these four from top to bottom and cleanup() resets them from bottom to top.
    std::unique_ptr<HandlerStoreFixture> m_fixture;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
};

// The fixture comes first because the context is used right after it. The recorder has to exist
// before a panel searches, since Queries() reads the posted messages back from it.
void tst_PlaybackMenuwnd::init()
{
    m_fixture = std::make_unique<HandlerStoreFixture>();
    // With this entry the tests see every channel of their devices in the tree.
    // channelsNeedThePlaybackRight replaces the whole map to get rights for single channels.
    CGlobalContext::GetInstance()->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_store = std::make_unique<CPlaybackData>();
    PlaybackHandleServices services;
    services.context = CGlobalContext::GetInstance();
    services.playbackData = m_store.get();
    // The handle's clock stands still at 0, so nothing it does in these tests depends on how long
    // a run takes.
    services.clock_s = [] { return 0LL; };
    m_handle = std::make_unique<CPlaybackHandle>(services);
}

// The record index is reached through GetInstance() and is not a member, so it needs its own
// release; otherwise the 330 entries of localSearch could still be there for a later test. The
// handle goes before the store because it holds a pointer to it.
void tst_PlaybackMenuwnd::cleanup()
{
    CRecordFileStore::ReleaseInstance();
    m_handle.reset();
    m_store.reset();
    m_mainWindow.reset();
    m_fixture.reset();
}

// Registers a device and returns the id that the broadcasts and the tree items refer to. An orgId
// of 0 puts it directly below the root of the tree; another value names the group it belongs to.
int tst_PlaybackMenuwnd::AddDevice(const char* name, int channels, bool loggedIn, int orgId)
{
    static int port = 31000;
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, QByteArray("10.0.0.") + QByteArray::number(port % 200));
    device.Port = ++port;
    device.OrgID = orgId;
    device.TotalChannel = channels;
    device.DevType = 1;
    const int id = CDataCenter::GetInstance()->AddDevice(&device);
    // The login state is written to the device the data center hands out for this id, not to the
    // local record above, because the panels look devices up by id. If the device could not be
    // stored, the reference is empty and is left alone.
    const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(id));
    if (stored)
        stored->LoginHandle = loggedIn ? kLogin : 0;
    return id;
}

// The panel has no parent widget, so the returned pointer is its sole owner. Let it go out of
// scope inside the test, since it works on m_handle and m_store until then.
std::unique_ptr<CPlaybackMenuwnd> tst_PlaybackMenuwnd::Panel(int mode)
{
    return std::make_unique<CPlaybackMenuwnd>(nullptr, mode, m_handle.get(), m_store.get());
}

// Walks the tree depth first and lists a parent before its children, so one list comparison checks
// nesting, order and labels together. A device "site/gamma" with one channel gives "site/gamma"
// followed by "site/gamma/" and the channel's label.
QStringList tst_PlaybackMenuwnd::Items(const QTreeWidget* tree)
{
    QStringList items;
    // The lambda calls itself, which needs a named std::function captured by reference; an auto
    // lambda could not refer to itself here.
    const std::function<void(const QTreeWidgetItem*, const QString&)> walk = [&](const QTreeWidgetItem* item,
                                                                                  const QString& prefix) {
        for (int i = 0; i < item->childCount(); ++i) {
            const QTreeWidgetItem* child = item->child(i);
            const QString path = prefix.isEmpty() ? child->text(0) : prefix + QLatin1Char('/') + child->text(0);
            items << path;
            walk(child, path);
        }
    };
    // The walk starts at the children of the top-level items with an empty prefix, so the root's
    // own text appears in no path.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return items;
}

// Finds a channel by the data roles of its item and not by its label, so it works with device
// names, generated names and translated words alike.
QTreeWidgetItem* tst_PlaybackMenuwnd::ChannelItem(CPlaybackMenuwnd& panel, int devId, int channel) const
{
    QTreeWidgetItemIterator it(panel.Tree());
    for (; *it; ++it) {
        // The kind is tested as well because toInt() turns a missing value into 0, and a group or
        // device item could otherwise pass for channel 0.
        if ((*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL &&
            (*it)->data(0, TREE_DEVICE_ROLE).toInt() == devId && (*it)->data(0, TREE_ID_ROLE).toInt() == channel)
            return *it;
    }
    return nullptr;
}

// Expects both times on the same day. Setting one edit can pull the other along to its day, so a
// range over midnight cannot be set this way; refusals() blocks the signals of the edits for that.
void tst_PlaybackMenuwnd::SetRange(CPlaybackMenuwnd& panel, const QDateTime& from, const QDateTime& to)
{
    panel.findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditFinish"))->setDateTime(to);
    panel.findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditStart"))->setDateTime(from);
    // The day follows from one edit to the other; the times are set again.
    panel.findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditFinish"))->setDateTime(to);
}

// Returns the queries posted since init() in their order, as the recorder is not cleared in
// between. The last one is therefore the newest, and the size tells how many searches have
// started.
std::vector<Inner_Msg_t> tst_PlaybackMenuwnd::Queries() const
{
    std::vector<Inner_Msg_t> queries;
    for (const Inner_Msg_t& message : m_mainWindow->Posted()) {
        if (message.nMsgId == MSG_PLAYBACK_QUERY)
            queries.push_back(message);
    }
    return queries;
}

void tst_PlaybackMenuwnd::treeFollowsBroadcasts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("atStart");
    QTest::addColumn<QStringList>("afterLogin");
    QTest::addColumn<QStringList>("afterLogout");
    QTest::addColumn<QStringList>("afterRename");
    QTest::addColumn<QStringList>("afterDelete");

    // A generated label is the translated word followed by the channel number plus one, so channel
    // 0 ends in "1".
    const QString ch1 = TranslateKey(QStringLiteral("PlayBack.Channel")) + QStringLiteral("1");
    const QStringList a = {QStringLiteral("alpha"), QStringLiteral("alpha/") + ch1};
    const QStringList b = {QStringLiteral("beta"), QStringLiteral("beta/") + ch1};
    // A device without a name is shown by its address, which is what beta turns into when the test
    // empties its name.
    const QStringList bByAddress = {QStringLiteral("10.0.0.1"), QStringLiteral("10.0.0.1/") + ch1};
    // The device panel shows logged-in devices: alpha at first, beta from its login on, and alpha
    // no longer after its logout. The local panel lists both from the start, whatever their login
    // state, so a login or a logout changes nothing there.
    QTest::newRow("device panel") << 0 << a << a + b << b << bByAddress << QStringList();
    QTest::newRow("local panel") << 1 << a + b << a + b << a + b << a + bByAddress << a;
}

// Leads two devices through login, logout, renaming and deletion and compares the whole tree after
// each step. The broadcasts carry little more than an id, so the test changes the stored device
// first and then tells the panel, which reads the new state itself.
void tst_PlaybackMenuwnd::treeFollowsBroadcasts()
{
    QFETCH(int, mode);
    QFETCH(QStringList, atStart);
    QFETCH(QStringList, afterLogin);
    QFETCH(QStringList, afterLogout);
    QFETCH(QStringList, afterRename);
    QFETCH(QStringList, afterDelete);

    const int alpha = AddDevice("alpha", 1, true);
    const int beta = AddDevice("beta", 1, false);
    CDeviceBroadcasts* const broadcasts = CDeviceBroadcasts::GetInstance();
    const auto panel = Panel(mode);
    QCOMPARE(Items(panel->Tree()), atStart);

    DeviceRef(CDataCenter::GetInstance()->GetDevice(beta))->LoginHandle = kLogin;
    emit broadcasts->sig_LoginDevice(beta);
    QCOMPARE(Items(panel->Tree()), afterLogin);

    // Alpha is checked so that its logout also has to clear the checked list. An entry left behind
    // there would point to a tree item that no longer exists.
    if (mode == 0)
        ChannelItem(*panel, alpha, 0)->setCheckState(0, Qt::Checked);
    DeviceRef(CDataCenter::GetInstance()->GetDevice(alpha))->LoginHandle = 0;
    emit broadcasts->sig_LogoutDevice(alpha, 0);
    if (mode == 0)
        QVERIFY(panel->CheckedItems().isEmpty());
    // Logged in again in the local panel, the device is not added twice.
    if (mode == 1)
        emit broadcasts->sig_LoginDevice(alpha);
    QCOMPARE(Items(panel->Tree()), afterLogout);

    {
        // The reference is held in a block of its own, so it is given back before the broadcast
        // makes the panel look at the same device.
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(beta));
        device->DevName[0] = '\0';
        CopyFixedText(device->Adress, "10.0.0.1");
    }
    emit broadcasts->sig_UpdateDevice(beta);
    QCOMPARE(Items(panel->Tree()), afterRename);

    // Here the order is turned round: the panel hears of the deletion while the device is still
    // stored, and the store drops it afterwards.
    emit broadcasts->sig_DelDevice(beta, 0);
    CDataCenter::GetInstance()->DeleteDevice(beta);
    QCOMPARE(Items(panel->Tree()), afterDelete);
}

void tst_PlaybackMenuwnd::treeFollowsGroupBroadcasts_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("device panel") << 0;
    QTest::newRow("local panel") << 1;
}

// Checks that groups can be added, renamed, moved and deleted with devices in them. The final tree
// has to be the same in both modes; they differ in the broadcast that brings a new device.
void tst_PlaybackMenuwnd::treeFollowsGroupBroadcasts()
{
    QFETCH(int, mode);
    const QString ch1 = TranslateKey(QStringLiteral("PlayBack.Channel")) + QStringLiteral("1");
    CDeviceBroadcasts* const broadcasts = CDeviceBroadcasts::GetInstance();
    CDataCenter* const store = CDataCenter::GetInstance();
    const int alpha = AddDevice("alpha", 1, true);
    const auto panel = Panel(mode);

    ORGINFO site;
    CopyFixedText(site.OrgName, "site");
    const int siteId = store->AddOrg(&site);
    QVERIFY(siteId > 0);
    emit broadcasts->sig_AddGroupOrg(siteId);
    const int gamma = AddDevice("gamma", 1, true, siteId);
    // The device panel learns of a device at its login, the local panel when it is added.
    if (mode == 0)
        emit broadcasts->sig_LoginDevice(gamma);
    else
        emit broadcasts->sig_AddDevice(gamma);
    QCOMPARE(Items(panel->Tree()), (QStringList{QStringLiteral("alpha"), QStringLiteral("alpha/") + ch1,
                                                QStringLiteral("site"), QStringLiteral("site/gamma"),
                                                QStringLiteral("site/gamma/") + ch1}));

    ORGINFO renamed;
    // GetOrg fills the copy and returns 0 on success. Starting from the stored record and changing
    // just the name keeps its id and the other fields for ModifyOrg.
    QCOMPARE(store->GetOrg(siteId, &renamed), 0);
    CopyFixedText(renamed.OrgName, "yard");
    QCOMPARE(store->ModifyOrg(renamed), 0);
    emit broadcasts->sig_EditGroupOrg(siteId);
    // The move follows from the two ids in the broadcast, as alpha's stored group is left
    // untouched here. A moved item is appended to its new parent, which is why alpha stands behind
    // gamma and the group "inner" behind both.
    emit broadcasts->sig_DropDevice(alpha, siteId);
    ORGINFO inner;
    CopyFixedText(inner.OrgName, "inner");
    const int innerId = store->AddOrg(&inner);
    emit broadcasts->sig_AddGroupOrg(innerId);
    emit broadcasts->sig_DropGroup(innerId, siteId);
    QCOMPARE(Items(panel->Tree()),
             (QStringList{QStringLiteral("yard"), QStringLiteral("yard/gamma"), QStringLiteral("yard/gamma/") + ch1,
                          QStringLiteral("yard/alpha"), QStringLiteral("yard/alpha/") + ch1,
                          QStringLiteral("yard/inner")}));

    if (mode == 0)
        ChannelItem(*panel, gamma, 0)->setCheckState(0, Qt::Checked);
    // Deleting the group takes along what was moved into it, so nothing is left below the root.
    // The checked channel of gamma must leave the checked list with its item.
    emit broadcasts->sig_DelGroupOrg(siteId);
    QVERIFY(Items(panel->Tree()).isEmpty());
    QVERIFY(panel->CheckedItems().isEmpty());
}

void tst_PlaybackMenuwnd::channelsNeedThePlaybackRight_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QStringList>("channels");
    const QString word = TranslateKey(QStringLiteral("PlayBack.Channel"));
    QTest::newRow("names from the device") << true << QStringList{QStringLiteral("gate"), QStringLiteral("yard")};
    // Channels 0 and 2 are the ones with the right, hence the labels with 1 and 3. The gap stays
    // visible: the numbers follow the channel, not the position in the tree.
    QTest::newRow("generated names") << false << QStringList{word + QStringLiteral("1"), word + QStringLiteral("3")};
}

// Gives rights to single channels of a 16-channel device and expects the same two channels in both
// panels. Channels without an entry in the map are missing from the tree, just like channel 1 with
// its lesser right.
void tst_PlaybackMenuwnd::channelsNeedThePlaybackRight()
{
    QFETCH(bool, named);
    QFETCH(QStringList, channels);
    const int devId = AddDevice("nvr", 16, true);
    // The first arg() fills in the device and leaves %2 open, so key.arg(2) gives "5:2" for a
    // device with id 5.
    const QString key = QStringLiteral("%1:%2").arg(devId);
    // Channel 0 and 2 may be played back; 1 only watched live; 3 not at all.
    CGlobalContext::GetInstance()->userChannelRights = {
        {key.arg(0), QStringLiteral("3")}, {key.arg(1), QStringLiteral("1")}, {key.arg(2), QStringLiteral("2")}};
    // Channel 1 gets a name as well, so if it is missing from the tree, that is due to its right
    // and not to an absent name.
    if (named) {
        auto names = std::make_unique<VG_CHANNELNAME_CFG>();
        CopyFixedText(names->channels[0].szName, "gate");
        CopyFixedText(names->channels[1].szName, "hall");
        CopyFixedText(names->channels[2].szName, "yard");
        CDataCenter::GetInstance()->SetChannelNameCfg(devId, names.get());
    }
    for (int mode = 0; mode < 2; ++mode) {
        const auto panel = Panel(mode);
        QStringList expected{QStringLiteral("nvr")};
        for (const QString& channel : channels)
            expected << QStringLiteral("nvr/") + channel;
        QCOMPARE(Items(panel->Tree()), expected);
        const QTreeWidgetItem* const item = ChannelItem(*panel, devId, 2);
        QVERIFY(item);
        // Item data for the check state exists just in the device panel, where channels are picked
        // by check boxes. In the local panel the value is invalid and Qt draws no box.
        QCOMPARE(item->data(0, Qt::CheckStateRole).isValid(), mode == 0);
        // A refresh keeps the two items and adds none.
        emit CDeviceBroadcasts::GetInstance()->sig_UpdateDevice(devId);
        QCOMPARE(Items(panel->Tree()), expected);
    }
}

// The panel keeps at most nine checked channels, in the order of checking. Checking 0 to 9 makes
// ten, so channel 0 is unchecked again and the list runs from 1 to 9; unchecking 5 then leaves
// eight.
void tst_PlaybackMenuwnd::tenthCheckEvictsTheFirst()
{
    const int devId = AddDevice("nvr", 12, true);
    const auto panel = Panel(0);
    for (int channel = 0; channel < 10; ++channel)
        ChannelItem(*panel, devId, channel)->setCheckState(0, Qt::Checked);
    const QList<QTreeWidgetItem*> checked = panel->CheckedItems();
    QCOMPARE(checked.size(), 9);
    QCOMPARE(checked.first(), ChannelItem(*panel, devId, 1));
    QCOMPARE(checked.last(), ChannelItem(*panel, devId, 9));
    QCOMPARE(ChannelItem(*panel, devId, 0)->checkState(0), Qt::Unchecked);
    ChannelItem(*panel, devId, 5)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(panel->CheckedItems().size(), 8);
    QVERIFY(!panel->CheckedItems().contains(ChannelItem(*panel, devId, 5)));
}

// The signal reports the step between one and several checked channels, not each click. Checking
// three channels gives one "true" at the second, and going back gives one "false" when a single
// channel is left; the steps between two and three are silent.
void tst_PlaybackMenuwnd::severalCheckedChannelsAreReported()
{
    const int devId = AddDevice("nvr", 4, true);
    const auto panel = Panel(0);
    QSignalSpy several(panel.get(), &CPlaybackMenuwnd::sig_MultiChecked);
    ChannelItem(*panel, devId, 0)->setCheckState(0, Qt::Checked);
    QCOMPARE(several.count(), 0);
    ChannelItem(*panel, devId, 1)->setCheckState(0, Qt::Checked);
    ChannelItem(*panel, devId, 2)->setCheckState(0, Qt::Checked);
    QCOMPARE(several.count(), 1);
    QCOMPARE(several.last().at(0).toBool(), true);
    ChannelItem(*panel, devId, 2)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(several.count(), 1);
    ChannelItem(*panel, devId, 1)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(several.count(), 2);
    QCOMPARE(several.last().at(0).toBool(), false);
}

// The device shrinks from eight channels to four, so channel 6 has to leave both the tree and the
// checked list while channel 1 keeps its item and its check. Five items remain: the device and its
// four channels.
void tst_PlaybackMenuwnd::fewerChannelsLeaveTheCheckedList()
{
    const int devId = AddDevice("nvr", 8, true);
    const auto panel = Panel(0);
    ChannelItem(*panel, devId, 1)->setCheckState(0, Qt::Checked);
    ChannelItem(*panel, devId, 6)->setCheckState(0, Qt::Checked);
    DeviceRef(CDataCenter::GetInstance()->GetDevice(devId))->TotalChannel = 4;
    emit CDeviceBroadcasts::GetInstance()->sig_UpdateDevice(devId);
    QCOMPARE(panel->CheckedItems(), QList<QTreeWidgetItem*>{ChannelItem(*panel, devId, 1)});
    QVERIFY(!ChannelItem(*panel, devId, 6));
    QCOMPARE(Items(panel->Tree()).size(), 5);
}

// Follows the record type through changes of the type box and of the picture button. For one
// channel a picture search stores the recording code plus ten, so the manual code 4 has to arrive
// in the store as 14.
void tst_PlaybackMenuwnd::recordAndPictureCodes()
{
    const int devId = AddDevice("nvr", 1, true);
    const auto panel = Panel(0);
    ChannelItem(*panel, devId, 0)->setCheckState(0, Qt::Checked);
    SetRange(*panel, At(8, 0), At(9, 0));
    auto* const types = panel->findChild<QComboBox*>(QStringLiteral("cmbRecordType"));
    types->setCurrentIndex(1); // timed recordings, code 3
    panel->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    QVERIFY(panel->FillCondition());
    // FillCondition() only prepares the conditions. The condition has no query id until a search
    // starts, so the lookup gives 0.
    QCOMPARE(panel->GetConditionQueryId(0, false), 0);
    types->setCurrentIndex(2); // manual, code 4: stored as its picture code at once
    // Switching to recordings and back must not shift the code a second time: the stored value is
    // 14, not 24.
    panel->findChild<QRadioButton*>(QStringLiteral("rdoRecord"))->click();
    panel->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    MessageBoxAnswer boxes;
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(boxes.Count(), 0);
    Query_Condition_t stored;
    // The search stores its condition under the panel's current query id, and a return value of 0
    // means that it was found. The limit of 320 entries checked below is the one localSearch runs
    // into.
    QCOMPARE(m_store->GetQueryCondition(panel->m_nCurQueryID, &stored), 0);
    QCOMPARE(stored.nRecordType, 14);
    QCOMPARE(int(stored.bPicture), 1);
    QCOMPARE(stored.nMaxCount, 320);
    QCOMPARE(stored.tBegin, int32_t(At(8, 0).toSecsSinceEpoch()));
    QCOMPARE(stored.tEnd, int32_t(At(9, 0).toSecsSinceEpoch()));
}

void tst_PlaybackMenuwnd::refusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QDateTime>("to");
    QTest::addColumn<bool>("checkOne");
    QTest::addColumn<QString>("text");

    // The end has to be later than the start, so equal times are refused too, although the message
    // speaks of an earlier end.
    QTest::newRow("start equal to the end") << 0 << At(8, 0) << At(8, 0) << true
                                            << QStringLiteral("PlayBack.End time earlier than the start time!");
    // These two hours are in the right order but cross midnight, so the rule about the same day
    // refuses them and not the one before.
    QTest::newRow("23:00 to 01:00") << 0 << At(23, 0) << At(1, 0).addDays(1) << true
                                    << QStringLiteral("PlayBack.Start time and end times need to be on the same day!");
    QTest::newRow("nothing checked") << 0 << At(8, 0) << At(9, 0) << false
                                     << QStringLiteral("PlayBack.Please select one channel to search!");
    // A local search needs a channel as the current item; the test selects the channel's parent,
    // which is the device.
    QTest::newRow("local search on a device item") << 1 << At(8, 0) << At(9, 0) << false
                                                   << QStringLiteral("PlayBack.Please select one channel to search!");
}

// Each row breaks one rule and expects exactly one message box with its text. A refused search
// must leave no trace: no query is posted, no search is reported, and the button stays enabled for
// another try.
void tst_PlaybackMenuwnd::refusals()
{
    QFETCH(int, mode);
    QFETCH(QDateTime, from);
    QFETCH(QDateTime, to);
    QFETCH(bool, checkOne);
    QFETCH(QString, text);

    const int devId = AddDevice("nvr", 2, true);
    const auto panel = Panel(mode);
    if (checkOne)
        ChannelItem(*panel, devId, 0)->setCheckState(0, Qt::Checked);
    if (mode == 1)
        panel->Tree()->setCurrentItem(ChannelItem(*panel, devId, 0)->parent());
    QDateTimeEdit* const start = panel->findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditStart"));
    QDateTimeEdit* const finish = panel->findChild<QDateTimeEdit*>(QStringLiteral("dateTimeEditFinish"));
    {
        // The two edits keep one day; an edit of another day is set with the link cut.
        const QSignalBlocker quietStart(start);
        const QSignalBlocker quietFinish(finish);
        start->setDateTime(from);
        finish->setDateTime(to);
    }
    // The answerer has to be in place before the click, because the refusal opens its box while
    // the click is still being handled.
    MessageBoxAnswer boxes;
    QSignalSpy searched(panel.get(), &CPlaybackMenuwnd::sig_Searched);
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(boxes.texts, QStringList{TranslateKey(text)});
    QVERIFY(Queries().empty());
    QVERIFY(searched.isEmpty());
    QVERIFY(panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->isEnabled());
}

// Three checked channels make three queries, but the next one is posted only once the reply to the
// last one calls QueryNextCondition(). The button stays disabled until the last channel is done.
void tst_PlaybackMenuwnd::checkedChannelsAreQueriedInTurn()
{
    const int devId = AddDevice("nvr", 4, true);
    const auto panel = Panel(0);
    QPushButton* const search = panel->findChild<QPushButton*>(QStringLiteral("btnSearch"));
    // The channels are checked out of numerical order to show that the queries follow the order of
    // checking: 2, 0, 3.
    for (int channel : {2, 0, 3})
        ChannelItem(*panel, devId, channel)->setCheckState(0, Qt::Checked);
    SetRange(*panel, At(8, 0), At(9, 0));
    QSignalSpy searched(panel.get(), &CPlaybackMenuwnd::sig_Searched);
    QSignalSpy cleared(panel.get(), &CPlaybackMenuwnd::sig_ClearResult);
    search->click();
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched[0][0].toLongLong(), qint64(devId));
    QCOMPARE(searched[0][1].toInt(), 2);
    QCOMPARE(searched[0][2].toString(), QStringLiteral("2024.03.05 08:00:00-2024.03.05 09:00:00"));
    QCOMPARE(searched[0][3].toInt(), 2);
    // A channel whose query has not started shows nothing yet.
    panel->slot_chanelListChange(ChannelItem(*panel, devId, 3));
    QCOMPARE(cleared.size(), 1);

    QList<int> ids;
    QList<int> channels;
    for (int round = 0; round < 3; ++round) {
        const std::vector<Inner_Msg_t> queries = Queries();
        QCOMPARE(queries.size(), size_t(round + 1));
        const int queryId = ReadMsg<PlaybackQueryMsg>(queries.back()).queryId;
        QCOMPARE(int(panel->m_nCurQueryID), queryId);
        Query_Condition_t stored;
        QCOMPARE(m_store->GetQueryCondition(queryId, &stored), 0);
        QCOMPARE(stored.nQueryID, queryId);
        QCOMPARE(stored.nRecordType, 0);
        ids << queryId;
        channels << stored.nChannel;
        // Lets queued changes of the button run first, so the check sees the state during the
        // search and not one that is about to change.
        QCoreApplication::processEvents();
        QVERIFY(!search->isEnabled());
        // The page's reply handler, on the message pump.
        QThread* const pump = QThread::create([&] { panel->QueryNextCondition(); });
        pump->start();
        QVERIFY(pump->wait(10000));
        delete pump;
        // Covers both outcomes with one sum. After rounds 0 and 1 a further query is posted and
        // the button is still off, giving 2 and 3; after round 2 there are three queries and the
        // enabled button adds one, giving 4.
        QTRY_COMPARE_WITH_TIMEOUT(Queries().size() + (search->isEnabled() ? 1 : 0), size_t(round + 2), 10000);
    }
    QCOMPARE(channels, (QList<int>{2, 0, 3}));
    QVERIFY(ids[0] < ids[1] && ids[1] < ids[2]);
    QVERIFY(search->isEnabled());
    // The first argument is the position in the checked list, not the channel: position 2 belongs
    // to channel 3. A position past the end gives 0.
    QCOMPARE(panel->GetConditionQueryId(2, true), ids[2]);
    QCOMPARE(panel->GetConditionQueryId(3, true), 0);

    QSignalSpy shown(panel.get(), &CPlaybackMenuwnd::sig_chanelListChange);
    panel->slot_chanelListChange(ChannelItem(*panel, devId, 3));
    QCOMPARE(shown.size(), 1);
    // Once its query has run, selecting a channel reports that query's id, so the page can fetch
    // the stored result; before, the same slot cleared the display.
    QCOMPARE(shown[0][4].toInt(), ids[2]);
}

void tst_PlaybackMenuwnd::pictureSearchCodes_data()
{
    QTest::addColumn<int>("checked");
    QTest::addColumn<int>("code");
    QTest::newRow("several channels") << 3 << 9;
    QTest::newRow("one channel") << 1 << 13;
}

// The second entry of the type box has the recording code 3. One checked channel turns it into 13,
// while three checked channels are searched with 9 whatever type is chosen in the box.
void tst_PlaybackMenuwnd::pictureSearchCodes()
{
    QFETCH(int, checked);
    QFETCH(int, code);
    const int devId = AddDevice("nvr", 4, true);
    const auto panel = Panel(0);
    for (int channel = 0; channel < checked; ++channel)
        ChannelItem(*panel, devId, channel)->setCheckState(0, Qt::Checked);
    panel->findChild<QComboBox*>(QStringLiteral("cmbRecordType"))->setCurrentIndex(1);
    panel->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    SetRange(*panel, At(8, 0), At(9, 0));
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    Query_Condition_t stored;
    QCOMPARE(m_store->GetQueryCondition(panel->m_nCurQueryID, &stored), 0);
    QCOMPARE(stored.nRecordType, code);
    QCOMPARE(int(stored.bPicture), 1);
}

// Fills the record index with 330 files, one starting each second from 08:00:00, and searches it
// without a login. It checks the time range, the limit, files missing on disk and the refusal when
// there is no picture.
void tst_PlaybackMenuwnd::localSearch()
{
    const int devId = AddDevice("nvr", 2, false);
    const QString folder = CGlobalContext::GetInstance()->m_strOrgPath + QStringLiteral("/records");
    QDir().mkpath(folder);
    CRecordFileStore* const index = CRecordFileStore::GetInstance();
    for (int i = 0; i < 330; ++i) {
        const QString path = folder + QStringLiteral("/%1.mp4").arg(i);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        Record_File_Info_t entry;
        entry.lDevID = devId;
        entry.nChannel = 1;
        entry.nRecordType = 4;
        entry.tBegin = int32_t(At(8, 0).addSecs(i).toSecsSinceEpoch());
        entry.tEnd = entry.tBegin + 1;
        CopyFixedText(entry.szFileName, path.toUtf8());
        QVERIFY(index->AddFile(entry));
    }
    const auto panel = Panel(1);
    panel->Tree()->setCurrentItem(ChannelItem(*panel, devId, 1));
    SetRange(*panel, At(8, 0), At(8, 0, 5));
    // The index still holds this entry; the search has to notice that the file is gone. The range
    // touches the entries 0 to 5, as the one starting exactly at the end counts too, so five
    // remain.
    QFile::remove(folder + QStringLiteral("/2.mp4"));

    QList<VG_Record_Result_Info> results;
    QList<QList<QByteArray>> names;
    // The slot runs inside the click, so the lists are filled as soon as click() returns. The
    // record pointer kept in results must not be followed later; the names are therefore copied
    // here.
    connect(panel.get(), &CPlaybackMenuwnd::sig_InsertRecords, this, [&](VG_Record_Result_Info result) {
        // Receivers copy during the call.
        results << result;
        QList<QByteArray> copied;
        for (int i = 0; i < result.nTotal; ++i)
            copied << QByteArray(result.pRecords[i].szFileName);
        names << copied;
    });
    QSignalSpy searched(panel.get(), &CPlaybackMenuwnd::sig_Searched);
    QSignalSpy shown(panel.get(), &CPlaybackMenuwnd::sig_ShowSearchResults);
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].nTotal, 5);
    QCOMPARE(results[0].nLastCount, 0);
    QVERIFY(!names[0].contains((folder + QStringLiteral("/2.mp4")).toUtf8()));
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched[0][3].toInt(), 1);
    QCOMPARE(shown.size(), 1);

    // At most 320 entries, whatever the index holds.
    SetRange(*panel, At(8, 0), At(9, 0));
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(results.size(), 2);
    QCOMPARE(results[1].nTotal, 320);

    // No picture: a refusal and nothing shown.
    panel->findChild<QRadioButton*>(QStringLiteral("rdoPicture"))->click();
    MessageBoxAnswer boxes;
    panel->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(boxes.texts, QStringList{TranslateKey(QStringLiteral("PlayBack.There is no picture!"))});
    QCOMPARE(results.size(), 2);
    QCOMPARE(shown.size(), 2);
}

// Checks twelve channels on three devices, each with a stored result, and lets the panel build one
// play request per channel still checked. The limit of nine drops the first three checks, so the
// requests begin with channel 3 of the first device.
void tst_PlaybackMenuwnd::timePlayRequests()
{
    QList<int> devices;
    for (int i = 0; i < 3; ++i)
        devices << AddDevice(QByteArray("nvr") + QByteArray::number(i), 4, true);
    const auto panel = Panel(0);
    // Each result gets its own id, 101 to 112, so none of them replaces another in the store.
    int queryId = 100;
    for (int devId : devices) {
        for (int channel = 0; channel < 4; ++channel) {
            ChannelItem(*panel, devId, channel)->setCheckState(0, Qt::Checked);
            auto* entry = new Record_File_Info_t[1];
            entry[0].lDevID = devId;
            entry[0].nChannel = uint8_t(channel);
            VG_Record_Result_Info result;
            result.nTotal = 1;
            result.pRecords = entry;
            m_store->SetQueryResult(++queryId, &result);
        }
    }
    SetRange(*panel, At(0, 0), At(20, 0));
    Time_Play_Info_t requests[9];
    bool several = false;
    // The three numbers are the time of day to start from. With the range 00:00 to 20:00 a request
    // begins at 00:00, plays from 12:30 and ends at 20:00. The window number stays -1 because the
    // panel does not hand out windows.
    QCOMPARE(panel->BuildTimePlayRequests(requests, 12, 30, 0, &several), 9);
    QVERIFY(several);
    QCOMPARE(requests[0].lDevID, devices[0]);
    QCOMPARE(requests[0].nChannel, 3); // the twelve checks kept the last nine
    QCOMPARE(requests[8].lDevID, devices[2]);
    QCOMPARE(requests[8].nChannel, 3);
    QCOMPARE(requests[4].tBegin, int32_t(At(0, 0).toSecsSinceEpoch()));
    QCOMPARE(requests[4].tPlay, int32_t(At(12, 30).toSecsSinceEpoch()));
    QCOMPARE(requests[4].tEnd, int32_t(At(20, 0).toSecsSinceEpoch()));
    QCOMPARE(requests[4].nWndNo, -1);

    MessageBoxAnswer boxes;
    // 20:00:00 is the end of the range itself, and nothing is left to play from there, so the
    // panel refuses it with a box and builds no request.
    QCOMPARE(panel->BuildTimePlayRequests(requests, 20, 0, 0, &several), 0);
    QCOMPARE(boxes.texts, QStringList{TranslateKey(QStringLiteral("PlayBack.The set time is error!"))});
}

QTEST_MAIN(tst_PlaybackMenuwnd)
#include "tst_playbackmenuwnd.moc"
