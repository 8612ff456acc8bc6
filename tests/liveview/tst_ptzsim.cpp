// The PTZ panel against the device simulator: NySDK registered as SDK factory 2 through an
// SDKInfo.xml of the test's own, the hub with the login and configuration modules and the main
// window's pump. What the simulated camera received is read from its PTZ log.

#include "CConfigureMdl.h"
#include "CDataCenter.h"
#include "CLoginDeviceMdl.h"
#include "CPTZButtons.h"
#include "CPTZwnd.h"
#include "CPushButton.h"
#include "CSdkManager.h"
#include "CToollistdialog.h"
#include "ChannelKey.h"
#include "DeviceSimProcess.h"
#include "DeviceStatus.h"
#include "FixedText.h"
#include "MainWindowRig.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <memory>
#include <tuple>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_ptzsim {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "dome", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}
  ]
})";

const QByteArray kSdkInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<NetSDK>
    <Total Number="2">
        <NetSDKName path="libNySDK.so" fac="0" Dirpath="." Info="Ny" decode="0"/>
        <NetSDKName path="libNySDK.so" fac="2" Dirpath="." Info="Ny" decode="0"/>
    </Total>
</NetSDK>
<PlaySDK>
    <Total Number="0"/>
</PlaySDK>
)";

constexpr int kWait_ms = 30000;
constexpr int kFactory = 2;
// The second panel's page, whose window 0 shows the first channel too.
constexpr int kOtherPage = 1;

// The library's codes, as the camera records them.
constexpr int kSdkSetPreset = 17;
constexpr int kSdkDeletePreset = 18;
constexpr int kSdkAddTourPoint = 26;
constexpr int kSdkDeleteTour = 30;
constexpr int kSdkScanLeft = 22;
constexpr int kSdkScanRight = 23;
constexpr int kSdkScanStart = 24;
constexpr int kSdkScanStop = 25;

// The command code of a record "channel:command:value1:value2:value3:stop".
int RecordCode(const QString& record)
{
    return record.section(QLatin1Char(':'), 1, 1).toInt();
}

QList<int> RecordCodes(const QStringList& log)
{
    QList<int> codes;
    for (const QString& record : log)
        codes.append(RecordCode(record));
    return codes;
}

} // namespace

class tst_PtzSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void padAndLensStartThenStop();
    void autoFocusIsOneCommand();
    void stopGoesToTheFirstCamera();
    void presetNamesFromTheStore_data();
    void presetNamesFromTheStore();
    void tourFromTheEditorReachesTheCamera();
    void functionsAgainstTheCamera_data();
    void functionsAgainstTheCamera();

private:
    template <typename T>
    T* Child(const char* name) const
    {
        return m_panel->findChild<T*>(QLatin1String(name));
    }
    // The simulated camera's PTZ records since the last call.
    QStringList TakeLog();
    bool WaitLog(int count, QStringList& log);

    DeviceSimProcess m_sim;
    FixtureTree m_sdkTree;
    std::unique_ptr<CSdkManager> m_sdk;
    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<CPTZwnd> m_panel;
    // Bound to the same channel on another page: it sees only what the store holds.
    std::unique_ptr<CPTZwnd> m_otherPanel;
    int m_devId = 0;
    int m_logTaken = 0;
    // Replies handed to the panels, by request; moves and lens commands are not counted, so
    // their late replies do not upset a case.
    QMap<int, int> m_replies;
};

