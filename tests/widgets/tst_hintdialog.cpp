// The hint pop-up: its content by type, the folder of a file notice, sliding in, fading,
// hovering and deleting itself.
#include "CHintDialog.h"
#include "CTimeWidget.h"
#include "CustomControlProperty.h"
#include "VideoSurfaceProperty.h"
#include "HintPlacement.h"
#include "PointerEvents.h"
#include "WidgetFixture.h"

#include <QDesktopServices>
#include <QDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QUrl>
#include <QtTest>

class tst_HintDialog : public QObject
{
    Q_OBJECT
private slots:
    void folderOfPath_data();
    void folderOfPath();
    void contentByType_data();
    void contentByType();
    void neverShownNoticeGoesAtSixSeconds();
    void slidesInOverOneSecond_data();
    void slidesInOverOneSecond();
    void fadesAtFiveAndIsDeletedAtSix();
    void hoverStopsTimersAndRestoresOpacity();
    void leavingRestartsCountdown();
    void silenceButtonSignalsThenDeletes();
    void fileButtonOpensFolder();
    void lightSkinSquaresCorners();
    void restsInsideItsWindowOverNoControl_data();
    void restsInsideItsWindowOverNoControl();
    void showsOnlyWithItsPage_data();
    void showsOnlyWithItsPage();
    void freePlaceCountsControlsOnlyWhereShown_data();
    void freePlaceCountsControlsOnlyWhereShown();
    void freePlaceKeepsOffViewsChipsAndEdges_data();
    void freePlaceKeepsOffViewsChipsAndEdges();
    void raisedFromDialogStaysWithIt_data();
    void raisedFromDialogStaysWithIt();
    void freePlaceKeepsOffPaintedControls_data();
    void freePlaceKeepsOffPaintedControls();
    void hidesUnderFullScreenWindow_data();
    void hidesUnderFullScreenWindow();
    void answerShowsOverFullScreenWindow_data();
    void answerShowsOverFullScreenWindow();
    void followsItsWindowShrunk();
};

namespace {

QTimer* TimerWithInterval(QObject* notice, int interval_ms)
{
    for (QTimer* timer : notice->findChildren<QTimer*>()) {
        if (timer->interval() == interval_ms)
            return timer;
    }
    return nullptr;
}

// Runs a timer's timeout as if its interval had passed.
void Fire(QTimer* timer)
{
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

// A plain notice, filled and shown as every caller does.
QPointer<CHintDialog> ShownNotice(const QString& text = QStringLiteral("Saved"), int type = 0)
{
    QPointer<CHintDialog> notice = new CHintDialog(nullptr);
    notice->SetHint(text, type);
    notice->ShowHint();
    return notice;
}

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pointer held over a notice: its countdown stands still.
void HoldPointerOver(CHintDialog* notice)
{
    TimerWithInterval(notice, CHintDialog::STAY_MS)->stop();
    TimerWithInterval(notice, CHintDialog::CLOSE_MS)->stop();
}

// Another window coming and going, as a dialog does.
void ShowAndHideAnotherWindow()
{
    QWidget other;
    other.setGeometry(600, 400, 100, 80);
    other.show();
    other.hide();
    QCoreApplication::processEvents();
}

// A window whose page has an empty column on the left and its video grid filling the rest. The
// grid becomes a window of its own for the full screen; where no window manager keeps the
// full-screen state, it covers the screen instead.
struct VideoPageWindow
{
    QWidget window;
    QWidget* page = nullptr;
    QLabel* video = nullptr;

    VideoPageWindow()
    {
        window.setGeometry(60, 40, 700, 500);
        page = new QWidget(&window);
        page->setGeometry(0, 0, 700, 500);
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addSpacing(280);
        video = new QLabel(page);
        video->setStyleSheet(QStringLiteral("background-color:#101010;"));
        layout->addWidget(video);
        window.show();
    }

    void GoFullScreen(bool stateKept)
    {
        video->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        if (stateKept) {
            video->showFullScreen();
        } else {
            video->setGeometry(QGuiApplication::primaryScreen()->geometry());
            video->show();
        }
    }

    // "close" closes the full-screen grid; anything else brings it back into its page, as the
    // grid goes.
    void EndFullScreen(const QString& end)
    {
        if (end == QLatin1String("close")) {
            video->close();
            return;
        }
        video->setWindowFlags(Qt::SubWindow);
        video->showNormal();
    }

    QRect WindowPlace() const { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); }
    QRect VideoPlace() const { return QRect(video->mapToGlobal(QPoint(0, 0)), video->size()); }
};

// Receives the URLs the desktop services are asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};

} // namespace

void tst_HintDialog::folderOfPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::newRow("slashes") << "D:/rec/cam1/a.mp4"
                             << "D:/rec/cam1";
    QTest::newRow("backslashes") << "C:\\pics\\x.jpg"
                                 << "C:\\pics";
    QTest::newRow("slash is later") << "a\\b/c"
                                    << "a\\b";
    QTest::newRow("backslash is later") << "a/b\\c"
                                        << "a/b";
    QTest::newRow("no separator") << "snapshot.jpg"
                                  << "snapshot.jpg";
    QTest::newRow("local path") << "/home/op/Videos/x.mp4"
                                << "/home/op/Videos";
}

