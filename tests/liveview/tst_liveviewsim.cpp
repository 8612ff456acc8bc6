// The live-view page against the device simulator, NySDK and the play SDK through the real
// SDKInfo.xml, the hub with the login and live-view modules, the main window's pump and the
// renderer: the organisation tree follows a login and a lost connection, and a channel opened
// from the tree's menu draws moving pictures in its window, which takes pictures and records.

#include "AudioServerStreams.h"
#include "CDataCenter.h"
#include "CMosaiq.h"
#include "CDeviceHandle.h"
#include "ChannelKey.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CLiveViewWidget.h"
#include "CLoginDeviceMdl.h"
#include "COrganizationswnd.h"
#include "CRealPlayMdl.h"
#include "CDeviceTreeWidget.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_liveviewsim {

namespace {

// Channel 1 has one recording that runs from two minutes ago into the next minutes, for an
// instant replay; channel 0 has none.
QByteArray SimConfig()
{
    // The start lies 120 s in the past and the length is 900 s, so the recording still covers the
    // present for another 780 s. The device's port is 0 here; the login test takes the port it
    // uses from `DevicePort(1)`.
    const QString start =
        QDateTime::currentDateTime().addSecs(-120).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return QStringLiteral(R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "gate", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2,
     "recordings": {"count": 0, "extra": [{"channel": 1, "start": "%1", "length_s": 900, "type": 3}]}}
  ]
})").arg(start).toUtf8();
}

// An upper limit for each polled wait. A QTRY check goes on as soon as its condition holds, so a
// larger value only delays a failure.
constexpr int kWait_ms = 30000;

// Whether a picture holds more than one colour, so something was drawn into it.
bool HasContent(const QImage& image)
{
    // Scaling first limits the scan to 32 x 32 = 1024 pixels whatever the window's size. A picture
    // of one colour stays one colour when scaled, so it can't pass by accident.
    const QImage small = image.scaled(32, 32);
    const QRgb first = small.pixel(0, 0);
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x) {
            if (small.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// Whether the file holds a whole JPEG: the play SDK writes a snapshot in place, so the file
// shows in its folder before its bytes are written.
bool IsWholeJpeg(const QString& path)
{
    // A file that can't be opened counts as not whole, so a polling caller simply tries again.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // A JPEG begins with FF D8 FF and closes with the end marker FF D9. A file still being written
    // has the first but not yet the last.
    return bytes.startsWith(QByteArray("\xFF\xD8\xFF")) && bytes.endsWith(QByteArray("\xFF\xD9"));
}

} // namespace

// The slots run in the order they are declared and build on each other. The first adds the device
// and leaves it logged in, the second leaves channel 1 playing in window 0, and the later ones
// need that picture and leave it playing.
class tst_LiveViewSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void treeFollowsLoginAndLoss();
    void channelFromTheMenuPlays();
    void snapshotAndRecording();
    void soundOnTheTestServer();
    void instantReplayStrip();

private:
    // Looks the item up again at each call, so no test keeps an item pointer while logins and
    // losses change the tree.
    QTreeWidgetItem* DeviceItem() const { return m_page->OrganisationTree()->DeviceItem(m_devId); }

    // Members are destroyed in reverse order, so the page goes before the rig, the rig before the
    // decoder pool and the SDK last. That is the order of `cleanupTestCase`, and it also holds
    // when a failed check leaves that function early.
    LoginSdkEnvironment m_sdk;
    std::unique_ptr<CDecodeManager> m_decodePool;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CLiveViewWidget> m_page;
    QTemporaryDir m_files;
    // 0 until `treeFollowsLoginAndLoss` has added the device.
    int m_devId = 0;
};

void tst_LiveViewSim::initTestCase()
{
    // The SDK must run first, because the decoder pool and both modules are built on its manager.
    QVERIFY(m_sdk.Start(SimConfig()));
    CSdkManager* const manager = m_sdk.Manager();
    m_decodePool = std::make_unique<CDecodeManager>(manager, [] { return QDateTime::currentSecsSinceEpoch(); });
    QVERIFY(m_decodePool->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT));
    RealPlayEnvironment environment;
    environment.sdkManager = manager;
    environment.decodeManager = m_decodePool.get();
    environment.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    // A fixed answer of 100000 MiB keeps the recording test independent of how full the machine's
    // disk is.
    environment.freeSpace_MiB = [](const QString&, int* free_MiB) {
        *free_MiB = 100000;
        return true;
    };
    // The rig gets a factory for each module and passes it the router. The lambdas capture the
    // manager pointer and the environment by value, so they don't refer to locals of this
    // function.
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE, [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_REALPLAY, [environment](CProcessBase* router) { return new CRealPlayMdl(router, environment); }}});
    CGlobalContext* const context = m_rig->Context();
    context->m_nUserRights = 0xFFFF;
    context->currentUser = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    // Both folders lie below the temporary directory, which is deleted together with its contents.
    context->m_strPicturePath = m_files.path() + QStringLiteral("/pictures");
    context->m_strHandleRecordPath = m_files.path() + QStringLiteral("/records");
    context->m_nPictureType = 0;
    // This is page 0, which is why the tests look up windows as (0, index) and set
    // `m_nActiveLiveWnd[0]`.
    m_page = std::make_unique<CLiveViewWidget>(0);
    m_page->resize(900, 600);
    m_page->show();
}

