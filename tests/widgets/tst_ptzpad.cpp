// The PTZ direction pad: its vertices, the segments' masks and command ids, and which segment
// a press at a point reaches.
#include "CPTZButtons.h"
#include "CPushButton.h"
#include "TestPictures.h"
#include "WidgetFixture.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>
#include <vector>

// Checks the PTZ pad's geometry, its command reports and its skin pictures. The table kSegments
// ties a button member to its command id and its place on the circle, and feeds the mask, report
// and press tests. Presses go either straight to a button, which bypasses its mask, or to the
// pad's window, where Qt picks the button by mask. PadRecorder turns the click signals into a list
// of strings, so comparing the list also catches extra or misordered reports.
class tst_PtzPad : public QObject
{
    Q_OBJECT
private slots:
    void vertices_data();
    void vertices();
    void segments_data();
    void segments();
    void pressReachesSegment_data();
    void pressReachesSegment();
    void releaseOutsideStillReported();
    void skinPictures();
    void missingSkinPicturesAreNamedOnce();
};

namespace {

struct Segment
{
    const char* name;
    // A pointer to member lets one static table serve whichever pad a test creates.
    CPushButton* CPTZButtons::*member;
    int id;
    int centreVertex; // -1: the centre disc
};

// The centre vertices are the even ones. A segment reaches one vertex to either side, so eight
// segments of 45 degrees fill the ring, and neighbours share an edge: up spans 15 to 1, up-right 1
// to 3.
const Segment kSegments[] = {
    {"up", &CPTZButtons::m_btnUp, 0, 0},
    {"up-right", &CPTZButtons::m_btnUpRight, 33, 2},
    {"up-left", &CPTZButtons::m_btnUpLeft, 32, 14},
    {"right", &CPTZButtons::m_btnRight, 3, 4},
    {"down", &CPTZButtons::m_btnDown, 1, 8},
    {"down-left", &CPTZButtons::m_btnDownLeft, 34, 10},
    {"down-right", &CPTZButtons::m_btnDownRight, 35, 6},
    {"left", &CPTZButtons::m_btnLeft, 2, 12},
    {"centre", &CPTZButtons::m_btnCenter, 67, -1},
};

// Every segment's reports, in order, as "id/phase".
class PadRecorder
{
public:
    explicit PadRecorder(CPTZButtons& pad)
    {
        for (const Segment& segment : kSegments) {
            QObject::connect(pad.*segment.member, &CPushButton::sig_btnClick, &m_context,
                             [this](int id, int phase) { reports << QStringLiteral("%1/%2").arg(id).arg(phase); });
        }
    }
    QStringList reports;

private:
    // Context of the connections: it dies with the recorder and so cuts them, and no lambda can
    // run with a dangling `this`.
    QObject m_context;
};

// The skin's three full-pad pictures, so the segments have something to show; true.
bool WritePadPictures(const WidgetFixture& fixture)
{
    const QByteArray png = SolidPng(Qt::darkGray, QSize(127, 127));
    for (const char* name : {"1234567", "12345678", "123456789"})
        fixture.WriteSkinFile(QStringLiteral("LiveView/%1.png").arg(QLatin1String(name)), png);
    // Returning a value lets a member initialiser call this, as ShownPad does.
    return true;
}

// A pad shown in its own window, so presses reach the segment whose mask holds the point.
struct ShownPad
{
    // The pad has no window handle until it is shown. Waiting for exposure is left to the tests,
    // where a failing QVERIFY can end the test.
    ShownPad() { pad.show(); }
    void Press(const QPoint& point) { QTest::mousePress(pad.windowHandle(), Qt::LeftButton, Qt::NoModifier, point); }
    void Release(const QPoint& point)
    {
        QTest::mouseRelease(pad.windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Destroyed last, after the recorder and the pad, since members go in reverse order.
    WidgetFixture fixture;
    // Before the pad, which looks its pictures up as it is made.
    const bool pictures = WritePadPictures(fixture);
    CPTZButtons pad{nullptr};
    PadRecorder recorder{pad};
};

// The angle runs clockwise from the top around (62, 62). Screen y grows downwards, so the cosine
// is subtracted: radius 45 at 90 degrees gives (107, 62).
QPoint OnCircle(int radius, double degrees)
{
    const double angle = degrees * M_PI / 180;
    return QPoint(62 + int(std::lround(radius * std::sin(angle))), 62 - int(std::lround(radius * std::cos(angle))));
}

} // namespace

void tst_PtzPad::vertices_data()
{
    QTest::addColumn<int>("k");
    QTest::addColumn<QPoint>("outer");
    QTest::addColumn<QPoint>("inner");
    // Four numbers a vertex: outer x and y, then inner x and y. Vertices run clockwise from the
    // top, 22.5 degrees apart, rounded to whole pixels: vertex 2 at radius 62 is 62 + 43.84 = 106
    // and 62 - 43.84 = 18.
    const int table[16][4] = {
        {62, 0, 62, 37},   {86, 5, 72, 39},   {106, 18, 80, 44},  {119, 38, 85, 52},
        {124, 62, 87, 62}, {119, 86, 85, 72}, {106, 106, 80, 80}, {86, 119, 72, 85},
        {62, 124, 62, 87}, {38, 119, 52, 85}, {18, 106, 44, 80},  {5, 86, 39, 72},
        {0, 62, 37, 62},   {5, 38, 39, 52},   {18, 18, 44, 44},   {38, 5, 52, 39},
    };
    for (int k = 0; k < 16; ++k) {
        QTest::newRow(qPrintable(QStringLiteral("vertex %1").arg(k)))
            << k << QPoint(table[k][0], table[k][1]) << QPoint(table[k][2], table[k][3]);
    }
}

void tst_PtzPad::vertices()
{
    QFETCH(int, k);
    QFETCH(QPoint, outer);
    QFETCH(QPoint, inner);
    QCOMPARE(CPTZButtons::CircleVertices(62).at(k), outer);
    QCOMPARE(CPTZButtons::CircleVertices(25).at(k), inner);
}

void tst_PtzPad::segments_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < 9; ++index)
        QTest::newRow(kSegments[index].name) << index;
}

