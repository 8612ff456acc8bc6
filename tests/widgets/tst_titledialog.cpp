// The frameless dialog base: its parts, its skin sheet, moving by the top edge and closing.
#include "CTitleDialog.h"
#include "WidgetFixture.h"

#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

// Checks the dialog base from outside by reading its parts and window attributes, sending it mouse
// events and running exec. A small subclass opens up the content layout. The drag tests show the
// window, then send press, move and release directly to the dialog and compare its position with
// the one it had before. The closing tests queue their action with a zero timer, so that it runs
// inside exec.
class tst_TitleDialog : public QObject
{
    Q_OBJECT
private slots:
    void partsCarryTheSkinNames();
    void sheetPutsSkinFolderForEveryPlaceholder();
    void missingSheetLeavesDialogUnstyled();
    void translucentOnRequest_data();
    void translucentOnRequest();
    void dragZone_data();
    void dragZone();
    void pressBelowZoneKeepsRunningDrag();
    void closeButtonEndsExecWithZero();
    void closeKeepsResultSetBefore();
    void titleAndCloseButton();
};

namespace {

// A dialog whose content layout the test can reach, as subclasses do.
class ProbeDialog : public CTitleDialog
{
public:
    explicit ProbeDialog(bool translucent = false)
        : CTitleDialog(nullptr, translucent)
    {
    }
    QVBoxLayout* ContentLayout() const { return m_contentLayout; }
};

void ShowAt100(QWidget* dialog)
{
    dialog->resize(300, 200);
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
}

// The button is passed both as the one that changed and as the one held, as Qt reports a press.
// The event goes straight to the dialog, so the child under the point plays no part.
void PressAt(QWidget* dialog, QPoint local, Qt::MouseButton button)
{
    QMouseEvent press(QEvent::MouseButtonPress, local, dialog->mapToGlobal(local), button, button, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
}

// The target is global because the window itself moves during a drag; the local point is worked
// out at the moment of sending. The left button is reported as held in every move, even after a
// right press or a release, so the dialog has to rely on its own drag state to stay put.
void MoveTo(QWidget* dialog, QPoint global)
{
    QMouseEvent move(QEvent::MouseMove, dialog->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog, &move);
}

void ReleaseLeft(QWidget* dialog)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), dialog->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog, &release);
}

} // namespace

void tst_TitleDialog::partsCarryTheSkinNames()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("CTitleDialog"));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window type values share bits, so the type is masked out and compared whole; testing
    // single flags could match another type.
    QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::Tool);

    auto* titleBar = dialog.findChild<QFrame*>(QStringLiteral("titlebar"));
    QVERIFY(titleBar);
    // Equal minimum and maximum make the height fixed.
    QCOMPARE(titleBar->minimumHeight(), 27);
    QCOMPARE(titleBar->maximumHeight(), 27);
    QVERIFY(titleBar->findChild<QLabel*>(QStringLiteral("labtitle")));
    auto* close = titleBar->findChild<QToolButton*>(QStringLiteral("close"));
    QVERIFY(close);
    QCOMPARE(close->size(), QSize(18, 18));
    auto* background = dialog.findChild<QFrame*>(QStringLiteral("background"));
    QVERIFY(background);
    // Whatever a subclass adds to the content layout therefore becomes a child of the background
    // frame.
    QCOMPARE(dialog.ContentLayout()->parentWidget(), background);
}

void tst_TitleDialog::sheetPutsSkinFolderForEveryPlaceholder()
{
    WidgetFixture fixture;
    // The sheet must be written before the dialog is built, since the constructor is what applies
    // it. The placeholder is the literal text .*? and stands here twice, so replacing just the
    // first one would fail.
    fixture.WriteSkinFile(
        QStringLiteral("Qss/dialogsheet.qss"),
        "QToolButton#close{image:url(.*?/Dialog/close.png)}QFrame#titlebar{border-image:url(.*?/t.png)}");
    ProbeDialog dialog;
    const QString skin = fixture.SkinFolder();
    // arg() fills every %1, so both addresses expect the same skin folder.
    QCOMPARE(dialog.styleSheet(), QStringLiteral("QToolButton#close{image:url(%1/Dialog/close.png)}"
                                                 "QFrame#titlebar{border-image:url(%1/t.png)}")
                                      .arg(skin));
}

void tst_TitleDialog::missingSheetLeavesDialogUnstyled()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    QVERIFY(dialog.styleSheet().isEmpty());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

void tst_TitleDialog::translucentOnRequest_data()
{
    QTest::addColumn<bool>("translucent");
    QTest::newRow("translucent") << true;
    QTest::newRow("opaque") << false;
}

