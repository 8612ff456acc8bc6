// The player's video renderers against a private Xvfb: XVideo is refused there (no adaptor), the
// XImage renderer draws colour bars that read back at the window's size.
// gtest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "DDOffscreenRender.h"
#include "GDIRender.h"
#include "TestPictures.h"
#include "TestXServer.h"

#include <memory>
#include <sstream>
#include <vector>

namespace {

// Most tests run one path: create a window on the X server shared by the suite, open a renderer on
// it, split an I420 colour-bar picture into planes for the renderer to draw, then read pixels back
// from the window. Tests that expect no drawing look for the untouched background colour instead.
// The YV12 layout test needs no server: it converts into an in-memory image and compares every
// pixel's samples with the source.
constexpr int kTolerance = 10;
// Windows are created with this background, so a pixel that still reads exactly this value has not
// been drawn on.
constexpr unsigned long kBackground = 0x336699;

class RenderTest : public ::testing::Test
{
protected:
    // Runs once per suite, and BarsTest inherits it, so that suite gets a server of its own. The
    // result of Start() is kept for SetUp() to check before each test.
    static void SetUpTestSuite()
    {
        s_server = new TestXServer;
        s_started = s_server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    // A fatal failure here makes gtest skip the test body, so no test uses a server that did not
    // start.
    void SetUp() override { ASSERT_TRUE(s_started) << s_server->error(); }

    TestXServer& x() { return *s_server; }

    // Expects packed I420: Y, then U, then V, with no row padding and half sizes rounded down. For
    // 33x17, Y takes 561 bytes, U starts at 561 and V at 561 + 16 * 8 = 689.
    int Draw(VideoRender& render, const std::vector<uint8_t>& picture, int width, int height)
    {
        const uint8_t* y = picture.data();
        const uint8_t* u = y + static_cast<size_t>(width) * height;
        const uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
        return render.Draw(y, u, v, width, height);
    }

    // Each bar's middle, halfway down the window, reads back as the bar's colour.
    std::string BarsMismatch(Window window, int width, int height, bool reversed)
    {
        std::ostringstream out;
        for (int bar = 0; bar < TestColourBars::kBars; ++bar) {
            // Multiplying before dividing leaves a single rounding, at the end, so the sample
            // stays at the bar's centre even when the bars do not divide the width evenly.
            const int px = (2 * bar + 1) * width / (2 * TestColourBars::kBars);
            const unsigned long got = x().PixelAt(window, px, height / 2);
            if (!ColoursNear(static_cast<uint32_t>(got), TestColourBars::Rgb(bar, reversed), kTolerance))
                out << "bar " << bar << " at x " << px << ": " << std::hex << got << " expected "
                    << TestColourBars::Rgb(bar, reversed) << std::dec << "; ";
        }
        return out.str();
    }

    static TestXServer* s_server;
    static bool s_started;
};

TestXServer* RenderTest::s_server = nullptr;
bool RenderTest::s_started = false;

TEST_F(RenderTest, XVideoWithoutAdaptorRefusesTheOpen)
{
    const Window window = x().CreateWindow(320, 240, kBackground);
    DDOffscreenRender render;
    EXPECT_EQ(render.Open(1, window, 352, 288), -4);
}

// An XVideo image of YV12 as the X server's textured-video adaptor lays it out: the size rounded
// up to even, Y rows padded to 4 bytes, then V and U with their rows padded to 4 bytes too, so a
// chroma row is longer than half a Y row whenever half the width is 2 modulo 4.
struct ServerYv12Image
{
    // For 100x6 the Y pitch is 100 and the chroma pitch 52 (50 rounded up to 4), so V starts at
    // 600, U at 600 + 52 * 3 = 756, and the whole takes 912 bytes. The image points into this
    // object's own arrays, so a copy's image would still refer to the original.
    ServerYv12Image(int width, int height)
    {
        const int evenWidth = (width + 1) & ~1;
        const int evenHeight = (height + 1) & ~1;
        pitches[0] = (evenWidth + 3) & ~3;
        pitches[1] = pitches[2] = ((evenWidth / 2) + 3) & ~3;
        offsets[1] = pitches[0] * evenHeight;
        offsets[2] = offsets[1] + pitches[1] * (evenHeight / 2);
        bytes.assign(static_cast<size_t>(offsets[2] + pitches[2] * (evenHeight / 2)), 0);
        image.id = DDOffscreenRender::kFourCcYv12;
        image.width = evenWidth;
        image.height = evenHeight;
        image.data_size = static_cast<int>(bytes.size());
        image.num_planes = 3;
        image.pitches = pitches;
        image.offsets = offsets;
        // Taken only after assign() has sized the vector, since a reallocation would leave the
        // pointer dangling.
        image.data = reinterpret_cast<char*>(bytes.data());
    }
    // The sample of a plane that the server reads for pixel (x, row).
    uint8_t At(int plane, int x, int row) const
    {
        // Chroma is halved in both directions: at 100x6, pixel (5, 3) reads plane 1 at 600 + 1 *
        // 52 + 2 = 654.
        const int shift = plane == 0 ? 0 : 1;
        return bytes[static_cast<size_t>(offsets[plane] + (row >> shift) * pitches[plane] + (x >> shift))];
    }