void tst_PtzPad::segments()
{
    QFETCH(int, index);
    const Segment& expected = kSegments[index];
    WidgetFixture fixture;
    WritePadPictures(fixture);
    CPTZButtons pad(nullptr);
    CPushButton* segment = pad.*expected.member;
    QCOMPARE(pad.size(), QSize(127, 127));
    // Each segment is as large as the whole pad, so the mask alone decides where it shows and
    // takes presses.
    QCOMPARE(segment->geometry(), QRect(0, 0, 127, 127));
    QCOMPARE(segment->focusPolicy(), Qt::NoFocus);

    const auto outer = CPTZButtons::CircleVertices(62);
    const auto inner = CPTZButtons::CircleVertices(25);
    QPolygon shape;
    if (expected.centreVertex < 0) {
        shape = QPolygon(QList<QPoint>(inner.begin(), inner.end()));
    } else {
        const int c = expected.centreVertex;
        // Adding 15 steps back by one without a negative operand, whose remainder would be
        // negative in C++: c = 0 gives 15.
        const int before = (c + 15) % 16;
        const int after = (c + 1) % 16;
        // Runs along the outer edge and back along the inner one, so the outline does not cross
        // itself. For up: outer 15, 0, 1, then inner 1, 0, 15.
        shape << outer[before] << outer[c] << outer[after] << inner[after] << inner[c] << inner[before];
    }
    QCOMPARE(segment->mask(), QRegion(shape, Qt::OddEvenFill));
    QCOMPARE(shape.size(), expected.centreVertex < 0 ? 16 : 6);

    PadRecorder recorder(pad);
    // Sent to the widget itself, the press is not filtered by the mask, so the pad's centre serves
    // for all nine segments. Phase 0 reports the press, 1 the release.
    QTest::mousePress(segment, Qt::LeftButton, Qt::NoModifier, QPoint(62, 62));
    QTest::mouseRelease(segment, Qt::LeftButton, Qt::NoModifier, QPoint(62, 62));
    QCOMPARE(recorder.reports,
             QStringList({QStringLiteral("%1/0").arg(expected.id), QStringLiteral("%1/1").arg(expected.id)}));
}

