// The configuration page and its screen host with the real screen library: binding by the
// tree, the summary, the waits for replies (early, foreign, late, missing, nested), the
// preview, relogin and upgrade requests and the upgrade progress.
#include "../data/DataXmlFixture.h"
#include "CDeviceConfig.h"
#include "CDeviceTreeWidget.h"
#include "CHandleRegistry.h"
#include "CLoginDeviceTree.h"
#include "CSubRemoteCfg.h"
#include "ConfigBuffer.h"
#include "ConfigureApi.h"
#include "ConfigureMessages.h"
#include "ConfigureTypes.h"
#include "DeviceRef.h"
#include "DrawBackPair.h"
#include "RealPlayMessages.h"
#include "RecordingMainWindowCalls.h"
#include "TreeItemRoles.h"
#include "WndKind.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>
#include <thread>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_subremotecfg {

using namespace DataXmlText;

namespace {

// Root 0 > A 2; devices 10 and 11 in A, 12 in the root (not logged in).
const QByteArray kDataFile =
    File(20, Org(0, 0, "Root", Org(2, 0, "A")),
         Device(10, 2, "10.0.0.10", 80) + Device(11, 2, "10.0.0.11", 80) + Device(12, 0, "10.0.0.12", 80));

// The main window's posts for the host: each request is numbered and handed to the test's
// answer, which runs inside the post, so an answer may arrive before the post returns.
class PostingWindow : public RecordingMainWindowCalls
{
public:
    // Called on the posting thread. While it is empty a request gets no reply, so a callback that
    // waits for one runs until the host's reply wait is over.
    std::function<void(const Inner_Msg_t&)> answer;

    int PostLogicMsg(Inner_Msg_t& message) override
    {
        // The base class goes first, because it numbers the message and records it: the answer can
        // then read nSeq, and Posted() already holds the request it is answering.
        RecordingMainWindowCalls::PostLogicMsg(message);
        if (answer)
            answer(message);
        // Reports success whatever the answer did; a test makes a request fail through the reply's
        // result or by sending no reply.
        return 0;
    }
};

// A store on kDataFile with devices 10 and 11 logged in, the call log of the screen library,
// and the page.
class PageFixture
{
public:
    // The order matters: the data file must be on disk before LoadAll reads it, and the store must
    // be loaded before the page builds its tree from it. Releasing the store first keeps devices
    // of an earlier test out.
    PageFixture()
    {
        m_tree.WriteConfig("[style]\nstyle=1\n[System]\nLanguage=English\n");
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kDataFile);
        qputenv("NY_CONFIGURE_LOG", m_tree.Root().toLocal8Bit() + "/configure.log");
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        CDataCenter::GetInstance()->LoadAll();
        // Gives device 10 the login handle 110 and device 11 the handle 111. The upgrade progress
        // test relies on 110 being device 10. Device 12 is left out on purpose, as the one that is
        // not logged in.
        for (int id : {10, 11})
            Device(id)->LoginHandle = 100 + id;
        page = std::make_unique<CDeviceConfig>();
        page->resize(800, 500);
        // Long enough that the tests which do send a reply do not run into the limit; the test of
        // the missing reply lowers it to 300.
        host()->SetReplyWait(5000);
        // Drops whatever building the page has logged, so that a test can compare the whole log
        // with the calls it caused itself.
        ClearLog();
    }
    ~PageFixture()
    {
        // The page goes explicitly and first. Left to the member's own destruction it would
        // outlive the store and the global context released below, and the folder of m_tree too,
        // which is declared after it.
        page.reset();
        qunsetenv("NY_CONFIGURE_LOG");
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    // The tests that change several fields keep the reference in a block of its own, so it is gone
    // before the page is asked to work on the same device.
    static DeviceRef Device(int id) { return DeviceRef(CDataCenter::GetInstance()->GetDevice(id)); }
    CSubRemoteCfg* host() const { return page->Host(); }
    QStringList Log() const
    {
        // One entry for each logged call, in the order of the calls; skipping empty parts keeps
        // the final line break from adding an entry, and an emptied log gives an empty list.
        QString text = QString::fromUtf8(m_tree.ReadFile(QStringLiteral("configure.log")));
        return text.split('\n', Qt::SkipEmptyParts);
    }
    void ClearLog() const { m_tree.WriteFile(QStringLiteral("configure.log"), QByteArray()); }
    // Compares the kind as well as the id, since an organisation and a device may bear the same
    // number. Returns null when the tree has no such item.
    QTreeWidgetItem* Item(int kind, qint64 id) const
    {
        for (QTreeWidgetItemIterator it(page->Tree()->TreeWidget()); *it; ++it) {
            if ((*it)->data(0, TREE_KIND_ROLE).toInt() == kind && (*it)->data(0, TREE_ID_ROLE).toLongLong() == id)
                return *it;
        }
        return nullptr;
    }
    int Get(int type, void* buffer) const
    {
        // Enters where the screen library would: a static function that gets the host only as a
        // number. The channel is -1, which the posted request is later expected to carry.
        return CSubRemoteCfg::GetParamCallback(type, -1, 0, buffer, reinterpret_cast<unsigned long>(host()), 0);
    }
    int Set(int type, void* target, char* data, int channel = 0) const
    {
        // The argument order is not that of the get: the host's number comes before the data here,
        // and the target stands where the get has its buffer.
        return CSubRemoteCfg::SetParamCallback(type, channel, target, reinterpret_cast<unsigned long>(host()), data);
    }

    PostingWindow window;
    std::unique_ptr<CDeviceConfig> page;

private:
    FixtureTree m_tree;
};

// Runs on another thread, as the pump would.
void FromPump(const std::function<void()>& work)
{
    // Joining at once makes the work finished when this returns, so lambdas may capture the test's
    // locals by reference. The calling thread is blocked meanwhile: work that waited for the GUI
    // thread would hang the test.
    std::thread(work).join();
}

} // namespace

