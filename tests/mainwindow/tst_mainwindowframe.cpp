// The painted frame of the main window and the tear-off windows in both skins: hit bands from the
// skin's pictures, maximise and restore, moving, hover texts, the icon row's states, the load
// warnings and the user menu.

#include "CHintDialog.h"
#include "CIniFile.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLockDialog.h"
#include "CLogining.h"
#include "CMyLabel.h"
#include "CPUandRAM.h"
#include "CPageTabBar.h"
#include "CTitleFrame.h"
#include "ChildTabWidget.h"
#include "FixedLoadSampler.h"
#include "LoginFixture.h"
#include "MainWindowRig.h"
#include "ModalAnswer.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

namespace {
QSize Picture(const char* name)
{
    const QSize size = QImageReader(CGlobalContext::GetInstance()->m_strSkinPath + "/TabImages/" + name).size();
    return size.isValid() ? size : QSize(0, 0);
}

// A window of the main window's start size, shown, with its start tab.
void ShowWindow(MainWindowRig& rig)
{
    // An administrator: every icon is offered.
    rig.Context()->m_nUserRights = 0xFFFF;
    rig.Window()->LoadPreview();
    rig.Window()->setGeometry(40, 30, 1024, 768);
    rig.Window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.Window()));
}

// A pointer move without a button, as the window sees it wherever its children lie.
void Hover(QWidget* window, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(window->mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(window, &move);
}

QPoint Centre(CTitleFrame* frame, int button)
{
    return frame->PaintRect(button).center();
}

QPixmap TabImage(const char* name)
{
    return QPixmap(CGlobalContext::GetInstance()->m_strSkinPath + "/TabImages/" + name);
}

// A place on the tab row without its last two lines, which the page's border may cross.
QRect RowPart(const QRect& place)
{
    return place.adjusted(0, 0, 0, -2);
}

// The window as painted, in one format whatever the platform's.
QImage Shot(QWidget* window, const QRect& place)
{
    return window->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(RowPart(place));
}

// A place painted over with a skin picture filling it.
QImage DrawnOver(const QImage& under, const QRect& place, const char* picture)
{
    QImage drawn = under;
    QPainter painter(&drawn);
    painter.drawPixmap(QRect(QPoint(0, 0), place.size()), TabImage(picture));
    return drawn;
}

// A place of the tab row as its background alone shows it, stretched over the whole row, with
// a picture filling the place when one is named.
QImage OnRow(QWidget* window, int rowHeight, const QRect& place, const char* picture = nullptr)
{
    QImage row(window->width(), rowHeight, QImage::Format_RGB32);
    row.fill(Qt::black);
    QPainter painter(&row);
    painter.drawPixmap(row.rect(), TabImage("blank.png"));
    if (picture)
        painter.drawPixmap(place, TabImage(picture));
    return row.copy(RowPart(place));
}

// Receives the URLs the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};
} // namespace

class tst_MainWindowFrame : public QObject
{
    Q_OBJECT
private slots:
    void hitBands_data();
    void hitBands();
    void maximiseAndRestore_data();
    void maximiseAndRestore();
    void tabRowFollowsEveryResize_data();
    void tabRowFollowsEveryResize();
    void dragMoves();
    void hoverText_data();
    void hoverText();
    void tabRowHover_data();
    void tabRowHover();
    void titlePictureStartsTheRow_data();
    void titlePictureStartsTheRow();
    void alarmIcons();
    void loadingSplash();
    void alarmCountText_data();
    void alarmCountText();
    void loadWarnings();
    void gaugeCloses();
    void gaugeOncePerOverload();
    void gaugeCoversNoControl_data();
    void gaugeCoversNoControl();
    void noticeKeepsOffTheFrame_data();
    void noticeKeepsOffTheFrame();
    void clockInsideTitleBand_data();
    void clockInsideTitleBand();
    void tearOffClose();
    void settingsImageRunsDialog();
    void userMenu_data();
    void userMenu();
    void lockFromTheMenu();
    void switchUser();
    void switchUserConfirmed();
    void helpManual_data();
    void helpManual();
    void manualStagedUnderBothSkins_data();
    void manualStagedUnderBothSkins();
};

void tst_MainWindowFrame::hitBands_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("dark skin") << 1;
    QTest::newRow("white skin") << 2;
}