void tst_LiveViewSim::cleanupTestCase()
{
    // The decoders let go of the page's windows before they go.
    m_page->slot_closeAllWnd();
    const auto drawsIntoPage = [this] {
        // Checks each live decoder against each window of the page. One decoder that still holds a
        // window is enough to keep waiting.
        for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number) {
            for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
                if (m_decodePool->GetChannel(number)->HasWindow(m_rig->Context()->GetLiveWndInfo(0, index)->m_pWnd))
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!drawsIntoPage(), kWait_ms);
    // The page goes first, then the modules, and the pool last, since the live-view module was
    // given a raw pointer to it.
    m_page.reset();
    m_rig.reset();
    m_decodePool.reset();
}

void tst_LiveViewSim::treeFollowsLoginAndLoss()
{
    // Name, user and password match the simulator's configuration; the port is the one the
    // simulator really listens on.
    DEVICEINFO device;
    CopyFixedText(device.DevName, "gate");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sdk.DevicePort(1);
    // The spy must exist before `AddDevice`, because the signal has already arrived when that call
    // returns. Its first argument is the new device's id.
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(m_rig->Window()->AddDevice(device), 0);
    QCOMPARE(added.count(), 1);
    m_devId = int(added.at(0).at(0).toLongLong());
    QVERIFY(DeviceItem());

    // The automatic login brings the channels, once.
    QTRY_COMPARE_WITH_TIMEOUT(DeviceItem()->childCount(), 2, kWait_ms);
    // The wait above ends at the first moment the count is 2. Letting the queued messages through
    // and counting again catches a second report that would add the channels twice.
    QVERIFY(m_rig->WaitDispatched());
    QCOMPARE(DeviceItem()->childCount(), 2);

    QCOMPARE(m_sdk.Control(QStringLiteral("offline 1")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(DeviceItem()->childCount(), 0, kWait_ms);
    QVERIFY(CDataCenter::GetInstance()->GetDeviceStatus(m_devId) != DEVICE_LOGGED_IN);

    // No login is asked for here: the channels have to come back by themselves once the device is
    // reachable. The next test relies on this state.
    QCOMPARE(m_sdk.Control(QStringLiteral("online 1")), QStringLiteral("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(DeviceItem()->childCount(), 2, kWait_ms);
}

void tst_LiveViewSim::channelFromTheMenuPlays()
{
    // Fails at once when the first test has not added a device, instead of running into the
    // timeouts below.
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    // The channel items must exist before `child(1)` is used further down, as it is null for a
    // missing child.
    QTRY_COMPARE_WITH_TIMEOUT(DeviceItem()->childCount(), 2, kWait_ms);
    COrganizationswnd* const tree = m_page->OrganisationTree();
    // The menu opens the channel in the page's active window, so window 0 is made active first.
    m_rig->Context()->m_nActiveLiveWnd[0] = 0;
    tree->Tree()->setCurrentItem(DeviceItem()->child(1));
    tree->RunMenuAction(COrganizationswnd::MENU_MAIN_STREAM);

    const CPlayWndInfo* const wnd = m_rig->Context()->GetLiveWndInfo(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LIVE), kWait_ms);
    QCOMPARE(wnd->m_nChannel, 1);
    QWidget* const cell = wnd->m_pWnd;
    QVERIFY(cell);
    QImage first;
    // The assignment sits inside the polled condition, so `first` ends up as the grab that was
    // last tested for content. The next check waits for a grab that differs from it, which shows
    // that the picture moves.
    QTRY_VERIFY_WITH_TIMEOUT(HasContent(first = cell->grab().toImage()), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(cell->grab().toImage() != first, kWait_ms);
}

void tst_LiveViewSim::snapshotAndRecording()
{
    const CPlayWndInfo* const wnd = m_rig->Context()->GetLiveWndInfo(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LIVE), kWait_ms);
    QDir pictures(m_rig->Context()->m_strPicturePath);
    m_page->slot_OnWndBtnClick(0, BTN_SNAPSHOT);
    // A folder that does not exist yet lists as empty, so the wait also covers its creation.
    QTRY_COMPARE_WITH_TIMEOUT(pictures.entryList(QDir::Files).size(), 1, kWait_ms);
    const QString picture = pictures.filePath(pictures.entryList(QDir::Files).constFirst());
    QTRY_VERIFY_WITH_TIMEOUT(IsWholeJpeg(picture), kWait_ms);

    CDataCenter* const store = CDataCenter::GetInstance();
    const QString key = MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel);
    // The check belongs to the shared handler, so it is replaced only for this test and taken out
    // again at the end.
    CDeviceHandle::GetInstance()->SetFreeSpaceCheck([](const QString&, int) { return 0; });
    m_rig->Context()->m_nActiveLiveWnd[0] = 0;
    // Menu entry 6 is a toggle on the active window: this call starts the recording and the same
    // call below stops it.
    m_page->RunWindowMenu(6);
    QTRY_VERIFY_WITH_TIMEOUT(store->IsChannelRecording(key), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(wnd->m_bRecording, kWait_ms);
    const QDir records(m_rig->Context()->m_strHandleRecordPath);
    // Adds up the files of all subfolders with a new iterator at each call. Waiting for more than
    // 0 bytes shows that data was written, not just that a file was created.
    const auto recorded = [&records] {
        qint64 size_bytes = 0;
        QDirIterator files(records.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            size_bytes += QFileInfo(files.next()).size();
        return size_bytes;
    };
    QTRY_VERIFY_WITH_TIMEOUT(recorded() > 0, kWait_ms);
    m_page->RunWindowMenu(6);
    QTRY_VERIFY_WITH_TIMEOUT(!store->IsChannelRecording(key), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!wnd->m_bRecording, kWait_ms);
    CDeviceHandle::GetInstance()->SetFreeSpaceCheck(nullptr);
}

void tst_LiveViewSim::soundOnTheTestServer()
{
    if (qEnvironmentVariableIsEmpty("WELO_TEST_PULSE_SERVER"))
        QSKIP("no test audio server (WELO_TEST_PULSE_SERVER is unset; scripts/run-tests.sh starts one)");
    const CPlayWndInfo* const wnd = m_rig->Context()->GetLiveWndInfo(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LIVE), kWait_ms);
    CSdkManager* const manager = m_sdk.Manager();
    m_page->SetSoundStopper([manager] { StopAllPlaySdkSound(*manager); });
    // No stream may exist before the click, or the wait after it would prove nothing about the
    // button.
    QVERIFY(AudioServerStreams::OfThisProcess().isEmpty());
    m_page->slot_OnWndBtnClick(0, BTN_AUDIO);
    QTRY_VERIFY_WITH_TIMEOUT(!AudioServerStreams::OfThisProcess().isEmpty(), kWait_ms);
    // The same button switches the sound off again, and the stream must vanish from the server.
    m_page->slot_OnWndBtnClick(0, BTN_AUDIO);
    QTRY_VERIFY_WITH_TIMEOUT(AudioServerStreams::OfThisProcess().isEmpty(), kWait_ms);
}

void tst_LiveViewSim::instantReplayStrip()
{
    const CPlayWndInfo* const wnd = m_rig->Context()->GetLiveWndInfo(0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LIVE), kWait_ms);
    // Only channel 1 has a recording in the simulator, so the strip needs this channel in the
    // window.
    QCOMPARE(wnd->m_nChannel, 1);
    m_rig->Context()->m_nReplayTime = 5;
    // Counts the strips by object name at each call, so no pointer is held to a widget that
    // closing removes.
    const auto strips = [this] {
        return m_page->Grid()->findChildren<QWidget*>(QStringLiteral("CTimePlayBackWidget")).size();
    };
    m_page->slot_OnWndBtnClick(0, BTN_INSTANT_PLAYBACK);
    QTRY_COMPARE_WITH_TIMEOUT(strips(), 1, kWait_ms);
    // Close asks the logic; the strip goes with its end report.
    emit m_page->Grid()->sig_btnCloseClick(0);
    QTRY_COMPARE_WITH_TIMEOUT(strips(), 0, kWait_ms);
    // Ending the replay must leave the live picture running in the window.
    QTRY_COMPARE_WITH_TIMEOUT(wnd->m_nPlayState, int(PLAY_LIVE), kWait_ms);
}

QTEST_MAIN(tst_LiveViewSim)
}  // namespace tst_liveviewsim

#include "tst_liveviewsim.moc"
