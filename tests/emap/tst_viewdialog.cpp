// The e-map video pop-up: frames of the real image renderer painted without skew, a released
// renderer clearing it, dragging, and its menu entry stopping a live video once.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CViewDialog.h"
#include "EmapFixture.h"
#include "I420Picture.h"
#include "QImageRender.h"
#include "RecordingMainWindowCalls.h"
#include "VideoTestSupport.h"
#include "WndKind.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

using namespace VideoTest;

// Checks the pop-up from both of its ends: pictures reach it from a renderer fed on another
// thread, and mouse events are sent to it directly. What it did is read back from its image, a
// grab of its surface, its position, the play record of its window and the messages posted to the
// main window. The record belongs to the global context, so a fixture is built before every test
// row and dropped after it.
class tst_ViewDialog : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_fixture = std::make_unique<EmapFixture>(); }
    // Qt Test calls this after a failed row too, so the next row does not inherit its record.
    void cleanup() { m_fixture.reset(); }
    void framesPaintWithoutSkew_data();
    void framesPaintWithoutSkew();
    void leftDragMovesByTheMouse();
    void menuEntryStopsALiveVideo_data();
    void menuEntryStopsALiveVideo();

private:
    std::unique_ptr<EmapFixture> m_fixture;
};

void tst_ViewDialog::framesPaintWithoutSkew_data()
{
    QTest::addColumn<QSize>("frame");
    // Rows of 641 x 3 bytes are not a multiple of 4.
    QTest::newRow("641 x 361") << QSize(641, 361);
    // 352 x 3 = 1056 is a multiple of 4 and needs no padding, whereas 641 x 3 = 1923 has to be
    // padded to 1924. A fault in the row length alone would therefore show in the first row and
    // not here.
    QTest::newRow("352 x 288") << QSize(352, 288);
}

void tst_ViewDialog::framesPaintWithoutSkew()
{
    QFETCH(QSize, frame);
    CViewDialog dialog;
    QVERIFY(ShowWindow(dialog, QSize(300, 200)));
    QImageRender render;
    QCOMPARE(render.Init(dialog.winId(), &dialog, frame.width(), frame.height(), true), 0);
    const std::vector<uchar> picture = ColourBarPicture(frame.width(), frame.height());
    // Starts at a value that is not success, so a lambda that did not run fails the check as well.
    int rendered = -1;
    // The lambda borrows the picture and the result by reference, and the result is read right
    // after. This relies on OnOtherThread returning only once the lambda is done.
    OnOtherThread([&]() {
        const I420Picture planes = I420Picture::FromPacked(picture.data(), frame.width(), frame.height());
        rendered = render.Render(planes.y, planes.u, planes.v, frame.width(), frame.height(), nullptr);
    });
    QCOMPARE(rendered, 0);
    // The frame was rendered on another thread, so the check is repeated while events are
    // processed instead of made once.
    QTRY_VERIFY(!dialog.image().isNull());
    QCOMPARE(dialog.image().size(), frame);
    // The grab paints the widget again, so this covers the painting and not just the stored image.
    QVERIFY(ShowsColourBars(dialog.grab().toImage()));

    // A released renderer sends a null image: the pop-up shows no video any more.
    QCOMPARE(render.Release(), 0);
    QTRY_VERIFY(dialog.image().isNull());
    QVERIFY(!ShowsColourBars(dialog.grab().toImage()));
}

void tst_ViewDialog::leftDragMovesByTheMouse()
{
    CViewDialog dialog;
    dialog.move(100, 100);
    QVERIFY(ShowWindow(dialog, QSize(300, 200)));
    // Read after showing, because the window system may place the window elsewhere than the
    // requested (100, 100).
    const QPoint start = dialog.pos();
    const QPoint local(10, 10);
    const QPoint global = dialog.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &press);
    // A move event has no button of its own; the held one is only in the buttons argument, which
    // is what marks this as a drag.
    QMouseEvent move(QEvent::MouseMove, local + QPoint(30, 20), global + QPoint(30, 20), Qt::NoButton, Qt::LeftButton,
                     {});
    QApplication::sendEvent(&dialog, &move);
    QCOMPARE(dialog.pos(), start + QPoint(30, 20));
    QMouseEvent release(QEvent::MouseButtonRelease, local, global + QPoint(30, 20), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&dialog, &release);
    // With no button held, a drag that outlived its release would move the window to start + (80,
    // 80).
    QMouseEvent after(QEvent::MouseMove, local, global + QPoint(80, 80), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(&dialog, &after);
    QCOMPARE(dialog.pos(), start + QPoint(30, 20));
}

