/*
 * Feeds colour-bar pictures to QtVideoRender and QImageRender and checks the pixels that come out.
 * A typical test binds a renderer to a window or an ImageSink with Init, passes a packed picture
 * through RenderBars, often from a second thread, and then polls, because the repaint or the image
 * arrives later through the event loop. Results are read from a fresh rendering of the widget,
 * from the screen, or from the images the sink collected. The drawing callbacks report through
 * globals, which a test resets before it relies on them.
 */
#include "CRepaintBatch.h"
#include "PaintCounter.h"
#include "QImageRender.h"
#include "QtVideoRender.h"
#include "VideoTestSupport.h"

#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QThreadPool>
#include <QtTest>

#include <array>
#include <memory>

using namespace VideoTest;

namespace {

const ColourBars::Rgb kGreen{0, 255, 0};
const ColourBars::Rgb kRed{255, 0, 0};
const ColourBars::Rgb kBlue{0, 0, 255};
// Used for two things: the second colour bar, and the background fill in
// windowBackgroundComesBackAfterVideo.
const ColourBars::Rgb kYellow{255, 255, 0};

// A window with content of its own, shown whenever there is no video.
class BlueWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::blue); }
};

// The user value last passed to DrawRedSquare; 0 after a reset means the callback has not run.
long g_drawUser = 0;

void DrawRedSquare(QPainter* painter, long user)
{
    g_drawUser = user;
    painter->fillRect(200, 200, 10, 10, Qt::red);
}

int g_converted = 0;

// Runs once for every picture drawn into the window.
void CountConverted(QPainter* /*painter*/, long /*user*/)
{
    ++g_converted;
}

// grab() makes the widget paint itself again into a pixmap, so this shows what the window would
// paint now, whether or not the screen has been updated.
QImage Grab(QWidget& window)
{
    return window.grab().toImage();
}

// What the screen shows of a top-level window: its backing store, not a fresh rendering.
QImage OnScreen(QWidget& topLevel)
{
    // The grab starts at the top-level window's own corner, so a child's geometry can cut its part
    // out of the image directly.
    return topLevel.screen()->grabWindow(topLevel.winId()).toImage();
}

int RenderBars(VideoRender& render, const std::vector<uchar>& picture, int width, int height,
               const VideoRect* source = nullptr)
{
    const I420Picture planes = I420Picture::FromPacked(picture.data(), width, height);
    return render.Render(planes.y, planes.u, planes.v, width, height, source);
}

int RenderBarsOnOtherThread(VideoRender& render, const std::vector<uchar>& picture, int width, int height,
                            const VideoRect* source = nullptr)
{
    // The tests expect 0 or -1, so the start value 1 fails the comparison if the call never ran.
    int result = 1;
    OnOtherThread([&]() { result = RenderBars(render, picture, width, height, source); });
    return result;
}

} // namespace

class tst_VideoRender : public QObject
{
    Q_OBJECT
private slots:
    void colourBarsReachTheWindow_data();
    void colourBarsReachTheWindow();
    void sourceRegionFillsTheWindow();
    void screenShowsThePictureWhereTheWindowIs_data();
    void screenShowsThePictureWhereTheWindowIs();
    void hiddenWindowConvertsNothingUntilShown_data();
    void hiddenWindowConvertsNothingUntilShown();
    void overlaysAreDrawnOverThePicture_data();
    void overlaysAreDrawnOverThePicture();
    void windowShowsItsOwnContentWithoutVideo();
    void windowBackgroundComesBackAfterVideo_data();
    void windowBackgroundComesBackAfterVideo();
    void bindingNeedsAWindow();
    void unusablePicturesAreNotDrawn();
    void imageRenderHandsOutEachPicture();
    void burstOnTheGuiThreadEndsWithItsLastPicture();
    void windowsSharingARepaintBatchAreEachRepainted();
    void rendererGoneBeforeItsBatchIsServedIsSkipped();
};

