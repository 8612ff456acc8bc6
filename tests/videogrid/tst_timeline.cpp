// The 24-hour time line: the scale's levels and labels, thumb and seconds, the program's cursor,
// double clicks on the bar, zoom and pan, and the colours of the day.
#include "CPlaybackSliderWidget.h"
#include "CShapeWidget.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "DrawnTexts.h"
#include "GridEvents.h"
#include "GridFixture.h"
#include "TestPictures.h"
#include "TimeScale.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace GridEvents;

namespace {

// At this width the 86400 seconds of a day come to exactly 100 per pixel, which is where the
// expected times and positions below come from.
constexpr int VIEW_WIDTH = 864;
// The thumb is centred on its time, so its x is the pixel of that time less 6, and -6 stands for
// 0:00.
constexpr int THUMB_WIDTH = 12;
constexpr int DAY = CPlaybackSliderWidget::kSecondsPerDay;

// GetSelectedTime gives back two times, of which only the first is used. The hour is not padded,
// so 100 seconds reads 0:01:40.
QString Clock(const CPlaybackSliderWidget& timeLine)
{
    short h1 = 0, m1 = 0, s1 = 0, h2 = 0, m2 = 0, s2 = 0;
    timeLine.GetSelectedTime(h1, m1, s1, h2, m2, s2);
    return QStringLiteral("%1:%2:%3").arg(h1).arg(m1, 2, 10, QLatin1Char('0')).arg(s1, 2, 10, QLatin1Char('0'));
}

} // namespace

// Sends mouse and wheel events to a time line that is really shown, then reads back the time, the
// thumb's position, the signals and the painted pixels. Scale levels and colour runs are also
// tested directly as plain calculations. Init builds a new view, 864 pixels wide, for each test
// and data row, so zoom, pan and cursor start from 0:00 at zoom 1. Positions are laid out when the
// view is painted, so a test that changes the zoom or the width calls Paint before it reads the
// thumb or the drawing.
class tst_TimeLine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void scaleLevels_data();
    void scaleLevels();
    void zoomOneOnAn864PixelView();
    void thumbToSeconds_data();
    void thumbToSeconds();
    void clickOnTheThumbKeepsItsSecond();
    void cursorFromTheProgram_data();
    void cursorFromTheProgram();
    void heldThumbIgnoresTheProgram();
    void doubleClickOnTheBar();
    void zoomAndPan();
    void zoomIsBounded();
    void newViewWidthResetsTheZoom();
    void coloursOfTheDay_data();
    void coloursOfTheDay();
    void colourRuns_data();
    void colourRuns();
    void labelsDrawnInside_data();
    void labelsDrawnInside();

private:
    CTimerSlider* Scale() const { return m_view->DayWidget(); }
    CShapeWidget* Thumb() const { return Scale()->Thumb(); }
    // Paints the view, which lays the bar and the thumb out along the scale.
    void Paint() const
    {
        m_view->grab();
        m_view->grab();
    }
    // Grips the thumb in the middle and shifts it by dx pixels from where it stands, so successive
    // calls add up. With dx 0 no move is sent, which makes it a plain click.
    void DragThumb(int dx) const
    {
        const QPoint grip(THUMB_WIDTH / 2, 4);
        Press(Thumb(), grip);
        if (dx != 0)
            Move(Thumb(), grip + QPoint(dx, 0), Qt::LeftButton);
        Release(Thumb(), grip + QPoint(dx, 0));
    }

    // Declared before the view and therefore destroyed after it, the same order cleanup follows
    // explicitly.
    std::unique_ptr<GridFixture> m_fixture;
    std::unique_ptr<CPlaybackSliderWidget> m_view;
};

void tst_TimeLine::init()
{
    m_fixture = std::make_unique<GridFixture>();
    // Has to be on disk before the view is built. Its width becomes the width of the thumb, on
    // which the expected thumb positions rest.
    m_fixture->Tree().WriteFile(QStringLiteral("ResourcesBlank/playback/PlaybackThumb.png"),
                                SolidPng(Qt::red, QSize(THUMB_WIDTH, 12)));
    m_view = std::make_unique<CPlaybackSliderWidget>();
    m_view->resize(VIEW_WIDTH, 50);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    Paint();
}