void tst_HintDialog::folderOfPath()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QCOMPARE(HintFolderOfPath(text), folder);
}

void tst_HintDialog::contentByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("fileButton");
    QTest::addColumn<bool>("silenceButton");
    QTest::newRow("plain") << 0 << 1 << false << false;
    QTest::newRow("file") << 1 << 2 << true << false;
    QTest::newRow("no longer remind") << 2 << 2 << false << true;
    QTest::newRow("answer") << 3 << 1 << false << false;
    QTest::newRow("file answer") << 4 << 2 << true << false;
    QTest::newRow("unknown type is plain") << 7 << 1 << false << false;
}

void tst_HintDialog::contentByType()
{
    QFETCH(int, type);
    QFETCH(int, buttons);
    QFETCH(bool, fileButton);
    QFETCH(bool, silenceButton);
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = new CHintDialog(nullptr);
    notice->SetHint(QStringLiteral("/rec/cam1/a.mp4"), type);

    auto* frame = notice->findChild<QFrame*>(QStringLiteral("Hintframe"));
    QVERIFY(frame);
    QCOMPARE(frame->findChildren<QPushButton*>().size(), buttons);
    auto* text = frame->findChildren<QPushButton*>().first();
    QCOMPARE(text->text(), QStringLiteral("/rec/cam1/a.mp4"));
    QCOMPARE(text->toolTip(), QStringLiteral("/rec/cam1/a.mp4"));
    QCOMPARE(bool(notice->findChild<QPushButton*>(QStringLiteral("filebutton"))), fileButton);
    auto* silence = notice->findChild<QPushButton*>(QStringLiteral("silencebutton"));
    QCOMPARE(bool(silence), silenceButton);
    if (silence)
        QCOMPARE(silence->text(), QStringLiteral("No longer remind"));
    QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("labtitle"))->text(), QStringLiteral("MyCtrl.Hint"));
    delete notice;
}

void tst_HintDialog::neverShownNoticeGoesAtSixSeconds()
{
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = new CHintDialog(nullptr);
    QTimer* stay = TimerWithInterval(notice, 5000);
    QTimer* close = TimerWithInterval(notice, 6000);
    QVERIFY(stay && stay->isActive());
    QVERIFY(close && close->isActive());
    Fire(close);
    FlushDeletes();
    QVERIFY(notice.isNull());
}

void tst_HintDialog::slidesInOverOneSecond_data()
{
    QTest::addColumn<QByteArray>("maxtype");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("wholeScreen");
    QTest::newRow("maximised over the whole screen") << QByteArray("true") << true << true;
    QTest::newRow("maximised, setting off") << QByteArray("false") << true << false;
    QTest::newRow("setting on, not maximised") << QByteArray("true") << false << false;
}

void tst_HintDialog::slidesInOverOneSecond()
{
    QFETCH(QByteArray, maxtype);
    QFETCH(bool, maximised);
    QFETCH(bool, wholeScreen);
    WidgetFixture fixture(1, "[System]\nMaxtype=" + maxtype + "\n");
    CGlobalContext::GetInstance()->m_bMainWndMaximised = maximised;
    QPointer<CHintDialog> notice = ShownNotice();

    auto* slide = notice->findChild<QPropertyAnimation*>(QStringLiteral("slide"));
    QVERIFY(slide);
    QCOMPARE(slide->propertyName(), QByteArray("geometry"));
    QCOMPARE(slide->duration(), 1000);
    QCOMPARE(slide->state(), QAbstractAnimation::Running);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = wholeScreen ? screen->geometry() : screen->availableGeometry();
    const QSize size = notice->size();
    QCOMPARE(slide->startValue().toRect(),
             QRect(area.right() - size.width(), area.bottom(), size.width(), size.height()));
    QCOMPARE(slide->endValue().toRect(),
             QRect(area.right() - size.width(), area.bottom() - size.height(), size.width(), size.height()));
    // Showing restarts the countdown.
    QCOMPARE(TimerWithInterval(notice, 5000)->remainingTime() > 4000, true);
    delete notice;
}

void tst_HintDialog::fadesAtFiveAndIsDeletedAtSix()
{
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = ShownNotice();
    Fire(TimerWithInterval(notice, 5000));
    auto* fade = notice->findChild<QPropertyAnimation*>(QStringLiteral("fade"));
    QVERIFY(fade);
    QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
    QCOMPARE(fade->state(), QAbstractAnimation::Running);
    QCOMPARE(fade->duration(), 1000);
    QCOMPARE(fade->startValue().toDouble(), 1.0);
    QCOMPARE(fade->endValue().toDouble(), 0.0);
    // Half way the notice is half transparent: the fade is gradual.
    fade->setCurrentTime(500);
    QVERIFY(notice->windowOpacity() > 0.3 && notice->windowOpacity() < 0.7);

    Fire(TimerWithInterval(notice, 6000));
    QVERIFY(!notice->isVisible());
    FlushDeletes();
    QVERIFY(notice.isNull());
}