// Each test builds a PageFixture of its own, so the binding, the store, the log and the recorded
// posts start afresh for every data row.
class tst_SubRemoteCfg : public QObject
{
    Q_OBJECT
private slots:
    void configurableDevices_data();
    void configurableDevices();
    void bindingCallsTheLibraryInOrder();
    void channelBindsItsDevice();
    void organisationDisablesTheHost();
    void deviceTheScreenCannotServeUnbindsIt_data();
    void deviceTheScreenCannotServeUnbindsIt();
    void selectingADeviceNotLoggedInSelectsNothing();
    void summary_data();
    void summary();
    void getFillsTheLibraryBufferFromItsOwnCopy();
    void typeWithoutBufferSizePostsNothing_data();
    void typeWithoutBufferSizePostsNothing();
    void replyBeforeTheWaitEndsIt();
    void foreignSerialDoesNotEndTheWait();
    void missingReplyTimesOutWhileThePagePaints();
    void nestedCallbackFailsAtOnce();
    void reloginAsksLogoutThenLogin();
    void previewStartsOnceAndStopsOnce();
    void previewWithoutHookSendsNoDrawing();
    void upgradePostsTheRequestThenTheWrite_data();
    void upgradePostsTheRequestThenTheWrite();
    void upgradeProgressReachesTheLibraryOnTheGuiThread();
};

void tst_SubRemoteCfg::configurableDevices_data()
{
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<int>("loginClass");
    QTest::addColumn<int>("loginFlag");
    QTest::addColumn<bool>("configurable");
    // With address kind 0 the login class decides: 0 and 5 pass, 2 does not. With kind 3 the flag
    // decides, and kind 9 is refused even with the flag set.
    QTest::newRow("address") << 0 << 0 << 0 << true;
    QTest::newRow("class 5") << 0 << 5 << 0 << true;
    QTest::newRow("class 2") << 0 << 2 << 0 << false;
    QTest::newRow("kind 9") << 9 << 0 << 1 << false;
    QTest::newRow("kind 3 flag 1") << 3 << 0 << 1 << true;
    QTest::newRow("kind 3 flag 0") << 3 << 0 << 0 << false;
}

void tst_SubRemoteCfg::configurableDevices()
{
    QFETCH(int, addressKind);
    QFETCH(int, loginClass);
    QFETCH(int, loginFlag);
    QFETCH(bool, configurable);
    // The rule is asked directly first, then through the page below, so a page that stopped
    // following its own rule would fail here.
    QCOMPARE(CDeviceConfig::IsConfigurable(addressKind, loginClass, loginFlag), configurable);

    // Choosing such a device binds it, or changes nothing.
    PageFixture fixture;
    {
        const DeviceRef device = PageFixture::Device(11);
        device->bIp = addressKind;
        device->DevClass = loginClass;
        device->ServiceFlag = loginFlag;
    }
    fixture.page->SelectDevice(11);
    // Nothing was bound before, so a refusal leaves 0 and an empty log. After a bound device a
    // refusal does call the library, to unbind it; deviceTheScreenCannotServeUnbindsIt covers
    // that.
    QCOMPARE(fixture.host()->BoundDevice(), configurable ? 11 : 0);
    QCOMPARE(fixture.Log().isEmpty(), !configurable);
    // Chosen first, one it cannot serve leaves the screen greyed and says why.
    QCOMPARE(fixture.host()->isEnabled(), configurable);
    QCOMPARE(fixture.page->DeviceLine().contains("dev11 (10.0.0.11:80) cannot be configured here"), !configurable);
}

