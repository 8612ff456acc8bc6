// Map views destroyed while their video pop-ups play, as a view goes with the e-map viewer or
// editor that holds it, against the device simulator, NySDK, the hub's login and live-view
// modules and the image renderer: the decoders let go of each pop-up before it is gone and the
// streams stop. Built with AddressSanitizer, the rounds also show that no decoder touches a dead
// pop-up.

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CMapView.h"
#include "CPlayWndInfo.h"
#include "CViewDialog.h"
#include "ClosingRounds.h"
#include "DeviceStatus.h"
#include "EmapVideo.h"
#include "LivePageSimRig.h"

#include <QTest>

#include <array>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_emapclosing {

namespace {

const QByteArray kSimConfig = R"({
  "control_port": 0,
  "devices": [
    {"id": 1, "name": "hall", "port": 0, "user": "admin", "password": "good", "class": 0, "analog_channels": 2}
  ]
})";

constexpr int kWait_ms = 30000;
// The e-map window records: one per map view, the viewer's and the editor's.
constexpr int kViews = 2;
constexpr int kRounds = 20;

} // namespace

class tst_EmapClosing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void viewDestroyedWhileItsPopupPlays();

private:
    LivePageSimRig m_sim;
    int m_devId = 0;
};

void tst_EmapClosing::initTestCase()
{
    QVERIFY(m_sim.Start(kSimConfig));
    m_devId = m_sim.AddDevice("hall", 1, "good");
    QVERIFY(m_devId != 0);
    QTRY_COMPARE_WITH_TIMEOUT(CDataCenter::GetInstance()->GetDeviceStatus(m_devId), int(DEVICE_LOGGED_IN), kWait_ms);
}

void tst_EmapClosing::cleanupTestCase()
{
    m_sim.Stop();
}

void tst_EmapClosing::viewDestroyedWhileItsPopupPlays()
{
    CGlobalContext* const context = m_sim.Context();
    for (int round = 0, rounds = ClosingRounds(kRounds); round < rounds; ++round) {
        auto* const holder = new QWidget;
        holder->resize(900, 600);
        std::array<CViewDialog*, kViews> popups{};
        for (int index = 0; index < kViews; ++index) {
            auto* const view = new CMapView(false, holder);
            view->setWndIndex(index);
            CViewDialog* const popup = view->popup();
            popups[size_t(index)] = popup;
            popup->show();
            // As a click on a camera label does.
            CPlayWndInfo* const wnd = context->GetEmapWndInfo(index);
            wnd->SetWnd(popup, popup->winId());
            OpenEmapVideo(*wnd, index, m_devId, index);
        }
        holder->show();
        QTRY_VERIFY2_WITH_TIMEOUT(m_sim.DrawsAll(popups), qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);

        delete holder;
        // Only the addresses are compared: no decoder may hold a pop-up once it is gone.
        for (CViewDialog* popup : popups)
            QVERIFY2(!m_sim.Draws(popup), qPrintable(QStringLiteral("round %1").arg(round)));
        for (int index = 0; index < kViews; ++index) {
            const CPlayWndInfo* record = context->GetEmapWndInfo(index);
            QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
            QCOMPARE(record->m_pWnd, nullptr);
        }
        QTRY_VERIFY2_WITH_TIMEOUT(!LivePageSimRig::AnyStreamOpen(m_devId, kViews),
                                  qPrintable(QStringLiteral("round %1").arg(round)), kWait_ms);
        for (CViewDialog* popup : popups)
            QVERIFY2(!m_sim.Draws(popup), qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

QTEST_MAIN(tst_EmapClosing)
}  // namespace tst_emapclosing

#include "tst_emapclosing.moc"