void tst_PtzSim::initTestCase()
{
    QVERIFY2(m_sim.Start(kSimConfig), qPrintable(m_sim.Output()));
    // The run tree's NySDK, named as factories 0 and 2 in a description file of our own.
    const QString sdkFolder = m_sdkTree.ProgramFolder() + QStringLiteral("/SDK");
    QVERIFY(QDir().mkpath(sdkFolder));
    const QString runTreeSdk = DeviceSimProcess::BinFolder() + QStringLiteral("/SDK");
    for (const QString& library : QDir(runTreeSdk).entryList({QStringLiteral("*.so")}, QDir::Files))
        QVERIFY(QFile::link(runTreeSdk + QLatin1Char('/') + library, sdkFolder + QLatin1Char('/') + library));
    m_sdkTree.WriteFile(QStringLiteral("bin/SDK/SDKInfo.xml"), kSdkInfo);
    const QString programFolder = m_sdkTree.ProgramFolder();
    m_sdk = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_sdk->Init();
    QVERIFY(m_sdk->GetNetSdk(kFactory));
    CSdkManager* const manager = m_sdk.get();
    m_rig = std::make_unique<MainWindowRig>(
        MainWindowParts{},
        MainWindowRig::Modules{
            {MODULE_LOGINDEVICE, [manager](CProcessBase* router) { return new CLoginDeviceMdl(router, manager, nullptr); }},
            {MODULE_CONFIGURE, [manager](CProcessBase* router) { return new CConfigureMdl(router, manager); }}});
    CGlobalContext* const context = m_rig->Context();
    context->currentUser = QStringLiteral("admin");
    context->userChannelRights.insert(QStringLiteral("admin"), QStringLiteral("admin"));

    DEVICEINFO device;
    CopyFixedText(device.DevName, "dome");
    CopyFixedText(device.Adress, "127.0.0.1");
    CopyFixedText(device.UserName, "admin");
    CopyFixedText(device.PassWord, "good");
    device.Port = m_sim.DevicePort(1);
    device.DevFac = kFactory;
    QSignalSpy added(m_rig->Window(), &FatherTabWidget::sig_AddDevice);
    QCOMPARE(m_rig->Window()->AddDevice(device), 0);
    QCOMPARE(added.count(), 1);
    m_devId = int(added.at(0).at(0).toLongLong());
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);

    // Two windows of page 0 show the camera's two channels, window 0 of the other page the first.
    for (const auto& [page, index, channel] : {std::tuple{0, 0, 0}, std::tuple{0, 1, 1}, std::tuple{kOtherPage, 0, 0}}) {
        CPlayWndInfo* const wnd = context->GetLiveWndInfo(page, index);
        wnd->m_nDevId = m_devId;
        wnd->m_nChannel = channel;
        wnd->m_nPlayState = PLAY_LIVE;
        wnd->m_bOpened = 1;
        wnd->m_nWndKind = 1;
    }
    m_panel = std::make_unique<CPTZwnd>(0, nullptr);
    m_panel->show();
    Child<QPushButton>("btnMoreFunctions")->click();
    m_otherPanel = std::make_unique<CPTZwnd>(kOtherPage, nullptr);
    m_otherPanel->UpdatePtzStatus(0);
    // Queued after the panels' own connections, so a reply counted has reached them.
    connect(m_rig->Window(), &FatherTabWidget::sig_ptzOnLogicMsgAck, this,
            [this](Inner_Msg_t request, Inner_Msg_t&) { ++m_replies[request.nMsgId]; });
}

void tst_PtzSim::init()
{
    // Each case starts with nothing running on the camera.
    CDataCenter::GetInstance()->SetPtzState(MakeChannelKey(m_devId, 0), PTZSTATEINFO{});
    for (const char* limit : {"btnScanright", "btnScanleft"})
        Child<QPushButton>(limit)->setChecked(false);
    m_rig->Context()->m_nActiveLiveWnd[0] = 0;
    m_panel->UpdatePtzStatus(0);
    TakeLog();
}

void tst_PtzSim::cleanupTestCase()
{
    m_otherPanel.reset();
    m_panel.reset();
    m_rig.reset();
    if (m_sdk)
        m_sdk->UnInitAtProcessEnd();
    m_sim.Stop();
}

QStringList tst_PtzSim::TakeLog()
{
    // The log is read whole and only its new records taken: clearing it could drop a record
    // that arrives between the read and the clear.
    const QStringList all = m_sim.Control(QStringLiteral("ptz 1")).split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1);
    const QStringList fresh = all.mid(m_logTaken);
    m_logTaken = static_cast<int>(all.size());
    return fresh;
}