void tst_SubRemoteCfg::bindingCallsTheLibraryInOrder()
{
    PageFixture fixture;
    // Shown before the selection so that the layout has given the host its place; the logged move
    // is compared with that geometry.
    fixture.page->show();
    fixture.page->SelectDevice(10);
    const QStringList log = fixture.Log();
    // Exactly three calls: the address, the refresh, then the placing. A repeated or additional
    // call fails here before the lines are compared.
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0], QString("Configure_IP gui 0 10.0.0.10"));
    QCOMPARE(log[1], QString("Configure_Refresh gui"));
    const QRect area = fixture.host()->geometry();
    QCOMPARE(log[2], QString("Configure_MoveWindow gui %1 %2 %3 %4 1")
                         .arg(area.x())
                         .arg(area.y())
                         .arg(area.width())
                         .arg(area.height()));
    QCOMPARE(fixture.host()->BoundDevice(), 10);
    QVERIFY(fixture.host()->isEnabled());
}

void tst_SubRemoteCfg::channelBindsItsDevice()
{
    PageFixture fixture;
    // A channel item of device 11 (the tree adds channels as the device is updated).
    emit fixture.page->Tree()->sig_currentCHNNL(11, 2, 0);
    // The signal carried device 11 and channel 2; the binding takes the device and not the channel
    // number.
    QCOMPARE(fixture.host()->BoundDevice(), 11);
}

void tst_SubRemoteCfg::organisationDisablesTheHost()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.ClearLog();
    // Goes through the tree's current item, as a click would, because SelectDevice takes only
    // devices.
    fixture.page->Tree()->TreeWidget()->setCurrentItem(fixture.Item(TREE_NODE_ORG, 2));
    // An organisation only greys the screen. This differs from a device that cannot be served,
    // which also unbinds the library.
    QVERIFY(!fixture.host()->isEnabled());
    // The library stays on its last device.
    QCOMPARE(fixture.host()->BoundDevice(), 10);
    QVERIFY(fixture.Log().isEmpty());
    // Choosing a device must undo the greying; otherwise one click on an organisation would lock
    // the screen for good.
    fixture.page->SelectDevice(11);
    QVERIFY(fixture.host()->isEnabled());
}

void tst_SubRemoteCfg::deviceTheScreenCannotServeUnbindsIt_data()
{
    QTest::addColumn<int>("addressKind");
    QTest::addColumn<int>("loginClass");
    QTest::addColumn<int>("loginFlag");
    QTest::addColumn<QString>("why");
    // The reason follows from what ruled the device out: login classes 1 and 2 blame the kind,
    // address kind 9 and kind 3 without the flag blame the link. The %1 is filled with the
    // device's name and address in the test.
    QTest::newRow("an NVR") << 0 << 1 << 0 << "Config.%1 cannot be configured here: its kind";
    QTest::newRow("a camera") << 0 << 2 << 0 << "Config.%1 cannot be configured here: its kind";
    QTest::newRow("a cloud device") << 9 << 0 << 1 << "Config.%1 cannot be configured here: its link";
    QTest::newRow("a P2P device without the flag") << 3 << 0 << 0 << "Config.%1 cannot be configured here: its link";
}