void tst_MainWindowFrame::hitBands()
{
    QFETCH(int, style);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    CTitleFrame* frame = rig.Window()->Frame();
    const int w = rig.Window()->width();
    const int t = rig.Context()->m_nTopMargin;
    const int m = style == 2 ? 10 : 0;
    const QSize close = Picture("close.png");
    const QSize max = Picture("max.png");
    const QSize min = Picture("min.png");
    QVERIFY(!close.isEmpty() && !max.isEmpty() && !min.isEmpty());

    QCOMPARE(frame->PaintRect(CTitleFrame::CLOSE), QRect(QPoint(w - close.width() - m, t), close));
    QCOMPARE(frame->HitTest(QPoint(w - m - 1, t + 1)), int(CTitleFrame::CLOSE));
    // The white skin's buttons stand 10 pixels further left: its last columns hit nothing.
    QCOMPARE(frame->HitTest(QPoint(w - 1, t + 1)), style == 2 ? int(CTitleFrame::NONE) : int(CTitleFrame::CLOSE));
    QCOMPARE(frame->HitTest(QPoint(w - close.width() - m - 1, t + 1)), int(CTitleFrame::MAX));
    QCOMPARE(frame->HitTest(QPoint(w - close.width() - max.width() - m - 1, t + 1)), int(CTitleFrame::MIN));
    QCOMPARE(frame->HitTest(QPoint(w - close.width() - max.width() - min.width() - m - 1, t + 1)),
             int(CTitleFrame::NONE));
    QCOMPARE(frame->HitTest(QPoint(w - m - 1, t + min.height() + 1)), int(CTitleFrame::NONE));

    // The icon row keeps its distance from the right edge in both skins.
    const QSize cpu = Picture("cpu.png");
    const QSize setting = Picture("setting.png");
    const QSize user = Picture("user.png");
    QCOMPARE(frame->PaintRect(CTitleFrame::CPU).topLeft(), QPoint(w - 130, t + 5));
    QCOMPARE(frame->HitTest(QPoint(w - 130 + cpu.width() / 2, t + 5 + cpu.height() / 2)), int(CTitleFrame::CPU));
    QCOMPARE(frame->HitTest(QPoint(w - 130, t + 5 + cpu.height() / 2)), int(CTitleFrame::NONE));
    QCOMPARE(frame->HitTest(QPoint(w - 130 - setting.width() / 2, t + 5 + setting.height() / 2)),
             int(CTitleFrame::SETTING));
    QCOMPARE(frame->HitTest(QPoint(w - 130 - setting.width() - user.width() / 2, t + 5 + user.height() / 2)),
             int(CTitleFrame::USER));
    for (int icon : {CTitleFrame::ALARM_NUM, CTitleFrame::ALARM_SOUND})
        QCOMPARE(frame->HitTest(Centre(frame, icon)), icon);
}

void tst_MainWindowFrame::maximiseAndRestore_data()
{
    QTest::addColumn<QByteArray>("maxtype");
    QTest::newRow("Maxtype true") << QByteArray("true");
    QTest::newRow("Maxtype false") << QByteArray("false");
}

void tst_MainWindowFrame::maximiseAndRestore()
{
    QFETCH(QByteArray, maxtype);
    MainWindowRig rig({}, {}, 1);
    rig.Context()->m_bMaxtype = maxtype == "true";
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    CTitleFrame* frame = window->Frame();
    const QRect before = window->geometry();

    QTest::mouseClick(window, Qt::LeftButton, {}, Centre(frame, CTitleFrame::MAX));
    const QScreen* screen = QGuiApplication::primaryScreen();
    QCOMPARE(window->geometry(), maxtype == "true" ? screen->geometry() : screen->availableGeometry());
    QVERIFY(rig.Context()->m_bMainWndMaximised);
    QCOMPARE(window->windowState(), Qt::WindowNoState);

    // A maximised window does not move.
    const QRect maximised = window->geometry();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseMove(window, QPoint(400, 60));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(400, 60));
    QCOMPARE(window->geometry(), maximised);

    QTest::mouseClick(window, Qt::LeftButton, {}, Centre(frame, CTitleFrame::RESTORE));
    QCOMPARE(window->geometry(), before);
    QVERIFY(!rig.Context()->m_bMainWndMaximised);
    QCOMPARE(frame->HoverIndex(), int(CTitleFrame::NONE));
}

void tst_MainWindowFrame::tabRowFollowsEveryResize_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("dark skin") << 1;
    QTest::newRow("white skin") << 2;
}

