// The kit's buttons and labels: press and release with an id, the image-strip button, the
// double-click signals, the start-page tile and the painted label.
#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CIconButton.h"
#include "CMyLabel.h"
#include "CPictureToolButton.h"
#include "CPushButton.h"
#include "PointerEvents.h"
#include "RenderProbe.h"
#include "TestPictures.h"
#include "WidgetFixture.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

// Drives the button and label widgets with synthetic mouse, enter and leave events, then compares
// the signals, fonts, icons and painted pixels that result. A slot ending in _data fills a table,
// and Qt Test runs the slot of the same name once per row. Widgets are locals of the test body, so
// no widget state passes from one row to the next. Tests that need a skin create a WidgetFixture
// first, because it sets up the global context and the folder into which pictures drawn in memory
// are written.
class tst_Buttons : public QObject
{
    Q_OBJECT
private slots:
    void pushButtonPhases_data();
    void pushButtonPhases();
    void pushButtonBoldWhilePressed();
    void checkedStateSetsLook_data();
    void checkedStateSetsLook();
    void iconButtonStrip_data();
    void iconButtonStrip();
    void doubleClickSignals();
    void pictureTile_data();
    void pictureTile();
    void pictureTileHoverSignals();
    void myLabelRepaintsOnEverySet();
};

namespace {

// Four 10 x 10 parts side by side: red, green, blue, yellow.
QByteArray StripPng()
{
    // The image starts with undefined pixels; the four fills cover it completely, the last one
    // taking x 30 to 39.
    QImage strip(40, 10, QImage::Format_ARGB32);
    const QColor parts[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QPainter painter(&strip);
    for (int part = 0; part < 4; ++part)
        painter.fillRect(part * 10, 0, 10, 10, parts[part]);
    // Painting ends before the image is encoded, so the painter no longer holds it when the bytes
    // are read.
    painter.end();
    return PngBytes(strip);
}

// Samples the middle of the icon at 10 x 10, the size of one strip part, so the colour tells which
// part is shown. Without an icon it returns an invalid colour, which equals none of the expected
// ones.
QColor IconColour(const QAbstractButton& button)
{
    if (button.icon().isNull())
        return QColor();
    return button.icon().pixmap(QSize(10, 10)).toImage().pixelColor(5, 5);
}

} // namespace

void tst_Buttons::pushButtonPhases_data()
{
    QTest::addColumn<bool>("withId");
    QTest::addColumn<int>("mouseButton");
    QTest::addColumn<QPoint>("releaseAt");
    // Counts sig_btnClick, which is expected once for the press and once for the release; the next
    // column counts Qt's own clicked signal.
    QTest::addColumn<int>("reports");
    QTest::addColumn<int>("clicks");
    QTest::newRow("click") << true << int(Qt::LeftButton) << QPoint(10, 10) << 2 << 1;
    // (200, 200) lies outside the 40 x 40 button, so Qt emits no clicked, yet the release is still
    // expected to be reported.
    QTest::newRow("dragged off and released outside") << true << int(Qt::LeftButton) << QPoint(200, 200) << 2 << 0;
    // Qt emits clicked for the left button only, while sig_btnClick does not depend on which
    // button it was.
    QTest::newRow("right button reports too") << true << int(Qt::RightButton) << QPoint(10, 10) << 2 << 0;
    QTest::newRow("without id") << false << int(Qt::LeftButton) << QPoint(10, 10) << 0 << 1;
}

void tst_Buttons::pushButtonPhases()
{
    QFETCH(bool, withId);
    QFETCH(int, mouseButton);
    QFETCH(QPoint, releaseAt);
    QFETCH(int, reports);
    QFETCH(int, clicks);
    CPushButton button(nullptr);
    button.resize(40, 40);
    if (withId)
        button.SetButtonId(33);
    QSignalSpy reported(&button, &CPushButton::sig_btnClick);
    QSignalSpy clicked(&button, &CPushButton::clicked);

    const auto which = Qt::MouseButton(mouseButton);
    QTest::mousePress(&button, which, Qt::NoModifier, QPoint(10, 10));
    // Moves to the release point first, so that a drag off the button is seen before the button
    // comes up.
    QTest::mouseMove(&button, releaseAt);
    QTest::mouseRelease(&button, which, Qt::NoModifier, releaseAt);
    QCOMPARE(reported.count(), reports);
    // Rows without an id record no signal, so at(0) and at(1) would be out of range there. The
    // arguments are the id and the phase: 0 for the press, 1 for the release.
    if (reports == 2) {
        QCOMPARE(reported.at(0), QVariantList({33, 0}));
        QCOMPARE(reported.at(1), QVariantList({33, 1}));
    }
    QCOMPARE(clicked.count(), clicks);
}

void tst_Buttons::pushButtonBoldWhilePressed()
{
    CPushButton button(nullptr);
    button.resize(40, 40);
    QVERIFY(!button.font().bold());
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(button.font().bold());
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QVERIFY(!button.font().bold());
}

void tst_Buttons::checkedStateSetsLook_data()
{
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("state");
    QTest::addColumn<bool>("checked");
    QTest::newRow("plain button, false") << false << false << false;
    // Boldness follows the state even here, but a button that is not checkable can't become
    // checked, so the two results differ.
    QTest::newRow("plain button, true") << false << true << false;
    QTest::newRow("checkable, true") << true << true << true;
    QTest::newRow("checkable, false") << true << false << false;
}

void tst_Buttons::checkedStateSetsLook()
{
    QFETCH(bool, checkable);
    QFETCH(bool, state);
    QFETCH(bool, checked);
    CPushButton button(nullptr);
    button.setCheckable(checkable);
    // The font starts with the opposite weight, so the check passes only if SetCheckedState really
    // changes it: for state true it starts non-bold and must end bold.
    QFont bold = button.font();
    bold.setBold(!state);
    button.setFont(bold);
    button.SetCheckedState(state);
    QCOMPARE(button.font().bold(), state);
    QCOMPARE(button.isChecked(), checked);
}

void tst_Buttons::iconButtonStrip_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QColor>("shown");
    // The resting part depends on the skin: part 0 (red) for style 1, part 3 (yellow) for style 2.
    // Hover and press use parts 1 and 2.
    const QColor rest = Qt::red;
    QTest::newRow("dark skin at rest: part 0") << 1 << true << false << QStringList() << rest;
    QTest::newRow("light skin at rest: part 3") << 2 << true << false << QStringList() << QColor(Qt::yellow);
    QTest::newRow("hovered: part 1") << 1 << true << false << QStringList{"enter"} << QColor(Qt::green);
    QTest::newRow("pressed: part 2") << 1 << true << false << QStringList{"enter", "press"} << QColor(Qt::blue);
    QTest::newRow("released over it: part 1")
        << 1 << true << false << QStringList{"enter", "press", "release"} << QColor(Qt::green);
    QTest::newRow("left: rest") << 2 << true << false << QStringList{"enter", "leave"} << QColor(Qt::yellow);
    // The click leaves the button checked, but with the pointer still over it the hover part
    // stays; the next row shows that leaving brings back the resting part.
    QTest::newRow("checked by a click keeps the hover part")
        << 1 << true << true << QStringList{"enter", "press", "release"} << QColor(Qt::green);
    QTest::newRow("checked, then left: rest")
        << 1 << true << true << QStringList{"enter", "press", "release", "leave"} << rest;
    // QWidget drops mouse presses on a disabled widget but still handles enter and leave, so these
    // two rows check that hovering does not change the icon either.
    QTest::newRow("disabled keeps its icon") << 1 << false << false << QStringList{"enter", "press", "release"} << rest;
    QTest::newRow("disabled, leave") << 2 << false << false << QStringList{"enter", "leave"} << QColor(Qt::yellow);
}

