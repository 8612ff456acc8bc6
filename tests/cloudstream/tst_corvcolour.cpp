// Colour adjustment and the converters of the player's renderers, on exact-size buffers with
// guard bytes, for every small width and one wider than 4096 pixels.
#include "ColorAdjust.h"
#include "ColorConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Checks the I420 converters and the in-place luma and chroma adjustments against expected values
// that are either calculated here or listed in small case tables. A Picture supplies samples that
// vary by position and also tells which chroma sample belongs to a pixel, so converted output can
// be compared pixel by pixel with its source. The converter tests share one list of sizes and
// write into a Guarded buffer, whose tail is inspected or compared after the call. The adjustment
// tests fill planes, change them in place and compare every sample. The hue tables that the wide
// chroma test reads for its formula are themselves checked at the end.
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 64;

// An output buffer with guard bytes behind its end.
struct Guarded
{
    // The usable area starts out holding the guard value too, not just the 64 bytes behind it, so
    // a byte the converter leaves alone still reads 0xA5.
    explicit Guarded(size_t size)
        : size(size)
        , bytes(size + kGuardBytes, kGuard)
    {
    }
    uint8_t* data() { return bytes.data(); }
    // Looks only at the bytes from size on; whether the usable area was written correctly is for
    // the caller to compare.
    bool GuardIntact() const
    {
        for (size_t i = size; i < bytes.size(); ++i)
            if (bytes[i] != kGuard)
                return false;
        return true;
    }
    size_t size;
    std::vector<uint8_t> bytes;
};

// An I420 picture whose samples vary by position, exact in size.
struct Picture
{
    // Chroma dimensions round down, so a 5x3 picture has a 2x1 chroma plane, and a width or height
    // of 1 leaves both chroma planes empty. v takes its length from u, which therefore has to be
    // declared before it.
    Picture(int width, int height)
        : width(width)
        , height(height)
        , y(static_cast<size_t>(width) * height)
        , u(static_cast<size_t>(width / 2) * (height / 2))
        , v(u.size())
    {
        // The remainders keep the samples inside a byte without wrapping: luma runs from 16 to
        // 235, U from 40 to 219 and V from 31 to 200. The different steps and ranges make swapped
        // planes or shifted positions show up as wrong values.
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = static_cast<uint8_t>(16 + (i * 7) % 220);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(40 + (i * 5) % 180);
            v[i] = static_cast<uint8_t>(200 - (i * 3) % 170);
        }
    }
    uint8_t U(int x, int row) const { return Chroma(u, x, row); }
    uint8_t V(int x, int row) const { return Chroma(v, x, row); }
    // Gives the chroma sample a pixel is expected to use. An odd last column or row has no sample
    // of its own and borrows the last one: at width 5, x = 4 gives index 2, clamped to 1.
    uint8_t Chroma(const std::vector<uint8_t>& plane, int x, int row) const
    {
        const int cw = width / 2;
        const int ch = height / 2;
        // Without this the clamps would yield index -1 into an empty plane; 128 is neutral, so
        // such pictures are expected to come out grey.
        if (cw == 0 || ch == 0)
            return 128;
        return plane[static_cast<size_t>(std::min(row / 2, ch - 1)) * cw + std::min(x / 2, cw - 1)];
    }
    int width;
    int height;
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

// BT.601 limited range in floating point, as a reference for the fixed-point converter.
void ReferenceBgr(int y, int u, int v, int bgr[3])
{
    // Luma below 16 counts as black. At the other end, 235 gives 1.164 * 219 = 254.9, which rounds
    // to 255.
    const double yy = 1.164 * std::max(y - 16, 0);
    // Index 2 is red and index 0 is blue, matching the byte order of a BGR pixel in memory, so the
    // caller can compare channel by channel.
    bgr[2] = static_cast<int>(std::lround(std::clamp(yy + 1.602 * (v - 128), 0.0, 255.0)));
    bgr[1] = static_cast<int>(std::lround(std::clamp(yy - 0.393 * (u - 128) - 0.816 * (v - 128), 0.0, 255.0)));
    bgr[0] = static_cast<int>(std::lround(std::clamp(yy + 2.025 * (u - 128), 0.0, 255.0)));
}

struct Size
{
    int width;
    int height;
};

// Widths 1 to 40 with four heights cover odd sizes, empty chroma planes and rows of many different
// lengths. The two wide sizes add one even and one odd width. No size may appear twice, because
// the test names are built from it.
std::vector<Size> ConverterSizes()
{
    std::vector<Size> sizes;
    for (int width = 1; width <= 40; ++width)
        for (int height : {1, 2, 3, 6})
            sizes.push_back({width, height});
    sizes.push_back({4100, 3});
    sizes.push_back({4101, 2});
    return sizes;
}