// Nine pages opened in a maximised window: a restore, a maximise and a change of screen each lay
// the tab row out again, so its tabs and buttons end left of the icon row and the title buttons
// and as many tabs show as fit.
void tst_MainWindowFrame::tabRowFollowsEveryResize()
{
    QFETCH(int, style);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    CTitleFrame* frame = window->Frame();
    const QRect normal = window->geometry();
    QTest::mouseClick(window, Qt::LeftButton, {}, Centre(frame, CTitleFrame::MAX));
    QVERIFY(frame->IsMaximised());
    // Maximised on a full-HD screen, whatever the test's screen.
    const QRect fullHd(0, 0, 1920, 1080);
    window->setGeometry(fullHd);
    for (int i = 1; i <= 9; ++i) {
        auto* page = new QWidget;
        window->setCurrentIndex(window->InsertTab(-1, {page, QStringLiteral("Page %1").arg(i), {}, {}}));
        window->UpdateTabLayout();
    }
    QCOMPARE(window->count(), 10);
    const CPageTabBar* bar = window->Bar();
    QTRY_COMPARE(bar->width(), 10 * 100);

    // Where the tab row reaches past the first icon or title button; empty when it does not.
    const auto overlaps = [window, frame, bar]() -> QString {
        int iconsStart = window->width();
        for (int button :
             {CTitleFrame::ALARM_SOUND, CTitleFrame::ALARM_NUM, CTitleFrame::USER, CTitleFrame::SETTING,
              CTitleFrame::CPU, CTitleFrame::MIN, CTitleFrame::MAX, CTitleFrame::RESTORE, CTitleFrame::CLOSE}) {
            const QRect place = frame->PaintRect(button);
            if (!place.isEmpty())
                iconsStart = qMin(iconsStart, place.left());
        }
        QStringList over;
        // A tab is seen only inside the bar.
        const QRect shown(bar->mapTo(window, QPoint(0, 0)), bar->size());
        for (int i = 0; i < window->count(); ++i) {
            const QRect tab = QRect(bar->mapTo(window, bar->tabRect(i).topLeft()), bar->tabRect(i).size());
            if (tab.intersected(shown).right() >= iconsStart)
                over << QStringLiteral("tab %1 to %2").arg(i).arg(tab.intersected(shown).right());
        }
        for (int button : {CTitleFrame::TABLIST, CTitleFrame::ADDTAB}) {
            const QRect place = frame->PaintRect(button);
            if (!place.isEmpty() && place.right() >= iconsStart)
                over << QStringLiteral("button %1 to %2").arg(button).arg(place.right());
        }
        if (over.isEmpty())
            return QString();
        return over.join(QStringLiteral(", ")) + QStringLiteral(", icons from %1").arg(iconsStart);
    };
    QCOMPARE(overlaps(), QString());

    QTest::mouseClick(window, Qt::LeftButton, {}, Centre(frame, CTitleFrame::RESTORE));
    QCOMPARE(window->geometry(), normal);
    QTRY_COMPARE(overlaps(), QString());
    QCOMPARE(bar->width(), window->VisibleTabCount() * 100);
    QVERIFY(window->VisibleTabCount() > 0);
    QVERIFY(frame->TabListShown());

    QTest::mouseClick(window, Qt::LeftButton, {}, Centre(frame, CTitleFrame::MAX));
    QVERIFY(frame->IsMaximised());
    QTRY_COMPARE(overlaps(), QString());
    QCOMPARE(bar->width(), window->VisibleTabCount() * 100);

    // The screen it is maximised on changes to a wider one: every tab fits again.
    window->setGeometry(fullHd);
    QTRY_COMPARE(bar->width(), 10 * 100);
    QCOMPARE(window->VisibleTabCount(), 10);
    QCOMPARE(overlaps(), QString());
    QVERIFY(!frame->TabListShown());
}

void tst_MainWindowFrame::dragMoves()
{
    MainWindowRig rig({}, {}, 2);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    const QPoint start = window->pos();
    const QPoint grip(600, 3);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QVERIFY(window->Frame()->IsDragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(50, 40)), QPointF(window->mapToGlobal(grip) + QPoint(50, 40)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &move);
    QTRY_COMPARE(window->pos(), start + QPoint(50, 40));
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
    QVERIFY(!window->Frame()->IsDragging());
}

void tst_MainWindowFrame::hoverText_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("key");
    QTest::newRow("close, dark") << 1 << int(CTitleFrame::CLOSE) << "Main.close";
    QTest::newRow("close, white") << 2 << int(CTitleFrame::CLOSE) << "Main.close";
    QTest::newRow("minimise") << 1 << int(CTitleFrame::MIN) << "Main.min";
    QTest::newRow("user") << 2 << int(CTitleFrame::USER) << "Main.user";
    QTest::newRow("alarm sound") << 1 << int(CTitleFrame::ALARM_SOUND) << "Main.Alarm Sound";
}