void tst_HintDialog::hoverStopsTimersAndRestoresOpacity()
{
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = ShownNotice();
    Fire(TimerWithInterval(notice, 5000));
    auto* fade = notice->findChild<QPropertyAnimation*>(QStringLiteral("fade"));
    fade->setCurrentTime(500);

    SendEnter(notice);
    QVERIFY(!TimerWithInterval(notice, 5000)->isActive());
    QVERIFY(!TimerWithInterval(notice, 6000)->isActive());
    QCOMPARE(fade->state(), QAbstractAnimation::Stopped);
    QCOMPARE(notice->windowOpacity(), 1.0);
    // The slide-in goes on regardless.
    QCOMPARE(notice->findChild<QPropertyAnimation*>(QStringLiteral("slide"))->state(), QAbstractAnimation::Running);
    delete notice;
}

void tst_HintDialog::leavingRestartsCountdown()
{
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = ShownNotice();
    SendEnter(notice);
    SendLeave(notice);
    QVERIFY(TimerWithInterval(notice, 5000)->isActive());
    QVERIFY(TimerWithInterval(notice, 6000)->isActive());
    delete notice;
}

void tst_HintDialog::silenceButtonSignalsThenDeletes()
{
    WidgetFixture fixture;
    QPointer<CHintDialog> notice = ShownNotice(QStringLiteral("CPU usage is above 90%"), 2);
    bool visibleAtSignal = false;
    connect(notice, &CHintDialog::sig_hintbutton_click, this, [&] { visibleAtSignal = notice->isVisible(); });
    // The pointer reached the button first, which stopped the countdown.
    SendEnter(notice);
    notice->findChild<QPushButton*>(QStringLiteral("silencebutton"))->click();
    QVERIFY(visibleAtSignal);
    QVERIFY(!notice->isVisible());
    FlushDeletes();
    QVERIFY(notice.isNull());
}

void tst_HintDialog::fileButtonOpensFolder()
{
    WidgetFixture fixture;
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    QPointer<CHintDialog> notice = ShownNotice(QStringLiteral("/home/op/Videos/cam1_20240501.mp4"), 1);
    notice->findChild<QPushButton*>(QStringLiteral("filebutton"))->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/op/Videos"))});
    QVERIFY(notice->isVisible());
    delete notice;
}

void tst_HintDialog::lightSkinSquaresCorners()
{
    WidgetFixture fixture(2);
    fixture.WriteSkinFile(QStringLiteral("Qss/dialogsheet.qss"), "QFrame#titlebar{border-image:url(.*?/t.png)}");
    QPointer<CHintDialog> notice = new CHintDialog(nullptr);
    notice->SetHint(QStringLiteral("Saved"), 0);
    const QString sheet = QStringLiteral("QFrame#titlebar{border-image:url(%1/t.png)}").arg(fixture.SkinFolder());
    QCOMPARE(notice->styleSheet(), sheet);
    notice->ShowHint();
    QVERIFY(notice->styleSheet().startsWith(sheet));
    QVERIFY(notice->styleSheet().contains(
        QStringLiteral("QFrame#titlebar{border-top-left-radius:0px; border-top-right-radius:0px;}")));
    delete notice;
}

void tst_HintDialog::restsInsideItsWindowOverNoControl_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int>("rightColumn_px"); // buttons down the right edge, 0 for none
    QTest::addColumn<int>("notices");        // shown together, as the snapshot and overload notices may be
    QTest::addColumn<bool>("timeLine");      // a custom-drawn time line above the tool bar
    QTest::addColumn<bool>("textBox");       // a text box filling the window's lower right quarter
    QTest::addColumn<bool>("dialog");        // a dialog open over the window's lower right part
    QTest::newRow("a window away from the screen's corner")
        << QRect(60, 40, 700, 500) << 0 << 1 << false << false << false;
    QTest::newRow("controls down the right edge too") << QRect(0, 0, 900, 600) << 40 << 1 << false << false << false;
    QTest::newRow("two together") << QRect(60, 40, 700, 500) << 0 << 2 << false << false << false;
    QTest::newRow("three together, controls down the right")
        << QRect(0, 0, 900, 600) << 40 << 3 << false << false << false;
    QTest::newRow("custom-drawn time line") << QRect(60, 40, 700, 500) << 0 << 1 << true << false << false;
    QTest::newRow("text box") << QRect(60, 40, 700, 500) << 0 << 1 << false << true << false;
    QTest::newRow("dialog open over the window") << QRect(60, 40, 700, 500) << 0 << 2 << false << false << true;
}