void tst_TimeLine::cleanup()
{
    m_view.reset();
    m_fixture.reset();
}

void tst_TimeLine::scaleLevels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<QStringList>("firstLabels");
    QTest::addColumn<int>("labelCount");
    QTest::addColumn<QList<int>>("tickPixels");

    // With 48 intervals a tick stands every 30 minutes and each fourth one has a label: 48 / 4 + 1
    // = 13 labels, the last being 24:00. The other rows follow the same sum, such as 1440 / 10 + 1
    // = 145 for ten minutes.
    QTest::newRow("every 2 hours") << 1.0 << 48 << QStringList{"0:00", "2:00", "4:00"} << 13 << QList<int>{6, 3};
    QTest::newRow("every hour") << 1.7 << 120 << QStringList{"0:00", "1:00", "2:00"} << 25 << QList<int>{6, 3};
    QTest::newRow("every 30 minutes") << 3.4 << 144 << QStringList{"0:00", "0:30", "1:00"} << 49 << QList<int>{6, 3};
    QTest::newRow("every 15 minutes") << 5.3 << 288 << QStringList{"0:00", "0:15", "0:30", "0:45", "1:00"} << 97
                                      << QList<int>{6, 3};
    QTest::newRow("every 10 minutes") << 8.0 << 1440 << QStringList{"0:00", "0:10", "0:20"} << 145 << QList<int>{6, 3};
    // The same 1440 one-minute ticks as the level above, but labelled every fifth and drawn
    // shorter.
    QTest::newRow("every 5 minutes") << 16.0 << 1440 << QStringList{"0:00", "0:05", "0:10"} << 289 << QList<int>{4, 1};
    QTest::newRow("every minute") << 192.0 << 2880 << QStringList{"0:00", "0:01", "0:02"} << 1441 << QList<int>{6, 3};
}

void tst_TimeLine::scaleLevels()
{
    QFETCH(double, zoom);
    QFETCH(int, intervals);
    QFETCH(QStringList, firstLabels);
    QFETCH(int, labelCount);
    QFETCH(QList<int>, tickPixels);

    const TimeScale scale = TimeScale::ForZoom(zoom);
    QCOMPARE(scale.intervals, intervals);
    QStringList labels;
    // Runs up to and including the number of intervals, because n intervals have n + 1 ticks and
    // the last one carries 24:00.
    for (int i = 0; i <= scale.intervals; ++i) {
        if (scale.IsLabelled(i))
            labels << scale.Label(i);
    }
    QCOMPARE(labels.size(), labelCount);
    QCOMPARE(labels.mid(0, firstLabels.size()), firstLabels);
    QCOMPARE(labels.last(), QStringLiteral("24:00"));
    // Tick 0 has a label and tick 1 has none at these levels, so the two lines compare a labelled
    // tick with a plain one.
    QCOMPARE(scale.TickPixels(0), tickPixels.at(0));
    QCOMPARE(scale.TickPixels(1), tickPixels.at(1));
}

void tst_TimeLine::zoomOneOnAn864PixelView()
{
    QCOMPARE(Scale()->ViewWidth(), double(VIEW_WIDTH));
    QCOMPARE(Scale()->CurrentWidth(), double(VIEW_WIDTH));
    QCOMPARE(Scale()->DrawnEnd(), double(VIEW_WIDTH));
    const TimeScale scale = TimeScale::ForZoom(Scale()->CurrentWidth() / Scale()->ViewWidth());
    QCOMPARE(scale.Label(0), QStringLiteral("0:00"));
    QCOMPARE(scale.Label(scale.intervals), QStringLiteral("24:00"));
    // The bar fills rows 22 to 34 and the thumb hangs directly below it, from row 35.
    QCOMPARE(Scale()->Bar()->geometry(), QRect(0, 22, VIEW_WIDTH, 13));
    QCOMPARE(Thumb()->pos(), QPoint(-THUMB_WIDTH / 2, 35));

    // One pixel is 100 seconds.
    DragThumb(1);
    QCOMPARE(Clock(*m_view), QStringLiteral("0:01:40"));
    // Continues from pixel 1, so the thumb ends at pixel 36, which is 3600 seconds.
    DragThumb(35);
    QCOMPARE(Clock(*m_view), QStringLiteral("1:00:00"));
}