void tst_MainWindowFrame::hoverText()
{
    QFETCH(int, style);
    QFETCH(int, button);
    QFETCH(QString, key);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    CTitleFrame* frame = window->Frame();
    QToolTip::hideText();

    // Left before the second is over: no text.
    Hover(window, Centre(frame, button));
    QCOMPARE(frame->HoverIndex(), button);
    QVERIFY(frame->HoverTextPending());
    Hover(window, QPoint(500, 400));
    QCOMPARE(frame->HoverIndex(), int(CTitleFrame::NONE));
    QVERIFY(!frame->HoverTextPending());
    Hover(window, Centre(frame, button));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    QVERIFY(!frame->HoverTextPending());
    QVERIFY(!QToolTip::isVisible());

    // Resting on it: the text after a second.
    Hover(window, Centre(frame, button));
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), TranslateKey(key));
    QVERIFY(QToolTip::text() != key);
    QToolTip::hideText();
}

void tst_MainWindowFrame::tabRowHover_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("overflow");
    QTest::addColumn<int>("button");
    QTest::addColumn<QByteArray>("normal");
    QTest::addColumn<QByteArray>("hover");
    QTest::addColumn<QString>("key");
    for (int style : {1, 2}) {
        const QByteArray skin = style == 1 ? " dark" : " white";
        QTest::newRow("add tab, every tab seen," + skin)
            << style << false << int(CTitleFrame::ADDTAB) << QByteArray("addtab.png")
            << QByteArray("addtab_pass.png") << "Main.new tab";
        QTest::newRow("add tab, tabs past the row," + skin)
            << style << true << int(CTitleFrame::ADDTAB) << QByteArray("addtab.png")
            << QByteArray("addtab_pass.png") << "Main.new tab";
        QTest::newRow("tab list," + skin) << style << true << int(CTitleFrame::TABLIST)
                                          << QByteArray("tab_list.png") << QByteArray("tab_list_pass.png")
                                          << "Main.tab list";
    }
}

// The tab row's buttons light up under the pointer and tell what they do after a second's rest.
void tst_MainWindowFrame::tabRowHover()
{
    QFETCH(int, style);
    QFETCH(bool, overflow);
    QFETCH(int, button);
    QFETCH(QByteArray, normal);
    QFETCH(QByteArray, hover);
    QFETCH(QString, key);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    CTitleFrame* frame = window->Frame();
    for (int tab = 0; overflow && tab < 10; ++tab)
        window->AddNewTab();
    QTRY_COMPARE(frame->TabListShown(), overflow);
    QToolTip::hideText();
    const QRect place = frame->PaintRect(button);
    QVERIFY(!place.isEmpty());
    const QImage idle = Shot(window, place);
    QCOMPARE(idle, OnRow(window, window->Bar()->height(), place, normal.constData()));

    // Within the band under the row's top, whatever the row's height.
    const QPoint on(place.center().x(), Picture("addtab.png").height() / 3);

    // Passing over it and on before the second is over: lit, then plain again, and no text.
    Hover(window, on);
    QCOMPARE(frame->HoverIndex(), button);
    QCOMPARE(Shot(window, place), DrawnOver(idle, place, hover.constData()));
    Hover(window, QPoint(place.left() - 1, window->height() / 2));
    QCOMPARE(frame->HoverIndex(), int(CTitleFrame::NONE));
    QCOMPARE(Shot(window, place), idle);
    QVERIFY(!frame->HoverTextPending());

    // Resting on it: its text after a second.
    Hover(window, on);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), 5000);
    QCOMPARE(QToolTip::text(), TranslateKey(key));
    QVERIFY(QToolTip::text() != key);
    QToolTip::hideText();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(window, &leave);
    QCOMPARE(Shot(window, place), idle);
}

void tst_MainWindowFrame::titlePictureStartsTheRow_data()
{
    // Both skins, as for the hit bands.
    hitBands_data();
}

// The title picture fills the row's left end, the tabs begin at its right edge, and the row's
// background fills the rest of the row past the add-tab button.
void tst_MainWindowFrame::titlePictureStartsTheRow()
{
    QFETCH(int, style);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    const int title = Picture("title.png").width();
    const int row = window->Bar()->height();
    QVERIFY(title > 0 && row > 0);
    QTRY_COMPARE(window->Bar()->mapTo(window, window->Bar()->tabRect(0).topLeft()).x(), title);
    const QRect titleArea(0, 0, title, row);
    QCOMPARE(Shot(window, titleArea), OnRow(window, row, titleArea, "title.png"));
    const QRect add = window->Frame()->PaintRect(CTitleFrame::ADDTAB);
    const QRect rest(add.right() + 1, 0, 40, row);
    QCOMPARE(Shot(window, rest), OnRow(window, row, rest));
}

