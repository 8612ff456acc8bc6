// A real mouse drag on an X server: a tab pulled out of the main window's bar opens a tear-off
// window at the release point, and pulled from there back onto the main window's bar, it
// returns and the tear-off window hides. Runs on a private Xvfb, the pointer moved by xdotool.
#include "CGuiCenter.h"
#include "CPageTabBar.h"
#include "ChildTabWidget.h"
#include "MainWindowRig.h"
#include "PageKinds.h"
#include "XServerTestMain.h"

#include <QProcess>
#include <QtTest>

#include <memory>

namespace {

// Presses the left button at `from`, moves through `through` and releases at `to`, all in
// screen coordinates; true once xdotool has done it.
bool Drag(const QPoint& from, const QPoint& through, const QPoint& to)
{
    const auto at = [](const QPoint& p) { return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}; };
    // The pauses pace the pointer as a hand would, so each motion arrives as its own event.
    const QStringList pause{"sleep", "0.2"};
    QStringList arguments = at(from) + pause + QStringList{"mousedown", "1"} + pause + at(from + QPoint(0, 3)) +
                            pause + at(through) + pause + at(to) + pause + QStringList{"mouseup", "1"};
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted())
        return false;
    // The client must handle the pointer's events while xdotool moves it.
    if (!QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning; }, 20000))
        return false;
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

QPoint TabCentre(CPageTabWindow* window, int index)
{
    CPageTabBar* bar = window->Bar();
    return bar->mapToGlobal(bar->tabRect(index).center());
}

} // namespace

class TestTabDragX11 : public QObject
{
    Q_OBJECT

private slots:
    void tabOutAndBack();
};

void TestTabDragX11::tabOutAndBack()
{
    CGuiCenter::SetPageFactory(TAB_LOG, [](int) { return new QWidget; });
    MainWindowRig rig(MainWindowParts{}, MainWindowRig::Modules{}, 1);
    rig.Context()->m_nUserRights = 0xFFFF;
    FatherTabWidget* window = rig.Window();
    window->setGeometry(0, 0, 1200, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->AddNewTab();
    window->slot_TabOpen(TAB_LOG, 1);
    QCOMPARE(window->TabName(0), QString("Log"));
    QTRY_VERIFY(window->Bar()->tabRect(0).isValid());

    const QPoint drop(150, 350);
    QVERIFY(Drag(TabCentre(window, 0), TabCentre(window, 0) + QPoint(0, 120), drop));
    ChildTabWidget* child = window->TearOffWindow(0);
    QTRY_VERIFY(child->isVisible());
    QCOMPARE(child->TabName(0), QString("Log"));
    QCOMPARE(child->pos(), drop);
    QCOMPARE(window->count(), 1);
    QVERIFY(QTest::qWaitForWindowExposed(child));

    const QPoint home = window->geometry().topLeft() + QPoint(600, window->Bar()->height() / 2);
    QTRY_VERIFY(child->Bar()->tabRect(0).isValid());
    QVERIFY(Drag(TabCentre(child, 0), TabCentre(child, 0) - QPoint(0, 80), home));
    QTRY_VERIFY(!child->isVisible());
    QCOMPARE(window->TabName(0), QString("Log"));
    QCOMPARE(window->currentIndex(), 0);
}

int main(int argc, char** argv)
{
    return RunOnPrivateXServer<TestTabDragX11>(argc, argv);
}

#include "tst_tabdragx11.moc"