// Chosen after a device the screen showed, a device it cannot serve leaves it bound to none:
// the screen no longer shows the former device, reads and writes ask no device and fail, and
// the page says which device was chosen and why it cannot be configured.
void tst_SubRemoteCfg::deviceTheScreenCannotServeUnbindsIt()
{
    QFETCH(int, addressKind);
    QFETCH(int, loginClass);
    QFETCH(int, loginFlag);
    QFETCH(QString, why);
    PageFixture fixture;
    {
        const DeviceRef device = PageFixture::Device(11);
        device->bIp = addressKind;
        device->DevClass = loginClass;
        device->ServiceFlag = loginFlag;
    }
    // Before the first choice the page asks for a device and the host is greyed, so the refusal
    // below is told apart from the starting state.
    QCOMPARE(fixture.page->DeviceLine(), QString("Config.Choose a device in the tree to configure it."));
    QVERIFY(!fixture.host()->isEnabled());
    fixture.page->SelectDevice(10);
    QCOMPARE(fixture.page->DeviceLine(), QString("dev10 (10.0.0.10:80)"));
    QVERIFY(fixture.host()->isEnabled());
    fixture.ClearLog();
    // Emptied before the refused choice, so the check for no posts further down covers the choice
    // itself and the three callbacks after it.
    fixture.window.Clear();

    fixture.page->SelectDevice(11);
    QCOMPARE(fixture.host()->BoundDevice(), 0);
    QVERIFY(!fixture.host()->isEnabled());
    QCOMPARE(fixture.page->DeviceLine(), why.arg("dev11 (10.0.0.11:80)"));
    // Unbinding is the same pair of calls as binding, with an empty address; the blank at the end
    // of the first line is where the address would stand. No move follows.
    QCOMPARE(fixture.Log(), (QStringList{"Configure_IP gui 0 ", "Configure_Refresh gui"}));
    QCOMPARE(fixture.page->findChild<QLabel*>("summaryText")->text(), QString("No device"));
    QCOMPARE(fixture.page->findChild<QLabel*>("deviceAddress")->text(), QString());
    // The buffer has the size that the options need, so the failures below come from the missing
    // binding and not from a type without a size.
    QByteArray options(kConfigureOptionsBytes, '\x05');
    QCOMPARE(fixture.Set(CONFIGURE_OPTIONS, options.data(), nullptr, -1), -1);
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), -1);
    // A relogin needs neither target nor data, so only the missing device can make it fail.
    QCOMPARE(fixture.Set(CONFIGURE_RELOGIN, nullptr, nullptr), -1);
    QVERIFY(fixture.window.Posted().empty());

    // Back on a device it serves.
    fixture.page->SelectDevice(10);
    QCOMPARE(fixture.host()->BoundDevice(), 10);
    QVERIFY(fixture.host()->isEnabled());
    QCOMPARE(fixture.page->DeviceLine(), QString("dev10 (10.0.0.10:80)"));
}

void tst_SubRemoteCfg::selectingADeviceNotLoggedInSelectsNothing()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.ClearLog();
    fixture.page->SelectDevice(12);
    // Unlike a device of the wrong kind, one that is not logged in leaves the former binding in
    // force and makes no library call.
    QCOMPARE(fixture.host()->BoundDevice(), 10);
    QVERIFY(fixture.Log().isEmpty());
}

void tst_SubRemoteCfg::summary_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("result");
    QTest::newRow("logged in") << 10 << false << 0;
    QTest::newRow("no device") << 0 << false << -1;
    // The device is bound while it exists and deleted afterwards, so the summary has to look it up
    // again on each request instead of trusting the binding.
    QTest::newRow("deleted") << 10 << true << -1;
}

void tst_SubRemoteCfg::summary()
{
    QFETCH(int, bound);
    QFETCH(bool, deleted);
    QFETCH(int, result);
    PageFixture fixture;
    {
        const DeviceRef device = PageFixture::Device(10);
        device->AlarmOutChannel = 1;
        device->AnalogChannel = 4;
        device->TalkChannel = 1;
        device->ServiceFlag = 0x301;
        device->DevClass = 5;
        device->ExtraChannel = 6;
        device->ReplyWord11 = 7;
    }
    // The row with 0 selects nothing and so leaves the host unbound.
    if (bound)
        fixture.page->SelectDevice(bound);
    if (deleted)
        CDataCenter::GetInstance()->DeleteDevice(bound);

    // Filled with 0x55 so that a byte the callback did not write can be told from one it set to
    // zero.
    QByteArray buffer(kConfigureSummaryBytes, '\x55');
    QCOMPARE(fixture.Get(CONFIGURE_SUMMARY, buffer.data()), result);
    if (result != 0) {
        // A failed summary must leave the whole buffer alone, not just return -1.
        QCOMPARE(buffer, QByteArray(kConfigureSummaryBytes, '\x55'));
        return;
    }
    // Reads a word at a byte offset as little endian, whatever the byte order of the machine
    // running the test.
    const auto word = [&buffer](int offset) { return qFromLittleEndian<qint32>(buffer.constData() + offset); };
    QCOMPARE(word(0), 4);
    QCOMPARE(word(4), 2);
    QCOMPARE(word(8), 1);
    QCOMPARE(word(12), 4);
    QCOMPARE(word(28), 1);
    // These eight bytes held 0x55 before, so zeros prove that they were cleared on purpose. The
    // same holds for the three bytes after offset 32.
    QCOMPARE(buffer.mid(20, 8), QByteArray(8, '\0'));
    QCOMPARE(buffer.at(32), '\x01');
    QCOMPARE(buffer.mid(33, 3), QByteArray(3, '\0'));
    // The last three words are the DevClass 5, ExtraChannel 6 and ReplyWord11 7 set above; their
    // distinct values would show a swap.
    QCOMPARE(word(36), 5);
    QCOMPARE(word(40), 6);
    QCOMPARE(word(44), 7);
}

