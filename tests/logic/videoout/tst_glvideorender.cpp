// The hardware renderer on a private Xvfb with Mesa: what it shows is read back from the X server
// and compared with the software path's conversion of the same picture.
#include "CI420Scaler.h"
#include "CVideoWidget.h"
#include "CWndInfo.h"
#include "GLVideoRender.h"
#include "GraphicsHardware.h"
#include "I420Picture.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "TestPictures.h"
#include "VideoSurfaceProperty.h"
#include "WndEntry_t.h"
#include "XServerTestMain.h"

#include <QPainter>
#include <QScreen>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(RendererChoice)

namespace {

constexpr int kTolerance = 10;
// Output pixels this close to a colour change may differ between the two paths' filters; a
// stretched picture widens the change by a chroma sample's width in the output.
int g_edgeMargin_px = 3;

QImage Grab(QWidget* window)
{
    return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage SoftwareConversion(const std::vector<uint8_t>& frame, int width, int height, const VideoRect* source,
                          QSize output)
{
    CI420Scaler scaler;
    QImage image(output, QImage::Format_RGB32);
    const I420Picture picture = I420Picture::FromPacked(frame.data(), width, height);
    return scaler.Convert(picture, source, image) ? image : QImage();
}

// Whether the pixel lies within the margin of a colour change of the reference image.
bool NearEdge(const QImage& reference, int x, int y)
{
    const QRgb centre = reference.pixel(x, y);
    for (int dy = -g_edgeMargin_px; dy <= g_edgeMargin_px; ++dy)
        for (int dx = -g_edgeMargin_px; dx <= g_edgeMargin_px; ++dx) {
            const int px = x + dx;
            const int py = y + dy;
            if (px < 0 || py < 0 || px >= reference.width() || py >= reference.height())
                return true;
            if (!ColoursNear(reference.pixel(px, py) & 0xFFFFFF, centre & 0xFFFFFF, kTolerance))
                return true;
        }
    return false;
}

// Pixels away from colour changes that differ by more than the tolerance.
int DifferingPixels(const QImage& drawn, const QImage& reference)
{
    int differing = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x)
            if (!NearEdge(reference, x, y) &&
                !ColoursNear(drawn.pixel(x, y) & 0xFFFFFF, reference.pixel(x, y) & 0xFFFFFF, kTolerance))
                ++differing;
    return differing;
}

std::vector<uint8_t> SolidPicture(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    const qint64 luma = qint64(width) * height;
    const qint64 chroma = qint64(I420Picture::ChromaWidth(width)) * I420Picture::ChromaHeight(height);
    std::vector<uint8_t> frame(static_cast<size_t>(luma + 2 * chroma), y);
    std::fill(frame.begin() + luma, frame.begin() + luma + chroma, u);
    std::fill(frame.begin() + luma + chroma, frame.end(), v);
    return frame;
}

void FillCallback(QPainter* painter, long user)
{
    painter->fillRect(QRect(200, 150, 40, 30), QColor::fromRgb(static_cast<QRgb>(user)));
}

} // namespace

class TestGLVideoRender : public QObject
{
    Q_OBJECT

private:
    struct Bound
    {
        std::unique_ptr<QMyLabel> window;
        std::unique_ptr<GLVideoRender> render;
    };

    static Bound Bind(QSize size)
    {
        Bound bound;
        bound.window = std::make_unique<QMyLabel>();
        bound.window->resize(size);
        bound.window->show();
        if (!QTest::qWaitForWindowExposed(bound.window.get()))
            return Bound();
        bound.render = std::make_unique<GLVideoRender>();
        if (bound.render->Init(0, bound.window.get(), size.width(), size.height(), true) != 0)
            return Bound();
        return bound;
    }