void tst_HintDialog::restsInsideItsWindowOverNoControl()
{
    QFETCH(QRect, window);
    QFETCH(int, rightColumn_px);
    QFETCH(int, notices);
    QFETCH(bool, timeLine);
    QFETCH(bool, textBox);
    QFETCH(bool, dialog);
    WidgetFixture fixture(1);
    QWidget owner;
    owner.setGeometry(window);
    // A tool bar along the bottom with the split, page and full-screen buttons at its right end,
    // as the live view has it.
    QList<QWidget*> controls;
    if (timeLine) {
        auto* line = new QWidget(&owner);
        line->setProperty(kCustomControlProperty, true);
        line->setGeometry(0, window.height() - 80, window.width(), 50);
        controls << line;
    }
    for (int i = 0; i < 6; ++i) {
        auto* button = new QPushButton(&owner);
        button->setGeometry(window.width() - 30 * (i + 1), window.height() - 30, 28, 28);
        controls << button;
    }
    if (rightColumn_px > 0) {
        for (int y = 0; y + 30 < window.height() - 30; y += 30) {
            auto* button = new QPushButton(&owner);
            button->setGeometry(window.width() - rightColumn_px, y, rightColumn_px, 28);
            controls << button;
        }
    }
    if (textBox) {
        auto* box = new QTextEdit(&owner);
        box->setGeometry(window.width() / 2, window.height() / 2, window.width() / 2 - 10, window.height() / 2 - 40);
        controls << box;
    }
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // A dialog of the window, its buttons along its bottom edge, as the LAN search has them.
    QDialog over(&owner);
    if (dialog) {
        over.setGeometry(window.x() + window.width() - 460, window.y() + window.height() - 300, 420, 260);
        for (int i = 0; i < 2; ++i) {
            auto* button = new QPushButton(&over);
            button->setGeometry(420 - 90 * (i + 1), 226, 80, 26);
            controls << button;
        }
        over.show();
        QVERIFY(QTest::qWaitForWindowExposed(&over));
    }

    QList<QPointer<CHintDialog>> shown;
    QList<QRect> rests;
    const QRect inner(owner.mapToGlobal(QPoint(0, 0)), owner.size());
    for (int n = 0; n < notices; ++n) {
        QPointer<CHintDialog> notice = new CHintDialog(&owner);
        notice->SetHint(QStringLiteral("Saved"), 0);
        notice->resize(250, 120);
        notice->ShowHint();
        shown << notice;
        const QRect rest = notice->findChild<QPropertyAnimation*>(QStringLiteral("slide"))->endValue().toRect();
        QVERIFY2(inner.contains(rest), qPrintable(QStringLiteral("%1,%2").arg(rest.x()).arg(rest.y())));
        for (const QWidget* button : controls)
            QVERIFY(!rest.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())));
        for (const QRect& other : rests)
            QVERIFY2(!rest.intersects(other), qPrintable(QStringLiteral("notice %1 overlaps another").arg(n)));
        rests << rest;
    }
    // The first as near the bottom-right corner as that allows.
    if (!textBox && !dialog) {
        QVERIFY(rests.first().right() > inner.right() - rightColumn_px - 20);
        QVERIFY(rests.first().bottom() > inner.bottom() - (timeLine ? 80 : 30) - 20);
    }
    qDeleteAll(shown);
}

// A notice raised for one page of a tabbed window hides while another page is shown, comes back
// with its page inside the page's window, over none of its controls, and goes with the page.
void tst_HintDialog::showsOnlyWithItsPage_data()
{
    QTest::addColumn<bool>("byTheWindow"); // raised by the window for its page, else from inside the page
    QTest::addColumn<QString>("leave");    // how the operator leaves the page
    QTest::newRow("from inside, another tab") << false << "tab";
    QTest::newRow("by the window, another tab") << true << "tab";
    QTest::newRow("from inside, torn off") << false << "tear off";
    QTest::newRow("by the window, torn off") << true << "tear off";
    QTest::newRow("from inside, page closed") << false << "close";
    QTest::newRow("by the window, page closed") << true << "close";
}

void tst_HintDialog::showsOnlyWithItsPage()
{
    QFETCH(bool, byTheWindow);
    QFETCH(QString, leave);
    WidgetFixture fixture(1);
    QTabWidget window;
    window.setGeometry(40, 30, 700, 500);
    auto* grid = new QWidget;
    auto* start = new QWidget;
    auto* tile = new QPushButton(QStringLiteral("Tile"), start);
    tile->setGeometry(300, 200, 380, 240);
    window.addTab(grid, QStringLiteral("Live"));
    window.addTab(start, QStringLiteral("Start"));
    auto* spot = new QWidget(grid);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QPointer<CHintDialog> notice = new CHintDialog(byTheWindow ? static_cast<QWidget*>(&window) : spot);
    notice->SetHint(QStringLiteral("/rec/cam1/a.mp4"), CHintDialog::FILE_HINT);
    notice->resize(250, 120);
    if (byTheWindow)
        notice->BelongTo(window.currentWidget());
    notice->ShowHint();
    QVERIFY(notice->isVisible());
    // The operator holds the pointer over it: it stays until its page goes.
    TimerWithInterval(notice, CHintDialog::STAY_MS)->stop();
    TimerWithInterval(notice, CHintDialog::CLOSE_MS)->stop();

    QWidget other;
    if (leave == QLatin1String("tab")) {
        window.setCurrentWidget(start);
        QTRY_VERIFY(notice && !notice->isVisible());
        window.setCurrentWidget(grid);
        QTRY_VERIFY(notice && notice->isVisible());
        const QRect at = notice->geometry();
        QVERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(at));
    } else if (leave == QLatin1String("tear off")) {
        window.removeTab(window.indexOf(grid));
        QTRY_VERIFY(notice && !notice->isVisible());
        other.setGeometry(200, 150, 600, 420);
        auto* layout = new QVBoxLayout(&other);
        grid->setParent(&other);
        layout->addWidget(grid);
        grid->show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QTRY_VERIFY(notice && notice->isVisible());
        QVERIFY(QRect(other.mapToGlobal(QPoint(0, 0)), other.size()).contains(notice->geometry()));
    } else {
        window.removeTab(window.indexOf(grid));
        QTRY_VERIFY(notice && !notice->isVisible());
        delete grid;
        QTRY_VERIFY(notice.isNull());
    }
    delete notice;
}