void tst_SubRemoteCfg::getFillsTheLibraryBufferFromItsOwnCopy()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.window.Clear();
    // The logic core fills the registered buffer, then replies.
    fixture.window.answer = [&fixture](const Inner_Msg_t& request) {
        const CfgConfigMsg get = ReadMsg<CfgConfigMsg>(request);
        // The zero timer fires only once the event loop inside the waiting Get runs, so the post
        // has returned by then. The message and its serial are captured by value, because the
        // request is only a reference to the caller's.
        QTimer::singleShot(0, [&fixture, get, seq = request.nSeq] {
            FromPump([&fixture, get, seq] {
                ConfigBuffer* buffer = CHandleRegistry::Resolve<ConfigBuffer>(get.bufferKey);
                // A failed check returns from this lambda only: no reply would be sent, and the
                // Get would end with -1 after its wait.
                QVERIFY(buffer);
                QCOMPARE(buffer->nBytes, kConfigureOptionsBytes);
                // Written before the reply, since the reply is what lets the waiting Get copy the
                // buffer and drop it.
                std::memset(buffer->pData, 0x21, static_cast<size_t>(buffer->nBytes));
                fixture.page->OnGetParamReply(seq, get.command, get.bufferKey, 0);
            });
        });
    };
    // Four bytes longer than the library's buffer: they must still be zero afterwards, which shows
    // that the copy stops at kConfigureOptionsBytes.
    QByteArray options(kConfigureOptionsBytes + 4, '\0');
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), 0);
    QCOMPARE(options, QByteArray(kConfigureOptionsBytes, '\x21') + QByteArray(4, '\0'));
    const std::vector<Inner_Msg_t> posted = fixture.window.Posted();
    QCOMPARE(posted.size(), size_t(1));
    const CfgConfigMsg get = ReadMsg<CfgConfigMsg>(posted[0]);
    QCOMPARE(posted[0].nMsgId, int(MSG_CFG_GET_CONFIG));
    QCOMPARE(get.deviceId, 10);
    QCOMPARE(get.command, int(CONFIGURE_OPTIONS));
    QCOMPARE(get.channel, -1);
    QCOMPARE(get.inBufferKey, 0);
    // The buffer is gone from the registry once the call is over.
    QVERIFY(!CHandleRegistry::Resolve<ConfigBuffer>(get.bufferKey));
}

void tst_SubRemoteCfg::typeWithoutBufferSizePostsNothing_data()
{
    QTest::addColumn<bool>("get");
    QTest::addColumn<int>("type");
    // A type can have a size for reading and none for writing: CONFIGURE_NETWORK is refused here
    // only as a set.
    QTest::newRow("get 7") << true << 7;
    QTest::newRow("set 41 (read only)") << false << int(CONFIGURE_NETWORK);
    QTest::newRow("set 12") << false << 12;
}

void tst_SubRemoteCfg::typeWithoutBufferSizePostsNothing()
{
    QFETCH(bool, get);
    QFETCH(int, type);
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.window.Clear();
    QByteArray buffer(256, '\0');
    // No answer is installed, so the refusal has to come before the post; the empty list below
    // proves that it did.
    QCOMPARE(get ? fixture.Get(type, buffer.data()) : fixture.Set(type, buffer.data(), nullptr), -1);
    QVERIFY(fixture.window.Posted().empty());
}

void tst_SubRemoteCfg::replyBeforeTheWaitEndsIt()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    // The reply comes in before the post has returned.
    fixture.window.answer = [&fixture](const Inner_Msg_t& request) {
        // Runs to its end inside the post, before the Set has begun to wait. The result must
        // therefore be kept under its serial, as a wake-up sent now would find nobody waiting.
        FromPump([&fixture, seq = request.nSeq] { fixture.page->OnSetParamReply(seq, CONFIGURE_OPTIONS, 0, 3); });
    };
    QByteArray options(kConfigureOptionsBytes, '\x02');
    QElapsedTimer clock;
    clock.start();
    // The 3 is the result given in the reply, handed through unchanged.
    QCOMPARE(fixture.Set(CONFIGURE_OPTIONS, options.data(), nullptr), 3);
    const CfgConfigMsg set = ReadMsg<CfgConfigMsg>(fixture.window.Posted().at(0));
    QCOMPARE(set.command, int(CONFIGURE_OPTIONS));
    QCOMPARE(set.extra, 0);
}