// login() runs the loading splash until loginquit() closes it, which deletes it.
void tst_MainWindowFrame::loadingSplash()
{
    MainWindowRig rig({}, {}, 1);
    FatherTabWidget* window = rig.Window();
    QPointer<CLogining> shown;
    QSize size;
    QTimer quit;
    connect(&quit, &QTimer::timeout, window, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* splash = qobject_cast<CLogining*>(top); splash && splash->isVisible()) {
                shown = splash;
                size = splash->size();
                quit.stop();
                window->loginquit();
            }
        }
    });
    quit.start(10);
    window->login();
    QVERIFY(shown);
    QCOMPARE(size, QSize(754, 478));
    QVERIFY(!shown->isVisible());
    QTRY_VERIFY(!shown);
    // Quitting again with no splash does nothing.
    window->loginquit();
}

void tst_MainWindowFrame::alarmIcons()
{
    MainWindowRig rig({}, {}, 1);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    CTitleFrame* frame = window->Frame();
    const QRect sound = frame->PaintRect(CTitleFrame::ALARM_SOUND);
    const QImage on = window->grab().toImage().copy(sound);
    QCOMPARE(int(rig.Context()->m_bAlarmSound), 1);
    QTest::mouseClick(window, Qt::LeftButton, {}, sound.center());
    QCOMPARE(int(rig.Context()->m_bAlarmSound), 0);
    const QImage off = window->grab().toImage().copy(sound);
    QVERIFY(on != off);
    QTest::mouseClick(window, Qt::LeftButton, {}, sound.center());
    QCOMPARE(int(rig.Context()->m_bAlarmSound), 1);
    QCOMPARE(window->grab().toImage().copy(sound), on);

    // The count's picture changes with the count drawn on it.
    const QRect count = frame->PaintRect(CTitleFrame::ALARM_NUM);
    const QImage none = window->grab().toImage().copy(count);
    rig.Context()->m_nAlarmUnhandled = 100;
    window->RefreshAlarmNum();
    QVERIFY(window->grab().toImage().copy(count) != none);
}

void tst_MainWindowFrame::alarmCountText_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << "0";
    QTest::newRow("99") << 99 << "99";
    QTest::newRow("100") << 100 << "99+";
    QTest::newRow("many") << 12345 << "99+";
}

void tst_MainWindowFrame::alarmCountText()
{
    QFETCH(int, count);
    QFETCH(QString, text);
    QCOMPARE(CTitleFrame::AlarmCountText(count), text);
}

void tst_MainWindowFrame::loadWarnings()
{
    MainWindowRig rig({}, {}, 2);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    auto* gauge = window->findChild<CPUandRAM*>();
    QVERIFY(gauge);
    const auto hints = [&] { return window->findChildren<CHintDialog*>(QStringLiteral("loadHint")).size(); };
    // The load is the test's signals alone: a sample of the calm machine would close the gauge early.
    gauge->StopMonitor();

    emit gauge->sig_full(true);
    QCOMPARE(hints(), 1);
    QVERIFY(gauge->isVisible());
    CHintDialog* hint = window->findChild<CHintDialog*>(QStringLiteral("loadHint"));
    emit hint->sig_hintbutton_click();
    emit gauge->sig_full(false);
    emit gauge->sig_full(true);
    QCOMPARE(hints(), 1);

    // The icon still turns red and back.
    const QRect cpu = window->Frame()->PaintRect(CTitleFrame::CPU);
    const QImage normal = window->grab().toImage().copy(cpu);
    emit gauge->sig_red();
    QVERIFY(window->grab().toImage().copy(cpu) != normal);
    emit gauge->sig_normal();
    QCOMPARE(window->grab().toImage().copy(cpu), normal);
}

void tst_MainWindowFrame::gaugeCloses()
{
    MainWindowRig rig({}, {}, 1);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    auto* gauge = window->findChild<CPUandRAM*>();
    QVERIFY(gauge);
    const QPoint icon = Centre(window->Frame(), CTitleFrame::CPU);
    // The load is the test's signals alone: a sample of the calm machine would close the gauge early.
    gauge->StopMonitor();

    // Brought up by the load, it goes once the load falls back.
    emit gauge->sig_full(false);
    QVERIFY(gauge->isVisible());
    emit gauge->sig_red();
    QVERIFY(gauge->isVisible());
    emit gauge->sig_normal();
    QVERIFY(!gauge->isVisible());

    // Its icon opens it, a calm load leaves it, and the icon closes it again.
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    QVERIFY(gauge->isVisible());
    QVERIFY(window->screen()->availableGeometry().contains(gauge->frameGeometry()));
    emit gauge->sig_normal();
    QVERIFY(gauge->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    QVERIFY(!gauge->isVisible());

    // A press anywhere else in the window closes it.
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    QVERIFY(gauge->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 2));
    QVERIFY(!gauge->isVisible());
}

