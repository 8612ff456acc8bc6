// An alarm from the device simulator to the pop-up: the simulator's motion on channel 0 reaches
// the client through NySDK, the hub's login module, the main window's pump and the alarm and
// device handlers; the pop-up opens the linked channels live through the play SDK and closes
// them again when their stay time has run out, while the events page lists the alarm once and
// the floating counter counts it.

#include "CAlarmEventDialog.h"
#include "CAlarmVideoDlg.h"
#include "CDataCenter.h"
#include "CEventWidget.h"
#include "CGuiCenter.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "SimAlarmLink.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

using namespace SimAlarmLink;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kVideoChannel = 0;
constexpr int kStay_s = 5;
// From the simulator's alarm: the first cell live and counting, and every cell free again.
constexpr int kLiveWithin_ms = 2000;
constexpr int kFreeWithin_ms = 8000;

} // namespace

class tst_AlarmE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void motionOpensTheLinkedChannelsUntilTheirStayEnds();

private:
    void LinkMotion();
    CPlayWndInfo* Cell(int wnd) const { return m_sim.Context()->GetAlarmWndInfo(wnd); }

    int ListedRows() const
    {
        auto* page = qobject_cast<CEventWidget*>(CGuiCenter::GetInstance()->GetEventWidget());
        return page ? page->Rows()->rowCount() : -1;
    }
    QString CounterText() const { return m_counter->findChild<QLabel*>(QStringLiteral("label"))->text(); }

    LivePageSimRig m_sim;
    CAlarmVideoDlg* m_dialog = nullptr;
    CAlarmEventDialog* m_counter = nullptr;
    int m_devId = 0;
};

void tst_AlarmE2e::initTestCase()
{
    // As start-up installs it: the window feeds the page and the page refreshes the counter.
    CGuiCenter::SetPageFactory(TAB_EVENT, [](int) -> QWidget* {
        return new CEventWidget(nullptr, CDataCenter::GetInstance(), [] {
            if (FatherTabWidget* window = FatherTabWidget::Instance())
                window->RefreshAlarmNum();
        });
    });
    MainWindowParts parts;
    parts.alarmVideoDialog = [this](QWidget* window) -> IAlarmVideoDialog* {
        m_dialog = new CAlarmVideoDlg(window);
        return m_dialog;
    };
    parts.alarmCounter = [this]() -> IAlarmCounter* {
        m_counter = new CAlarmEventDialog(nullptr, [] {});
        return m_counter;
    };
    QVERIFY(m_sim.Start(kSimConfig, parts));
    QVERIFY(m_dialog);
    QVERIFY(m_counter);
    QCOMPARE(ListedRows(), 0);
    m_sim.Context()->m_bPopDialog = true;
    m_devId = m_sim.AddDevice("dvr", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    LinkMotion();
}

void tst_AlarmE2e::cleanupTestCase()
{
    m_sim.Stop();
}

// Motion on channel 0 opens 0 in cell 0 and 1 in cell 1 for the stay time.
void tst_AlarmE2e::LinkMotion()
{
    LinkVideoAlarm(m_devId, kVideoChannel, kMotion, [this](CAlarmLinkChannel& linkage) {
        linkage.WndCount = 4;
        for (int channel : {0, 1}) {
            ALARMLINKITEM link;
            link.DevID = m_devId;
            link.Channel = static_cast<int16_t>(channel);
            link.window = static_cast<int16_t>(channel);
            link.stayTime = kStay_s;
            link.Stream = 2;
            linkage.AddLink(link);
        }
    });
}

void tst_AlarmE2e::motionOpensTheLinkedChannelsUntilTheirStayEnds()
{
    QElapsedTimer sinceAlarm;
    sinceAlarm.start();
    QVERIFY(m_sim.Control("alarm 1 0 motion on").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(Cell(0)->m_nPlayState == PLAY_LIVE && Cell(0)->m_nAlarmValue[0] != 0, kWait_ms);
    QVERIFY2(sinceAlarm.elapsed() <= kLiveWithin_ms, qPrintable(QString::number(sinceAlarm.elapsed())));
    QVERIFY(m_dialog->isVisible());
    // Live once the device handler saw the views open, which starts their countdown.
    for (int wnd : {0, 1}) {
        QTRY_VERIFY_WITH_TIMEOUT(m_sim.Draws(Cell(wnd)->m_pWnd), kWait_ms);
        QTRY_VERIFY_WITH_TIMEOUT(Cell(wnd)->m_nAlarmValue[0] != 0, kWait_ms);
        QCOMPARE(Cell(wnd)->m_nPlayState, int(PLAY_LIVE));
        QCOMPARE(Cell(wnd)->m_nChannel, wnd);
        QCOMPARE(Cell(wnd)->m_nAlarmValue[1], kStay_s);
    }
    QVERIFY(m_dialog->AlarmSourceLabel()->text().endsWith("/1"));
    QVERIFY(m_sim.Control("alarm 1 0 motion off").startsWith("OK"));

    QTRY_COMPARE_WITH_TIMEOUT(ListedRows(), 1, kWait_ms);
    QTRY_COMPARE_WITH_TIMEOUT(CounterText(), QStringLiteral("1"), kWait_ms);

    QTRY_VERIFY_WITH_TIMEOUT(Cell(0)->m_nPlayState == PLAY_IDLE && Cell(1)->m_nPlayState == PLAY_IDLE, kWait_ms);
    QVERIFY2(sinceAlarm.elapsed() <= kFreeWithin_ms, qPrintable(QString::number(sinceAlarm.elapsed())));
    for (int wnd : {0, 1})
        QTRY_VERIFY_WITH_TIMEOUT(!m_sim.Draws(Cell(wnd)->m_pWnd), kWait_ms);
    // The alarm's end is no new alarm.
    QCOMPARE(ListedRows(), 1);
    QCOMPARE(CounterText(), QStringLiteral("1"));
}

QTEST_MAIN(tst_AlarmE2e)
#include "tst_alarm_e2e.moc"