void tst_VideoRender::colourBarsReachTheWindow_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<bool>("onGuiThread");
    QTest::newRow("CIF at its own size") << QSize(352, 288) << QSize(352, 288) << false;
    QTest::newRow("4CIF shrunk to CIF") << QSize(704, 576) << QSize(352, 288) << false;
    QTest::newRow("1080p shrunk to a quarter") << QSize(1920, 1080) << QSize(480, 270) << false;
    QTest::newRow("odd sizes halved, then shrunk") << QSize(707, 579) << QSize(301, 251) << false;
    // Half of 1280x720 is 640x360, which leaves only 20 columns and 10 rows to lose in the second
    // step.
    QTest::newRow("halved, then shrunk a little") << QSize(1280, 720) << QSize(620, 350) << false;
    QTest::newRow("QCIF stretched") << QSize(176, 144) << QSize(400, 300) << false;
    QTest::newRow("odd sizes") << QSize(353, 289) << QSize(201, 151) << false;
    QTest::newRow("drawn from the GUI thread") << QSize(352, 288) << QSize(352, 288) << true;
}

void tst_VideoRender::colourBarsReachTheWindow()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, window);
    QFETCH(bool, onGuiThread);
    QWidget target;
    QVERIFY(ShowWindow(target, window));
    QtVideoRender render;
    QCOMPARE(render.Init(0, &target, frame.width(), frame.height(), true), 0);
    int outputWidth = 0;
    int outputHeight = 0;
    // This renderer reports the size of the window it fills, not of the picture; QImageRender
    // reports the picture's size.
    render.GetVideoSize(&outputWidth, &outputHeight);
    QCOMPARE(QSize(outputWidth, outputHeight), window);

    const std::vector<uchar> picture = ColourBarPicture(frame.width(), frame.height());
    const int result = onGuiThread ? RenderBars(render, picture, frame.width(), frame.height())
                                   : RenderBarsOnOtherThread(render, picture, frame.width(), frame.height());
    QCOMPARE(result, 0);
    // Render returning 0 does not mean the window has been painted yet, so the check is repeated
    // while events run.
    QTRY_VERIFY(ShowsColourBars(Grab(target)));
}

void tst_VideoRender::sourceRegionFillsTheWindow()
{
    QWidget target;
    QVERIFY(ShowWindow(target, QSize(320, 240)));
    QtVideoRender render;
    QCOMPARE(render.Init(0, &target, 352, 288, true), 0);
    const std::vector<uchar> picture = ColourBarPicture(352, 288);
    // Inside the yellow bar of the top half (x 44-87, y 0-143).
    const VideoRect yellowBar{48, 8, 84, 136};
    // The four numbers are edges (left, top, right, bottom), not a width and height: 48 + 84 would
    // reach column 132, far outside the bar. The region stays a few pixels inside the bar, so
    // scaling cannot mix in a neighbour's colour.
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 352, 288, &yellowBar), 0);
    QTRY_VERIFY(IsColour(Grab(target), 160, 120, kYellow));
    const QImage shown = Grab(target);
    for (const QPoint corner : {QPoint(2, 2), QPoint(317, 2), QPoint(2, 237), QPoint(317, 237)})
        QVERIFY2(IsColour(shown, corner.x(), corner.y(), kYellow), qPrintable(QString::number(corner.x())));
}

void tst_VideoRender::screenShowsThePictureWhereTheWindowIs_data()
{
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QRect>("above");
    QTest::newRow("the whole top-level window") << QRect(0, 0, 352, 288) << QRect();
    QTest::newRow("a child at an offset") << QRect(40, 30, 176, 144) << QRect();
    QTest::newRow("a child shrunk from the picture") << QRect(100, 50, 200, 150) << QRect();
    // In the child's own pixels the panel covers columns 36 to 51 (76 - 40 = 36). Bars are 22 wide
    // there, so it lies across the border at column 44, and the bar check has to pass with it in
    // place.
    QTest::newRow("a child under a panel") << QRect(40, 30, 176, 144) << QRect(76, 80, 16, 40);
}

