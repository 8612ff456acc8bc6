// The video surface: the label's place in each aspect, mouse PTZ, rectangles, the remote-control
// mouse, drops from the program's trees, the close request, and the label as the renderer's
// drawing area.
#include "ColourBars.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "I420Picture.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "QtVideoRender.h"
#include "TestPictures.h"
#include "TreeItemRoles.h"
#include "VideoSurfaceProperty.h"

#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>
#include <thread>

using namespace GridEvents;

namespace {

// Has to turn up in each signal that carries a window number; it is an unusual value so that a
// default such as 0 would be noticed.
constexpr int WND_INDEX = 7;
// A single flat colour, so one pixel is enough to recognise the idle picture at any scale. It has
// to stay different from the label's grey background (249, 249, 249).
const QColor IDLE_COLOUR(20, 120, 200);

// One PTZ signal. The command is a direction from GetDirection, 0 for the dead zone, or 9 and 10
// for zoom; type 0 starts it and type 1 stops it. The comparison operator is what lets QCOMPARE
// work on lists of these.
struct PtzCommand
{
    int command;
    int type;
    bool operator==(const PtzCommand& other) const { return command == other.command && type == other.type; }
};

// Turns the recorded arguments into a list in the order sent, so a whole gesture is compared at
// once and a missing, extra or swapped command fails.
QList<PtzCommand> Commands(const QSignalSpy& spy)
{
    QList<PtzCommand> commands;
    for (const QVariantList& call : spy)
        commands.append({call.at(0).toInt(), call.at(1).toInt()});
    return commands;
}

// Writes start and stop of direction 4 as "(4,0) (4,1)". The text is copied with qstrdup because
// Qt Test frees the result of toString with delete[], so a pointer into the temporary string would
// not do.
char* CommandsText(const QList<PtzCommand>& commands)
{
    QStringList parts;
    for (const PtzCommand& c : commands)
        parts << QStringLiteral("(%1,%2)").arg(c.command).arg(c.type);
    return qstrdup(qPrintable(parts.join(' ')));
}

} // namespace

namespace QTest {
// Lets a failed QCOMPARE print both command lists. The specialisation has to stand in Qt's own
// namespace and before the first comparison that uses it.
template <>
char* toString(const QList<PtzCommand>& commands)
{
    return CommandsText(commands);
}
} // namespace QTest

// Makes the list usable as a test data column, which stores its values in QVariant. The macro must
// stand outside all namespaces.
Q_DECLARE_METATYPE(QList<PtzCommand>)

class tst_VideoSurface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void labelGeometry_data();
    void labelGeometry();
    void videoSizeFollowsInModeZero();
    void direction_data();
    void direction();
    void mousePtz_data();
    void mousePtz();
    void wheelZoom_data();
    void wheelZoom();
    void rectangleReports();
    void remoteControlMouse_data();
    void remoteControlMouse();
    void drops_data();
    void drops();
    void closeRequestFromAnyThread();
    void idlePictureAndMessage();
    void rendererPaintsThroughTheLabel();

private:
    // The surface shown at 400 x 300 in mode 1: a label of 398 x 298 at (1, 1).
    QSubWidget* Surface() const { return m_surface.get(); }
    QMyLabel* Label() const { return m_surface->Label(); }

    // Made once and kept for the whole run, unlike the surface, which is new for each data row. As
    // the first member it is also destroyed last.
    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<QSubWidget> m_surface;
};

void tst_VideoSurface::initTestCase()
{
    // The first surface of the process reads the idle picture, so the skin has it from the start.
    m_fixture = std::make_unique<GridFixture>();
    m_fixture->Tree().WriteFile(QStringLiteral("ResourcesBlank/LiveView/wndBackGround.png"),
                                SolidPng(IDLE_COLOUR, QSize(32, 18)));
}

