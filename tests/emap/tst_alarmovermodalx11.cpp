// An alarm while a modal box is open ("Exit the client now?", an upgrade's result): the alarm
// pop-up and the e-map viewer wait for the box, whose buttons stay on top and answer a real click,
// and open once the box is closed; a box opened over them stays on top when the next alarm comes.
// On a private Xvfb, the alarm from the device simulator, the clicks made by xdotool.
#include "CAlarmVideoDlg.h"
#include "CInformation.h"
#include "EmapSimRig.h"
#include "SimAlarmLink.h"
#include "XServerTestMain.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace SimAlarmLink;

namespace {

constexpr int kWait_ms = 20000;
constexpr int kVideoChannel = 0;

// A left click at the screen point, made by the X server's pointer; true once xdotool has done it.
bool ClickAt(const QPoint& at)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    if (!xdotool.waitForStarted())
        return false;
    // The client must take the pointer's events while xdotool runs.
    if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, kWait_ms))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QPoint Centre(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

} // namespace

class tst_AlarmOverModalX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void alarmWaitsForTheOpenBox();
    void boxOpenedOverTheAlarmStaysOnTop();

private:
    // Opens the box as the client does (exec), runs `whileOpen` in its event loop and returns
    // what exec returned; a box the steps left open is closed, so a failure does not hang.
    int RunBox(CInformation& box, const std::function<void()>& whileOpen);
    // Raises motion on the camera and waits until the pop-up and the viewer have it.
    void RaiseAlarm();
    // The box's Cancel button is the widget at its centre and answers a click there.
    void CancelAnswersAClick(CInformation& box);

    FatherTabWidget* Window() { return m_rig.Sim().Rig()->Window(); }
    CMapLabelItem* Camera() const { return m_rig.Camera(EmapSimRig::kFirstMap, kVideoChannel); }

    EmapSimRig m_rig;
    CAlarmVideoDlg* m_popup = nullptr;
};

void tst_AlarmOverModalX11::initTestCase()
{
    QVERIFY(m_rig.Start(kSimConfig, kWait_ms));
    CGlobalContext* context = m_rig.Sim().Context();
    context->m_bPopDialog = true;
    context->m_bPopEmap = true;
    m_popup = Window()->findChild<CAlarmVideoDlg*>();
    QVERIFY(m_popup);
    const int devId = m_rig.DeviceId();
    LinkVideoAlarm(devId, kVideoChannel, kMotion, [devId](CAlarmLinkChannel& linkage) {
        linkage.Emap = 1;
        linkage.WndCount = 1;
        ALARMLINKITEM link;
        link.DevID = devId;
        link.Channel = kVideoChannel;
        link.window = 0;
        link.stayTime = 5;
        link.Stream = 2;
        linkage.AddLink(link);
    });
    Window()->setGeometry(0, 0, 1280, 900);
    Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window()));
}

void tst_AlarmOverModalX11::cleanupTestCase()
{
    m_rig.Stop();
}

int tst_AlarmOverModalX11::RunBox(CInformation& box, const std::function<void()>& whileOpen)
{
    box.SetText(QStringLiteral("Exit the client now?"));
    box.ShowCancel();
    QTimer::singleShot(0, &box, [&box, &whileOpen] {
        whileOpen();
        if (box.isVisible())
            box.done(-1);
    });
    return box.exec();
}

void tst_AlarmOverModalX11::RaiseAlarm()
{
    m_popup->AlarmSourceLabel()->clear();
    QVERIFY(m_rig.Sim().Control("alarm 1 0 motion on").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(Camera() && Camera()->timerId() != 0, kWait_ms);
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->AlarmSourceLabel()->text().endsWith("/1"), kWait_ms);
    QVERIFY(m_rig.Sim().Control("alarm 1 0 motion off").startsWith("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(Camera()->timerId() == 0, kWait_ms);
}

void tst_AlarmOverModalX11::CancelAnswersAClick(CInformation& box)
{
    auto* cancel = box.findChild<QPushButton*>(QStringLiteral("btnCancel"));
    QVERIFY(cancel && cancel->isVisible());
    const QPoint at = Centre(cancel);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::widgetAt(at), cancel, kWait_ms);
    QVERIFY(ClickAt(at));
    QTRY_VERIFY_WITH_TIMEOUT(!box.isVisible(), kWait_ms);
}

void tst_AlarmOverModalX11::alarmWaitsForTheOpenBox()
{
    QVERIFY(!m_popup->isVisible());
    QVERIFY(!m_rig.Viewer()->isVisible());
    CInformation box(Window());
    QPoint cancelAt;
    const int answer = RunBox(box, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QCOMPARE(QApplication::activeModalWidget(), &box);
        RaiseAlarm();
        if (QTest::currentTestFailed())
            return;
        // The alarm came and is held: neither window is over the box.
        QVERIFY(!m_popup->isVisible());
        QVERIFY(!m_rig.Viewer()->isVisible());
        cancelAt = Centre(box.findChild<QPushButton*>(QStringLiteral("btnCancel")));
        CancelAnswersAClick(box);
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(answer, 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->isVisible() && m_rig.Viewer()->isVisible(), kWait_ms);
    QVERIFY(QTest::qWaitForWindowExposed(m_popup));
    QVERIFY(QTest::qWaitForWindowExposed(m_rig.Viewer()));
    // Where they open is where the box's buttons were: shown over the box, they hid them.
    QVERIFY(m_popup->geometry().contains(cancelAt) || m_rig.Viewer()->geometry().contains(cancelAt));
    QVERIFY(!m_popup->geometry().intersects(m_rig.Viewer()->geometry()));
}

// The pop-up and the viewer open: a box the operator opens comes over them, and the next alarm
// leaves it on top.
void tst_AlarmOverModalX11::boxOpenedOverTheAlarmStaysOnTop()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->isVisible() && m_rig.Viewer()->isVisible(), kWait_ms);
    CInformation box(Window());
    const int answer = RunBox(box, [&] {
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        RaiseAlarm();
        if (QTest::currentTestFailed())
            return;
        CancelAnswersAClick(box);
    });
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(answer, 0);
    QVERIFY(m_popup->isVisible());
    QVERIFY(m_rig.Viewer()->isVisible());
}

int main(int argc, char** argv)
{
    return RunOnPrivateXServer<tst_AlarmOverModalX11>(argc, argv);
}

#include "tst_alarmovermodalx11.moc"