// Controls count only where they show: the part of a list of buttons scrolled past the bottom of
// its scroll area, or reaching past the box holding them, leaves the window's corner free.
void tst_HintDialog::freePlaceCountsControlsOnlyWhereShown_data()
{
    QTest::addColumn<QString>("holder"); // what clips the buttons
    QTest::addColumn<int>("scrolled_px"); // how far the scroll area is scrolled down
    QTest::newRow("scroll area, at the top") << "scroll" << 0;
    QTest::newRow("scroll area, scrolled half way") << "scroll" << 300;
    QTest::newRow("a plain box smaller than its buttons") << "box" << 0;
}

void tst_HintDialog::freePlaceCountsControlsOnlyWhereShown()
{
    QFETCH(QString, holder);
    QFETCH(int, scrolled_px);
    WidgetFixture fixture(1);
    QWidget window;
    window.setGeometry(50, 40, 600, 500);
    // Buttons 1000 pixels down, shown through the window's upper part only.
    auto* buttons = new QWidget;
    buttons->setFixedSize(580, 1000);
    for (int y = 0; y < 1000; y += 40) {
        for (int x = 0; x < 580; x += 60)
            (new QPushButton(buttons))->setGeometry(x, y, 56, 36);
    }
    if (holder == QLatin1String("scroll")) {
        auto* area = new QScrollArea(&window);
        area->setGeometry(0, 0, 600, 300);
        area->setWidget(buttons);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        area->verticalScrollBar()->setValue(scrolled_px);
    } else {
        auto* box = new QWidget(&window);
        box->setGeometry(0, 0, 600, 300);
        buttons->setParent(box);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    const QSize size(96, 74);
    const QRect inner(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QRect place = HintPlacement::FreeRect(&window, size);
    QVERIFY(inner.contains(place));
    // Nothing shows below the holder: the corner itself is free.
    QCOMPARE(place.bottom(), inner.bottom() - 4);
    QCOMPARE(place.right(), inner.right() - 4);
    QCOMPARE(HintPlacement::CoveredArea(&window, place), qint64(0));
}

// Item views, labels drawn as chips and frames' edges are kept off where a free place exists;
// where views fill the window, the place covers no button, header or scroll bar, and lies over
// the views' empty part rather than their rows.
void tst_HintDialog::freePlaceKeepsOffViewsChipsAndEdges_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("a tree down the right half") << "tree";
    QTest::newRow("chips in the bottom-right corner, a tree behind") << "chips";
    QTest::newRow("a bordered frame round a tree") << "frame";
    QTest::newRow("tables filling the window, one full") << "table";
    QTest::newRow("a map's labels in the corner") << "map";
    QTest::newRow("a week schedule's day bars in the corner") << "schedule";
    QTest::newRow("a video picture beside a full tree") << "video";
    QTest::newRow("a video picture beside a tree's empty part") << "live";
    QTest::newRow("a playing video beside a tree's empty part") << "playing";
}

void tst_HintDialog::freePlaceKeepsOffViewsChipsAndEdges()
{
    QFETCH(QString, layout);
    WidgetFixture fixture(1);
    QWidget window;
    window.setGeometry(50, 40, 600, 500);
    QList<QWidget*> avoided;
    QTableWidget* table = nullptr;
    QTableWidget* full = nullptr;
    if (layout == QLatin1String("tree") || layout == QLatin1String("frame")) {
        auto* tree = new QTreeWidget(&window);
        tree->setGeometry(300, 0, 300, 500);
        for (int i = 0; i < 5; ++i)
            new QTreeWidgetItem(tree, QStringList{QStringLiteral("Camera %1").arg(i)});
        avoided << tree;
        if (layout == QLatin1String("frame")) {
            auto* frame = new QFrame(&window);
            frame->setObjectName(QStringLiteral("box"));
            frame->setStyleSheet(QStringLiteral("QFrame#box{border:1px solid #3a414d;}"));
            frame->setGeometry(288, 0, 312, 500);
            frame->lower();
            avoided << frame;
        }
    } else if (layout == QLatin1String("chips")) {
        window.setStyleSheet(QStringLiteral("QWidget#chips QLabel{background-color:#2d333c;}"));
        // Nothing is free: the place covers the tree's content rather than a chip.
        (new QTreeWidget(&window))->setGeometry(0, 0, 600, 500);
        auto* chips = new QWidget(&window);
        chips->setObjectName(QStringLiteral("chips"));
        chips->setGeometry(300, 300, 300, 200);
        for (int i = 0; i < 4; ++i) {
            auto* chip = new QLabel(QStringLiteral("E-map"), chips);
            chip->setGeometry(10 + (i % 2) * 140, 20 + (i / 2) * 90, 130, 40);
            avoided << chip;
        }
    } else if (layout == QLatin1String("schedule")) {
        for (int day = 0; day < 7; ++day) {
            auto* bar = new CTimeWidget(&window);
            bar->setGeometry(200, 150 + day * 48, 400, 40);
            avoided << bar;
        }
    } else if (layout == QLatin1String("video")) {
        // The picture has a face and, once pointed at, a hand cursor, yet is no button: the
        // place covers it rather than the tree's rows.
        auto* tree = new QTreeWidget(&window);
        tree->setGeometry(0, 0, 200, 500);
        for (int i = 0; i < 40; ++i)
            new QTreeWidgetItem(tree, QStringList{QStringLiteral("CH%1").arg(i)});
        avoided << tree;
        auto* picture = new QLabel(QStringLiteral("No video"), &window);
        picture->setStyleSheet(QStringLiteral("background-color:#101010;color:white;"));
        picture->setCursor(Qt::PointingHandCursor);
        picture->setGeometry(200, 0, 400, 500);
    } else if (layout == QLatin1String("live")) {
        // Covering the tree's empty part hides less than covering the picture.
        auto* tree = new QTreeWidget(&window);
        tree->setGeometry(0, 0, 200, 500);
        new QTreeWidgetItem(tree, QStringList{QStringLiteral("CH1")});
        auto* picture = new QLabel(&window);
        picture->setStyleSheet(QStringLiteral("background-color:#101010;"));
        picture->setGeometry(200, 0, 400, 500);
        avoided << picture;
    } else if (layout == QLatin1String("playing")) {
        // A renderer draws the picture: the label has no face of its own, only the mark it sets.
        auto* tree = new QTreeWidget(&window);
        tree->setGeometry(0, 0, 200, 500);
        new QTreeWidgetItem(tree, QStringList{QStringLiteral("CH1")});
        auto* picture = new QLabel(&window);
        picture->setProperty(kPictureSurfaceProperty, true);
        picture->setGeometry(200, 0, 400, 500);
        avoided << picture;
    } else if (layout == QLatin1String("map")) {
        auto* view = new QGraphicsView(&window);
        view->setGeometry(0, 0, 600, 500);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* scene = new QGraphicsScene(0, 0, 600, 500, view);
        view->setScene(scene);
        scene->addRect(0, 0, 598, 498, QPen(Qt::gray), QBrush(Qt::lightGray));
        // Labels where the corner would put the counter.
        for (int i = 0; i < 4; ++i)
            scene->addRect(420 + (i % 2) * 80, 380 + (i / 2) * 50, 70, 40, QPen(Qt::black), QBrush(Qt::darkGray));
    } else {
        table = new QTableWidget(4, 2, &window);
        table->setGeometry(0, 0, 300, 460);
        for (int row = 0; row < 4; ++row)
            table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("Alarm %1").arg(row)));
        full = new QTableWidget(40, 2, &window);
        full->setGeometry(300, 0, 300, 460);
        avoided << full->horizontalHeader() << full->verticalHeader();
        for (int i = 0; i < 4; ++i) {
            auto* button = new QPushButton(&window);
            button->setGeometry(600 - 110 * (i + 1), 464, 100, 32);
            avoided << button;
        }
        avoided << table->horizontalHeader() << table->verticalHeader();
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect place = HintPlacement::FreeRect(&window, QSize(96, 74));
    QVERIFY(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).contains(place));
    for (const QWidget* widget : avoided) {
        if (layout == QLatin1String("frame") && widget->inherits("QFrame") && !widget->inherits("QAbstractItemView")) {
            // Within or beside the frame, never across its edge.
            const QRect outer(widget->mapToGlobal(QPoint(0, 0)), widget->size());
            QVERIFY2(!place.intersects(outer) || outer.adjusted(1, 1, -1, -1).contains(place),
                     qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
            continue;
        }
        QVERIFY2(!place.intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())),
                 qPrintable(QStringLiteral("%1,%2 over %3").arg(place.x()).arg(place.y()).arg(widget->metaObject()->className())));
    }
    if (layout == QLatin1String("map")) {
        const auto* view = window.findChild<QGraphicsView*>();
        for (const QGraphicsItem* item : view->items()) {
            const QRect drawn = view->mapFromScene(item->sceneBoundingRect()).boundingRect();
            if (drawn.width() < 100)
                QVERIFY(!place.intersects(QRect(view->viewport()->mapToGlobal(drawn.topLeft()), drawn.size())));
        }
    }
    if (table) {
        // Below the emptier table's last row, off the full one.
        const QModelIndex last = table->model()->index(3, 0);
        const QRect lastRow = table->visualRect(last);
        QVERIFY(place.top() > table->viewport()->mapToGlobal(lastRow.bottomLeft()).y());
        QVERIFY(!place.intersects(QRect(full->mapToGlobal(QPoint(0, 0)), full->size())));
    } else if (layout != QLatin1String("chips") && layout != QLatin1String("video") &&
               layout != QLatin1String("live") && layout != QLatin1String("playing")) {
        QCOMPARE(HintPlacement::CoveredArea(&window, place), qint64(0));
    }
}