// Closed by the operator while the load stays high, the gauge stays closed through the repeated
// warnings; its icon still opens it, and the next overload after a calm spell brings it up.
void tst_MainWindowFrame::gaugeOncePerOverload()
{
    FixedLoadSampler* machine = nullptr;
    MainWindowParts parts;
    parts.loadSampler = [&machine] {
        auto sampler = std::make_unique<FixedLoadSampler>(95, QStringLiteral("120,000 K"));
        machine = sampler.get();
        return sampler;
    };
    MainWindowRig rig(parts, {}, 1);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    auto* gauge = window->findChild<CPUandRAM*>();
    QVERIFY(gauge && machine);
    const QPoint icon = Centre(window->Frame(), CTitleFrame::CPU);

    QTRY_VERIFY_WITH_TIMEOUT(gauge->isVisible(), 20000);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(window->width() / 2, window->height() / 2));
    QVERIFY(!gauge->isVisible());
    QVERIFY(gauge->Overloaded());
    emit gauge->sig_red();
    emit gauge->sig_full(false);
    QVERIFY(!gauge->isVisible());
    QCOMPARE(window->findChildren<CHintDialog*>(QStringLiteral("loadHint")).size(), 2);

    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    QVERIFY(gauge->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, icon);
    QVERIFY(!gauge->isVisible());
    emit gauge->sig_full(false);
    QVERIFY(!gauge->isVisible());

    machine->SetCpuPercent(20);
    QTRY_VERIFY_WITH_TIMEOUT(!gauge->Overloaded(), 20000);
    machine->SetCpuPercent(95);
    QTRY_VERIFY_WITH_TIMEOUT(gauge->isVisible(), 20000);
}

void tst_MainWindowFrame::gaugeCoversNoControl_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("byIcon");
    QTest::newRow("dark skin, overload") << 1 << false;
    QTest::newRow("dark skin, icon") << 1 << true;
    QTest::newRow("white skin, overload") << 2 << false;
    QTest::newRow("white skin, icon") << 2 << true;
}

// Wherever it opens, the gauge leaves the page's buttons, the painted title buttons and the
// clock in sight, and stays on the screen.
void tst_MainWindowFrame::gaugeCoversNoControl()
{
    QFETCH(int, style);
    QFETCH(bool, byIcon);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    // A tool row along the page's top and an operation column down its right edge.
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    for (int column = 0; column < 12; ++column)
        grid->addWidget(new QPushButton(QStringLiteral("Tool %1").arg(column)), 0, column);
    for (int row = 1; row < 12; ++row)
        grid->addWidget(new QPushButton(QStringLiteral("Edit %1").arg(row)), row, 11);
    grid->setRowStretch(12, 1);
    window->setCurrentIndex(window->InsertTab(-1, {page, QStringLiteral("Buttons"), {}, {}}));
    QTRY_VERIFY(page->isVisible());
    auto* gauge = window->findChild<CPUandRAM*>();
    QVERIFY(gauge);
    // The overload below is the test's own word; a sample of the calm machine would rightly close
    // the gauge it opened, and showing the gauge may run a sample that has come due.
    gauge->StopMonitor();

    if (byIcon)
        QTest::mouseClick(window, Qt::LeftButton, {}, Centre(window->Frame(), CTitleFrame::CPU));
    else
        emit gauge->sig_full(false);
    QVERIFY(gauge->isVisible());
    const QRect at = gauge->frameGeometry();
    QVERIFY(window->screen()->availableGeometry().contains(at));
    for (const QPushButton* button : page->findChildren<QPushButton*>())
        QVERIFY2(!at.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())), qPrintable(button->text()));
    for (const QRect& place : window->Frame()->ButtonPlaces())
        QVERIFY(!at.intersects(QRect(window->mapToGlobal(place.topLeft()), place.size())));
    const auto* clock = window->findChild<CMyLabel*>();
    QVERIFY(clock && clock->isVisible());
    QVERIFY(!at.intersects(QRect(clock->mapToGlobal(QPoint(0, 0)), clock->size())));
}

void tst_MainWindowFrame::noticeKeepsOffTheFrame_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("tearOff");
    QTest::newRow("dark skin, main window") << 1 << false;
    QTest::newRow("white skin, main window") << 2 << false;
    QTest::newRow("dark skin, tear-off window") << 1 << true;
    QTest::newRow("white skin, tear-off window") << 2 << true;
}