void tst_SubRemoteCfg::foreignSerialDoesNotEndTheWait()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    int foreignsSeen = 0;
    fixture.window.answer = [&fixture, &foreignsSeen](const Inner_Msg_t& request) {
        const int seq = request.nSeq;
        QTimer::singleShot(0, [&fixture, &foreignsSeen, seq] {
            // The serial before the awaited one, with result 9. If it were taken for the answer,
            // the Get would return 9 and not the -7 sent later.
            FromPump([&fixture, seq] { fixture.page->OnGetParamReply(seq - 1, CONFIGURE_OPTIONS, 0, 9); });
            // The wait goes on after the foreign reply's sig_exit has been served.
            QTimer::singleShot(0, [&fixture, &foreignsSeen, seq] {
                // Reached in a later turn of the event loop, so the count also shows that the wait
                // was still serving events after the foreign reply.
                ++foreignsSeen;
                FromPump([&fixture, seq] { fixture.page->OnGetParamReply(seq, CONFIGURE_OPTIONS, 0, -7); });
            });
        });
    };
    QByteArray options(kConfigureOptionsBytes, '\0');
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), -7);
    QCOMPARE(foreignsSeen, 1);
}

void tst_SubRemoteCfg::missingReplyTimesOutWhileThePagePaints()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.host()->SetReplyWait(300);
    int ticks = 0;
    QTimer painter;
    // The ticks can only be counted if the Get runs an event loop while it waits; a plain blocking
    // wait would leave them at 0 and the page frozen.
    QObject::connect(&painter, &QTimer::timeout, [&ticks] { ++ticks; });
    painter.start(10);
    QByteArray options(kConfigureOptionsBytes, '\x44');
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), -1);
    QVERIFY(ticks > 0);
    // After a timeout the library's buffer still holds its own 0x44 bytes.
    QCOMPARE(options, QByteArray(kConfigureOptionsBytes, '\x44'));

    // The late reply of that request ends no later wait.
    const int late = fixture.window.Posted().back().nSeq;
    // The second request is answered with the first one's serial and result 0. Accepting it would
    // make the next Get return 0, so the expected -1 shows that it was ignored.
    fixture.window.answer = [&fixture, late](const Inner_Msg_t&) {
        QTimer::singleShot(0, [&fixture, late] {
            FromPump([&fixture, late] { fixture.page->OnGetParamReply(late, CONFIGURE_OPTIONS, 0, 0); });
        });
    };
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), -1);
    QCOMPARE(options, QByteArray(kConfigureOptionsBytes, '\x44'));
}

void tst_SubRemoteCfg::nestedCallbackFailsAtOnce()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    // Starts at 1, a value the nested call is not expected to return, so it also marks that the
    // nested call has not run yet.
    int nested = 1;
    QByteArray inner(kConfigureOptionsBytes, '\0');
    fixture.window.answer = [&](const Inner_Msg_t& request) {
        // Lets only the first get through, so the nested call cannot start another round if it
        // should post after all.
        if (request.nMsgId != MSG_CFG_GET_CONFIG || nested != 1)
            return;
        QTimer::singleShot(0, [&, seq = request.nSeq] {
            const int postedBefore = int(fixture.window.Posted().size());
            nested = fixture.Get(CONFIGURE_OPTIONS, inner.data());
            // The nested Get is refused before it posts anything. A set that expects no reply, the
            // relogin, is refused as well while the outer call waits.
            QCOMPARE(int(fixture.window.Posted().size()), postedBefore);
            QCOMPARE(fixture.Set(CONFIGURE_RELOGIN, nullptr, nullptr), -1);
            // The outer reply is sent last: sent earlier, it could end the wait before the nested
            // calls were tried.
            FromPump([&fixture, seq] { fixture.page->OnGetParamReply(seq, CONFIGURE_OPTIONS, 0, 0); });
        });
    };
    QByteArray options(kConfigureOptionsBytes, '\0');
    // The refused calls must not disturb the outer one, which still gets its own reply's result.
    QCOMPARE(fixture.Get(CONFIGURE_OPTIONS, options.data()), 0);
    QCOMPARE(nested, -1);
}

