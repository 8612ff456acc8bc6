// Playback pages destroyed while their nine windows play by time, as a page goes with the
// tear-off window that holds it, against the device simulator, NySDK, the hub's login and
// playback modules and the play SDK: the decoders let go of every cell before it is gone and the
// windows' playbacks stop. Built with AddressSanitizer, the rounds also show that no decoder
// touches a dead cell. A page destroyed while the module still works on a start in one of its
// cells: the decoder refuses the dead cell. The quit releases the playback handle before the main
// window's pages go: a page with windows playing, a download and a local file waiting must not
// reach the released handle.

#include "AttachGate.h"
#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CMosaiq.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "PlaybackPageSimRig.h"

#include <QtTest>

#include <array>
#include <cstring>
#include <memory>
#include <new>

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
constexpr int kStartRounds = 3;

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
    void pageDestroyedWhileAStartWaits();
    void pageDestroyedAfterItsHandleAtQuit();

private:
    bool Draws(QWidget* cell) const;
    bool AnyChannelDraws() const;
    // Plays the ten recorded minutes of the channel by time in the playback window.
    bool PlayByTime(int wndNo, int channel);
    bool PlayByTime(CPlaybackHandle* handle, int wndNo, int channel);

    AttachGate m_gate;

    PlaybackPageSimRig m_sim;
    int m_devId = 0;
};