void tst_ViewDialog::menuEntryStopsALiveVideo_data()
{
    QTest::addColumn<int>("playState");
    // The casts are needed because the column is declared int, and Qt Test rejects a value of
    // another type, an enum included.
    QTest::newRow("live") << int(PLAY_LIVE);
    QTest::newRow("idle") << int(PLAY_IDLE);
}

void tst_ViewDialog::menuEntryStopsALiveVideo()
{
    QFETCH(int, playState);
    RecordingMainWindowCalls mainWindow;
    CViewDialog dialog;
    // The index ties the dialog to window record 1, the one filled below.
    dialog.setWndIndex(1);
    QVERIFY(ShowWindow(dialog, QSize(300, 200)));
    CPlayWndInfo* record = CGlobalContext::GetInstance()->GetEmapWndInfo(1);
    record->SetWnd(&dialog, dialog.winId());
    record->m_nPlayState = playState;
    record->m_nDevId = 5;
    record->m_nChannel = 2;
    record->m_nWndKind = WND_KIND_EMAP;

    // A right press opens the menu; its one entry is chosen as soon as it shows.
    QStringList entries;
    // Queued before the press, because opening the menu blocks inside sendEvent; the timer fires
    // in the menu's own event loop.
    QTimer::singleShot(0, this, [&]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no menu open the entries stay empty, and the comparison below fails instead of a
        // null pointer being used.
        if (!menu)
            return;
        for (QAction* action : menu->actions())
            entries << action->text();
        menu->actions().first()->trigger();
        // Triggering an action from code does not close its menu, so the loop that sendEvent waits
        // in has to be ended here.
        menu->close();
    });
    const QPoint local(50, 50);
    QMouseEvent press(QEvent::MouseButtonPress, local, dialog.mapToGlobal(local), Qt::RightButton, Qt::RightButton, {});
    QApplication::sendEvent(&dialog, &press);

    QCOMPARE(entries, QStringList{TranslateKey(QStringLiteral("Emap.close"))});
    QVERIFY(dialog.isHidden());
    const std::vector<Inner_Msg_t> posted = mainWindow.Posted();
    // An idle window is only hidden: nothing is posted and its record stays as it was.
    if (playState != PLAY_LIVE) {
        QVERIFY(posted.empty());
        QCOMPARE(record->m_nPlayState, playState);
        return;
    }
    QCOMPARE(posted.size(), size_t(1));
    const Inner_Msg_t& stop = posted.front();
    QCOMPARE(stop.nMsgId, int(MSG_REALPLAY_STOP));
    QCOMPARE(stop.nMsgType, int(INNER_MSG_REQUEST));
    const auto bytes = reinterpret_cast<const char*>(&stop);
    // Offsets count bytes from the start of the message, so these checks pin its layout. Moving a
    // field breaks them even where the code still compiles.
    const auto word = [&](int offset) { return *reinterpret_cast<const int32_t*>(bytes + offset); };
    QCOMPARE(word(16), 2);
    // Page and window share one number: page 2, window 3 would be 2003. Pairs stay distinct while
    // window numbers are below 1000.
    QCOMPARE(word(20), record->m_nPage * 1000 + record->m_nWndNo);
    QCOMPARE(word(24), 0);
    QCOMPARE(word(28), 5);
    QCOMPARE(word(32), record->m_nWndKey);
    QCOMPARE(word(40), 5);
    // The record is back to idle with no device, the state in which the other row shows that
    // nothing is posted.
    QCOMPARE(record->m_nPlayState, int(PLAY_IDLE));
    QCOMPARE(record->m_nDevId, 0);
}

QTEST_MAIN(tst_ViewDialog)
#include "tst_viewdialog.moc"