bool tst_PtzSim::WaitLog(int count, QStringList& log)
{
    const QDeadlineTimer deadline(kWait_ms);
    while (log.size() < count && !deadline.hasExpired()) {
        QTest::qWait(20);
        log += TakeLog();
    }
    return log.size() == count;
}

void tst_PtzSim::padAndLensStartThenStop()
{
    CPTZButtons* const pad = Child<CPTZButtons>("btnptz");
    const QList<CPushButton*> segments = {pad->m_btnUp, pad->m_btnDown, pad->m_btnLeft, pad->m_btnRight, pad->m_btnUpLeft,
                                          pad->m_btnUpRight, pad->m_btnDownLeft, pad->m_btnDownRight, pad->m_btnCenter};
    const QStringList lens = {"btnZoomInc", "btnZoomDec", "btnFocusInc", "btnFocusDec", "btnApertureInc", "btnApertureDec"};
    QStringList log;
    for (CPushButton* segment : segments) {
        QTest::mousePress(segment, Qt::LeftButton, {}, QPoint(63, 63));
        QTest::mouseRelease(segment, Qt::LeftButton, {}, QPoint(63, 63));
        QVERIFY2(WaitLog(log.size() + 2, log), qPrintable(log.join(QLatin1Char(' '))));
    }
    for (const QString& name : lens) {
        auto* const button = m_panel->findChild<QPushButton*>(name);
        QTest::mousePress(button, Qt::LeftButton);
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY2(WaitLog(log.size() + 2, log), qPrintable(log.join(QLatin1Char(' '))));
    }
    // Each a start then a stop on the first channel.
    QCOMPARE(log.size(), 30);
    for (int i = 0; i < log.size(); ++i) {
        QVERIFY2(log[i].startsWith(QLatin1String("0:")), qPrintable(log[i]));
        QVERIFY2(log[i].endsWith(i % 2 == 0 ? QLatin1String(":0") : QLatin1String(":1")), qPrintable(log[i]));
        if (i % 2 == 1)
            QCOMPARE(log[i].section(QLatin1Char(':'), 1, 1), log[i - 1].section(QLatin1Char(':'), 1, 1));
    }
}

void tst_PtzSim::autoFocusIsOneCommand()
{
    Child<QPushButton>("btnAutoFous")->click();
    // A zoom sent after it marks the end of what the auto-focus sent: the commands reach the
    // device in order, so anything more from the auto-focus would come before the zoom's start.
    auto* const zoom = m_panel->findChild<QPushButton*>(QStringLiteral("btnZoomInc"));
    QTest::mousePress(zoom, Qt::LeftButton);
    QTest::mouseRelease(zoom, Qt::LeftButton);
    QStringList log;
    QVERIFY2(WaitLog(3, log), qPrintable(log.join(QLatin1Char(' '))));
    QVERIFY2(log[0].startsWith(QLatin1String("0:")), qPrintable(log[0]));
    const QString autoFocus = log[0].section(QLatin1Char(':'), 1, 1);
    const QString zoomStart = log[1].section(QLatin1Char(':'), 1, 1);
    QVERIFY2(zoomStart != autoFocus, qPrintable(log.join(QLatin1Char(' '))));
    QVERIFY2(log[1].endsWith(QLatin1String(":0")) && log[2].endsWith(QLatin1String(":1")), qPrintable(log.join(QLatin1Char(' '))));
    QCOMPARE(log[2].section(QLatin1Char(':'), 1, 1), zoomStart);
}

void tst_PtzSim::stopGoesToTheFirstCamera()
{
    CPushButton* const up = Child<CPTZButtons>("btnptz")->m_btnUp;
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(63, 10));
    m_rig->Context()->m_nActiveLiveWnd[0] = 1;
    m_panel->UpdatePtzStatus(1);
    QTest::mouseRelease(up, Qt::LeftButton, {}, QPoint(63, 10));
    QStringList log;
    QVERIFY(WaitLog(2, log));
    QVERIFY2(log[0].startsWith(QLatin1String("0:")) && log[0].endsWith(QLatin1String(":0")), qPrintable(log[0]));
    QVERIFY2(log[1].startsWith(QLatin1String("0:")) && log[1].endsWith(QLatin1String(":1")), qPrintable(log[1]));
}

