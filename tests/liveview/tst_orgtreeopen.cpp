// Opening the organisation tree's items in the page's windows on a throw-away store: the stream
// each channel gets, the questions before a recording or a tour is disturbed, cameras and
// recorders dropped as devices, alarm outputs switched, and double-clicks; seen in what the
// tree posts to the logic.

#include "CDeviceHandle.h"
#include "CDeviceTreeWidget.h"
#include "ConfigureMessages.h"
#include "ModalAnswer.h"
#include "OrgTreeFixture.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"
#include "WndKind.h"

#include <QTest>

#include <memory>

namespace {

// One posted open request, cut down to the fields the tests compare. Opens() fills it by position,
// so the order of the fields must match its push_back.
struct Open
{
    int devId;
    int channel;
    int stream;
    // Page times 1000 plus the window's index: window 6 of the tree on page 1 is 1006.
    int wndNo;
    int openArg;
};

const char kRecordQuestion[] = "LiveView.This operation will stop local record,continue or not?";
const char kPollQuestion[] = "LiveView.The window is polling now,the operation will stop polling until you close "
                             "the window again,continue or not?";

// Answers every message box with OK or Cancel and keeps the texts in order.
class Answers : public ModalAnswer<CInformation>
{
public:
    // The lambda is handed to the base before texts exists, so it may only run once the
    // constructor is done. It reads the label before it answers, which records the text for OK and
    // Cancel alike.
    explicit Answers(bool ok)
        : ModalAnswer<CInformation>([this, ok](CInformation* box) {
            texts << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
            if (ok)
                box->btnOk_click();
            else
                box->reject();
        })
    {
    }
    QStringList texts;
};

// Expected texts go through the same translation lookup as in the other tree tests, so a
// comparison does not depend on the wording of one language.
QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// Qt Test runs init and cleanup around every data row, not just once per test function, so each
// row starts with its own store and message record.
class tst_OrgTreeOpen : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void streamChoice_data();
    void streamChoice();
    void dropMovesTheActiveWindow_data();
    void dropMovesTheActiveWindow();
    void openChannelClosesEverywhere();
    void questions_data();
    void questions();
    void recorderOnlyLogsIn();
    void alarmOutputSwitches_data();
    void alarmOutputSwitches();
    void doubleClick();

private:
    std::vector<Open> Opens() const;
    int Count(int msgId) const;
    void SetPlaying(int devId, int channel);

    std::unique_ptr<OrgTreeFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
};

void tst_OrgTreeOpen::init()
{
    m_store = std::make_unique<OrgTreeFixture>();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    CGlobalContext* const context = m_store->Context();
    // streamChoice, questions and doubleClick write to these context fields. Zeroing them here
    // keeps a test from depending on which one ran before it.
    context->m_nLiveShowMode = 0;
    context->m_nTourRunning = 0;
    for (int& active : context->m_nActiveLiveWnd)
        active = 0;
}

void tst_OrgTreeOpen::cleanup()
{
    // Windows that a test marked as playing, recording or touring are reset while m_store still
    // exists, because the context is reached through it.
    for (int page = 0; page < CGlobalContext::LIVE_PAGES; ++page) {
        for (int w = 0; w < CGlobalContext::LIVE_WNDS_PER_PAGE; ++w)
            m_store->Context()->GetLiveWndInfo(page, w)->Reset();
    }
    // The handler is a singleton and would outlive the test. It goes first, then the message
    // recorder and the store, the reverse of the order in init.
    CDeviceHandle::ReleaseInstance();
    m_calls.reset();
    m_store.reset();
}

// Returns the open requests in the order they were posted since the recorder was last cleared. The
// id is checked before ReadMsg, because the id decides which struct the payload holds.
std::vector<Open> tst_OrgTreeOpen::Opens() const
{
    std::vector<Open> opens;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId != MSG_REALPLAY_OPEN)
            continue;
        const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(message);
        opens.push_back({open.deviceId, open.channel, open.streamType, open.wndNo, open.openArg});
    }
    return opens;
}

// Each comparison adds 1 or 0, so the sum is the number of posted messages with this id.
int tst_OrgTreeOpen::Count(int msgId) const
{
    int count = 0;
    for (const Inner_Msg_t& message : m_calls->Posted())
        count += message.nMsgId == msgId;
    return count;
}

// Marks the channel as streaming in the store only. No window is touched and nothing is opened, so
// a test that needs a playing window has to set that up itself.
void tst_OrgTreeOpen::SetPlaying(int devId, int channel)
{
    CHANNELSTATEINFO state;
    state.nStreamOpen = 1;
    state.nStreamType = 2;
    m_store->Store()->SetChannelState(MakeChannelKey(devId, channel), state);
}