// The picture is written into the window's place on screen, and nowhere else: a panel above the
// window and the parent around it keep their pixels.
void tst_VideoRender::screenShowsThePictureWhereTheWindowIs()
{
    QFETCH(QRect, video);
    QFETCH(QRect, above);
    BlueWindow topLevel;
    QWidget* target = &topLevel;
    // A rectangle at the origin means the top-level window itself is the target; any other makes a
    // child there.
    if (video.topLeft() != QPoint(0, 0)) {
        target = new QWidget(&topLevel);
        target->setGeometry(video);
    }
    if (above.isValid()) {
        // Created after the video child, so it is stacked above it; the parent deletes both.
        auto* const panel = new BlueWindow;
        panel->setParent(&topLevel);
        panel->setAttribute(Qt::WA_OpaquePaintEvent);
        panel->setGeometry(above);
    }
    QVERIFY(ShowWindow(topLevel, QSize(400, 300)));
    // The first row needs the window at the picture's size, 352x288, so that the video rectangle
    // covers all of it.
    if (target == &topLevel)
        topLevel.resize(video.size());
    QtVideoRender render;
    QCOMPARE(render.Init(0, target, 352, 288, true), 0);
    QCOMPARE(RenderBarsOnOtherThread(render, ColourBarPicture(352, 288), 352, 288), 0);
    QTRY_VERIFY(ShowsColourBars(OnScreen(topLevel).copy(video)));
    const QImage screen = OnScreen(topLevel);
    if (target != &topLevel) {
        // One pixel diagonally outside the corners. QRect::right() is the last column inside, so
        // for x 40 and width 176 it is 215, and column 216 belongs to the parent.
        QVERIFY(IsColour(screen, video.left() - 1, video.top() - 1, kBlue));
        QVERIFY(IsColour(screen, video.right() + 1, video.bottom() + 1, kBlue));
    }
    if (above.isValid())
        QVERIFY(IsColour(screen, above.center().x(), above.center().y(), kBlue));
}

void tst_VideoRender::hiddenWindowConvertsNothingUntilShown_data()
{
    QTest::addColumn<bool>("pageSwitched");
    QTest::newRow("window hidden") << false;
    QTest::newRow("another page shown") << true;
}

void tst_VideoRender::hiddenWindowConvertsNothingUntilShown()
{
    QFETCH(bool, pageSwitched);
    QStackedWidget pages;
    QWidget* const target = new QWidget;
    pages.addWidget(target);
    pages.addWidget(new QWidget);
    QVERIFY(ShowWindow(pages, QSize(352, 288)));
    QtVideoRender render;
    QCOMPARE(render.Init(0, target, 352, 288, true), 0);
    // The callback runs for each picture drawn, so the counter shows when the first one has been
    // drawn, before the window is hidden.
    render.SetDrawCallback(CountConverted, 0);
    g_converted = 0;
    const std::vector<uchar> picture = ColourBarPicture(352, 288);
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 352, 288), 0);
    QTRY_COMPARE(g_converted, 1);

    if (pageSwitched)
        pages.setCurrentIndex(1);
    else
        target->hide();
    // Inside the yellow bar of the top half: a picture taken while hidden would show all yellow.
    const VideoRect yellowBar{48, 8, 84, 136};
    // A picture for a hidden window is still accepted with 0; the checks below show that it was
    // not taken.
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 352, 288, &yellowBar), 0);

    if (pageSwitched)
        pages.setCurrentIndex(0);
    else
        target->show();
    QVERIFY(QTest::qWaitForWindowExposed(&pages));
    // Bars here mean the picture from before hiding is still the one shown.
    QVERIFY(ShowsColourBars(Grab(*target)));
    // The first picture after the window shows again is drawn.
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 352, 288, &yellowBar), 0);
    // Column 176 lies outside the yellow bar (44 to 87), so yellow there can only come from the
    // stretched region.
    QTRY_VERIFY(IsColour(Grab(*target), 176, 144, kYellow));
}

void tst_VideoRender::overlaysAreDrawnOverThePicture_data()
{
    QTest::addColumn<bool>("callback");
    QTest::newRow("outline and drawing callback: converted as each picture comes") << true;
    QTest::newRow("outline alone: converted as the window paints") << false;
}