void tst_TimeLine::thumbToSeconds_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("thumbX");

    QTest::newRow("one pixel") << 1 << "0:01:40" << -5;
    QTest::newRow("noon") << 432 << "12:00:00" << 426;
    // Pixel 864 would be second 86400, which already belongs to the next day; the time stops at
    // 23:59:59 while the thumb goes to the very end.
    QTest::newRow("the end of the day") << 864 << "23:59:59" << 858;
    QTest::newRow("dragged past the end") << 2000 << "23:59:59" << 858;
    // Dragging beyond either end holds the thumb there, here at x -6 and 0:00:00.
    QTest::newRow("dragged before the start") << -50 << "0:00:00" << -6;
}

void tst_TimeLine::thumbToSeconds()
{
    QFETCH(int, dx);
    QFETCH(QString, time);
    QFETCH(int, thumbX);

    QSignalSpy released(m_view.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    // The scale signals while the thumb moves, the view once it is let go. A drag with a single
    // move must give exactly one of each, also where the thumb is stopped at an end.
    QSignalSpy moving(Scale(), &CTimerSlider::sig_SliderMoved);
    DragThumb(dx);
    QCOMPARE(Clock(*m_view), time);
    QCOMPARE(Thumb()->x(), thumbX);
    QCOMPARE(moving.count(), 1);
    QCOMPARE(released.count(), 1);
    QVERIFY(!Scale()->IsThumbPressed());
}

void tst_TimeLine::clickOnTheThumbKeepsItsSecond()
{
    // 150 seconds lies inside the thumb's pixel; a click reports it, not the pixel's 200.
    m_view->SetTimerSliderPose(0, 2, 30);
    QSignalSpy released(m_view.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    // No move is sent, so the release has to report the stored second and not work it out again
    // from the thumb's pixel.
    DragThumb(0);
    QCOMPARE(released.count(), 1);
    QCOMPARE(Clock(*m_view), QStringLiteral("0:02:30"));
}

void tst_TimeLine::cursorFromTheProgram_data()
{
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("m");
    QTest::addColumn<int>("s");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("thumbX");

    QTest::newRow("noon") << 12 << 0 << 0 << "12:00:00" << 426;
    // 59 seconds are 0.59 of a pixel and round to pixel 1, hence x -5, while the time keeps its
    // exact second.
    QTest::newRow("59 seconds") << 0 << 0 << 59 << "0:00:59" << -5;
    // 24:00:00 is still accepted and shown as the last second of the day. One second more is
    // refused as a whole, so the cursor stays where it was.
    QTest::newRow("the end of the day") << 24 << 0 << 0 << "23:59:59" << 858;
    QTest::newRow("past the end: nothing") << 24 << 0 << 1 << "0:00:00" << -6;
    QTest::newRow("before the start: nothing") << -1 << 0 << 0 << "0:00:00" << -6;
}

void tst_TimeLine::cursorFromTheProgram()
{
    QFETCH(int, h);
    QFETCH(int, m);
    QFETCH(int, s);
    QFETCH(QString, time);
    QFETCH(int, thumbX);

    QSignalSpy released(m_view.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    m_view->SetTimerSliderPose(short(h), short(m), short(s));
    QCOMPARE(Clock(*m_view), time);
    QCOMPARE(Thumb()->x(), thumbX);
    // Setting the cursor from the program must stay silent, or code that answers the user's drags
    // would also answer its own updates.
    QCOMPARE(released.count(), 0);
}

void tst_TimeLine::heldThumbIgnoresTheProgram()
{
    Press(Thumb(), QPoint(6, 4));
    QVERIFY(Scale()->IsThumbPressed());
    // While the user holds the thumb a time from the program is dropped, not kept for later: the
    // release leaves 0:00:00 behind it, and only a new call moves the cursor.
    m_view->SetTimerSliderPose(10, 0, 0);
    QCOMPARE(Thumb()->x(), -6);
    QCOMPARE(Clock(*m_view), QStringLiteral("0:00:00"));
    Release(Thumb(), QPoint(6, 4));
    m_view->SetTimerSliderPose(10, 0, 0);
    QCOMPARE(Clock(*m_view), QStringLiteral("10:00:00"));
}

void tst_TimeLine::doubleClickOnTheBar()
{
    QSignalSpy doubleClicks(m_view.get(), &CPlaybackSliderWidget::sig_SliderDbClicked);
    QSignalSpy released(m_view.get(), &CPlaybackSliderWidget::sig_SliderMoved);
    // Pixel 300 would be 8:20:00, so an unchanged clock shows that the right button did nothing.
    DoubleClick(Scale()->Bar(), QPoint(300, 5), Qt::RightButton);
    QCOMPARE(doubleClicks.count(), 0);
    QCOMPARE(Clock(*m_view), QStringLiteral("0:00:00"));

    DoubleClick(Scale()->Bar(), QPoint(432, 5));
    QCOMPARE(doubleClicks.count(), 1);
    // A double click reports itself only through its own signal, although it moves the thumb just
    // as a drag does.
    QCOMPARE(released.count(), 0);
    QCOMPARE(Clock(*m_view), QStringLiteral("12:00:00"));
    QCOMPARE(Thumb()->x(), 426);
}

void tst_TimeLine::zoomAndPan()
{
    m_view->SetTimerSliderPose(12, 0, 0);
    // One notch adds one view width, around the pointer.
    Wheel(Scale(), QPoint(432, 10), 1);
    QCOMPARE(Scale()->CurrentWidth(), 2.0 * VIEW_WIDTH);
    QCOMPARE(Scale()->width(), 2 * VIEW_WIDTH);
    // The time under the pointer stays under it: noon was at pixel 432 and is at 864 on the
    // doubled scale, so the scale moves to 432 - 864 = -432.
    QCOMPARE(Scale()->x(), -432);
    Paint();
    QCOMPARE(Scale()->DrawnEnd(), 2.0 * VIEW_WIDTH);
    // The thumb keeps its time on the longer scale.
    QCOMPARE(Thumb()->x(), VIEW_WIDTH - THUMB_WIDTH / 2);
    QCOMPARE(Clock(*m_view), QStringLiteral("12:00:00"));

    // A press on the labels pans; the scale never leaves space before 0:00 or after 24:00.
    Press(Scale(), QPoint(400, 5));
    Move(Scale(), QPoint(500, 5), Qt::LeftButton);
    // The pointer went 100 pixels to the right and the scale follows it: -432 + 100 = -332.
    QCOMPARE(Scale()->x(), -332);
    Move(Scale(), QPoint(1400, 5), Qt::LeftButton);
    QCOMPARE(Scale()->x(), 0);
    Move(Scale(), QPoint(-5000, 5), Qt::LeftButton);
    // The furthest left the scale may go is the view width less its own width, 864 - 1728 = -864,
    // where 24:00 meets the right edge.
    QCOMPARE(Scale()->x(), VIEW_WIDTH - 2 * VIEW_WIDTH);
    Release(Scale(), QPoint(-5000, 5));

    // A press on the bar's rows does not pan.
    const int x = Scale()->x();
    // The press goes to the scale itself and not to the bar. Row 20 lies just above the bar's
    // widget and is already closed to panning. The scale stands at its left limit, so a pan to the
    // right by 300 pixels would show.
    for (int y : {20, 25, 30}) {
        Press(Scale(), QPoint(600, y));
        Move(Scale(), QPoint(900, y), Qt::LeftButton);
        Release(Scale(), QPoint(900, y));
        QCOMPARE(Scale()->x(), x);
    }

    // Zooming out stops at the view width, back at x 0.
    Wheel(Scale(), QPoint(700, 10), -3);
    // Three notches back from twice the view width would go below a single width, so the zoom is
    // held at 1.
    QCOMPARE(Scale()->CurrentWidth(), double(VIEW_WIDTH));
    QCOMPARE(Scale()->x(), 0);
    Paint();
    QCOMPARE(Thumb()->x(), 426);
}

void tst_TimeLine::zoomIsBounded()
{
    // Far more notches than the limit allows, sent as one wheel event, so a large step has to be
    // cut as well as a small one.
    Wheel(Scale(), QPoint(432, 10), 1000);
    const double widest = double(VIEW_WIDTH) * CTimerSlider::kMaxZoom;
    QCOMPARE(Scale()->CurrentWidth(), widest);
    QCOMPARE(Scale()->width(), int(widest));
    // Has the scale painted at its widest, then one more notch must leave the width alone and
    // still cover the view up to its right edge.
    Paint();
    Wheel(Scale(), QPoint(432, 10), 1);
    QCOMPARE(Scale()->CurrentWidth(), widest);
    QVERIFY(Scale()->x() + Scale()->width() >= VIEW_WIDTH);
}

void tst_TimeLine::newViewWidthResetsTheZoom()
{
    Wheel(Scale(), QPoint(100, 10), 2);
    QCOMPARE(Scale()->CurrentWidth(), 3.0 * VIEW_WIDTH);
    m_view->resize(600, 50);
    // Waits for the new width, since the resize need not have reached the scale when resize()
    // returns.
    QTRY_COMPARE(Scale()->ViewWidth(), 600.0);
    QCOMPARE(Scale()->CurrentWidth(), 600.0);
    // Both the zoom of 3 and the shift it brought are gone; the scale fills the new width from x
    // 0.
    QCOMPARE(Scale()->geometry(), QRect(0, 0, 600, 50));
}

void tst_TimeLine::coloursOfTheDay_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("taken");

    // The bar needs one colour for each second, so only a list of exactly 86400 entries is taken;
    // one entry too few or too many refuses the list as a whole.
    QTest::newRow("a whole day") << DAY << true;
    QTest::newRow("one second short") << DAY - 1 << false;
    QTest::newRow("one second over") << DAY + 1 << false;
    QTest::newRow("none") << 0 << false;
}

void tst_TimeLine::coloursOfTheDay()
{
    QFETCH(int, count);
    QFETCH(bool, taken);

    QList<QRgb> colours(count, qRgb(200, 30, 30));
    // The second half turns blue so that the pixels show both the colours and their place. With a
    // count of 0 the loop does not run.
    for (int second = count / 2; second < count; ++second)
        colours[second] = qRgb(30, 30, 200);
    QCOMPARE(m_view->SetTimerPeriod(colours), taken);
    const QList<QRgb>& kept = Scale()->Bar()->Colors();
    // Holds after a refusal too: the bar never keeps a list of another length.
    QCOMPARE(kept.size(), DAY);
    Paint();
    const QImage bar = Scale()->Bar()->grab().toImage();
    if (taken) {
        QCOMPARE(kept, colours);
        // Pixel 100 stands for second 10000 and pixel 700 for second 70000, one on either side of
        // the change at 43200. Row 6 is the middle of the bar's 13.
        QCOMPARE(bar.pixelColor(100, 6), QColor(200, 30, 30));
        QCOMPARE(bar.pixelColor(700, 6), QColor(30, 30, 200));
    } else {
        // Refused: the grey of no recording stays.
        QCOMPARE(kept.first(), 0x80808080u);
        QCOMPARE(bar.pixelColor(100, 6), QColor(128, 128, 128));
    }
}

void tst_TimeLine::colourRuns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("runs");

    QTest::newRow("one colour") << "one" << VIEW_WIDTH << 1;
    QTest::newRow("two halves") << "halves" << VIEW_WIDTH << 2;
    // -1 means that no exact number is expected; only the general rules on runs are checked for
    // this row.
    QTest::newRow("a new colour every second") << "alternate" << VIEW_WIDTH << -1;
}

void tst_TimeLine::colourRuns()
{
    QFETCH(QString, pattern);
    QFETCH(int, width);
    QFETCH(int, runs);

    const QRgb a = qRgb(200, 30, 30);
    const QRgb b = qRgb(30, 30, 200);
    QList<QRgb> colours(DAY, a);
    for (int second = 0; second < DAY; ++second) {
        // Second 0 keeps colour a in each of the patterns, which the check of the first run relies
        // on.
        if ((pattern == "halves" && second >= DAY / 2) || (pattern == "alternate" && second % 2))
            colours[second] = b;
    }
    const QList<CTimerLine::ColourRun> drawn = CTimerLine::ColourRuns(colours, width);
    if (runs >= 0)
        QCOMPARE(drawn.size(), runs);
    // Runs follow each other along the bar and cover it; where many seconds share a pixel, only
    // a pixel's worth of runs is drawn.
    QVERIFY(drawn.size() <= width + 1);
    QCOMPARE(drawn.first().left, 0);
    QCOMPARE(drawn.first().colour, a);
    QVERIFY(drawn.last().right >= width);
    // A run may start inside the one before it or right at its end, but never beyond, since a gap
    // would leave part of the bar unpainted.
    for (int k = 1; k < drawn.size(); ++k)
        QVERIFY(drawn.at(k).left >= drawn.at(k - 1).left && drawn.at(k).left <= drawn.at(k - 1).right);
    if (pattern == "halves") {
        // The change at second 43200 falls exactly on pixel 432, so the first run has to end
        // there.
        QCOMPARE(drawn.at(0).right, width / 2);
        QCOMPARE(drawn.at(1).colour, b);
    }
}

void tst_TimeLine::labelsDrawnInside_data()
{
    QTest::addColumn<int>("width");
    // The time line's widths on the playback page from a 1024 x 768 screen up, and odd ones.
    for (int width : {600, 641, 777, 864, 999, 1232, 1377, 1600, 1900})
        QTest::addRow("%d pixels", width) << width;
}

// Every label of the scale, the first and the last too, is drawn whole inside the time line and
// clear of its ends, where the end ticks stand.
void tst_TimeLine::labelsDrawnInside()
{
    QFETCH(int, width);
    constexpr int kEndGap = 2;
    m_view->resize(width, 50);
    Paint();
    // A paint device that notes the texts drawn on it together with the area their ink covers, so
    // the labels can be checked without reading pixels.
    DrawnTexts drawn(Scale()->size());
    Scale()->render(&drawn);
    QStringList labels;
    // Narrowed at the left and right only, by the gap the end ticks need; at the top and bottom
    // the full height counts.
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(Scale()->size())).adjusted(kEndGap, 0, -kEndGap, 0);
    for (const DrawnTexts::Text& text : drawn.Texts()) {
        labels << text.text;
        QVERIFY2(inside.contains(text.ink), qPrintable(QStringLiteral("%1 inked from %2, %3 to %4, %5")
                                                           .arg(text.text)
                                                           .arg(text.ink.left())
                                                           .arg(text.ink.top())
                                                           .arg(text.ink.right())
                                                           .arg(text.ink.bottom())));
    }
    // The resize leaves the zoom at 1, so each of the widths shows the two-hour level with its 13
    // labels. The count also fails if a label is left out to avoid the edge.
    QCOMPARE(labels.size(), 13);
    QCOMPARE(labels.first(), QStringLiteral("0:00"));
    QCOMPARE(labels.last(), QStringLiteral("24:00"));
}

QTEST_MAIN(tst_TimeLine)
#include "tst_timeline.moc"