// The rows fix an order of precedence. For a channel item, the remote-control channel and factory
// 4 give stream 1, then P2P gives stream 2, all with autoSwitch 0. Otherwise the show mode
// decides: 2 in the grid, 1 for one cell or an enlarged cell, with autoSwitch 1. For a camera
// dropped as a device, P2P comes before factory 4.
void tst_OrgTreeOpen::streamChoice_data()
{
    QTest::addColumn<bool>("asDevice");
    QTest::addColumn<int>("devType");
    QTest::addColumn<int>("devFac");
    QTest::addColumn<int>("bIp");
    QTest::addColumn<int>("showMode");
    QTest::addColumn<bool>("remoteChannel");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("autoSwitch");
    QTest::newRow("channel, grid") << false << 1 << 0 << 0 << 0 << false << 2 << 1;
    QTest::newRow("channel, one cell") << false << 1 << 0 << 0 << 1 << false << 1 << 1;
    QTest::newRow("channel, enlarged cell") << false << 1 << 0 << 0 << 2 << false << 1 << 1;
    // Show mode 1 alone would give stream 1; P2P keeps the channel on stream 2 and turns
    // autoSwitch off.
    QTest::newRow("channel, P2P") << false << 1 << 0 << 3 << 1 << false << 2 << 0;
    QTest::newRow("channel, factory 4") << false << 1 << 4 << 0 << 0 << false << 1 << 0;
    QTest::newRow("channel, factory 4, P2P") << false << 1 << 4 << 3 << 0 << false << 1 << 0;
    QTest::newRow("remote-control channel") << false << 1 << 0 << 3 << 0 << true << 1 << 0;
    QTest::newRow("camera, grid") << true << 2 << 0 << 0 << 0 << false << 2 << 1;
    QTest::newRow("camera type 3, one cell") << true << 3 << 0 << 0 << 1 << false << 1 << 1;
    QTest::newRow("camera, factory 4") << true << 2 << 4 << 0 << 0 << false << 1 << 0;
    // Compare with the next row: the same factory and P2P values give stream 2 for the camera as a
    // device, but stream 1 for its channel item.
    QTest::newRow("camera, factory 4, P2P") << true << 2 << 4 << 3 << 1 << false << 2 << 0;
    QTest::newRow("camera channel, factory 4, P2P") << false << 2 << 4 << 3 << 0 << false << 1 << 0;
}

void tst_OrgTreeOpen::streamChoice()
{
    QFETCH(bool, asDevice);
    QFETCH(int, devType);
    QFETCH(int, devFac);
    QFETCH(int, bIp);
    QFETCH(int, showMode);
    QFETCH(bool, remoteChannel);
    QFETCH(int, stream);
    QFETCH(int, autoSwitch);
    // A recorder of two channels and a remote-control channel, or a camera.
    const int devId = m_store->AddDevice("dev", 0, {devType, devType == 1 ? 2 : 1, 1, 0, devFac, bIp, 0, true});
    m_store->Context()->m_nLiveShowMode = showMode;
    COrganizationswnd tree(1, nullptr);
    QTreeWidgetItem* const device = tree.DeviceItem(devId);
    QVERIFY(device);
    QTreeWidgetItem* item = device;
    if (!asDevice) {
        // A camera shows no channel children: its channel item comes from a group of channels.
        auto* channel = new COrgTreeItem(NODE_CHANNEL, devId, remoteChannel ? 2 : 0);
        // The device item takes ownership of the new child and deletes it along with the tree.
        // Number 2 is the remote-control channel, since the recorder's two ordinary channels are 0
        // and 1.
        device->addChild(channel);
        item = channel;
    }
    tree.slot_DragEvent(item, 6);
    const std::vector<Open> opens = Opens();
    QCOMPARE(int(opens.size()), 1);
    QCOMPARE(opens[0].devId, devId);
    QCOMPARE(opens[0].channel, remoteChannel ? 2 : 0);
    QCOMPARE(opens[0].wndNo, 1006);
    QCOMPARE(opens[0].stream, stream);
    QCOMPARE(opens[0].openArg, autoSwitch);
}

void tst_OrgTreeOpen::dropMovesTheActiveWindow_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("next");
    QTest::newRow("first") << 0 << 1;
    QTest::newRow("middle") << 40 << 41;
    // Window 74 is the last one, so the active window wraps to 0 and the announced number is 3000,
    // not 3075.
    QTest::newRow("last") << 74 << 0;
}