void tst_VideoSurface::init()
{
    // Without a parent the surface is a window of its own, which the wait for exposure below
    // relies on.
    m_surface = std::make_unique<QSubWidget>(WND_INDEX, nullptr);
    // The expected rectangles and mouse points of the tests below are worked out from this size.
    m_surface->resize(400, 300);
    m_surface->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_surface.get()));
    // The pointer comes in: the label follows it from now on.
    Plain(Label(), QEvent::Enter);
}

void tst_VideoSurface::cleanup()
{
    // The fixture stays, because the idle picture is read from it just once.
    m_surface.reset();
}

void tst_VideoSurface::labelGeometry_data()
{
    QTest::addColumn<QSize>("surface");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QRect>("label");

    // One pixel is left free on each side, so 398 x 298 is available. At full width 4:3 needs 398
    // x 3 / 4 = 298.5, cut to 298, which fills the height.
    QTest::newRow("4:3 fills a 4:3 surface") << QSize(400, 300) << int(SCASE_4_3) << QRect(1, 1, 398, 298);
    // 398 x 9 / 16 = 223.9 is cut to 223. The rest is shared above and below: (300 - 223) / 2 =
    // 38.5, cut to 38.
    QTest::newRow("16:9 is centred vertically") << QSize(400, 300) << int(SCASE_16_9) << QRect(1, 38, 398, 223);
    QTest::newRow("fill") << QSize(400, 300) << int(SCASE_FILL) << QRect(1, 1, 398, 298);
    QTest::newRow("video size unknown fills") << QSize(400, 300) << int(SCASE_VIDEO_SIZE) << QRect(1, 1, 398, 298);
    // Here the height is the limit: 298 x 3 / 4 = 223.5, cut to 223, and (400 - 223) / 2 = 88.5
    // puts the left edge at 88.
    QTest::newRow("3:4 is centred across") << QSize(400, 300) << int(SCASE_3_4) << QRect(88, 1, 223, 298);
    QTest::newRow("1:1") << QSize(400, 300) << int(SCASE_1_1) << QRect(51, 1, 298, 298);
    QTest::newRow("9:64 on a wide surface") << QSize(640, 90) << int(SCASE_9_64) << QRect(315, 1, 10, 88);
    // Taking the free pixels off a surface of 0 x 0 would give -2, so the result must be an empty
    // rectangle and not a negative size.
    QTest::newRow("a surface of nothing") << QSize(0, 0) << int(SCASE_4_3) << QRect(0, 0, 0, 0);
}

void tst_VideoSurface::labelGeometry()
{
    QFETCH(QSize, surface);
    QFETCH(int, mode);
    QFETCH(QRect, label);

    Surface()->resize(surface);
    Surface()->SetScaseType(static_cast<WndScase>(mode));
    QCOMPARE(Surface()->GetScaseType(), static_cast<WndScase>(mode));
    // Compared without going back to the event loop, so the label has to be in place by the time
    // the calls return.
    QCOMPARE(Label()->geometry(), label);
}

void tst_VideoSurface::videoSizeFollowsInModeZero()
{
    Surface()->SetScaseType(SCASE_VIDEO_SIZE);
    // 1920 x 1080 is 16:9, so the label gets the same rectangle as in the 16:9 row of
    // labelGeometry.
    emit Label()->sig_VideoResize(1920, 1080);
    QCOMPARE(Label()->geometry(), QRect(1, 38, 398, 223));
    int width = 0;
    int height = 0;
    Surface()->GetVideoSize(width, height);
    QCOMPARE(QSize(width, height), QSize(1920, 1080));

    // Another mode keeps the size for later but places the label by its own ratio.
    Surface()->SetScaseType(SCASE_FILL);
    emit Label()->sig_VideoResize(704, 576);
    QCOMPARE(Label()->geometry(), QRect(1, 1, 398, 298));
    Surface()->SetScaseType(SCASE_VIDEO_SIZE);
    // The size that arrived in fill mode is used now: 298 x 704 / 576 = 364.2, cut to 364, and
    // (400 - 364) / 2 = 18.
    QCOMPARE(Label()->geometry(), QRect(18, 1, 364, 298));

    // The video removed: the label fills the surface again.
    emit Label()->sig_VideoResize(0, 0);
    QCOMPARE(Label()->geometry(), QRect(1, 1, 398, 298));
}