void tst_Buttons::iconButtonStrip()
{
    QFETCH(int, style);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);
    QFETCH(QStringList, steps);
    QFETCH(QColor, shown);
    WidgetFixture fixture(style);
    // The strip has to be on disk before SetImage is given its path.
    fixture.WriteSkinFile(QStringLiteral("Common/strip.png"), StripPng());
    CIconButton button(nullptr);
    button.resize(40, 40);
    button.setCheckable(checkable);
    button.SetImage(fixture.SkinFolder() + QStringLiteral("/Common/strip.png"));
    button.setEnabled(enabled);

    // Replays the steps in order; a step that is not enter, leave or press is taken as a release.
    for (const QString& step : steps) {
        if (step == QLatin1String("enter"))
            SendEnter(&button);
        else if (step == QLatin1String("leave"))
            SendLeave(&button);
        else if (step == QLatin1String("press"))
            QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        else
            QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    }
    QCOMPARE(IconColour(button), shown);
}

void tst_Buttons::doubleClickSignals()
{
    CDoubleButton button(nullptr);
    CDoubleLabel label(nullptr);
    QSignalSpy buttonDouble(&button, &CDoubleButton::doubleclick);
    QSignalSpy labelDouble(&label, &CDoubleLabel::sig_openedit);
    // mouseDClick sends presses and releases along with the double click, so a count of one shows
    // that those do not raise the signal as well.
    QTest::mouseDClick(&button, Qt::LeftButton);
    QTest::mouseDClick(&label, Qt::LeftButton);
    QCOMPARE(buttonDouble.count(), 1);
    QCOMPARE(labelDouble.count(), 1);

    // Without an image the strip button leaves its icon alone.
    WidgetFixture fixture;
    CIconButton plain(nullptr);
    SendEnter(&plain);
    QVERIFY(plain.icon().isNull());
}

