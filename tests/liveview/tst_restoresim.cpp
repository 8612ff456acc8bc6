// The live windows of the last run against the device simulator: preview.xml read at start puts
// the first live-view page on its split and the page's reconnect timer plays the windows once
// their device is logged in; the windows a file may not restore stay idle.

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "ChannelKey.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"

#include <QFile>
#include <QTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_restoresim {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "nvr", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 4}
  ]
})";

constexpr int kWait_ms = 30000;
// Normal split index 1: four windows.
constexpr int kFourWindows = 1;

// One "Wnd" element; the device id is written as given.
QByteArray Wnd(int wndNo, int devId, int channel, int playStatus = 1)
{
    return QStringLiteral("<Wnd WndNo=\"%1\" RealPlayType=\"1\" DevID=\"%2\" ChannelNo=\"%3\" PlayStatus=\"%4\" "
                          "ShowType=\"0\" NerverFocus=\"0\"/>")
        .arg(wndNo)
        .arg(devId)
        .arg(channel)
        .arg(playStatus)
        .toUtf8();
}

} // namespace

class tst_RestoreSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void windowsComeBack_data();
    void windowsComeBack();

private:
    CLiveViewWidget* Page() const
    {
        return qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
    }
    bool Draws(int index) const { return m_sim.Draws(m_sim.Context()->GetLiveWndInfo(0, index)->m_pWnd); }
    bool AnyDraws() const
    {
        for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
            if (Draws(index))
                return true;
        }
        return false;
    }

    LivePageSimRig m_sim;
    int m_devId = 0;
};

void tst_RestoreSim::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, [](int slot) {
        auto* page = new CLiveViewWidget(slot);
        page->SetReconnectInterval(100);
        page->resize(900, 600);
        page->show();
        return page;
    });
    m_devId = m_sim.AddDevice("nvr", 1, "good");
    QVERIFY(m_devId != 0);
    CGlobalContext* const context = m_sim.Context();
    context->m_nInitPage = 0;
    context->m_bRecoverPreview = true;
}

void tst_RestoreSim::cleanup()
{
    CGlobalContext* const context = m_sim.Context();
    context->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    if (CLiveViewWidget* const page = Page())
        page->slot_closeAllWnd();
    QTRY_VERIFY_WITH_TIMEOUT(!AnyDraws(), kWait_ms);
    for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index)
        context->GetLiveWndInfo(0, index)->m_bReconnecting = 0;
}

void tst_RestoreSim::cleanupTestCase()
{
    CGuiCenter::SetPageFactory(TAB_LIVEVIEW, nullptr);
    m_sim.Stop();
}

void tst_RestoreSim::windowsComeBack_data()
{
    QTest::addColumn<int>("screenNumber");
    QTest::addColumn<QList<QByteArray>>("wnds");
    QTest::addColumn<QStringList>("rights");
    QTest::addColumn<QList<int>>("playing");
    QTest::addColumn<int>("windowCount");
    const int dev = 0; // replaced by the simulated device's id
    QTest::newRow("two channels") << kFourWindows << QList<QByteArray>{Wnd(0, dev, 0), Wnd(3, dev, 1)} << QStringList()
                                  << QList<int>{0, 3} << 4;
    // Only the channel the user may not view stays closed; the walk goes on.
    QTest::newRow("channel not viewable") << kFourWindows
                                          << QList<QByteArray>{Wnd(0, dev, 0), Wnd(1, dev, 1), Wnd(2, dev, 2)}
                                          << QStringList{"0:2", "1:1", "2:9"} << QList<int>{1, 2} << 4;
    QTest::newRow("stopped window, unknown device, window past the grid")
        << kFourWindows << QList<QByteArray>{Wnd(0, dev, 0, 0), Wnd(1, 999, 0), Wnd(75, dev, 0), Wnd(2, dev, 3)}
        << QStringList() << QList<int>{2} << 4;
    // A four-window split restores at most four elements.
    QTest::newRow("more elements than windows")
        << kFourWindows << QList<QByteArray>{Wnd(0, dev, 0), Wnd(1, dev, 1), Wnd(2, dev, 2), Wnd(3, dev, 3), Wnd(4, dev, 0)}
        << QStringList() << QList<int>{0, 1, 2, 3} << 4;
    QTest::newRow("sixteen windows") << 5 << QList<QByteArray>{Wnd(12, dev, 0), Wnd(15, dev, 1)} << QStringList()
                                     << QList<int>{12, 15} << 16;
}

void tst_RestoreSim::windowsComeBack()
{
    QFETCH(int, screenNumber);
    QFETCH(QList<QByteArray>, wnds);
    QFETCH(QStringList, rights);
    QFETCH(QList<int>, playing);
    QFETCH(int, windowCount);
    CGlobalContext* const context = m_sim.Context();
    if (!rights.isEmpty()) {
        // "channel:rights" of the simulated device for a user who is not the administrator.
        context->userChannelRights.clear();
        for (const QString& entry : rights)
            context->userChannelRights.insert(MakeChannelKey(m_devId, entry.section(QLatin1Char(':'), 0, 0).toInt()),
                                              entry.section(QLatin1Char(':'), 1, 1));
    }
    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preview><monitor ScreenNumber=\"" +
                      QByteArray::number(screenNumber) + "\" bProj=\"1\" ProjName=\"\">";
    for (QByteArray wnd : wnds)
        file += wnd.replace("DevID=\"0\"", "DevID=\"" + QByteArray::number(m_devId) + "\"");
    file += "</monitor></preview>";
    QFile preview(context->m_strOrgPath + QStringLiteral("/preview.xml"));
    QVERIFY(preview.open(QIODevice::WriteOnly | QIODevice::Truncate));
    preview.write(file);
    preview.close();

    m_sim.Rig()->Window()->LoadPreview();
    QCOMPARE(context->m_nLiveSplit, windowCount);
    for (int index : playing)
        QTRY_VERIFY2_WITH_TIMEOUT(Draws(index), qPrintable(QStringLiteral("window %1").arg(index)), kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(!Page()->IsReconnectTimerActive(), kWait_ms);
    for (int index = 0; index < CLiveViewWidget::WINDOWS; ++index) {
        const CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, index);
        QCOMPARE(Draws(index), playing.contains(index));
        QCOMPARE(wnd->m_nPlayState == PLAY_LIVE, playing.contains(index));
    }
    // "bProj" with an empty plan starts no tour.
    QCOMPARE(context->m_nTourRunning, 0);
}

QTEST_MAIN(tst_RestoreSim)
}  // namespace tst_restoresim

#include "tst_restoresim.moc"