// Checked on screen, in the window's backing store, where the paint writes the picture.
void tst_VideoRender::overlaysAreDrawnOverThePicture()
{
    QFETCH(bool, callback);
    QWidget target;
    QVERIFY(ShowWindow(target, QSize(352, 288)));
    QtVideoRender render;
    QCOMPARE(render.Init(0, &target, 352, 288, true), 0);
    // Outline with corners (10, 20) and (120, 100); the points checked below lie on its four
    // edges.
    render.SetDrawRect(true, 10, 20, 120, 100);
    if (callback)
        render.SetDrawCallback(DrawRedSquare, 77);
    // The row with the callback runs first and leaves 77 here; without the reset the row that
    // expects 0 would fail.
    g_drawUser = 0;
    QCOMPARE(RenderBarsOnOtherThread(render, ColourBarPicture(352, 288), 352, 288), 0);
    QTRY_VERIFY(IsColour(OnScreen(target), 10, 60, kGreen));
    const QImage shown = OnScreen(target);
    QCOMPARE(IsColour(shown, 205, 205, kRed), callback);
    QCOMPARE(g_drawUser, callback ? 77L : 0L);
    QVERIFY(IsColour(shown, 120, 60, kGreen)); // right edge
    QVERIFY(IsColour(shown, 60, 20, kGreen));  // top edge
    QVERIFY(IsColour(shown, 60, 100, kGreen)); // bottom edge
    // Twelve pixels inside the left edge, still in the first bar (columns 0 to 43): the rectangle
    // is an outline and is not filled.
    QVERIFY(IsColour(shown, 22, 60, ColourBars::BarColour(0)));

    render.SetDrawRect(false, 10, 20, 120, 100);
    QCOMPARE(RenderBarsOnOtherThread(render, ColourBarPicture(352, 288), 352, 288), 0);
    // The point where the left edge was shows the first bar again once a picture comes without the
    // outline.
    QTRY_VERIFY(IsColour(OnScreen(target), 10, 60, ColourBars::BarColour(0)));
}

void tst_VideoRender::windowShowsItsOwnContentWithoutVideo()
{
    BlueWindow target;
    QVERIFY(ShowWindow(target, QSize(160, 120)));
    // Held by pointer so that the renderer can be destroyed while its window lives on.
    auto render = std::make_unique<QtVideoRender>();
    QCOMPARE(render->Init(0, &target, 352, 288, true), 0);
    // Binding alone changes nothing: until the first picture the window paints its own content.
    QVERIFY(IsColour(Grab(target), 80, 60, kBlue));
    QCOMPARE(RenderBarsOnOtherThread(*render, ColourBarPicture(352, 288), 352, 288), 0);
    QTRY_VERIFY(ShowsColourBars(Grab(target)));
    render.reset();
    QVERIFY(IsColour(Grab(target), 80, 60, kBlue));
}

void tst_VideoRender::windowBackgroundComesBackAfterVideo_data()
{
    QTest::addColumn<bool>("ownOpaquePaint");
    QTest::newRow("window leaves its background to Qt") << false;
    QTest::newRow("window paints every pixel itself") << true;
}

// Over a picture Qt skips the window's background; without video the window is as it was.
void tst_VideoRender::windowBackgroundComesBackAfterVideo()
{
    QFETCH(bool, ownOpaquePaint);
    QWidget target;
    target.setAutoFillBackground(true);
    QPalette palette = target.palette();
    palette.setColor(QPalette::Window, Qt::yellow);
    target.setPalette(palette);
    // Set before Init, so the renderer meets the window in the state it must later give back.
    target.setAttribute(Qt::WA_OpaquePaintEvent, ownOpaquePaint);
    QVERIFY(ShowWindow(target, QSize(160, 120)));
    auto render = std::make_unique<QtVideoRender>();
    QCOMPARE(render->Init(0, &target, 352, 288, true), 0);
    QCOMPARE(RenderBarsOnOtherThread(*render, ColourBarPicture(352, 288), 352, 288), 0);
    QTRY_VERIFY(ShowsColourBars(Grab(target)));
    // Holds in both rows while a picture is shown, whatever the window had set itself.
    QVERIFY(target.testAttribute(Qt::WA_OpaquePaintEvent));
    render.reset();
    QCOMPARE(target.testAttribute(Qt::WA_OpaquePaintEvent), ownOpaquePaint);
    // With the opaque attribute set Qt does not fill the background, and this plain widget paints
    // nothing, so its colour is checked only in the other row.
    if (!ownOpaquePaint)
        QVERIFY(IsColour(Grab(target), 80, 60, kYellow));
}