void tst_PtzPad::pressReachesSegment_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("id");
    for (const Segment& segment : kSegments) {
        // Radius 45 falls inside the ring between 25 and 62. One vertex is 22.5 degrees, so vertex
        // 4, right, is at 90.
        const QPoint inside = segment.centreVertex < 0 ? QPoint(62, 62) : OnCircle(45, segment.centreVertex * 22.5);
        QTest::newRow(segment.name) << inside << segment.id;
    }
    QTest::newRow("top-left corner") << QPoint(3, 3) << -1;
    QTest::newRow("bottom-right corner") << QPoint(123, 123) << -1;
    // This is (94, 7): inside the 127-pixel square but beyond the outer radius of 62. An id of -1
    // means no report is expected.
    QTest::newRow("just outside the disc") << OnCircle(64, 30) << -1;
}

void tst_PtzPad::pressReachesSegment()
{
    QFETCH(QPoint, point);
    QFETCH(int, id);
    ShownPad shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.pad));
    shown.Press(point);
    shown.Release(point);
    const QStringList expected =
        id < 0 ? QStringList() : QStringList({QStringLiteral("%1/0").arg(id), QStringLiteral("%1/1").arg(id)});
    QCOMPARE(shown.recorder.reports, expected);
}

void tst_PtzPad::releaseOutsideStillReported()
{
    ShownPad shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.pad));
    // Lands on the right segment, id 3, which then keeps the mouse until the button is let go, so
    // it must also report a release far outside the pad.
    shown.Press(OnCircle(45, 90));
    QTest::mouseMove(shown.pad.windowHandle(), QPoint(200, 300));
    shown.Release(QPoint(200, 300));
    QCOMPARE(shown.recorder.reports, QStringList({"3/0", "3/1"}));
}

void tst_PtzPad::skinPictures()
{
    WidgetFixture fixture;
    WritePadPictures(fixture);
    CPTZButtons pad(nullptr);
    const QString skin = fixture.SkinFolder();
    QVERIFY(pad.styleSheet().contains(
        QStringLiteral("QToolButton{background-image:url(%1/LiveView/1234567.png);}").arg(skin)));
    QVERIFY(pad.styleSheet().contains(
        QStringLiteral("QToolButton:hover{background-image:url(%1/LiveView/12345678.png);}").arg(skin)));
    QVERIFY(pad.styleSheet().contains(
        QStringLiteral("\t\tQToolButton:pressed,QToolButton:checked{background-image:url(%1/LiveView/123456789.png);}")
            .arg(skin)));
}

void tst_PtzPad::missingSkinPicturesAreNamedOnce()
{
    WidgetFixture fixture;
    const QString skin = fixture.SkinFolder();
    fixture.WriteSkinFile(QStringLiteral("LiveView/12345678.png"), SolidPng(Qt::darkGray, QSize(127, 127)));
    // The style sheet names no picture the skin lacks, so drawing the pads looks for none; the
    // missing ones are named once for both pads.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("pixmap")));
    // Set before the first pad is made, since the pictures are looked up then. The test also fails
    // if this warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The skin lacks the PTZ pad's pictures .*"
                                                                         "/LiveView/1234567\\.png, .*"
                                                                         "/LiveView/123456789\\.png$")));
    std::vector<std::unique_ptr<CPTZButtons>> pads;
    for (int pad = 0; pad < 2; ++pad) {
        pads.push_back(std::make_unique<CPTZButtons>(nullptr));
        pads.back()->show();
        QVERIFY(QTest::qWaitForWindowExposed(pads.back().get()));
        QTest::mousePress(pads.back()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(62, 62));
        QTest::mouseRelease(pads.back()->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(62, 62));
        // Renders the pad once more, so a picture that cannot be loaded has a chance to raise the
        // warning that fails the test.
        pads.back()->grab();
    }
    const QString sheet = pads.front()->styleSheet();
    // Compared whole, not with contains(): the hover rule must stand alone, as only its picture
    // was written. The leading space counts too.
    QCOMPARE(sheet, QStringLiteral(" QToolButton:hover{background-image:url(%1/LiveView/12345678.png);}").arg(skin));
}

QTEST_MAIN(tst_PtzPad)
#include "tst_ptzpad.moc"