void tst_PtzSim::presetNamesFromTheStore_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("deleteAfter");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("received");
    QTest::newRow("named") << 5 << QStringLiteral("Gate") << false << QStringLiteral("5 Gate")
                           << QList<int>{kSdkSetPreset};
    QTest::newRow("40 bytes cut to 31") << 7 << QString(40, QLatin1Char('n')) << false
                                        << QStringLiteral("7 ") + QString(31, QLatin1Char('n'))
                                        << QList<int>{kSdkSetPreset};
    QTest::newRow("deleted") << 9 << QStringLiteral("Dock") << true << QStringLiteral("9")
                             << QList<int>{kSdkSetPreset, kSdkDeletePreset};
}

void tst_PtzSim::presetNamesFromTheStore()
{
    QFETCH(int, preset);
    QFETCH(QString, name);
    QFETCH(bool, deleteAfter);
    QFETCH(QString, shown);
    QFETCH(QList<int>, received);
    const auto edit = [this, preset, name](const char* button) {
        Child<QPushButton>("btnPrewsetSet")->click();
        Child<QComboBox>("comPrewset2")->setCurrentIndex(preset - 1);
        Child<QLineEdit>("linePrewset")->setText(name);
        Child<QPushButton>(button)->click();
    };
    QComboBox* const otherList = m_otherPanel->findChild<QComboBox*>(QStringLiteral("comPrewset"));
    const int saves = m_replies.value(MSG_PTZ_SET_PRESET);
    edit("btnPrewsetSave");
    QTRY_COMPARE_WITH_TIMEOUT(m_replies.value(MSG_PTZ_SET_PRESET), saves + 1, kWait_ms);
    // The other page's panel typed nothing: its item names what the camera stored.
    const QString stored = deleteAfter ? QStringLiteral("%1 %2").arg(preset).arg(name) : shown;
    QCOMPARE(otherList->itemText(preset - 1), stored);
    if (deleteAfter) {
        const int deletes = m_replies.value(MSG_PTZ_DEL_PRESET);
        edit("btnPrewsetDelete");
        QTRY_COMPARE_WITH_TIMEOUT(m_replies.value(MSG_PTZ_DEL_PRESET), deletes + 1, kWait_ms);
        QCOMPARE(otherList->itemText(preset - 1), shown);
    }
    QCOMPARE(Child<QComboBox>("comPrewset")->itemText(preset - 1), shown);
    QStringList log;
    QVERIFY(WaitLog(static_cast<int>(received.size()), log));
    QCOMPARE(RecordCodes(log), received);
    for (const QString& record : log)
        QVERIFY2(record.startsWith(QLatin1String("0:")), qPrintable(record));
}

void tst_PtzSim::tourFromTheEditorReachesTheCamera()
{
    CToollistdialog* const editor = m_panel->TourEditor();
    // Against this SDK the reads of presets and tours are refused: the tables keep their rows.
    editor->LoadChannel(0, m_devId, 0);
    editor->SetTourIndex(2);
    QTableWidget* const table = editor->GetTourTable(3);
    table->cellWidget(0, CToollistdialog::COL_OPERATION)->findChild<QPushButton*>(QStringLiteral("btnAdd"))->click();
    QCOMPARE(table->rowCount(), 2);
    const QList<QPair<int, int>> points = {{5, 10}, {7, 20}};
    for (int row = 0; row < points.size(); ++row) {
        table->item(row, CToollistdialog::COL_PRESET)->setText(QString::number(points[row].first));
        table->item(row, CToollistdialog::COL_STAY)->setText(QString::number(points[row].second));
    }
    editor->show();
    editor->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();

    QStringList log;
    QVERIFY2(WaitLog(3, log), qPrintable(log.join(QLatin1Char(' '))));
    QCOMPARE(RecordCodes(log), (QList<int>{kSdkDeleteTour, kSdkAddTourPoint, kSdkAddTourPoint}));
    // Each point carries its tour, preset and stay.
    for (int i = 0; i < points.size(); ++i) {
        const QString& record = log[i + 1];
        QVERIFY2(record.startsWith(QStringLiteral("0:26:3:%1:%2:").arg(points[i].first).arg(points[i].second)),
                 qPrintable(record));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_replies.value(MSG_PTZ_ADD_TOUR_POINT), 2, kWait_ms);
    QList<PRESETINFO> stored;
    QCOMPARE(CDataCenter::GetInstance()->GetTourPointList(MakeChannelKey(m_devId, 0), 3, stored), 2);
    for (int i = 0; i < points.size(); ++i) {
        QCOMPARE(int(stored[i].byPresetNo), points[i].first);
        QCOMPARE(int(stored[i].byStayTime), points[i].second);
    }
}