void tst_PlaybackClosing::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig, [](const QString&) {}, [this] { m_gate.Pass(); }));
    m_devId = m_sim.AddDevice("sim", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_PlaybackClosing::cleanupTestCase()
{
    m_sim.Stop();
}

bool tst_PlaybackClosing::Draws(QWidget* cell) const
{
    for (int number = 0; number < CDecodeManager::MAX_CHANNEL_COUNT; ++number) {
        if (m_sim.DecodePool()->GetChannel(number)->HasWindow(cell))
            return true;
    }
    return false;
}

bool tst_PlaybackClosing::AnyChannelDraws() const
{
    for (int number = CDecodeManager::PLAYBACK_CHANNEL_BASE; number < CDecodeManager::MAX_CHANNEL_COUNT; ++number) {
        if (m_sim.DecodePool()->GetChannel(number)->GetWindowCount() != 0)
            return true;
    }
    return false;
}

bool tst_PlaybackClosing::PlayByTime(int wndNo, int channel)
{
    return PlayByTime(m_sim.Handle(), wndNo, channel);
}

bool tst_PlaybackClosing::PlayByTime(CPlaybackHandle* handle, int wndNo, int channel)
{
    Time_Play_Info_t request;
    request.lDevID = m_devId;
    request.nChannel = channel;
    request.tBegin = int32_t(At(0));
    request.tPlay = request.tBegin;
    request.tEnd = int32_t(At(10));
    request.nWndNo = wndNo;
    return handle->PlayByTime(&request);
}

void tst_PlaybackClosing::pageDestroyedWhileItsWindowsPlay()
{
    const PlaybackPageSeams seams = PlaybackPageSimRig::Seams([](QDialog*) { return 0; });
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        auto* const tearOff = new QWidget;
        auto* const page = new CPlayBackWidget(tearOff, m_sim.Context(), m_sim.Handle(), m_sim.Store(), seams);
        page->Mosaiq()->SetShowWndNo(kWindows);
        tearOff->resize(1200, 700);
        tearOff->show();
        std::array<QWidget*, kWindows> cells{};
        for (int wndNo = 0; wndNo < kWindows; ++wndNo) {
            cells[size_t(wndNo)] = static_cast<QWidget*>(page->Mosaiq()->GetHWND(wndNo));
            QVERIFY(PlayByTime(wndNo, wndNo));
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
            const CPlayWndInfo* record = m_sim.Context()->GetPlaybackWndInfo(wndNo);
            QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
            QCOMPARE(record->m_pWnd, nullptr);
        }
        // The stops' replies free the decode channels; nothing on its way draws into a dead cell.
        QTRY_VERIFY2_WITH_TIMEOUT(!AnyChannelDraws(), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
        for (QWidget* cell : cells)
            QVERIFY2(!Draws(cell), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

void tst_PlaybackClosing::pageDestroyedWhileAStartWaits()
{
    for (int round = 0; round < kStartRounds; ++round) {
        const QByteArray where = QByteArray("round ") + QByteArray::number(round);
        m_gate.Arm();
        auto* const tearOff = new QWidget;
        auto* const page = new CPlayBackWidget(tearOff, m_sim.Context(), m_sim.Handle(), m_sim.Store(), PlaybackPageSimRig::Seams([](QDialog*) { return 0; }));
        tearOff->resize(1200, 700);
        tearOff->show();
        auto* const first = static_cast<QWidget*>(page->Mosaiq()->GetHWND(0));
        QVERIFY(PlayByTime(0, 0));
        QVERIFY(PlayByTime(1, 1));
        // The module has taken the first start, the page goes, then the module goes on with it.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 1, where.constData(), kWait_ms);
        delete tearOff;
        m_gate.LetOnePass();
        // Held again at the second start, before it gets to the stops the page sent.
        QTRY_VERIFY2_WITH_TIMEOUT(m_gate.Reached() == 2, where.constData(), kWait_ms);
        // Only the address is compared.
        QVERIFY2(!Draws(first), where.constData());
        m_gate.Disarm();
        QTRY_VERIFY2_WITH_TIMEOUT(!AnyChannelDraws(), where.constData(), kWait_ms);
    }
}

void tst_PlaybackClosing::pageDestroyedAfterItsHandleAtQuit()
{
    PlaybackHandleServices services;
    services.context = m_sim.Context();
    services.playbackData = m_sim.Store();
    services.decodeManager = m_sim.DecodePool();
    services.sdkManager = m_sim.Sdk().Manager();
    services.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    auto* handle = new CPlaybackHandle(services);
    auto* const mainWindow = new QWidget;
    auto* const page = new CPlayBackWidget(mainWindow, m_sim.Context(), handle, m_sim.Store(),
                                           PlaybackPageSimRig::Seams([](QDialog*) { return 0; }));
    page->Mosaiq()->SetShowWndNo(kWindows);
    mainWindow->resize(1200, 700);
    mainWindow->show();
    std::array<QWidget*, 2> cells{};
    for (int wndNo = 0; wndNo < int(cells.size()); ++wndNo) {
        cells[size_t(wndNo)] = static_cast<QWidget*>(page->Mosaiq()->GetHWND(wndNo));
        QVERIFY(PlayByTime(handle, wndNo, wndNo));
    }
    QTRY_VERIFY_WITH_TIMEOUT(Draws(cells[0]) && Draws(cells[1]), kWait_ms);

    QTemporaryDir downloads;
    QVERIFY(downloads.isValid());
    Time_Play_Info_t download;
    download.lDevID = m_devId;
    download.nChannel = 2;
    download.tBegin = int32_t(At(0));
    download.tEnd = int32_t(At(10));
    QVERIFY(handle->DownloadByTime(&download, downloads.filePath(QStringLiteral("download.mp4"))));
    // A local file in the window that plays a device's recording waits for that playback's stop.
    Series_Play_Info_t local;
    local.nSource = 1;
    local.nWndNo = 0;
    local.pWnd = cells[0];
    local.hWnd = cells[0]->winId();
    Record_File_Info_t entry;
    entry.nSource = 1;
    const QByteArray path = downloads.filePath(QStringLiteral("local.mp4")).toUtf8();
    std::strncpy(entry.szFileName, path.constData(), sizeof(entry.szFileName) - 1);
    local.records.push_back(entry);
    handle->PlayLocalFile(local, true);

    // The quit: every window stops and the handle goes while the main window and its pages stand.
    handle->StopAll();
    handle->StopDownloadByTime(download.lPlayID);
    delete handle;
    // The quit goes on allocating: the next block of the handle's size takes its memory. Filled
    // with a pattern, a page that still reaches the handle crashes here rather than by chance.
    void* const reused = ::operator new(sizeof(CPlaybackHandle));
    std::memset(reused, 0xA5, sizeof(CPlaybackHandle));
    delete mainWindow;
    ::operator delete(reused);
    for (int wndNo = 0; wndNo < kWindows; ++wndNo)
        QCOMPARE(m_sim.Context()->GetPlaybackWndInfo(wndNo)->m_pWnd, nullptr);
    // The stops' replies free the decode channels; nothing draws into a dead cell.
    QTRY_VERIFY_WITH_TIMEOUT(!AnyChannelDraws(), kWait_ms);
}

QTEST_MAIN(tst_PlaybackClosing)
}  // namespace tst_playbackclosing

#include "tst_playbackclosing.moc"