void tst_HintDialog::raisedFromDialogStaysWithIt_data()
{
    QTest::addColumn<QString>("end"); // how the dialog ends
    QTest::newRow("closed") << "close";
    QTest::newRow("accepted") << "accept";
    QTest::newRow("deleted") << "delete";
}

// A notice raised from a dialog rests inside it, over none of its controls, though another
// window is active, and goes when the dialog ends.
void tst_HintDialog::raisedFromDialogStaysWithIt()
{
    QFETCH(QString, end);
    WidgetFixture fixture(1);
    QWidget window;
    window.setGeometry(40, 30, 900, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* dialog = new QDialog(&window);
    dialog->setGeometry(200, 120, 560, 420);
    QList<QPushButton*> buttons;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(dialog);
        button->setGeometry(560 - 100 * (i + 1), 380, 90, 30);
        buttons << button;
    }
    auto* table = new QTableWidget(3, 3, dialog);
    table->setGeometry(10, 10, 540, 200);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    window.activateWindow();

    QPointer<CHintDialog> notice = new CHintDialog(dialog);
    notice->SetHint(QStringLiteral("Changed"), 0);
    notice->resize(250, 120);
    notice->ShowHint();
    const QRect rest = notice->findChild<QPropertyAnimation*>(QStringLiteral("slide"))->endValue().toRect();
    QVERIFY(QRect(dialog->mapToGlobal(QPoint(0, 0)), dialog->size()).contains(rest));
    for (const QWidget* control : buttons)
        QVERIFY(!rest.intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size())));
    QVERIFY(!rest.intersects(QRect(table->mapToGlobal(QPoint(0, 0)), table->size())));
    // The operator holds the pointer over it: only the dialog's end takes it away.
    TimerWithInterval(notice, CHintDialog::STAY_MS)->stop();
    TimerWithInterval(notice, CHintDialog::CLOSE_MS)->stop();

    if (end == QLatin1String("close"))
        dialog->close();
    else if (end == QLatin1String("accept"))
        dialog->accept();
    else
        delete dialog;
    QTRY_VERIFY(notice.isNull());
    if (end != QLatin1String("delete"))
        delete dialog;
}