void tst_VideoRender::bindingNeedsAWindow()
{
    QWidget target;
    QtVideoRender render;
    // With neither a window handle nor a widget Init fails, whichever value the last argument has;
    // a handle alone is enough when that argument is false.
    QCOMPARE(render.Init(0, nullptr, 352, 288, true), -1);
    QCOMPARE(render.Init(0, nullptr, 352, 288, false), -1);
    QCOMPARE(render.Init(target.winId(), nullptr, 352, 288, false), 0);
    QImageRender images;
    QCOMPARE(images.Init(0, nullptr, 352, 288, true), -1);
}

void tst_VideoRender::unusablePicturesAreNotDrawn()
{
    const std::vector<uchar> picture = ColourBarPicture(64, 48);
    const I420Picture planes = I420Picture::FromPacked(picture.data(), 64, 48);
    QtVideoRender render;
    QCOMPARE(RenderBars(render, picture, 64, 48), -1); // not bound yet
    QWidget target;
    QVERIFY(ShowWindow(target, QSize(64, 48)));
    QCOMPARE(render.Init(0, &target, 64, 48, true), 0);
    // A missing plane or a zero width is passed over with 0, while an unbound renderer and an
    // empty source region give -1.
    QCOMPARE(render.Render(nullptr, planes.u, planes.v, 64, 48, nullptr), 0);
    QCOMPARE(render.Render(planes.y, planes.u, planes.v, 0, 48, nullptr), 0);
    // The right edge, 20, lies left of the left edge, 40, so the region has no area.
    const VideoRect empty{40, 10, 20, 30};
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 64, 48, &empty), -1);
}

void tst_VideoRender::imageRenderHandsOutEachPicture()
{
    ImageSink sink;
    QImageRender render;
    QCOMPARE(render.Init(0, &sink, 353, 289, true), 0);
    QCOMPARE(render.Redraw(), -1); // nothing to send yet
    const std::vector<uchar> picture = ColourBarPicture(353, 289);
    QCOMPARE(RenderBarsOnOtherThread(render, picture, 353, 289), 0);
    QTRY_COMPARE(sink.images.size(), 1);
    // Kept to check its format and size; the copy in the sink is looked at again after a smaller
    // picture has come.
    const QImage first = sink.images.first();
    QCOMPARE(first.size(), QSize(353, 289));
    QCOMPARE(first.format(), QImage::Format_RGB888);
    QVERIFY(ShowsColourBars(first));
    int width = 0;
    int height = 0;
    render.GetVideoSize(&width, &height);
    QCOMPARE(QSize(width, height), QSize(353, 289));

    // The next picture is a new image: the one the receiver keeps is never written again.
    QCOMPARE(RenderBarsOnOtherThread(render, ColourBarPicture(176, 144), 176, 144), 0);
    QTRY_COMPARE(sink.images.size(), 2);
    QCOMPARE(sink.images.at(1).size(), QSize(176, 144));
    QVERIFY(ShowsColourBars(sink.images.first()));

    // Redraw sends the last picture again as a further image, so the count goes from 2 to 3.
    QCOMPARE(render.Redraw(), 0);
    QTRY_COMPARE(sink.images.size(), 3);
    // Release hands out a null image, which tells the receiver that there is no picture any more.
    QCOMPARE(render.Release(), 0);
    QTRY_COMPARE(sink.images.size(), 4);
    QVERIFY(sink.images.last().isNull());
}