void tst_VideoSurface::direction_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("direction");

    // tan(pi/8) x 1000 = 414.2 and tan(3pi/8) x 1000 = 2414.2 bound the diagonals.
    QTest::newRow("right, just below the diagonal") << 1000 << 414 << 4;
    QTest::newRow("down-right, just above it") << 1000 << 415 << 8;
    QTest::newRow("down-right, just below vertical") << 1000 << 2414 << 8;
    QTest::newRow("down, just past it") << 1000 << 2415 << 2;
    QTest::newRow("left") << -1000 << 414 << 3;
    QTest::newRow("down-left") << -1000 << 415 << 6;
    QTest::newRow("up-left") << -1000 << -415 << 5;
    QTest::newRow("up-right") << 1000 << -415 << 7;
    QTest::newRow("up") << -1000 << -2415 << 1;
    // With dx at 0 there is no slope to divide out, so the sign of dy has to decide.
    QTest::newRow("straight down") << 0 << 5 << 2;
    QTest::newRow("straight up") << 0 << -5 << 1;
    QTest::newRow("straight right") << 5 << 0 << 4;
    QTest::newRow("straight left") << -5 << 0 << 3;
    // No offset comes out as left. The function knows nothing of the dead zone; in mousePtz the
    // centre gives command 0, so that case is settled outside it.
    QTest::newRow("no offset") << 0 << 0 << 3;
}

void tst_VideoSurface::direction()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, direction);
    QCOMPARE(QSubWidget::GetDirection(dx, dy), direction);
}

void tst_VideoSurface::mousePtz_data()
{
    // Steps on the 398 x 298 label (centre (199, 149), dead zone 39 x 29 each side): 'm' move,
    // 'M' move with the left button held, 'p' press, 'r' release.
    QTest::addColumn<QString>("steps");
    // One point for each letter in steps; the two must be equally long, since they are read with
    // the same index.
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<PtzCommand>>("commands");

    const QPoint centre(199, 149);
    const QPoint right(300, 149);
    // Lies (-139, -129) from the centre, a slope of about 0.93, which is between the limits of the
    // diagonal and so direction 5.
    const QPoint upLeft(60, 20);
    const QPoint outside(399, 149);
    // Pressing in the middle sends (0, 0). Dragging out starts direction 4 straight away, without
    // a stop for 0, and the release stops 4.
    QTest::newRow("press in the dead zone, drag right, release")
        << "mpMr" << QList<QPoint>{centre, centre, right, right} << QList<PtzCommand>{{0, 0}, {4, 0}, {4, 1}};
    // The stop (4, 1) has to come before the start (5, 0), so two directions are not running
    // together. The first drag enters the new direction and the second stays in it, so the second
    // adds nothing.
    QTest::newRow("dragging across directions stops the old one first")
        << "mpMMr" << QList<QPoint>{right, right, upLeft, upLeft, upLeft}
        << QList<PtzCommand>{{4, 0}, {4, 1}, {5, 0}, {5, 1}};
    // Coming back to the middle stops 4, but no (0, 0) follows. The release then still sends its
    // stop, with the command now 0.
    QTest::newRow("back into the dead zone stops without a start")
        << "mpMr" << QList<QPoint>{right, right, centre, centre} << QList<PtzCommand>{{4, 0}, {4, 1}, {0, 1}};
    // There is no release among the steps: crossing the edge with the button held must stop the
    // camera by itself, as the release may happen elsewhere.
    QTest::newRow("leaving the picture stops the direction")
        << "mpMM" << QList<QPoint>{centre, centre, right, outside} << QList<PtzCommand>{{0, 0}, {4, 0}, {4, 1}};
    QTest::newRow("leaving without a press still sends a stop")
        << "mm" << QList<QPoint>{right, outside} << QList<PtzCommand>{{0, 1}};
    QTest::newRow("moving without a press sends nothing")
        << "mm" << QList<QPoint>{right, upLeft} << QList<PtzCommand>{};
}