// Controls a widget paints onto itself count as its child controls do: a window's title buttons
// along its top, a button painted into its corner, and one painted on a part only where the part
// shows it.
void tst_HintDialog::freePlaceKeepsOffPaintedControls_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("title buttons above a full list") << "title";
    QTest::newRow("a button painted in the corner") << "corner";
    QTest::newRow("painted past the edge of the part painting it") << "clipped";
}

void tst_HintDialog::freePlaceKeepsOffPaintedControls()
{
    QFETCH(QString, layout);
    WidgetFixture fixture(1);
    QWidget window;
    window.setGeometry(50, 40, 600, 500);
    QList<QRect> painted;
    QWidget* painter = &window;
    if (layout == QLatin1String("title")) {
        // Only the strip above the list is free of rows, and the buttons are painted there.
        auto* list = new QTreeWidget(&window);
        list->setHeaderHidden(true);
        list->setGeometry(0, 32, 600, 468);
        for (int i = 0; i < 60; ++i)
            new QTreeWidgetItem(list, QStringList{QStringLiteral("Camera %1").arg(i)});
        for (int i = 0; i < 6; ++i)
            painted << QRect(600 - 34 * (i + 1), 0, 34, 32);
        painted << QRect(60, 0, 32, 32);
    } else if (layout == QLatin1String("corner")) {
        painted << QRect(440, 360, 160, 140);
    } else {
        // The part reaches below the box holding it; its button lies in the hidden part.
        auto* box = new QWidget(&window);
        box->setGeometry(0, 0, 600, 300);
        painter = new QWidget(box);
        painter->setGeometry(0, 0, 600, 500);
        painted << QRect(440, 360, 160, 140);
    }
    painter->setProperty(kPaintedControlsProperty, QVariant::fromValue(painted));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QSize size(250, 110);
    const QRect place = HintPlacement::FreeRect(&window, size);
    const QRect inner(window.mapToGlobal(QPoint(0, 0)), window.size());
    QVERIFY(inner.contains(place));
    if (layout == QLatin1String("clipped")) {
        // Nothing shows in the corner: the notice rests there.
        QCOMPARE(place.bottomRight(), inner.bottomRight() - QPoint(4, 4));
        return;
    }
    for (const QRect& control : painted) {
        QVERIFY2(!place.intersects(QRect(painter->mapToGlobal(control.topLeft()), control.size())),
                 qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
    }
    if (layout == QLatin1String("title"))
        QVERIFY(place.top() < inner.top() + 32);
    else
        QCOMPARE(HintPlacement::CoveredArea(&window, place), qint64(0));
}

// A window shown full screen over the notice's window, such as a video, hides the notice, shown
// before or raised meanwhile; it shows again inside its window once the full screen is over.
void tst_HintDialog::hidesUnderFullScreenWindow_data()
{
    QTest::addColumn<bool>("shownFirst"); // the notice shows before the window goes full screen
    QTest::addColumn<bool>("stateKept");  // the window system keeps the full-screen state
    QTest::addColumn<QString>("end");     // how the full screen ends
    QTest::newRow("shown first, leaves full screen") << true << true << "normal";
    QTest::newRow("shown first, closed") << true << true << "close";
    QTest::newRow("raised during the full screen") << false << true << "normal";
    QTest::newRow("shown first, no full-screen state") << true << false << "normal";
    QTest::newRow("raised meanwhile, no full-screen state") << false << false << "close";
}

void tst_HintDialog::hidesUnderFullScreenWindow()
{
    QFETCH(bool, shownFirst);
    QFETCH(bool, stateKept);
    QFETCH(QString, end);
    WidgetFixture fixture(1);
    VideoPageWindow rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));

    QPointer<CHintDialog> notice = new CHintDialog(&rig.window);
    notice->SetHint(QStringLiteral("Saved"), 0);
    notice->resize(250, 120);
    if (shownFirst) {
        notice->ShowHint();
        HoldPointerOver(notice);
        QVERIFY(notice->isVisible());
        rig.GoFullScreen(stateKept);
        QVERIFY(QTest::qWaitForWindowExposed(rig.video));
        QTRY_VERIFY(notice && !notice->isVisible());
    } else {
        rig.GoFullScreen(stateKept);
        QVERIFY(QTest::qWaitForWindowExposed(rig.video));
        notice->ShowHint();
        HoldPointerOver(notice);
        QVERIFY(!notice->isVisible());
    }
    // Other windows coming and going leave it hidden.
    ShowAndHideAnotherWindow();
    QVERIFY(notice && !notice->isVisible());

    rig.EndFullScreen(end);
    QTRY_VERIFY(notice && notice->isVisible());
    const QRect at = notice->geometry();
    QVERIFY(rig.WindowPlace().contains(at));
    // Placed by the page as it is laid out again: over its empty column, off the video.
    if (end != QLatin1String("close"))
        QVERIFY(!at.intersects(rig.VideoPlace()));
    delete notice;
}