void tst_TitleDialog::translucentOnRequest()
{
    QFETCH(bool, translucent);
    WidgetFixture fixture;
    ProbeDialog dialog(translucent);
    QCOMPARE(dialog.testAttribute(Qt::WA_TranslucentBackground), translucent);
    // The dialog lives on the stack here, so deleting itself on close would free memory it does
    // not own.
    QVERIFY(!dialog.testAttribute(Qt::WA_DeleteOnClose));
    // A translucent dialog leaves its rounded corners out of the window, so that they show what
    // lies behind even where nothing blends them (they would come out black); it keeps them out
    // at any size.
    dialog.resize(200, 120);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QRegion mask = dialog.mask();
    // A widget without a mask returns an empty region, which is what the opaque dialog must give.
    QCOMPARE(mask.isEmpty(), !translucent);
    if (translucent) {
        // At 200 by 120 the last pixel is 199,119. The corners must be cut out, while the middle
        // of each edge stays in the window.
        for (const QPoint corner : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 119), QPoint(199, 119)})
            QVERIFY2(!mask.contains(corner), qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        for (const QPoint inside : {QPoint(100, 60), QPoint(100, 0), QPoint(0, 60), QPoint(199, 60), QPoint(100, 119)})
            QVERIFY2(mask.contains(inside), qPrintable(QStringLiteral("%1,%2").arg(inside.x()).arg(inside.y())));
    }
}

// The zone covers rows 0 to 49 of the dialog, so a press at 49 still drags and one at 50 does not.
void tst_TitleDialog::dragZone_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("title bar") << 5 << Qt::LeftButton << true;
    QTest::newRow("last row of the zone") << 49 << Qt::LeftButton << true;
    QTest::newRow("first row below") << 50 << Qt::LeftButton << false;
    QTest::newRow("right button") << 5 << Qt::RightButton << false;
}

void tst_TitleDialog::dragZone()
{
    QFETCH(int, pressY);
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, moves);
    WidgetFixture fixture;
    ProbeDialog dialog;
    ShowAt100(&dialog);

    // Read after showing, because the window system may place the window elsewhere than asked.
    const QPoint start = dialog.pos();
    const QPoint press(150, pressY);
    PressAt(&dialog, press, button);
    // The pointer goes 30 right and 20 down from the press point, so a running drag must shift the
    // window by exactly that much.
    MoveTo(&dialog, dialog.mapToGlobal(press) + QPoint(30, 20));
    QCOMPARE(dialog.pos(), moves ? start + QPoint(30, 20) : start);

    // The release ends the drag: later moves leave the window where it is.
    ReleaseLeft(&dialog);
    const QPoint afterRelease = dialog.pos();
    MoveTo(&dialog, dialog.mapToGlobal(press) + QPoint(60, 60));
    QCOMPARE(dialog.pos(), afterRelease);
}

void tst_TitleDialog::pressBelowZoneKeepsRunningDrag()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    ShowAt100(&dialog);

    PressAt(&dialog, QPoint(10, 10), Qt::LeftButton);
    // A second left press below the zone (no release between) re-bases the drag but keeps it.
    PressAt(&dialog, QPoint(10, 120), Qt::LeftButton);
    const QPoint start = dialog.pos();
    MoveTo(&dialog, dialog.mapToGlobal(QPoint(10, 120)) + QPoint(15, 5));
    // The shift is measured from the second press. Measured from the first, at 10,10, the window
    // would have moved by 15,115 instead.
    QCOMPARE(dialog.pos(), start + QPoint(15, 5));
}

void tst_TitleDialog::closeButtonEndsExecWithZero()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // The zero timer fires once exec runs its event loop, so the click closes a dialog that is
    // really being executed.
    QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QToolButton*>(QStringLiteral("close"))->click(); });
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(dialog.isHidden());
    // Closing this way emits neither rejected nor finished; callers have to use the return value
    // of exec.
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(finished.count(), 0);
}

void tst_TitleDialog::closeKeepsResultSetBefore()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    QTimer::singleShot(0, &dialog, [&dialog] {
        // This has to happen inside exec, which clears the result when it starts.
        dialog.setResult(QDialog::Accepted);
        dialog.slot_Close();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void tst_TitleDialog::titleAndCloseButton()
{
    WidgetFixture fixture;
    ProbeDialog dialog;
    dialog.SetTitle(QStringLiteral("Add Device"));
    auto* title = dialog.findChild<QLabel*>(QStringLiteral("labtitle"));
    QCOMPARE(title->text(), QStringLiteral("Add Device"));
    QCOMPARE(title->alignment(), Qt::AlignCenter);
    dialog.SetTitleAlignLeft();
    QCOMPARE(title->alignment(), Qt::AlignLeft | Qt::AlignVCenter);

    // A child of a hidden window never counts as visible, so the dialog is shown before the button
    // is checked.
    dialog.show();
    auto* close = dialog.findChild<QToolButton*>(QStringLiteral("close"));
    QVERIFY(close->isVisible());
    dialog.SetCloseVisible(false);
    QVERIFY(!close->isVisible());
}

QTEST_MAIN(tst_TitleDialog)
#include "tst_titledialog.moc"