class ConverterTest : public ::testing::TestWithParam<Size>
{};

TEST_P(ConverterTest, Bgr24CoversEveryPixelBottomUpAndNothingBeyond)
{
    const Picture p(GetParam().width, GetParam().height);
    Guarded out(static_cast<size_t>(p.width) * p.height * 3);
    I420ToBgr24(p.y.data(), p.u.data(), p.v.data(), out.data(), p.width, p.height);
    ASSERT_TRUE(out.GuardIntact());
    for (int row = 0; row < p.height; ++row)
        for (int x = 0; x < p.width; ++x) {
            // Picture row 0 is the last row in memory. In a 5x3 picture, the pixel at x 2 of row 0
            // starts at byte (2 * 5 + 2) * 3 = 36. Rows are packed without padding, even when
            // width * 3 is not a multiple of four.
            const uint8_t* bgr = out.data() + (static_cast<size_t>(p.height - 1 - row) * p.width + x) * 3;
            int expected[3] = {};
            ReferenceBgr(p.y[static_cast<size_t>(row) * p.width + x], p.U(x, row), p.V(x, row), expected);
            // The tolerance of 3 absorbs the rounding differences between the fixed-point result
            // and the floating-point reference.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(bgr[c], expected[c], 3) << "x " << x << " row " << row << " channel " << c;
        }
}

TEST_P(ConverterTest, PackedFormsPairPixelsWithTheirChromaAndStayInTheRow)
{
    const Picture p(GetParam().width, GetParam().height);
    const int pitch = p.width * 2;
    for (const bool uyvy : {true, false}) {
        // Each row's bytes beyond width x 2 (the pitch is exact) belong to the next row: filled
        // with the guard so a converter writing past its row shows.
        Guarded out(static_cast<size_t>(pitch) * p.height);
        std::memset(out.data(), kGuard, out.bytes.size());
        OverlayPlanes planes;
        planes.planes[0] = out.data();
        planes.pitches[0] = pitch;
        (uyvy ? I420ToUYVY : I420ToYUY2)(p.y.data(), p.u.data(), p.v.data(), planes, p.width, p.height);
        ASSERT_TRUE(out.GuardIntact());
        for (int row = 0; row < p.height; ++row)
            for (int x = 0; x < p.width; ++x) {
                // Two pixels share four bytes, so x / 2 selects the group and x % 2 the luma
                // inside it. UYVY orders them U, Y0, V, Y1; YUY2 orders them Y0, U, Y1, V.
                const uint8_t* pair = out.data() + static_cast<size_t>(row) * pitch + (x / 2) * 4;
                const uint8_t luma = uyvy ? pair[x % 2 ? 3 : 1] : pair[x % 2 ? 2 : 0];
                const uint8_t chroma = uyvy ? pair[0] : pair[1];
                ASSERT_EQ(luma, p.y[static_cast<size_t>(row) * p.width + x]);
                ASSERT_EQ(chroma, p.U(x, row));
                // V is compared only at the second pixel of a pair. With an odd width the last
                // pixel has just two bytes, its luma and U; at width 5 these are bytes 8 and 9 of
                // a 10-byte row, and the place for V would already be in the next row.
                if (x % 2)
                    ASSERT_EQ(uyvy ? pair[2] : pair[3], p.V(x, row));
            }
    }
}

