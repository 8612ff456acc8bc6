// Playback pages destroyed while their nine windows play by time, as a page goes with the
// tear-off window that holds it, against the device simulator, NySDK, the hub's login and
// playback modules and the play SDK: the decoders let go of every cell before it is gone and the
// windows' playbacks stop. Built with AddressSanitizer, the rounds also show that no decoder
// touches a dead cell.

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CLoginDeviceMdl.h"
#include "CMosaiq.h"
#include "CPlayBackMdl.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "LoginSdkEnvironment.h"
#include "MainWindowRig.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_playbackclosing {

namespace {

// Every channel of device 1 holds a recording of ten minutes from midnight.
const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "sim", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 9,
     "main_stream": "176x144", "sub_stream": "176x144",
     "recordings": {"day": "2024-03-05", "count": 1, "length_s": 600, "period_s": 600, "types": [1],
                    "channels": [0, 1, 2, 3, 4, 5, 6, 7, 8]}}
  ]
})";

constexpr int kWait_ms = 30000;
constexpr int kWindows = CPlayBackWidget::WINDOW_COUNT;
constexpr int kRounds = 20;

qint64 At(int minute)
{
    return QDateTime(QDate(2024, 3, 5), QTime(0, minute)).toSecsSinceEpoch();
}

} // namespace

class tst_PlaybackClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageDestroyedWhileItsWindowsPlay();

private:
    bool Draws(QWidget* cell) const;
    bool AnyChannelDraws() const;

    LoginSdkEnvironment m_sdk;
    std::unique_ptr<CDecodeManager> m_decodePool;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
    QTemporaryDir m_folder;
    int m_devId = 0;
};

void tst_PlaybackClosing::initTestCase()
{
    QVERIFY(m_sdk.Start(kSimConfig));
    CSdkManager* const manager = m_sdk.Manager();
    m_decodePool = std::make_unique<CDecodeManager>(manager, [] { return QDateTime::currentSecsSinceEpoch(); });
    QVERIFY(m_decodePool->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT));
    m_store = std::make_unique<CPlaybackData>();
    PlaybackServices services;
    services.sdkManager = manager;
    services.decodeManager = m_decodePool.get();
    services.playbackData = m_store.get();
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    services.openPicture = [](const QString&) {};
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE,
             [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_PLAYBACK, [services](CProcessBase* router) { return new CPlayBackMdl(router, services); }}});
    CGlobalContext* const context = m_rig->Context();
    context->m_nUserRights = 0xFFFF;
    context->m_strUserName = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    context->m_strPicturePath = m_folder.path() + QStringLiteral("/pictures");
    context->m_strHandleRecordPath = m_folder.path() + QStringLiteral("/clips");
    context->m_strRemoteRecordPath = m_folder.path() + QStringLiteral("/downloads");

    PlaybackHandleServices handleServices;
    handleServices.context = context;
    handleServices.playbackData = m_store.get();
    handleServices.decodeManager = m_decodePool.get();
    handleServices.sdkManager = manager;
    handleServices.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    m_handle = std::make_unique<CPlaybackHandle>(handleServices);

    DEVICEINFO device;
    CopyFixedText(device.DevName, "sim");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sdk.DevicePort(1);
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(m_rig->Window()->AddDevice(device), 0);
    QCOMPARE(added.count(), 1);
    m_devId = int(added.at(0).at(0).toLongLong());
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_PlaybackClosing::cleanupTestCase()
{
    m_handle.reset();
    m_rig.reset();
    m_store.reset();
    m_decodePool.reset();
}

bool tst_PlaybackClosing::Draws(QWidget* cell) const
{
    for (int number = 0; number < CDecodeManager::MAX_CHANNEL_COUNT; ++number) {
        if (m_decodePool->GetChannel(number)->HasWindow(cell))
            return true;
    }
    return false;
}

bool tst_PlaybackClosing::AnyChannelDraws() const
{
    for (int number = CDecodeManager::PLAYBACK_CHANNEL_BASE; number < CDecodeManager::MAX_CHANNEL_COUNT; ++number) {
        if (m_decodePool->GetChannel(number)->GetWindowCount() != 0)
            return true;
    }
    return false;
}

void tst_PlaybackClosing::pageDestroyedWhileItsWindowsPlay()
{
    PlaybackPageSeams seams;
    seams.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    seams.chooseFile = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
    seams.openUrl = [](const QUrl&) {};
    seams.runDialog = [](QDialog*) { return 0; };
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        auto* const tearOff = new QWidget;
        auto* const page = new CPlayBackWidget(tearOff, m_rig->Context(), m_handle.get(), m_store.get(), seams);
        page->Mosaiq()->SetShowWndNo(kWindows);
        tearOff->resize(1200, 700);
        tearOff->show();
        std::array<QWidget*, kWindows> cells{};
        for (int wndNo = 0; wndNo < kWindows; ++wndNo) {
            cells[size_t(wndNo)] = static_cast<QWidget*>(page->Mosaiq()->GetHWND(wndNo));
            Time_Play_Info_t request;
            request.lDevID = m_devId;
            request.nChannel = wndNo;
            request.tBegin = int32_t(At(0));
            request.tPlay = request.tBegin;
            request.tEnd = int32_t(At(10));
            request.nWndNo = wndNo;
            QVERIFY(m_handle->PlayByTime(&request));
        }
        const auto allDrawn = [&] {
            for (QWidget* cell : cells) {
                if (!Draws(cell))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allDrawn(), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);

        delete tearOff;
        // Only the addresses are compared: no decoder may hold a cell once the page is gone.
        for (QWidget* cell : cells)
            QVERIFY2(!Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
        for (int wndNo = 0; wndNo < kWindows; ++wndNo) {
            const CPlayWndInfo* record = m_rig->Context()->GetPlaybackWndInfo(wndNo);
            QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
            QCOMPARE(record->m_pWnd, nullptr);
        }
        // The stops' replies free the decode channels; nothing on its way draws into a dead cell.
        QTRY_VERIFY2_WITH_TIMEOUT(!AnyChannelDraws(), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
        for (QWidget* cell : cells)
            QVERIFY2(!Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

QTEST_MAIN(tst_PlaybackClosing)
}  // namespace tst_playbackclosing

#include "tst_playbackclosing.moc"