void tst_VideoSurface::mousePtz()
{
    QFETCH(QString, steps);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<PtzCommand>, commands);

    // Mode 1 is the PTZ mode; mouse moves and presses become camera commands in it.
    Surface()->SetFunctionMode(1);
    QSignalSpy spy(Surface(), &QSubWidget::sig_sendPtzCommand);
    for (int i = 0; i < steps.size(); ++i) {
        switch (steps.at(i).toLatin1()) {
        case 'm':
            Move(Label(), points.at(i));
            break;
        case 'M':
            Move(Label(), points.at(i), Qt::LeftButton);
            break;
        case 'p':
            Press(Label(), points.at(i));
            break;
        case 'r':
            Release(Label(), points.at(i));
            break;
        }
    }
    QCOMPARE(Commands(spy), commands);
}

void tst_VideoSurface::wheelZoom_data()
{
    QTest::addColumn<QList<int>>("notches");
    QTest::addColumn<QList<PtzCommand>>("whileTurning");
    QTest::addColumn<PtzCommand>("stop");

    // The second notch finds the zoom already running in that direction, so it must not send
    // another start.
    QTest::newRow("forward twice: one start") << QList<int>{1, 1} << QList<PtzCommand>{{9, 0}} << PtzCommand{9, 1};
    // 9 zooms one way and 10 the other. Turning back first stops 9 and then starts 10, so the
    // timer has just 10 left to stop.
    QTest::newRow("forward then backward: the zoom turns round")
        << QList<int>{1, -1} << QList<PtzCommand>{{9, 0}, {9, 1}, {10, 0}} << PtzCommand{10, 1};
}

void tst_VideoSurface::wheelZoom()
{
    QFETCH(QList<int>, notches);
    QFETCH(QList<PtzCommand>, whileTurning);
    QFETCH(PtzCommand, stop);

    QSignalSpy spy(Surface(), &QSubWidget::sig_sendPtzCommand);
    Wheel(Label(), QPoint(100, 100), 1);
    QCOMPARE(spy.count(), 0); // only in PTZ mode

    Surface()->SetFunctionMode(1);
    for (int notch : notches)
        Wheel(Label(), QPoint(100, 100), notch);
    // Checked before the event loop has run again, so the stop from the timer cannot be in the
    // list yet.
    QCOMPARE(Commands(spy), whileTurning);
    // The zoom stops on the wheel timer, about a second after the first notch.
    QVERIFY(spy.wait(3 * QSubWidget::kWheelZoom_ms));
    QCOMPARE(Commands(spy), whileTurning + QList<PtzCommand>{stop});
}