// Over a page full of rows, where only the title strip is free, a notice keeps off the buttons
// and icons painted there and the tab row's add-tab button.
void tst_MainWindowFrame::noticeKeepsOffTheFrame()
{
    QFETCH(int, style);
    QFETCH(bool, tearOff);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    CPageTabWindow* window = rig.Window();
    if (tearOff) {
        ChildTabWidget* child = rig.Window()->TearOffWindow(0);
        child->AddNewTab();
        child->setGeometry(100, 60, 900, 640);
        child->show();
        QVERIFY(QTest::qWaitForWindowExposed(child));
        window = child;
    }
    auto* list = new QTreeWidget;
    list->setHeaderHidden(true);
    for (int i = 0; i < 200; ++i)
        new QTreeWidgetItem(list, QStringList{QStringLiteral("Camera %1").arg(i)});
    window->setCurrentIndex(window->InsertTab(-1, {list, QStringLiteral("Cameras"), {}, {}}));
    QTRY_VERIFY(list->isVisible());

    QPointer<CHintDialog> notice = new CHintDialog(list);
    notice->SetHint(QStringLiteral("Saved"), CHintDialog::PLAIN_HINT);
    notice->ShowHint();
    const QRect at = notice->geometry();
    const QRect inside(window->mapToGlobal(QPoint(0, 0)), window->size());
    QVERIFY(inside.contains(at));
    const QVector<QRect> places = window->Frame()->ButtonPlaces();
    QVERIFY(!places.isEmpty());
    for (const QRect& place : places) {
        QVERIFY2(!at.intersects(QRect(window->mapToGlobal(place.topLeft()), place.size())),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
    }
    // It still keeps off the rows where it can: it rests in the strip.
    QVERIFY(at.top() < list->mapToGlobal(QPoint(0, 0)).y());
    delete notice;
}

void tst_MainWindowFrame::clockInsideTitleBand_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("fromRight_px");
    QTest::newRow("dark skin") << 1 << 85;
    QTest::newRow("white skin") << 2 << 80;
}

// The clock lies in the title strip at its place from the right edge, above the page, where a
// video window's hover bar has its buttons.
void tst_MainWindowFrame::clockInsideTitleBand()
{
    QFETCH(int, style);
    QFETCH(int, fromRight_px);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    FatherTabWidget* window = rig.Window();
    const auto* clock = window->findChild<CMyLabel*>(QStringLiteral("labTime"));
    QVERIFY(clock && clock->isVisible());
    QCOMPARE(clock->x(), window->width() - fromRight_px);
    const QRect shown = clock->geometry().intersected(window->rect());
    const QRect band(0, 0, window->width(), window->Bar()->geometry().bottom() + 1);
    QVERIFY2(band.contains(shown), qPrintable(QStringLiteral("clock %1..%2, band to %3")
                                                  .arg(shown.top()).arg(shown.bottom()).arg(band.bottom())));
    const QWidget* page = window->currentWidget();
    QVERIFY(!shown.intersects(QRect(page->mapTo(window, QPoint(0, 0)), page->size())));
}

void tst_MainWindowFrame::tearOffClose()
{
    MainWindowRig rig({}, {}, 1);
    ShowWindow(rig);
    ChildTabWidget* tearOff = rig.Window()->TearOffWindow(0);
    tearOff->AddNewTab();
    tearOff->setGeometry(100, 100, 800, 600);
    tearOff->show();
    QVERIFY(QTest::qWaitForWindowExposed(tearOff));
    QTest::mouseClick(tearOff, Qt::LeftButton, {}, tearOff->Frame()->PaintRect(CTitleFrame::CLOSE).center());
    QVERIFY(!tearOff->isVisible());
    QCOMPARE(tearOff->count(), 0);
}

void tst_MainWindowFrame::settingsImageRunsDialog()
{
    int runs = 0;
    MainWindowParts parts;
    parts.settingsDialog = [&runs] { ++runs; };
    MainWindowRig rig(parts, {}, 1);
    ShowWindow(rig);
    QTest::mouseClick(rig.Window(), Qt::LeftButton, {}, Centre(rig.Window()->Frame(), CTitleFrame::SETTING));
    QCOMPARE(runs, 1);
    QVERIFY(!rig.Window()->Frame()->IsDragging());
}

void tst_MainWindowFrame::userMenu_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("dark skin") << 1;
    QTest::newRow("white skin") << 2;
}

void tst_MainWindowFrame::userMenu()
{
    QFETCH(int, style);
    MainWindowRig rig({}, {}, style);
    ShowWindow(rig);
    QStringList texts;
    bool icons = true;
    ModalAnswer<QMenu> answer([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            texts << action->text();
            icons = icons && !action->icon().isNull();
        }
        menu->close();
    });
    QTest::mouseClick(rig.Window(), Qt::LeftButton, {}, Centre(rig.Window()->Frame(), CTitleFrame::USER));
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(texts, (QStringList{TranslateKey("Main.Lock screen"), TranslateKey("Main.Switch User"),
                                 TranslateKey("Main.Help manual"), TranslateKey("Main.About")}));
    QVERIFY(icons);
    QVERIFY(!rig.Window()->Frame()->IsDragging());
}