void tst_OrgTreeOpen::dropMovesTheActiveWindow()
{
    QFETCH(int, window);
    QFETCH(int, next);
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(3, nullptr);
    // The device has no remote-control channel or alarm output, so child 2 is channel 2. For
    // window 40 the open goes to 3040 and the active window becomes 3041.
    tree.slot_DragEvent(tree.DeviceItem(devId)->child(2), window);
    QCOMPARE(int(Opens().size()), 1);
    QCOMPARE(Opens()[0].wndNo, 3000 + window);
    QCOMPARE(m_calls->Calls("SetActiceWnd").back().numbers, (QList<qint64>{3000 + next}));
}

// Dropping a channel that is already open closes it instead of opening it a second time. The tree
// belongs to page 0, yet the window on page 1 has to stop too.
void tst_OrgTreeOpen::openChannelClosesEverywhere()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    // The channel plays in window 3 of page 0 and window 9 of page 1.
    for (CPlayWndInfo* wnd : {m_store->Context()->GetLiveWndInfo(0, 3), m_store->Context()->GetLiveWndInfo(1, 9)}) {
        wnd->m_nDevId = devId;
        wnd->m_nChannel = 1;
        wnd->m_nPlayState = PLAY_LIVE;
        wnd->m_bOpened = 1;
    }
    // The store must also show the stream as open, to agree with the two windows prepared above.
    SetPlaying(devId, 1);
    m_calls->Clear();
    tree.slot_DragEvent(tree.DeviceItem(devId)->child(1), 5);
    QVERIFY(Opens().empty());
    // Both windows of the channel stop.
    QCOMPARE(Count(MSG_REALPLAY_STOP), 2);
    // Nothing was opened in window 5, so the active window must not move on.
    QVERIFY(m_calls->Calls("SetActiceWnd").empty());
}

// A playing channel is about to be closed, so its own recording raises the question; otherwise it
// is the recording of the target window. The tour question comes before the recording one.
void tst_OrgTreeOpen::questions_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("channelRecords");
    QTest::addColumn<bool>("windowRecords");
    QTest::addColumn<bool>("polling");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("opens");
    QTest::addColumn<int>("stops");
    const QStringList record{Tr(kRecordQuestion)};
    const QStringList poll{Tr(kPollQuestion)};
    QTest::newRow("open recording channel, OK") << true << true << false << false << true << record << 0 << 1;
    QTest::newRow("open recording channel, Cancel") << true << true << false << false << false << record << 0 << 0;
    QTest::newRow("recording window, OK") << false << false << true << false << true << record << 1 << 0;
    QTest::newRow("recording window, Cancel") << false << false << true << false << false << record << 0 << 0;
    // Both questions appear, the tour first, and the single open follows only after both are
    // answered with OK.
    QTest::newRow("polling and recording, OK") << false << false << true << true << true << poll + record << 1 << 0;
    // Cancel at the tour question ends the drop: no second question, no open and no stop.
    QTest::newRow("polling, Cancel") << false << true << false << true << false << poll << 0 << 0;
    QTest::newRow("nothing to ask") << false << false << false << false << true << QStringList() << 1 << 0;
}

void tst_OrgTreeOpen::questions()
{
    QFETCH(bool, playing);
    QFETCH(bool, channelRecords);
    QFETCH(bool, windowRecords);
    QFETCH(bool, polling);
    QFETCH(bool, ok);
    QFETCH(QStringList, asked);
    QFETCH(int, opens);
    QFETCH(int, stops);
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    if (playing) {
        // The channel is opened through the handler in window 11, away from the drop target 4, so
        // the drop has a real entry to stop.
        CDeviceHandle::GetInstance()->OpenRealPlay(devId, 2, 2, 11, 1, 1, 0, 0, 0, 0);
        SetPlaying(devId, 2);
    }
    if (channelRecords)
        m_store->Store()->SetChannelRecording(MakeChannelKey(devId, 2), true);
    CPlayWndInfo* const target = m_store->Context()->GetLiveWndInfo(0, 4);
    target->m_bRecording = windowRecords ? 1 : 0;
    // The tour case needs both marks: the window's kind and the running flag in the context.
    target->m_nWndKind = polling ? WND_KIND_TOUR : 0;
    m_store->Context()->m_nTourRunning = polling ? 1 : 0;
    // The preparation may have posted an open of its own; clearing leaves only what the drop
    // causes.
    m_calls->Clear();
    // Has to exist before the drop, because the boxes are modal and would otherwise wait for a
    // user.
    Answers answers(ok);
    tree.slot_DragEvent(tree.DeviceItem(devId)->child(2), 4);
    QCOMPARE(answers.texts, asked);
    QCOMPARE(int(Opens().size()), opens);
    QCOMPARE(Count(MSG_REALPLAY_STOP), stops);
    // The active window moves once for each open and stays put when the drop was cancelled or
    // closed a channel.
    QCOMPARE(int(m_calls->Calls("SetActiceWnd").size()), opens);
}