// The overlay pads rows and places planes as it likes: each plane here has its own pitch and
// lies apart from the others, the gaps and row ends filled with the guard.
TEST_P(ConverterTest, Yv12PutsEachPlaneWhereTheLayoutSays)
{
    const Picture p(GetParam().width, GetParam().height);
    const int cw = p.width / 2;
    const int ch = p.height / 2;
    // The three paddings differ, so using one plane's pitch for another puts rows in the wrong
    // place.
    const int pitches[3] = {p.width + 3, cw + 5, cw + 7};
    const int rows[3] = {p.height, ch, ch};
    size_t offsets[3] = {};
    size_t size = 0;
    for (int plane = 0; plane < 3; ++plane) {
        // Each plane starts 11 bytes after the end of the one before. For 5x3 the pitches are 8, 7
        // and 9, the offsets 11, 46 and 64, and the total size 73.
        offsets[plane] = size + 11;
        size = offsets[plane] + static_cast<size_t>(pitches[plane]) * rows[plane];
    }
    Guarded out(size);
    std::memset(out.data(), kGuard, out.bytes.size());
    OverlayPlanes planes;
    for (int plane = 0; plane < 3; ++plane) {
        planes.planes[plane] = out.data() + offsets[plane];
        planes.pitches[plane] = pitches[plane];
    }
    I420ToYV12(p.y.data(), p.u.data(), p.v.data(), planes, p.width, p.height);

    // Y, V, U, each followed by the width its row holds in the picture.
    const std::vector<uint8_t>* sources[3] = {&p.y, &p.v, &p.u};
    const int widths[3] = {p.width, cw, cw};
    // The expected image covers the whole buffer, guard tail included, so a single comparison
    // checks the samples, the row padding, the gaps between planes and the bytes behind the end.
    // Planes of zero width are skipped and stay pure guard.
    std::vector<uint8_t> expected(out.bytes.size(), kGuard);
    for (int plane = 0; plane < 3; ++plane)
        for (int row = 0; row < rows[plane] && widths[plane] > 0; ++row)
            std::memcpy(expected.data() + offsets[plane] + static_cast<size_t>(row) * pitches[plane],
                        sources[plane]->data() + static_cast<size_t>(row) * widths[plane],
                        static_cast<size_t>(widths[plane]));
    // Where the first wrong byte lies; the buffer's end when there is none.
    const size_t firstWrong = static_cast<size_t>(
        std::mismatch(out.bytes.begin(), out.bytes.end(), expected.begin()).first - out.bytes.begin());
    EXPECT_EQ(firstWrong, out.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Widths, ConverterTest, ::testing::ValuesIn(ConverterSizes()),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             // Produces names such as 5x3, which gtest needs to be unique within
                             // the suite.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

struct GreyCase
{
    uint8_t y;
    uint8_t expected;
};

class Bgr24GreyTest : public ::testing::TestWithParam<GreyCase>
{};

TEST_P(Bgr24GreyTest, LimitedRangeEndsBecomeBlackAndWhite)
{
    // Both chroma planes are the same neutral buffer, leaving luma alone to decide the result. The
    // output is prefilled with 7, which is neither expected value, so a byte that was not written
    // fails as well.
    std::vector<uint8_t> y(16 * 2, GetParam().y);
    std::vector<uint8_t> chroma(8, 128);
    std::vector<uint8_t> out(16 * 2 * 3, 7);
    I420ToBgr24(y.data(), chroma.data(), chroma.data(), out.data(), 16, 2);
    for (uint8_t byte : out)
        ASSERT_EQ(byte, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ends, Bgr24GreyTest,
                         ::testing::Values(GreyCase{16, 0}, GreyCase{0, 0}, GreyCase{235, 255}, GreyCase{255, 255}));

// The gain counts in 128ths and the offset is added afterwards: gain 64 turns 200 into 100, and
// gain 128 with offset 64 turns 100 into 164.
struct LumaCase
{
    int gain;
    int offset;
    uint8_t in;
    uint8_t out;
};

class LumaTest : public ::testing::TestWithParam<LumaCase>
{};

TEST_P(LumaTest, GainAndOffsetClampToByte)
{
    const LumaCase& c = GetParam();
    // The length 37 is not a multiple of 8 or 16, so a loop working in such blocks also has a
    // remainder to handle.
    std::vector<uint8_t> y(37, c.in);
    AdjustLuma(y.data(), static_cast<int>(y.size()), c.gain, c.offset);
    for (uint8_t sample : y)
        ASSERT_EQ(sample, c.out);
}

// Brightness 80 stores offset 64; contrast 32 stores gain 64; 64 stores the neutral values.
INSTANTIATE_TEST_SUITE_P(Settings, LumaTest,
                         ::testing::Values(LumaCase{128, 64, 100, 164}, LumaCase{128, 64, 200, 255},
                                           LumaCase{64, 0, 200, 100}, LumaCase{128, 0, 77, 77},
                                           LumaCase{128, -256, 200, 0}, LumaCase{256, 0, 200, 255}));

// Hue is in degrees and saturation in 64ths, so 64 keeps the colour strength, 0 gives neutral 128
// and 128 doubles the distance from 128. For example U 200 is 72 above neutral, doubles to 144 and
// clamps from 272 to 255.
struct ChromaCase
{
    int hue;
    int saturation;
    uint8_t u;
    uint8_t v;
    uint8_t uOut;
    uint8_t vOut;
};

class ChromaTest : public ::testing::TestWithParam<ChromaCase>
{};

TEST_P(ChromaTest, RotatesAndScalesEveryPair)
{
    const ChromaCase& c = GetParam();
    // A stride wider than the width: the bytes beyond each row are not chroma and stay.
    constexpr int kWidth = 5;
    constexpr int kStride = 8;
    constexpr int kHeight = 3;
    // The filler 1 is not an expected output of any case, so a change to the bytes between width
    // and stride is noticed.
    std::vector<uint8_t> u(kStride * kHeight, 1);
    std::vector<uint8_t> v(kStride * kHeight, 1);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kWidth; ++x) {
            u[row * kStride + x] = c.u;
            v[row * kStride + x] = c.v;
        }
    AdjustChroma(u.data(), v.data(), kStride, kWidth, kHeight, c.hue, c.saturation);
    for (int row = 0; row < kHeight; ++row)
        for (int x = 0; x < kStride; ++x) {
            ASSERT_EQ(u[row * kStride + x], x < kWidth ? c.uOut : 1);
            ASSERT_EQ(v[row * kStride + x], x < kWidth ? c.vOut : 1);
        }
}

// Hue setting 128 stores 180 degrees; out-of-range hues clamp to the table's ends.
INSTANTIATE_TEST_SUITE_P(Settings, ChromaTest,
                         ::testing::Values(ChromaCase{0, 0, 30, 220, 128, 128}, ChromaCase{180, 64, 168, 128, 88, 128},
                                           ChromaCase{0, 64, 90, 170, 90, 170}, ChromaCase{0, 128, 200, 60, 255, 0},
                                           ChromaCase{900, 64, 168, 128, 88, 128}));

// Wide rows go eight pairs at a time: every sample of every row must still follow the formula.
TEST(ChromaWide, EveryPairFollowsTheFormulaAcrossWholeAndPartialSteps)
{
    // 37 is four steps of eight pairs plus a rest of five. The stride equals the width, so every
    // index in the planes is a sample and one flat loop can check them all.
    constexpr int kWidth = 37;
    constexpr int kHeight = 3;
    for (const int hue : {-180, -97, 0, 45, 180}) {
        for (const int saturation : {0, 64, 128}) {
            std::vector<uint8_t> u(kWidth * kHeight);
            std::vector<uint8_t> v(u.size());
            for (size_t i = 0; i < u.size(); ++i) {
                // The conversion to a byte wraps on purpose, spreading samples over the whole
                // range so that both signs of distance from 128 and both clamps can occur.
                u[i] = static_cast<uint8_t>(i * 37 + 5);
                v[i] = static_cast<uint8_t>(255 - i * 11);
            }
            // The adjustment overwrites its input, so the formula needs these copies of the
            // original samples.
            const std::vector<uint8_t> u0 = u;
            const std::vector<uint8_t> v0 = v;
            AdjustChroma(u.data(), v.data(), kWidth, kWidth, kHeight, hue, saturation);
            // The tables start at -180 degrees, hence the shift: hue -180 is entry 0 and hue 180
            // is entry 360.
            const int c = GetHueTables().cosine[hue + 180];
            const int s = GetHueTables().sine[hue + 180];
            for (size_t i = 0; i < u.size(); ++i) {
                const int du = u0[i] - 128;
                const int dv = v0[i] - 128;
                // Each product is shifted before the sum, and this order matters because a right
                // shift rounds negatives down: products of -1 and 1 give -1 + 0 = -1, while
                // shifting their sum would give 0. For hue 180, saturation 64 and U 168 with V
                // 128, 40 * -127 >> 7 is -40, so U becomes 88.
                const int uExpected = std::clamp(((((du * c) >> 7) + ((dv * s) >> 7)) * saturation >> 6) + 128, 0, 255);
                const int vExpected = std::clamp(((((dv * c) >> 7) - ((du * s) >> 7)) * saturation >> 6) + 128, 0, 255);
                ASSERT_EQ(u[i], uExpected) << "hue " << hue << " saturation " << saturation << " at " << i;
                ASSERT_EQ(v[i], vExpected) << "hue " << hue << " saturation " << saturation << " at " << i;
            }
        }
    }
}

TEST(HueTables, FilledOnceAlikeForThreadsThatRaceToTheFirstUse)
{
    std::vector<const HueTables*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // The vector already has its final size and each thread writes only its own element, so no
    // lock is needed. All threads must be joined before the elements are read.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetHueTables(); });
    for (std::thread& thread : threads)
        thread.join();
    // Equal addresses show that every caller got the same table object, not merely equal contents.
    for (const HueTables* tables : seen)
        ASSERT_EQ(tables, seen[0]);
    // Entry 180 is hue 0, where the cosine is 128, the tables' scale for 1.0; this is why the
    // formulas shift products by 7.
    EXPECT_EQ(seen[0]->cosine[180], 128);
    EXPECT_EQ(seen[0]->sine[180], 0);
    // The angle constant is a little below pi, so the extremes truncate to 127.
    EXPECT_EQ(seen[0]->sine[270], 127);
    EXPECT_EQ(seen[0]->sine[90], -127);
    EXPECT_EQ(seen[0]->cosine[0], -127);
    EXPECT_EQ(seen[0]->cosine[360], -127);
}

} // namespace