void tst_SubRemoteCfg::reloginAsksLogoutThenLogin()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.window.Clear();
    QCOMPARE(fixture.Set(CONFIGURE_RELOGIN, nullptr, nullptr), 0);
    QStringList asked;
    for (const Inner_Msg_t& message : fixture.window.Posted())
        asked << QString::number(message.nMsgId);
    // The device handler's logout (stop of the device's views, 154) comes before its login.
    QVERIFY(!asked.isEmpty());
    QCOMPARE(asked.last(), QString::number(MSG_LOGIN_DEVICE));
    // Together with the line above, this shows that the login is posted exactly once: its first
    // position is also the last.
    QCOMPARE(asked.indexOf(QString::number(MSG_LOGIN_DEVICE)), asked.size() - 1);
}

void tst_SubRemoteCfg::previewStartsOnceAndStopsOnce()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.window.Clear();
    QWidget target;
    ConfigureDrawHook hook;
    hook.callback = [](QPainter*, long) {};
    hook.user = 42;
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, reinterpret_cast<char*>(&hook), 3), 0);
    // The same preview again succeeds but posts nothing, so the single post counted below belongs
    // to the first call.
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, reinterpret_cast<char*>(&hook), 3), 0);
    std::vector<Inner_Msg_t> posted = fixture.window.Posted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_REALPLAY_OPEN));
    const RealPlayOpenMsg open = ReadMsg<RealPlayOpenMsg>(posted[0]);
    QCOMPARE(open.channel, 3);
    // The request carries stream type 2 while the window's record, checked below, holds 1; the two
    // are not the same number.
    QCOMPARE(open.streamType, 2);
    QCOMPARE(open.wndKind, int(WND_KIND_CONFIG_PREVIEW));
    QCOMPARE(open.deviceId, 10);
    QCOMPARE(CHandleRegistry::Resolve<QWidget>(open.wndKey), &target);
    const DrawBackPair* drawing = CHandleRegistry::Resolve<DrawBackPair>(open.drawBackKey);
    QVERIFY(drawing);
    QCOMPARE(drawing->user, 42L);
    // The pair travels by key and nobody receives the request in this test, so the test gives the
    // key back itself.
    CHandleRegistry::Release(open.drawBackKey);
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetConfigWndInfo();
    QCOMPARE(wnd->m_nPlayState, int(PLAY_LIVE));
    QCOMPARE(wnd->m_nStreamType, 1);

    fixture.window.Clear();
    // Null data stops the preview. The second stop succeeds too but finds nothing playing and
    // posts no message.
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, nullptr, 3), 0);
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, nullptr, 3), 0);
    posted = fixture.window.Posted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted[0].nMsgId, int(MSG_REALPLAY_STOP));
    const RealPlayStopMsg stop = ReadMsg<RealPlayStopMsg>(posted[0]);
    QCOMPARE(stop.channel, 3);
    QCOMPARE(stop.deviceId, 10);
    QCOMPARE(stop.wndKind, int(WND_KIND_CONFIG_PREVIEW));
    QCOMPARE(wnd->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(wnd->m_nDevId, 0);
}

void tst_SubRemoteCfg::previewWithoutHookSendsNoDrawing()
{
    PageFixture fixture;
    fixture.page->SelectDevice(11);
    fixture.window.Clear();
    QWidget target;
    // The value 1 is not null, so it starts the preview, but it is no address of a hook either: it
    // must not be dereferenced, and the request carries drawing key 0.
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, reinterpret_cast<char*>(1), 0), 0);
    const std::vector<Inner_Msg_t> posted = fixture.window.Posted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(ReadMsg<RealPlayOpenMsg>(posted[0]).drawBackKey, 0);
    // Stopped again so that the next start is a new one; with the preview still running, the same
    // call would succeed without trying to open.
    fixture.Set(CONFIGURE_PREVIEW, &target, nullptr, 0);

    // A device not logged in opens nothing, and the screen is told so.
    PageFixture::Device(11)->LoginHandle = 0;
    fixture.window.Clear();
    QCOMPARE(fixture.Set(CONFIGURE_PREVIEW, &target, reinterpret_cast<char*>(1), 0), -1);
    QVERIFY(fixture.window.Posted().empty());
    QCOMPARE(CGlobalContext::GetInstance()->GetConfigWndInfo()->m_nPlayState, int(PLAY_IDLE));
}