void tst_VideoSurface::rectangleReports()
{
    Surface()->SetFunctionMode(2);
    QSignalSpy rectangles(Surface(), &QSubWidget::sig_RectanglePoint);
    QSignalSpy regions(Surface(), &QSubWidget::sig_selectRegion);
    QSignalSpy releases(Surface(), &QSubWidget::sig_mouseRelease);

    Press(Label(), QPoint(10, 10));
    // Nothing is reported before the pointer has moved into the picture.
    QTest::qWait(3 * QSubWidget::kRectangleReport_ms);
    QCOMPARE(rectangles.count(), 0);

    Move(Label(), QPoint(100, 80), Qt::LeftButton);
    // The report comes from a timer and not from the move itself, so the event loop has to run
    // before there is something to compare.
    QVERIFY(rectangles.wait());
    QCOMPARE(rectangles.last(), QVariantList({WND_INDEX, QPoint(10, 10), QPoint(100, 80)}));

    // Past the picture's edge the corner is held on the edge.
    Move(Label(), QPoint(520, 400), Qt::LeftButton);
    // The label is 398 x 298, so (520, 400) is brought back to (398, 298), the width and height
    // themselves and not the last pixel.
    Release(Label(), QPoint(520, 400));
    QCOMPARE(regions.count(), 1);
    QCOMPARE(regions.at(0), QVariantList({WND_INDEX, QPoint(10, 10), QPoint(398, 298)}));
    // After the region the surface sends one last rectangle with both corners at (0, 0), which
    // tells the receiver that the drag is over.
    QCOMPARE(rectangles.last(), QVariantList({WND_INDEX, QPoint(0, 0), QPoint(0, 0)}));
    QCOMPARE(releases.count(), 0);

    // The periodic reports must end with the release, so the count may not grow over three more
    // periods.
    const int reported = rectangles.count();
    QTest::qWait(3 * QSubWidget::kRectangleReport_ms);
    QCOMPARE(rectangles.count(), reported);

    // In mode 0 a release is reported as sig_mouseRelease. In mode 2 above it was not, as the drag
    // had already been reported as a region.
    Surface()->SetFunctionMode(0);
    Press(Label(), QPoint(10, 10));
    Release(Label(), QPoint(10, 10));
    QCOMPARE(releases.count(), 1);
}

void tst_VideoSurface::remoteControlMouse_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<bool>("remoteControl");
    QTest::addColumn<QVariantList>("message");

    // A message is kind, action and position. Kind is 0 for left, 1 for right and 2 for a double
    // click; action is 0 for down and 1 for up.
    const QPoint at(30, 40);
    QTest::newRow("left press") << "left press" << true << QVariantList{0, 0, at};
    QTest::newRow("left release") << "left release" << true << QVariantList{0, 1, at};
    QTest::newRow("right press") << "right press" << true << QVariantList{1, 0, at};
    QTest::newRow("right release") << "right release" << true << QVariantList{1, 1, at};
    QTest::newRow("double click") << "double click" << true << QVariantList{2, 0, at};
    // An empty list stands for no message at all: without remote control the press stays in the
    // program.
    QTest::newRow("not enlarged") << "left press" << false << QVariantList{};
}

void tst_VideoSurface::remoteControlMouse()
{
    QFETCH(QString, event);
    QFETCH(bool, remoteControl);
    QFETCH(QVariantList, message);

    Surface()->SetRemoteControl(remoteControl);
    QSignalSpy spy(Surface(), &QSubWidget::sig_sendMouseMsg);
    QSignalSpy rightClicks(Surface(), &QSubWidget::sig_rightBtnClick);
    const QPoint at(30, 40);
    if (event == "left press")
        Press(Label(), at);
    else if (event == "left release")
        Release(Label(), at);
    else if (event == "right press")
        Press(Label(), at, Qt::RightButton);
    else if (event == "right release")
        Release(Label(), at, Qt::RightButton);
    else
        DoubleClick(Label(), at);

    // With no message the spy is empty and last() would not be valid, so an empty list takes its
    // place.
    QCOMPARE(spy.isEmpty() ? QVariantList() : spy.last(), message);
    // With remote control the right button belongs to the device's screen.
    QCOMPARE(rightClicks.count(), 0);
}