// An answer to what the operator did in a video raised while a window is full screen over its
// window (that video) shows over it, inside it, where a plain notice would wait unseen under it
// until its countdown ran out; it never stays on over the window once the full screen is over.
void tst_HintDialog::answerShowsOverFullScreenWindow_data()
{
    QTest::addColumn<bool>("stateKept"); // the window system keeps the full-screen state
    QTest::addColumn<QString>("end");    // how the full screen ends
    QTest::addColumn<int>("type");       // the answer's: plain, or of a file written
    for (const auto& [type, name] : {std::pair{CHintDialog::ANSWER_HINT, "answer"},
                                     std::pair{CHintDialog::FILE_ANSWER_HINT, "file answer"}}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, full screen, left").arg(QLatin1String(name))))
            << true << "normal" << int(type);
        QTest::newRow(qPrintable(QStringLiteral("%1, full screen, closed").arg(QLatin1String(name))))
            << true << "close" << int(type);
        QTest::newRow(qPrintable(QStringLiteral("%1, no full-screen state, left").arg(QLatin1String(name))))
            << false << "normal" << int(type);
    }
}

void tst_HintDialog::answerShowsOverFullScreenWindow()
{
    QFETCH(bool, stateKept);
    QFETCH(QString, end);
    QFETCH(int, type);
    WidgetFixture fixture(1);
    VideoPageWindow rig;
    QVERIFY(QTest::qWaitForWindowExposed(&rig.window));
    rig.GoFullScreen(stateKept);
    QVERIFY(QTest::qWaitForWindowExposed(rig.video));

    // A file notice of no answer (a recording cut at its interval) waits under the full screen
    // like any other.
    QPointer<CHintDialog> plain = new CHintDialog(&rig.window);
    plain->SetHint(QStringLiteral("/rec/cam1/a.mp4"), CHintDialog::FILE_HINT);
    plain->BelongTo(rig.page);
    plain->ShowHint();
    QPointer<CHintDialog> answer = new CHintDialog(&rig.window);
    answer->SetHint(QStringLiteral("/pic/cam1/b.jpg"), type);
    answer->BelongTo(rig.page);
    answer->ShowHint();
    HoldPointerOver(plain);
    HoldPointerOver(answer);
    QVERIFY(!plain->isVisible());
    QVERIFY(answer->isVisible());
    QTRY_VERIFY(rig.VideoPlace().contains(answer->geometry()));
    // Other windows coming and going leave it where it is.
    ShowAndHideAnotherWindow();
    QVERIFY(answer && answer->isVisible());

    rig.EndFullScreen(end);
    QTRY_VERIFY(plain && plain->isVisible());
    QTRY_VERIFY(!answer || !answer->isVisible() || rig.WindowPlace().contains(answer->geometry()));
    delete plain;
    delete answer;
}

// A window restored from maximised while its notice shows takes the notice with it: the notice
// never stays beyond the window's new edges.
void tst_HintDialog::followsItsWindowShrunk()
{
    WidgetFixture fixture(1);
    QWidget window;
    window.setGeometry(0, 0, 1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<CHintDialog> notice = new CHintDialog(&window);
    notice->SetHint(QStringLiteral("Saved"), 0);
    notice->resize(250, 120);
    notice->ShowHint();
    TimerWithInterval(notice, CHintDialog::STAY_MS)->stop();
    TimerWithInterval(notice, CHintDialog::CLOSE_MS)->stop();
    const auto inner = [&window] { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); };
    QTRY_VERIFY(notice && inner().contains(notice->geometry()));

    window.setGeometry(200, 100, 700, 500);
    QTRY_VERIFY2(notice && inner().contains(notice->geometry()),
                 qPrintable(QStringLiteral("%1,%2").arg(notice->x()).arg(notice->y())));
    QVERIFY(notice->isVisible());
    delete notice;
}

QTEST_MAIN(tst_HintDialog)
#include "tst_hintdialog.moc"