void tst_Buttons::pictureTile_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("anything");
    QTest::addColumn<bool>("pictureShown");
    QTest::addColumn<QColor>("corner");
    // Fully transparent, the value RenderAlone fills its image with, so it means that the tile
    // painted nothing there.
    const QColor none(0, 0, 0, 0);
    const QColor hover(30, 33, 39);
    // With no path nothing at all is painted, not even the caption, although the test sets a text
    // in each row.
    QTest::newRow("no picture path") << "" << false << false << false << none;
    QTest::newRow("no picture path, hovered") << "" << true << false << false << none;
    // A path whose file does not exist still brings the caption, and the background when hovered;
    // just the picture is absent.
    QTest::newRow("missing picture") << "missing.png" << false << true << false << none;
    QTest::newRow("missing picture, hovered") << "missing.png" << true << true << false << hover;
    QTest::newRow("picture") << "tile.png" << false << true << true << none;
    QTest::newRow("picture, hovered") << "tile.png" << true << true << true << hover;
}

void tst_Buttons::pictureTile()
{
    QFETCH(QString, picture);
    QFETCH(bool, hovered);
    QFETCH(bool, anything);
    QFETCH(bool, pictureShown);
    QFETCH(QColor, corner);
    WidgetFixture fixture;
    CGlobalContext* context = CGlobalContext::GetInstance();
    // Set after the fixture has created the context. The three values must match the hover colour
    // in the data table.
    context->m_nPainterBackRed = 30;
    context->m_nPainterBackGreen = 33;
    context->m_nPainterBackBlue = 39;
    // Twice the size of the 70 x 70 box and of one colour, so scaling cannot alter the sampled
    // pixel.
    QImage magenta(140, 140, QImage::Format_ARGB32);
    magenta.fill(Qt::magenta);
    fixture.WriteSkinFile(QStringLiteral("tile.png"), PngBytes(magenta));

    CPictureToolButton tile(nullptr);
    tile.resize(120, 130);
    tile.setText(QStringLiteral("Live View"));
    if (!picture.isEmpty())
        tile.setImage(fixture.SkinFolder() + QLatin1Char('/') + picture);
    if (hovered)
        SendEnter(&tile);

    const QImage shot = RenderAlone(&tile);
    QCOMPARE(OpaquePixels(shot, shot.rect()) > 0, anything);
    // On the 120 x 130 tile the picture's box covers x 27 to 96 and y 20 to 89, so (2, 2) shows
    // the background alone. The next check samples the box's centre, (62, 55).
    QCOMPARE(shot.pixelColor(2, 2), corner);
    // The picture's 70 x 70 box starts 33 left of and 45 above the centre.
    QCOMPARE(shot.pixelColor(60 - 33 + 35, 65 - 45 + 35) == QColor(Qt::magenta), pictureShown);
    // The caption fills the bottom 40 pixels.
    QCOMPARE(OpaquePixels(shot, QRect(0, 90, 120, 40)) > 0, anything);
}

void tst_Buttons::pictureTileHoverSignals()
{
    WidgetFixture fixture;
    CPictureToolButton tile(nullptr);
    QSignalSpy stay(&tile, &CPictureToolButton::sig_mousestay);
    QSignalSpy leave(&tile, &CPictureToolButton::sig_mouseleave);
    // A new tile counts the pointer as outside before any event has arrived.
    QVERIFY(tile.IsPointerOutside());
    SendEnter(&tile);
    QVERIFY(!tile.IsPointerOutside());
    SendLeave(&tile);
    QVERIFY(tile.IsPointerOutside());
    QCOMPARE(stay.count(), 1);
    QCOMPARE(leave.count(), 1);
}

void tst_Buttons::myLabelRepaintsOnEverySet()
{
    WidgetFixture fixture;
    CMyLabel label(nullptr);
    label.resize(120, 30);
    label.show();
    // Lets the first paint after show() happen before the counter is installed, so it is not
    // counted.
    QCoreApplication::processEvents();
    EventCounter counter(QEvent::Paint);
    label.installEventFilter(&counter);
    label.SetText(QStringLiteral("12:00:00"));
    // The same text again must still paint. The event loop does not run between the calls, so a
    // count of two requires each SetText to paint at once; merged or postponed updates would give
    // fewer.
    label.SetText(QStringLiteral("12:00:00"));
    QCOMPARE(counter.count, 2);
    QCOMPARE(label.GetText(), QStringLiteral("12:00:00"));
    // Rendering sends the label a paint event too, so this has to follow the check of the count.
    QVERIFY(OpaquePixels(RenderAlone(&label), QRect(0, 0, 120, 30)) > 0);
}

QTEST_MAIN(tst_Buttons)
#include "tst_buttons.moc"