void tst_VideoSurface::drops_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("tourMode");
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<QVariant>("deviceRole");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<bool>("withItem");
    QTest::addColumn<bool>("accepted");

    // An invalid QVariant means that the role is not set on the item, which is different from a
    // role holding 0.
    const QVariant none;
    QTest::newRow("channel of the organisation tree") << "0" << false << QVariant(2) << none << true << true << true;
    // A device counts as a camera when its device role is 3; the next row differs in that role
    // alone and is refused.
    QTest::newRow("device that is one camera") << "0" << false << QVariant(1) << QVariant(3) << true << true << true;
    QTest::newRow("device of several channels") << "0" << false << QVariant(1) << QVariant(1) << true << true << false;
    // Guards against looking at the device role alone: it is 3 here as well, but kind 3 is an
    // alarm input and must be refused.
    QTest::newRow("alarm input of device 3") << "0" << false << QVariant(3) << QVariant(3) << true << true << false;
    QTest::newRow("item without a node") << "0" << false << none << QVariant(3) << true << true << false;
    // Tour mode adds the channel picker as a source and does not take the organisation tree away.
    QTest::newRow("organisation tree on a tour cell") << "0" << true << QVariant(2) << none << true << true << true;
    QTest::newRow("channel picker on a live cell")
        << "2" << false << QVariant(2) << QVariant(5) << true << true << false;
    QTest::newRow("channel picker on a tour cell") << "2" << true << QVariant(2) << QVariant(5) << true << true << true;
    QTest::newRow("device from the picker on a tour cell")
        << "2" << true << QVariant(1) << none << true << true << false;
    QTest::newRow("user tree") << "1" << false << QVariant(2) << none << true << true << false;
    // Without a source widget the payload did not come from a tree of this program, so it is
    // refused although the tag and the item would do.
    QTest::newRow("drag from outside the process") << "0" << false << QVariant(2) << none << false << true << false;
    QTest::newRow("payload without an item") << "0" << false << QVariant(2) << none << true << false << false;
}

void tst_VideoSurface::drops()
{
    QFETCH(QString, tag);
    QFETCH(bool, tourMode);
    QFETCH(QVariant, kind);
    QFETCH(QVariant, deviceRole);
    QFETCH(bool, withSource);
    QFETCH(bool, withItem);
    QFETCH(bool, accepted);

    Surface()->SetTourMode(tourMode ? 1 : 0);
    QTreeWidgetItem item;
    // Accepted rows carry this id too, so 0 must be treated as a real id and not as a missing one.
    item.setData(0, TREE_ID_ROLE, 0);
    if (kind.isValid())
        item.setData(0, TREE_KIND_ROLE, kind);
    if (deviceRole.isValid())
        item.setData(0, TREE_DEVICE_ROLE, deviceRole);
    QWidget source;
    MyMimeData payload;
    payload.setText(tag);
    if (withItem)
        payload.SetItem(&item);
    if (withSource)
        payload.SetSourceWidget(&source);

    QSignalSpy dropped(Surface(), &QSubWidget::sig_DragEvent);
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    // Starts from refused, so that an accepted event can only be the result of the handling under
    // test.
    enter.ignore();
    QApplication::sendEvent(Label(), &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Both move and copy are offered, and the label has to settle on move.
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::MoveAction);

    // Move events are judged as well as the entry, because a drag refused while moving could not
    // be dropped.
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    move.ignore();
    QApplication::sendEvent(Label(), &move);
    QCOMPARE(move.isAccepted(), accepted);

    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &payload, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Label(), &drop);
    QCOMPARE(dropped.count(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(dropped.at(0).at(0).value<QTreeWidgetItem*>(), &item);
        QCOMPARE(dropped.at(0).at(1).toInt(), WND_INDEX);
    }
}

void tst_VideoSurface::closeRequestFromAnyThread()
{
    QSignalSpy spy(Label(), &QMyLabel::sig_sendClose);
    QMyLabel* label = Label();
    // postEvent may be called from another thread, and the queue owns the event afterwards. The
    // signal is emitted later, when the label's own thread handles it.
    std::thread poster([label]() { QCoreApplication::postEvent(label, new QEvent(QMyLabel::CloseRequestEvent)); });
    // The event is queued by now but not handled, as this thread has not been back in its event
    // loop; the wait below is what delivers it.
    poster.join();
    QVERIFY(spy.wait());
    QCOMPARE(spy.count(), 1);
}