void tst_SubRemoteCfg::upgradePostsTheRequestThenTheWrite_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("file") << QByteArray("/tmp/fw.bin");
    QTest::newRow("server") << QByteArray();
}

void tst_SubRemoteCfg::upgradePostsTheRequestThenTheWrite()
{
    QFETCH(QByteArray, path);
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.window.Clear();
    fixture.window.answer = [&fixture](const Inner_Msg_t& request) {
        // Only the write is answered. The upgrade request posted before it gets no reply, so the
        // host must not wait for one.
        if (request.nMsgId == MSG_CFG_SET_CONFIG)
            FromPump([&fixture, seq = request.nSeq] { fixture.page->OnSetParamReply(seq, CONFIGURE_UPGRADE, 0, -1); });
    };
    int source = path.isEmpty() ? 1 : 0;
    // The -1 comes from the reply to the write, so both requests below were posted although the
    // upgrade failed.
    QCOMPARE(fixture.Set(CONFIGURE_UPGRADE, &source, path.isEmpty() ? nullptr : path.data()), -1);
    const std::vector<Inner_Msg_t> posted = fixture.window.Posted();
    QCOMPARE(posted.size(), size_t(2));
    QCOMPARE(posted[0].nMsgId, int(MSG_CFG_UPGRADE));
    const CfgUpgradeMsg upgrade = ReadMsg<CfgUpgradeMsg>(posted[0]);
    QCOMPARE(upgrade.deviceId, 10);
    QCOMPARE(QByteArray(posted[0].szText1), path);
    // The progress entry must still resolve after the call has returned, because progress arrives
    // later. The user value is a registry key for the host, not its address.
    QVERIFY(CHandleRegistry::Resolve<UpgradeProgress>(upgrade.progressKey));
    QCOMPARE(CHandleRegistry::Resolve<CSubRemoteCfg>(upgrade.userValue), fixture.host());
    QCOMPARE(posted[1].nMsgId, int(MSG_CFG_SET_CONFIG));
    QCOMPARE(ReadMsg<CfgConfigMsg>(posted[1]).command, int(CONFIGURE_UPGRADE));

    // A path that does not fit the request is refused, not cut.
    fixture.window.Clear();
    QByteArray longPath(300, 'a');
    QCOMPARE(fixture.Set(CONFIGURE_UPGRADE, &source, longPath.data()), -1);
    // The length is checked before anything is posted: 300 characters give neither the upgrade
    // request nor the write.
    QVERIFY(fixture.window.Posted().empty());
}

void tst_SubRemoteCfg::upgradeProgressReachesTheLibraryOnTheGuiThread()
{
    PageFixture fixture;
    fixture.page->SelectDevice(10);
    fixture.page->show();
    int source = 1;
    // With no answer installed this returns only when the reply wait is over. The result is
    // ignored; only the posted request is needed.
    fixture.Set(CONFIGURE_UPGRADE, &source, nullptr);
    const CfgUpgradeMsg upgrade = ReadMsg<CfgUpgradeMsg>(fixture.window.Posted().at(0));
    const UpgradeProgress* progress = CHandleRegistry::Resolve<UpgradeProgress>(upgrade.progressKey);
    QVERIFY(progress);
    fixture.ClearLog();
    // Carries the registry key in the form of a pointer, as the callback's user value; it must be
    // resolved and not dereferenced.
    void* user = reinterpret_cast<void*>(static_cast<intptr_t>(upgrade.userValue));
    std::thread sdk([progress, user] {
        progress->pCallback(110, 0, 30, 0, user);
        progress->pCallback(999, 0, 50, 0, user); // another device's login
        progress->pCallback(110, 1, 100, 1, user);
    });
    // The GUI thread is blocked here until all three callbacks have returned, so they may only
    // hand their progress over and not wait for it to be shown.
    sdk.join();
    auto* bar = fixture.page->findChild<QProgressBar*>("upgradeProgress");
    QVERIFY(bar);
    // Keeps serving events until the handed-over progress has reached the bar; a single comparison
    // right after the join could come too early.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 100, 10000);
    // Two lines for three callbacks: the one with login 999 is dropped, since device 10 is logged
    // in under 110, and the others keep their order.
    QCOMPARE(fixture.Log(), (QStringList{"Configure_UpgradePos gui 30 0", "Configure_UpgradePos gui 100 1"}));
}

QTEST_MAIN(tst_SubRemoteCfg)
} // namespace tst_subremotecfg

#include "tst_subremotecfg.moc"