// A recorder dropped as a whole has no single channel to show, so the drop only posts a login
// request and leaves the windows and the active window alone.
void tst_OrgTreeOpen::recorderOnlyLogsIn()
{
    const int devId = m_store->AddDevice("nvr", 0, {4, 8, 0, 0, 0, 0, 0, false});
    COrganizationswnd tree(0, nullptr);
    tree.slot_DragEvent(tree.DeviceItem(devId), 2);
    QVERIFY(Opens().empty());
    QCOMPARE(Count(MSG_LOGIN_DEVICE), 1);
    // A device with a status (here: logging in) is left alone.
    m_calls->Clear();
    m_store->Store()->SetDeviceStatus(devId, 3);
    tree.slot_DragEvent(tree.DeviceItem(devId), 2);
    QCOMPARE(int(m_calls->Posted().size()), 0);
    QVERIFY(m_calls->Calls("SetActiceWnd").empty());
}

void tst_OrgTreeOpen::alarmOutputSwitches_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("on");
    QTest::newRow("off switches on") << 0 << true;
    QTest::newRow("on switches off") << 1 << false;
}

void tst_OrgTreeOpen::alarmOutputSwitches()
{
    QFETCH(int, state);
    QFETCH(bool, on);
    const int devId = m_store->AddDevice("dvr", 0, {1, 2, 0, 2, 3, 0, 0, true});
    COrganizationswnd tree(0, nullptr);
    // Children 0 and 1 are the channels, 2 and 3 the alarm outputs, so child 3 is output 1. The
    // kind is checked before NodeOf treats the item as a tree node.
    QTreeWidgetItem* const output = tree.DeviceItem(devId)->child(3);
    QCOMPARE(OrgTreeFixture::Kind(output), int(NODE_ALARM_OUT));
    // The request asks for the opposite of this state. Posting it does not change the item, so the
    // drop and the double-click below both ask for the same value.
    COrgTreeItem::NodeOf(output)->state = state;
    // A drop and a double-click do the same.
    tree.slot_DragEvent(output, 9);
    tree.Tree()->setCurrentItem(output);
    tree.OnNMDblclkTree1(tree.Tree()->currentIndex());
    int switches = 0;
    for (const Inner_Msg_t& message : m_calls->Posted()) {
        if (message.nMsgId != MSG_CFG_SET_ALARM_OUTPUT)
            continue;
        ++switches;
        const CfgAlarmOutputMsg request = ReadMsg<CfgAlarmOutputMsg>(message);
        QCOMPARE(request.deviceId, devId);
        QCOMPARE(request.output, 1);
        QCOMPARE(request.on, on);
    }
    // One request from the drop and one from the double-click.
    QCOMPARE(switches, 2);
    QVERIFY(Opens().empty());
    QVERIFY(m_calls->Calls("SetActiceWnd").empty());
}

void tst_OrgTreeOpen::doubleClick()
{
    const int devId = m_store->AddDevice("dvr", 0, {1, 4, 0, 0, 0, 0, 0, true});
    COrganizationswnd tree(2, nullptr);
    // A double-click names no window, so the page's active one is used: 7 on page 2 gives 2007,
    // and 2008 becomes active afterwards.
    m_store->Context()->m_nActiveLiveWnd[2] = 7;
    QTreeWidgetItem* const device = tree.DeviceItem(devId);
    tree.Tree()->setCurrentItem(device->child(1));
    // An index other than the current one does nothing.
    tree.OnNMDblclkTree1(tree.Tree()->indexFromItem(device->child(3)));
    QVERIFY(m_calls->Posted().empty());
    tree.OnNMDblclkTree1(tree.Tree()->currentIndex());
    QCOMPARE(int(Opens().size()), 1);
    QCOMPARE(Opens()[0].channel, 1);
    QCOMPARE(Opens()[0].wndNo, 2007);
    QCOMPARE(m_calls->Calls("SetActiceWnd").back().numbers, (QList<qint64>{2008}));
}

QTEST_MAIN(tst_OrgTreeOpen)
#include "tst_orgtreeopen.moc"