void tst_MainWindowFrame::lockFromTheMenu()
{
    MainWindowRig rig({}, {}, 1);
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("keeper", "Lock-3d", 2, 1);
    rig.Context()->currentUser = "keeper";
    ModalAnswer<CLockDialog> answer([](CLockDialog* lock) {
        QVERIFY(lock->isModal());
        lock->findChild<QLineEdit*>("linePassword")->setText("Lock-3d");
        lock->findChild<QPushButton*>("btnOk")->click();
    });
    rig.Window()->slo_Lock_click();
    QCOMPARE(answer.Count(), 1);
}

void tst_MainWindowFrame::switchUser()
{
    MainWindowRig rig({}, {}, 1);
    ShowWindow(rig);
    CIniFile config(rig.Context()->ConfigFilePath());
    config.SetValue("Login", "AutoLogin", "true");
    config.Sync();

    // Cancelled: nothing changes.
    ModalAnswer<CInformation> cancel([](CInformation* box) { box->btnCancel_click(); });
    rig.Window()->slo_Switch_click();
    QCOMPARE(CIniFile(rig.Context()->ConfigFilePath()).Text("Login", "AutoLogin"), QString("true"));
    QVERIFY(!rig.Context()->m_bStartSuccessor.load());
    QVERIFY(rig.Window()->isVisible());
}

void tst_MainWindowFrame::switchUserConfirmed()
{
    MainWindowRig rig({}, {}, 1);
    ShowWindow(rig);
    CIniFile config(rig.Context()->ConfigFilePath());
    config.SetValue("Login", "AutoLogin", "true");
    config.Sync();
    ModalAnswer<CInformation> ok([](CInformation* box) { box->btnOk_click(); });
    rig.Window()->slo_Switch_click();
    QCOMPARE(ok.Count(), 1);
    QCOMPARE(CIniFile(rig.Context()->ConfigFilePath()).Text("Login", "AutoLogin"), QString("flase"));
    // The next run is started by start-up once this one has shut down, not here.
    QVERIFY(rig.Context()->m_bStartSuccessor.load());
    QVERIFY(!rig.Window()->isVisible());
}

void tst_MainWindowFrame::helpManual_data()
{
    QTest::addColumn<bool>("manualPresent");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<QString>("message");
    QTest::newRow("opened") << true << true << QString();
    QTest::newRow("manual missing") << false << true << QString("Main.The help manual is missing: %1");
    QTest::newRow("no viewer") << true << false
                               << QString("Main.No program to show PDF files is installed. The help manual is %1");
}

// The manual is handed to the desktop's viewer; where that cannot be done the user is told
// why, with the file's name.
void tst_MainWindowFrame::helpManual()
{
    QFETCH(bool, manualPresent);
    QFETCH(bool, viewer);
    QFETCH(QString, message);
    MainWindowRig rig({}, {}, 2);
    QTemporaryDir skin;
    rig.Context()->m_strSkinPath = skin.path();
    const QString manual = skin.path() + "/" + TranslateKey(QStringLiteral("Welo USER MANUA.pdf"));
    if (manualPresent) {
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
    }
    // No opener on the search path: the desktop has nothing to show the file with.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toUtf8());
    UrlCatcher catcher;
    if (viewer)
        QDesktopServices::setUrlHandler("file", &catcher, "open");
    MessageBoxAnswer notices;
    rig.Window()->slo_Help_click();
    QDesktopServices::unsetUrlHandler("file");
    qputenv("PATH", path);
    QCOMPARE(notices.texts, message.isEmpty() ? QStringList() : QStringList{TranslateKey(message).arg(manual)});
    QCOMPARE(catcher.urls, viewer && manualPresent ? QList<QUrl>{QUrl::fromLocalFile(manual)} : QList<QUrl>());
}

void tst_MainWindowFrame::manualStagedUnderBothSkins_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("blank") << "ResourcesBlank";
    QTest::newRow("white") << "ResourcesWhite";
}

// The build writes the manual the help entry opens into each skin of the run tree, under the
// name the shipped English names it by, whole.
void tst_MainWindowFrame::manualStagedUnderBothSkins()
{
    QFETCH(QString, skin);
    QFile manual(qEnvironmentVariable("WELO_DIST_DIR") + "/" + skin + "/Welo USER MANUAL.pdf");
    QVERIFY2(manual.open(QIODevice::ReadOnly), qPrintable(manual.fileName()));
    const QByteArray bytes = manual.readAll();
    QVERIFY(bytes.startsWith("%PDF-"));
    QVERIFY(bytes.size() > 2000);
}

QTEST_MAIN(tst_MainWindowFrame)
#include "tst_mainwindowframe.moc"