    int pitches[3] = {};
    int offsets[3] = {};
    std::vector<uint8_t> bytes;
    XvImage image{};
};

class Yv12ImageTest : public ::testing::TestWithParam<int>
{};

TEST_P(Yv12ImageTest, EveryPixelReadsItsOwnSamplesThroughTheImageLayout)
{
    const int width = GetParam();
    const int height = 6;
    const std::vector<uint8_t> bars = TestColourBars::I420(width, height);
    const uint8_t* y = bars.data();
    const uint8_t* u = y + static_cast<size_t>(width) * height;
    const uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    ServerYv12Image server(width, height);
    I420ToYV12(y, u, v, DDOffscreenRender::ImagePlanes(server.image), width, height);
    std::ostringstream wrong;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            // The source chroma rows are packed, so the step is width / 2 here, not the image's
            // pitch.
            const size_t chroma = static_cast<size_t>(row / 2) * (width / 2) + x / 2;
            // V comes before U, because YV12 stores them in the opposite order to I420.
            const int expected[3] = {y[static_cast<size_t>(row) * width + x], v[chroma], u[chroma]};
            // The length check only keeps the message short; the first mismatch is always
            // recorded, so the test still fails.
            for (int plane = 0; plane < 3; ++plane)
                if (server.At(plane, x, row) != expected[plane] && wrong.tellp() < 200)
                    wrong << "plane " << plane << " at " << x << "," << row << "; ";
        }
    EXPECT_EQ(wrong.str(), "");
}

// Half of 100 and of 1900 is 2 modulo 4: the chroma rows are padded. 352 and 64 are not.
INSTANTIATE_TEST_SUITE_P(Widths, Yv12ImageTest, ::testing::Values(100, 1900, 352, 64, 2));

struct BarsCase
{
    int windowWidth;
    int windowHeight;
    int pictureWidth;
    int pictureHeight;
};

class BarsTest : public RenderTest, public ::testing::WithParamInterface<BarsCase>
{};

TEST_P(BarsTest, BarsReadBackStretchedOverTheWindow)
{
    const BarsCase& c = GetParam();
    const Window window = x().CreateWindow(c.windowWidth, c.windowHeight, kBackground);
    GDIRender render;
    // Open gets 352x288 whatever the case's picture size, so Draw has to follow the size it is
    // given.
    ASSERT_EQ(render.Open(1, window, 352, 288), 0);
    ASSERT_EQ(Draw(render, TestColourBars::I420(c.pictureWidth, c.pictureHeight), c.pictureWidth, c.pictureHeight), 0);
    EXPECT_EQ(BarsMismatch(window, c.windowWidth, c.windowHeight, false), "");
}

// The cases cover enlarging, shrinking, a changed aspect ratio, and odd sizes for both window and
// picture.
INSTANTIATE_TEST_SUITE_P(Sizes, BarsTest,
                         ::testing::Values(BarsCase{320, 240, 352, 288}, BarsCase{704, 576, 352, 288},
                                           BarsCase{640, 360, 1280, 720}, BarsCase{161, 97, 33, 17}));

TEST_F(RenderTest, ResizedWindowIsFilledAtItsNewSize)
{
    const Window window = x().CreateWindow(320, 240, kBackground);
    GDIRender render;
    render.Open(1, window, 352, 288);
    const std::vector<uint8_t> bars = TestColourBars::I420(352, 288);
    ASSERT_EQ(Draw(render, bars, 352, 288), 0);
    // Only the window changes between the two draws. The last bar's centre now lies beyond the old
    // width of 320, so drawing at the old size would fail.
    x().Resize(window, 800, 200);
    ASSERT_EQ(Draw(render, bars, 352, 288), 0);
    EXPECT_EQ(BarsMismatch(window, 800, 200, false), "");
}

TEST_F(RenderTest, PictureSizeChangeFrom720pTo1080pDrawsTheNewPicture)
{
    const Window window = x().CreateWindow(480, 270, kBackground);
    GDIRender render;
    render.Open(1, window, 352, 288);
    ASSERT_EQ(Draw(render, TestColourBars::I420(1280, 720), 1280, 720), 0);
    ASSERT_EQ(BarsMismatch(window, 480, 270, false), "");
    // The bars are reversed so that the first picture left on screen is not taken for the second.
    // The I420 data also grows from 1382400 to 3110400 bytes.
    ASSERT_EQ(Draw(render, TestColourBars::I420(1920, 1080, true), 1920, 1080), 0);
    EXPECT_EQ(BarsMismatch(window, 480, 270, true), "");
}

TEST_F(RenderTest, UnmappedWindowIsNotDrawn)
{
    const Window window = x().CreateWindow(320, 240, kBackground, false);
    GDIRender render;
    render.Open(1, window, 352, 288);
    // Skipping the draw counts as success: 0, not the -1 of a destroyed window.
    EXPECT_EQ(Draw(render, TestColourBars::I420(352, 288), 352, 288), 0);
    // Events must be selected before mapping, or the Expose could be missed and the loop below
    // would block forever.
    XSelectInput(x().display(), window, StructureNotifyMask | ExposureMask);
    XMapWindow(x().display(), window);
    XEvent event{};
    do
        XWindowEvent(x().display(), window, ExposureMask, &event);
    while (event.type != Expose);
    EXPECT_EQ(x().PixelAt(window, 20, 120), kBackground);
}

TEST_F(RenderTest, WindowOnePixelWideIsNotDrawn)
{
    const Window window = x().CreateWindow(1, 240, kBackground);
    GDIRender render;
    render.Open(1, window, 352, 288);
    EXPECT_EQ(Draw(render, TestColourBars::I420(352, 288), 352, 288), 0);
    EXPECT_EQ(x().PixelAt(window, 0, 120), kBackground);
}

TEST_F(RenderTest, DestroyedWindowFailsTheDrawWithoutEndingTheProcess)
{
    const Window window = x().CreateWindow(320, 240, kBackground);
    GDIRender render;
    render.Open(1, window, 352, 288);
    const std::vector<uint8_t> bars = TestColourBars::I420(352, 288);
    ASSERT_EQ(Draw(render, bars, 352, 288), 0);
    XDestroyWindow(x().display(), window);
    // Makes the server carry out the destroy before the next draw; until then the request may
    // still sit in Xlib's buffer.
    XSync(x().display(), False);
    // Xlib's default error handler exits the process on an error such as BadWindow, so getting a
    // return value at all is part of what is tested.
    EXPECT_EQ(Draw(render, bars, 352, 288), -1);
}

} // namespace