// Pictures rendered on the GUI thread are converted on the pool, many at once when they come in
// a burst; one converted late never replaces a newer one, so the last image handed out is the
// last picture's.
void tst_VideoRender::burstOnTheGuiThreadEndsWithItsLastPicture()
{
    constexpr int kPictures = 60;
    ImageSink sink;
    QImageRender render;
    QCOMPARE(render.Init(0, &sink, 352, 288, true), 0);
    const std::vector<uchar> picture = ColourBarPicture(352, 288);
    // This loop runs no events on the GUI thread, so the pictures pile up faster than they can be
    // handed out.
    for (int index = 0; index < kPictures - 1; ++index)
        QCOMPARE(RenderBars(render, picture, 352, 288), 0);
    // The last one shows only the yellow bar, stretched over the whole image.
    const VideoRect yellowBar{48, 8, 84, 136};
    QCOMPARE(RenderBars(render, picture, 352, 288, &yellowBar), 0);
    // Waits for the conversions only; handing the images out still needs the event loop, which the
    // next check runs. The number of images is not checked, since a late one may be dropped.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(60000));
    // Point (300, 250) is outside the yellow bar of a whole picture, so yellow there identifies
    // the last one.
    QTRY_VERIFY(!sink.images.isEmpty() && IsColour(sink.images.last(), 300, 250, kYellow));
    QVERIFY(IsColour(sink.images.last(), 2, 2, kYellow));
}

// The two test bodies below may follow this line because their slots are declared in the class;
// the moc include needs only the class definition before it.
QTEST_MAIN(tst_VideoRender)
#include "tst_videorender.moc"

void tst_VideoRender::windowsSharingARepaintBatchAreEachRepainted()
{
    constexpr int kWindows = 4;
    // Declared before the renderers that hold its address, so it is destroyed after them.
    CRepaintBatch batch;
    std::array<QWidget, kWindows> targets;
    std::array<PaintCounter, kWindows> counters;
    std::vector<std::unique_ptr<QtVideoRender>> renders;
    for (int index = 0; index < kWindows; ++index) {
        QVERIFY(ShowWindow(targets[index], QSize(176, 144)));
        renders.push_back(std::make_unique<QtVideoRender>(&batch));
        QCOMPARE(renders.back()->Init(0, &targets[index], 176, 144, true), 0);
        // Installed after the window is shown and bound, so paints before this point are not
        // counted.
        targets[index].installEventFilter(&counters[index]);
    }
    const std::vector<uchar> picture = ColourBarPicture(176, 144);
    // One thread renders for all four windows in a row, so their repaint requests can gather in
    // the shared batch.
    OnOtherThread([&]() {
        for (const auto& render : renders)
            RenderBars(*render, picture, 176, 144);
    });
    for (int index = 0; index < kWindows; ++index) {
        // Checked before Grab, which makes the widget paint and would raise the count by itself.
        // Each window has its own counter, so a repaint of one cannot stand in for another.
        QTRY_VERIFY(counters[index].paints > 0);
        QVERIFY(ShowsColourBars(Grab(targets[index])));
    }
}

void tst_VideoRender::rendererGoneBeforeItsBatchIsServedIsSkipped()
{
    CRepaintBatch batch;
    QWidget kept;
    QWidget dropped;
    QVERIFY(ShowWindow(kept, QSize(176, 144)));
    QVERIFY(ShowWindow(dropped, QSize(176, 144)));
    QtVideoRender keptRender(&batch);
    auto droppedRender = std::make_unique<QtVideoRender>(&batch);
    QCOMPARE(keptRender.Init(0, &kept, 176, 144, true), 0);
    QCOMPARE(droppedRender->Init(0, &dropped, 176, 144, true), 0);
    PaintCounter counter;
    kept.installEventFilter(&counter);
    const std::vector<uchar> picture = ColourBarPicture(176, 144);
    // Both ask for a repaint; the GUI thread runs no event before one of them is gone.
    OnOtherThread([&]() {
        // The renderer about to go asks first, so its request is in the batch ahead of the kept
        // one's.
        RenderBars(*droppedRender, picture, 176, 144);
        RenderBars(keptRender, picture, 176, 144);
    });
    // Destroyed before the event loop runs again; serving the batch must pass over it and still
    // reach the renderer that is left.
    droppedRender.reset();
    QTRY_VERIFY(counter.paints > 0);
    QVERIFY(ShowsColourBars(Grab(kept)));
}