    // Renders and waits until the picture was drawn and the server shows it.
    static bool Show(Bound& bound, const std::vector<uint8_t>& frame, int width, int height, const VideoRect* source)
    {
        const quint64 before = bound.render->DrawnPictures();
        const I420Picture picture = I420Picture::FromPacked(frame.data(), width, height);
        if (bound.render->Render(picture.y, picture.u, picture.v, width, height, source) != 0)
            return false;
        return QTest::qWaitFor([&]() { return bound.render->DrawnPictures() > before; }, 10000);
    }

private slots:
    void matchesSoftwarePixels_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("output");
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<QRect>("source");
        QTest::newRow("whole, same size") << QSize(352, 288) << QSize(352, 288) << false << QRect();
        QTest::newRow("whole, shrunk") << QSize(704, 576) << QSize(352, 288) << false << QRect();
        QTest::newRow("whole, stretched") << QSize(176, 144) << QSize(400, 300) << false << QRect();
        QTest::newRow("source part") << QSize(704, 576) << QSize(352, 288) << true << QRect(176, 100, 352, 288);
    }

    void matchesSoftwarePixels()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, output);
        QFETCH(bool, withSource);
        QFETCH(QRect, source);
        Bound bound = Bind(output);
        QVERIFY(bound.render);
        const std::vector<uint8_t> bars = TestColourBars::I420(picture.width(), picture.height());
        const VideoRect part{source.left(), source.top(), source.right() + 1, source.bottom() + 1};
        const VideoRect* const sourcePart = withSource ? &part : nullptr;
        QVERIFY(Show(bound, bars, picture.width(), picture.height(), sourcePart));
        const QImage reference = SoftwareConversion(bars, picture.width(), picture.height(), sourcePart, output);
        g_edgeMargin_px = 2 + (2 * output.width() + picture.width() - 1) / picture.width();
        QVERIFY(!reference.isNull());
        const QImage drawn = Grab(bound.window.get());
        QCOMPARE(DifferingPixels(drawn, reference), 0);
        // The bars themselves, not only agreement: the first and last bars' colours.
        if (!withSource) {
            QVERIFY(ColoursNear(drawn.pixel(output.width() / 16, output.height() / 2) & 0xFFFFFF,
                                TestColourBars::Rgb(0), kTolerance));
            QVERIFY(ColoursNear(drawn.pixel(output.width() * 15 / 16, output.height() / 2) & 0xFFFFFF,
                                TestColourBars::Rgb(7), kTolerance));
        }
    }

    void drawsOverlayAndCallback()
    {
        Bound bound = Bind(QSize(352, 288));
        QVERIFY(bound.render);
        bound.render->SetDrawRect(true, 20, 30, 120, 90);
        bound.render->SetDrawCallback(&FillCallback, long(0xFF0000FF));
        const std::vector<uint8_t> black = SolidPicture(352, 288, 16, 128, 128);
        QVERIFY(Show(bound, black, 352, 288, nullptr));
        QImage drawn;
        auto greenNear = [&](int x, int y) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const QRgb pixel = drawn.pixel(x + dx, y + dy);
                    if (qGreen(pixel) > 100 && qRed(pixel) < 60 && qBlue(pixel) < 60)
                        return true;
                }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT((drawn = Grab(bound.window.get()), greenNear(20, 60)), 10000);
        QVERIFY(greenNear(70, 90));
        QVERIFY(greenNear(120, 40));
        // Inside the outline the video shows.
        QVERIFY(ColoursNear(drawn.pixel(70, 60) & 0xFFFFFF, 0x000000, kTolerance));
        QVERIFY(ColoursNear(drawn.pixel(220, 165) & 0xFFFFFF, 0x0000FF, kTolerance));

        // Switched off, the next picture is drawn without them.
        bound.render->SetDrawRect(false, 0, 0, 0, 0);
        bound.render->SetDrawCallback(nullptr, 0);
        QVERIFY(Show(bound, black, 352, 288, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(
            (drawn = Grab(bound.window.get()), ColoursNear(drawn.pixel(220, 165) & 0xFFFFFF, 0x000000, kTolerance)),
            10000);
        QVERIFY(!greenNear(20, 60));
    }

    void followsSizeChangesMidStream()
    {
        Bound bound = Bind(QSize(320, 240));
        QVERIFY(bound.render);
        const std::vector<uint8_t> bars = TestColourBars::I420(352, 288);
        QVERIFY(Show(bound, bars, 352, 288, nullptr));
        // A new picture size: new textures, the whole new picture fills the window.
        const std::vector<uint8_t> red = SolidPicture(704, 576, 81, 90, 240);
        QVERIFY(Show(bound, red, 704, 576, nullptr));
        QImage drawn;
        QTRY_VERIFY_WITH_TIMEOUT(
            (drawn = Grab(bound.window.get()), ColoursNear(drawn.pixel(10, 10) & 0xFFFFFF, 0xFF0000, kTolerance) &&
                                                   ColoursNear(drawn.pixel(310, 230) & 0xFFFFFF, 0xFF0000, kTolerance)),
            10000);
        // A new window size: the next picture fills it.
        bound.window->resize(480, 360);
        int width = 0;
        int height = 0;
        QTRY_VERIFY((bound.render->GetVideoSize(&width, &height), width == 480 && height == 360));
        QVERIFY(Show(bound, bars, 352, 288, nullptr));
        const QImage reference = SoftwareConversion(bars, 352, 288, nullptr, QSize(480, 360));
        g_edgeMargin_px = 5;
        QTRY_VERIFY_WITH_TIMEOUT((drawn = Grab(bound.window.get()), DifferingPixels(drawn, reference) == 0), 10000);
    }

    void movedToAnotherTopLevelDrawsThere()
    {
        QWidget first;
        QWidget second;
        first.resize(200, 160);
        second.setGeometry(400, 300, 200, 160);
        auto* window = new QMyLabel(&first);
        window->setGeometry(0, 0, 176, 144);
        first.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        Bound bound;
        bound.render = std::make_unique<GLVideoRender>();
        QCOMPARE(bound.render->Init(0, window, 176, 144, true), 0);
        const std::vector<uint8_t> bars = TestColourBars::I420(176, 144);
        QVERIFY(Show(bound, bars, 176, 144, nullptr));
        // Its native window is made anew under the other top-level window: the old one goes
        // with its drawing surface, and the next picture is drawn into the new one.
        window->setParent(&second);
        window->setGeometry(0, 0, 176, 144);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const std::vector<uint8_t> red = SolidPicture(176, 144, 81, 90, 240);
        QTRY_VERIFY_WITH_TIMEOUT(Show(bound, red, 176, 144, nullptr), 10000);
        QImage drawn;
        QTRY_VERIFY_WITH_TIMEOUT(
            (drawn = Grab(window), ColoursNear(drawn.pixel(88, 72) & 0xFFFFFF, 0xFF0000, kTolerance)), 10000);
        bound.render.reset();
    }

    void hiddenWindowDropsPictures()
    {
        Bound bound = Bind(QSize(176, 144));
        QVERIFY(bound.render);
        const std::vector<uint8_t> bars = TestColourBars::I420(176, 144);
        QVERIFY(Show(bound, bars, 176, 144, nullptr));
        bound.window->hide();
        const std::vector<uint8_t> red = SolidPicture(176, 144, 81, 90, 240);
        const I420Picture picture = I420Picture::FromPacked(red.data(), 176, 144);
        QCOMPARE(bound.render->Render(picture.y, picture.u, picture.v, 176, 144, nullptr), 0);
        // Shown again, the window gets the last picture drawn, not the one handed in while hidden.
        bound.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(bound.window.get()));
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = Grab(bound.window.get()),
                                  ColoursNear(shown.pixel(5, 72) & 0xFFFFFF, TestColourBars::Rgb(0), kTolerance) &&
                                      ColoursNear(shown.pixel(170, 72) & 0xFFFFFF, TestColourBars::Rgb(7), kTolerance)),
                                 10000);
    }

    // A window's next renderer (a tour's next channel) maps its drawing window with its first
    // picture: until then the window shows its own content, not the previous renderer's last
    // picture, which the screen still holds where a new window is mapped undrawn.
    void nextRendererShowsNothingOldBeforeItsFirstPicture()
    {
        Bound bound = Bind(QSize(176, 144));
        QVERIFY(bound.render);
        QVERIFY(Show(bound, TestColourBars::I420(176, 144), 176, 144, nullptr));
        bound.render = std::make_unique<GLVideoRender>();
        QCOMPARE(bound.render->Init(0, bound.window.get(), 176, 144, true), 0);
        const auto showsBars = [&]() {
            const QImage shown = Grab(bound.window.get());
            return ColoursNear(shown.pixel(5, 72) & 0xFFFFFF, TestColourBars::Rgb(0), kTolerance) ||
                   ColoursNear(shown.pixel(170, 72) & 0xFFFFFF, TestColourBars::Rgb(7), kTolerance);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!showsBars(), 10000);
        const std::vector<uint8_t> red = SolidPicture(176, 144, 81, 90, 240);
        QVERIFY(Show(bound, red, 176, 144, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT(
            ColoursNear(Grab(bound.window.get()).pixel(88, 72) & 0xFFFFFF, 0xFF0000, kTolerance), 10000);
    }

    // The mark of a recording window stays visible over the picture the hardware draws, whether
    // the recording started before the renderer bound or after.
    void recordMarkShowsOverHardwareVideo_data()
    {
        QTest::addColumn<bool>("recordFirst");
        QTest::newRow("recording, then video") << true;
        QTest::newRow("video, then recording") << false;
    }

    void recordMarkShowsOverHardwareVideo()
    {
        QFETCH(bool, recordFirst);
        CVideoWidget cell(0, nullptr);
        cell.resize(352, 288);
        cell.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cell));
        if (recordFirst)
            emit cell.sig_setBtnCheck(BTN_LOCAL_RECORD, true);
        QMyLabel* const label = cell.SubWidget()->Label();
        Bound bound;
        bound.render = std::make_unique<GLVideoRender>();
        QCOMPARE(bound.render->Init(0, label, label->width(), label->height(), true), 0);
        const std::vector<uint8_t> blue = SolidPicture(352, 288, 41, 240, 110);
        QVERIFY(Show(bound, blue, 352, 288, nullptr));
        if (!recordFirst)
            emit cell.sig_setBtnCheck(BTN_LOCAL_RECORD, true);
        const auto* mark = cell.findChild<QLabel*>(QStringLiteral("recordMark"));
        QVERIFY(mark);
        const QRect area(mark->mapTo(&cell, QPoint(0, 0)), mark->size());
        auto markRed = [&](const QImage& shown) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QRgb pixel = shown.pixel(x, y);
                    if (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) < 80)
                        return true;
                }
            return false;
        };
        QImage shown;
        QTRY_VERIFY_WITH_TIMEOUT(
            (shown = Grab(&cell), ColoursNear(shown.pixel(area.right() + 40, area.bottom() + 40) & 0xFFFFFF, 0x0000FF,
                                              kTolerance) && markRed(shown)),
            10000);
        // Stopped, the mark goes and the video shows in its place.
        emit cell.sig_setBtnCheck(BTN_LOCAL_RECORD, false);
        QVERIFY(Show(bound, blue, 352, 288, nullptr));
        QTRY_VERIFY_WITH_TIMEOUT((shown = Grab(&cell), !markRed(shown)), 10000);
        bound.render.reset();
    }

    void labelPaintingOffOnlyUnderHardwareVideo()
    {
        QMyLabel label;
        label.resize(200, 150);
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        // No hardware renderer: the software one paints through the label, which keeps painting.
        label.SetRefreshEnabled(false);
        QVERIFY(label.updatesEnabled());
        {
            GLVideoRender render;
            QCOMPARE(render.Init(0, &label, 200, 150, true), 0);
            QVERIFY(!label.updatesEnabled());
            label.SetRefreshEnabled(true);
            QVERIFY(label.updatesEnabled());
            label.SetRefreshEnabled(false);
            QVERIFY(!label.updatesEnabled());
        }
        // The renderer gone, the label paints its own content again.
        QVERIFY(label.updatesEnabled());
    }

    // A grid of windows opened and closed together while the others draw, as "Open all" and
    // "Close all" do: every window's context is made, drawn with and destroyed on its own thread
    // while the other windows' threads draw.
    void manyWindowsOpenAndCloseWhileDrawing()
    {
        constexpr int kWindows = 16;
        const int cycles = qEnvironmentVariableIntValue("WELO_GL_CYCLES") > 0 ? qEnvironmentVariableIntValue("WELO_GL_CYCLES") : 10;
        QWidget grid;
        grid.resize(640, 480);
        std::vector<std::unique_ptr<QMyLabel>> windows;
        for (int i = 0; i < kWindows; ++i) {
            windows.push_back(std::make_unique<QMyLabel>(&grid));
            windows.back()->setGeometry((i % 4) * 160, (i / 4) * 120, 160, 120);
        }
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const std::vector<uint8_t> bars = TestColourBars::I420(352, 288);
        const I420Picture picture = I420Picture::FromPacked(bars.data(), 352, 288);
        std::vector<std::unique_ptr<GLVideoRender>> renders(kWindows);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            for (int i = 0; i < kWindows; ++i) {
                renders[i] = std::make_unique<GLVideoRender>();
                QCOMPARE(renders[i]->Init(0, windows[i].get(), 160, 120, true), 0);
                renders[i]->Render(picture.y, picture.u, picture.v, 352, 288, nullptr);
            }
            for (int frame = 0; frame < 6; ++frame) {
                for (auto& render : renders)
                    render->Render(picture.y, picture.u, picture.v, 352, 288, nullptr);
                // The grid lays its windows out again as their number changes.
                const int side = frame % 2 ? 160 : 120;
                for (int i = 0; i < kWindows; ++i)
                    windows[i]->setGeometry((i % 4) * side, (i / 4) * side * 3 / 4, side, side * 3 / 4);
                QCoreApplication::processEvents();
            }
            for (int i = 0; i < kWindows; ++i) {
                // The others go on drawing while one closes.
                for (int j = i + 1; j < kWindows; ++j)
                    renders[j]->Render(picture.y, picture.u, picture.v, 352, 288, nullptr);
                renders[i].reset();
            }
        }
    }

    // Xvfb's OpenGL is Mesa drawing in software: "auto" takes the software renderer there,
    // "gpu" the hardware one all the same.
    void autoWantsGraphicsHardware_data()
    {
        QTest::addColumn<RendererChoice>("choice");
        QTest::addColumn<bool>("hardware");
        QTest::newRow("auto") << RendererChoice::Auto << false;
        QTest::newRow("gpu") << RendererChoice::Gpu << true;
        QTest::newRow("software") << RendererChoice::Software << false;
    }

    void autoWantsGraphicsHardware()
    {
        QFETCH(RendererChoice, choice);
        QFETCH(bool, hardware);
        QVERIFY2(IsSoftwareRasteriser(OpenGLRendererName()), qPrintable(OpenGLRendererName()));
        QVERIFY(!DrawsOnGraphicsHardware());
        QMyLabel window;
        window.resize(176, 144);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        WndEntry_t* entry = new WndEntry_t(&window, WND_KIND_LIVE);
        {
            CWndInfo info(entry, 1000, 60000, choice);
            QVERIFY(info.Resize(176, 144) == 0);
            info.Play();
            const std::vector<uint8_t> bars = TestColourBars::I420(176, 144);
            QVERIFY(info.InputFrame(bars.data(), static_cast<int>(bars.size())));
            QCOMPARE(window.property(kHardwareVideoProperty).toBool(), hardware);
            QImage shown;
            QTRY_VERIFY_WITH_TIMEOUT((shown = Grab(&window),
                                      ColoursNear(shown.pixel(5, 70) & 0xFFFFFF, TestColourBars::Rgb(0), kTolerance)),
                                     10000);
        }
        WndEntryRelease(entry);
    }

    void renderWithoutBindingFails()
    {
        GLVideoRender render;
        const std::vector<uint8_t> bars = TestColourBars::I420(176, 144);
        const I420Picture picture = I420Picture::FromPacked(bars.data(), 176, 144);
        QCOMPARE(render.Render(picture.y, picture.u, picture.v, 176, 144, nullptr), -1);
        QCOMPARE(render.Render(nullptr, picture.u, picture.v, 176, 144, nullptr), 0);
        QCOMPARE(render.Init(0, nullptr, 176, 144, true), GLVideoRender::kNoWindow);
    }
};

int main(int argc, char** argv)
{
    return RunOnPrivateXServer<TestGLVideoRender>(argc, argv);
}

#include "tst_glvideorender.moc"
