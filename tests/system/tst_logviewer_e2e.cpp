// A device alarm reaches the log page: the simulator's motion on channel 0 of "Demo DVR" travels
// through NySDK, the hub's login module and the main window's pump into ProcessInfo.db, and the
// page's alarm search lists it as a Motion row of that device.

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CInitLanguage.h"
#include "CLogWidget.h"
#include "CPortTable.h"
#include "DefDateTimeEdit.h"
#include "DeviceStatus.h"
#include "LivePageSimRig.h"
#include "LogQueries.h"
#include "ModalAnswer.h"
#include "SimAlarmLink.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

namespace {

constexpr int kWait_ms = 20000;
constexpr int kMotionChannelShown = 1;

} // namespace

class tst_LogViewerE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void simulatorMotionIsListedOnTheLogPage();

private:
    // Searches today's alarm log of every type and device; the rows found.
    int SearchTodaysAlarms();
    // Today's alarms of the device in ProcessInfo.db.
    int StoredAlarms() const;

    LivePageSimRig m_sim;
    std::unique_ptr<CLogWidget> m_page;
    int m_devId = 0;
};

void tst_LogViewerE2e::initTestCase()
{
    QVERIFY(m_sim.Start(SimAlarmLink::kSimConfig));
    // Without a linkage only this setting files the alarm.
    m_sim.Context()->m_bAcceptAll = true;
    m_devId = m_sim.AddDevice("Demo DVR", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
    m_page = std::make_unique<CLogWidget>(nullptr, CDataCenter::GetInstance(), CDeviceBroadcasts::GetInstance());
}

void tst_LogViewerE2e::cleanupTestCase()
{
    m_page.reset();
    m_sim.Stop();
}

int tst_LogViewerE2e::SearchTodaysAlarms()
{
    m_page->LogTypeCombo()->setCurrentIndex(CLogWidget::ALARM_LOG);
    const QDate today = QDate::currentDate();
    m_page->StartEdit()->setDateTime(QDateTime(today, QTime(0, 0)));
    m_page->EndEdit()->setDateTime(QDateTime(today.addDays(1), QTime(0, 0)));
    m_page->AlarmCombo()->setCurrentIndex(0);
    m_page->DeviceCombo()->setCurrentIndex(0);
    m_page->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    return m_page->Table()->rowCount();
}

int tst_LogViewerE2e::StoredAlarms() const
{
    const QDate today = QDate::currentDate();
    Alarm_Log_Entry_t rows[4];
    Alarm_Log_Query_t query;
    query.nDevID = m_devId;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = QDateTime(today, QTime(0, 0)).toSecsSinceEpoch();
    query.tEnd = QDateTime(today.addDays(1), QTime(0, 0)).toSecsSinceEpoch();
    query.nMax = 4;
    query.pRecords = rows;
    return CDataCenter::GetInstance()->GetProcessInfoDb().QueryAlarms(query);
}

void tst_LogViewerE2e::simulatorMotionIsListedOnTheLogPage()
{
    MessageBoxAnswer boxes;
    QCOMPARE(SearchTodaysAlarms(), 0);
    QCOMPARE(boxes.texts, QStringList{TranslateKey(QStringLiteral("Log.No log info!"))});

    QVERIFY(m_sim.Control("alarm 1 0 motion on").startsWith("OK"));
    QTRY_COMPARE_WITH_TIMEOUT(StoredAlarms(), 1, kWait_ms);
    QCOMPARE(SearchTodaysAlarms(), 1);

    const CPortTable* table = m_page->Table();
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Demo DVR"));
    QCOMPARE(table->item(0, 2)->text(), TranslateKey(QStringLiteral("Log.Channel")) + QString::number(kMotionChannelShown));
    QCOMPARE(table->item(0, 4)->text(), TranslateKey(QStringLiteral("Log.Motion")));
    QVERIFY(m_sim.Control("alarm 1 0 motion off").startsWith("OK"));
}

QTEST_MAIN(tst_LogViewerE2e)
#include "tst_logviewer_e2e.moc"