void tst_PtzSim::functionsAgainstTheCamera_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QList<int>>("received");
    QTest::addColumn<int>("running");
    QTest::addColumn<QString>("toggle");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("selectorEnabled");
    QTest::newRow("scan limits") << QStringList{"btnScanleft", "btnScanright"}
                                 << QList<int>{kSdkScanLeft, kSdkScanRight} << 0 << "btnScanright" << true << true;
    QTest::newRow("scan start") << QStringList{"btnScanstart"} << QList<int>{kSdkScanStart} << 1 << "btnScanstart"
                                << true << false;
    QTest::newRow("scan start, stop") << QStringList{"btnScanstart", "btnScanstart"}
                                      << QList<int>{kSdkScanStart, kSdkScanStop} << 0 << "btnScanstart" << false
                                      << true;
    // The camera's library has no patterns: the run fails and the panel shows it.
    QTest::newRow("pattern run refused") << QStringList{"btnPattenstart"} << QList<int>{} << 0 << "btnPattenstart"
                                         << false << true;
}

void tst_PtzSim::functionsAgainstTheCamera()
{
    QFETCH(QStringList, clicks);
    QFETCH(QList<int>, received);
    QFETCH(int, running);
    QFETCH(QString, toggle);
    QFETCH(bool, checked);
    QFETCH(bool, selectorEnabled);
    auto* const selector = Child<QComboBox>("comFunlist");
    selector->setEnabled(true);
    const QString key = MakeChannelKey(m_devId, 0);
    int expectedReplies = m_replies.value(MSG_PTZ_FUNCTION);
    for (const QString& name : clicks) {
        QPushButton* const button = m_panel->findChild<QPushButton*>(name);
        QVERIFY(button->isEnabled());
        button->click();
        if (name == QLatin1String("btnPattenstart")) {
            // Until the refusal comes back the run looks started and the selectors are locked.
            QVERIFY(button->isChecked());
            QVERIFY(!selector->isEnabled());
            QVERIFY(!Child<QComboBox>("comPatten")->isEnabled());
        }
        // The reply comes before the next click.
        ++expectedReplies;
        QTRY_COMPARE_WITH_TIMEOUT(m_replies.value(MSG_PTZ_FUNCTION), expectedReplies, kWait_ms);
    }
    QStringList log;
    QVERIFY2(WaitLog(static_cast<int>(received.size()), log), qPrintable(log.join(QLatin1Char(' '))));
    QCOMPARE(RecordCodes(log), received);
    PTZSTATEINFO state;
    QCOMPARE(CDataCenter::GetInstance()->GetPtzState(key, &state), 0);
    QCOMPARE(state.nMode, running);
    QCOMPARE(m_panel->findChild<QPushButton*>(toggle)->isChecked(), checked);
    QCOMPARE(selector->isEnabled(), selectorEnabled);
    QVERIFY(Child<QComboBox>("comPatten")->isEnabled());
}

QTEST_MAIN(tst_PtzSim)
}  // namespace tst_ptzsim

#include "tst_ptzsim.moc"