void tst_VideoSurface::idlePictureAndMessage()
{
    QImage shown = Label()->grab().toImage();
    QCOMPARE(shown.pixelColor(200, 150), IDLE_COLOUR);
    // A pixel near the corner as well as the middle, so the picture must cover the whole label and
    // not just its centre.
    QCOMPARE(shown.pixelColor(2, 2), IDLE_COLOUR);

    // A message replaces the picture; the label's background shows around it.
    Surface()->SetMessage(QStringLiteral("No video"));
    QCOMPARE(Label()->Message(), QStringLiteral("No video"));
    shown = Label()->grab().toImage();
    // Taken near the corner, where the letters of the message do not reach.
    QCOMPARE(shown.pixelColor(2, 2), QColor(249, 249, 249));

    // Gives Reset() a mode to end as well as a message to clear.
    Surface()->SetFunctionMode(1);
    Surface()->Reset();
    QVERIFY(Label()->Message().isEmpty());
    QVERIFY(!Surface()->IsPtzMode());
    QCOMPARE(Label()->grab().toImage().pixelColor(2, 2), IDLE_COLOUR);
}

void tst_VideoSurface::rendererPaintsThroughTheLabel()
{
    const QSize picture(352, 288);
    // I420 holds a full-size Y plane followed by U and V at half the width and height: 101376 + 2
    // x 25344 = 152064 bytes for this picture.
    const QByteArray bars = ColourBars::MakeI420(picture.width(), picture.height());
    const I420Picture planes =
        I420Picture::FromPacked(reinterpret_cast<const uchar*>(bars.constData()), picture.width(), picture.height());

    // As the program does: the renderer binds to the label the grid hands out, and the label
    // is marked as showing video.
    QtVideoRender render;
    QCOMPARE(render.Init(0, Label(), picture.width(), picture.height(), true), 0);
    Surface()->SetRefreshEnabled(false);
    QVERIFY(!Surface()->IsRefreshEnabled());
    // Switching off refresh is a mark of the surface's own. The widget's updates must stay on, or
    // Qt would not paint the label and the video with it.
    QVERIFY(Label()->updatesEnabled());
    // Set while video is showing, to prove that a message does not cover the picture.
    Surface()->SetMessage(QStringLiteral("under the video"));
    QCOMPARE(render.Render(planes.y, planes.u, planes.v, picture.width(), picture.height(), nullptr), 0);

    // Works out the expected bar from the size of the grabbed image, so the picture may be scaled
    // to the label. The tolerance of 16 for each colour channel allows for rounding in colour
    // conversion and scaling.
    const auto barShownAt = [this](int x, int y) {
        const QImage shown = Label()->grab().toImage();
        const ColourBars::Rgb expected = ColourBars::BarColour(ColourBars::BarAt(x, y, shown.width(), shown.height()));
        const QColor pixel = shown.pixelColor(x, y);
        return ColourBars::Near({pixel.red(), pixel.green(), pixel.blue()}, expected, 16);
    };
    // Retries, because painting may come after Render() has returned. The points lie in the upper
    // and the lower part, so a picture that fills just one half fails.
    QTRY_VERIFY(barShownAt(Label()->width() * 11 / 16, Label()->height() / 4));
    QVERIFY(barShownAt(Label()->width() * 5 / 16, Label()->height() * 3 / 4));
    // Marked as a picture for floating notices to keep off while it shows, and only then.
    QVERIFY(Label()->property(kPictureSurfaceProperty).toBool());

    // The video gone, the label shows its own content again.
    render.Release();
    QVERIFY(!Label()->property(kPictureSurfaceProperty).toBool());
    Surface()->SetRefreshEnabled(true);
    // The message set under the video has been kept, so it must be cleared before the idle picture
    // can come back.
    Surface()->SetMessage(QString());
    QTRY_COMPARE(Label()->grab().toImage().pixelColor(2, 2), IDLE_COLOUR);
}

QTEST_MAIN(tst_VideoSurface)
#include "tst_videosurface.moc"
