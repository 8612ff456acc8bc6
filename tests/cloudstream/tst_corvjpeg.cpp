// Snapshots through Corv_Stream_ConvertToJPG, decoded back with libavformat and libavcodec.
#include "CorvanePullStream.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each frame DecodeJpeg receives overwrites the size and planes, while frames goes on counting. A
// file that cannot be opened leaves zeros and an empty buffer, so the tests see a failed decode as
// wrong values.
struct DecodedPicture
{
    int width = 0;
    int height = 0;
    int frames = 0;
    std::vector<uint8_t> i420;
};

// Smooth gradients with a few edges, as a camera picture has.
std::vector<uint8_t> TestPicture(int width, int height)
{
    // Y plane plus two quarter-size chroma planes, packed without padding: 640x480 gives 460800
    // bytes. Width and height must be even, or the chroma planes do not fit this sum.
    std::vector<uint8_t> picture(static_cast<size_t>(width) * height * 3 / 2, 0);
    // The gradient adds at most 218 and the 80x60 checkerboard 20, so luma peaks at 16 + 218 + 20
    // = 254 and the cast to a byte does not wrap.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(16 + (x + y) * 219 / (width + height) +
                                                                               ((x / 80 + y / 60) % 2) * 20);
    uint8_t* u = picture.data() + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(width) * height / 4;
    // U rises from 64 towards 191 across the picture and V falls from 192 towards 65 down it, so
    // swapped or shifted chroma planes would lower the PSNR.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x) {
            u[y * (width / 2) + x] = static_cast<uint8_t>(64 + x * 128 / (width / 2));
            v[y * (width / 2) + x] = static_cast<uint8_t>(192 - y * 128 / (height / 2));
        }
    return picture;
}

DecodedPicture DecodeJpeg(const std::string& path)
{
    DecodedPicture out;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return out;
    avformat_find_stream_info(format, nullptr);
    const AVCodec* decoder = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[0]->codecpar);
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes frames until the decoder asks for more input or reports its end. Planes 1 and 2 are
    // read at half size, which holds for 4:2:0 pictures.
    auto drain = [&] {
        while (avcodec_receive_frame(codec, frame) == 0) {
            ++out.frames;
            out.width = frame->width;
            out.height = frame->height;
            out.i420.clear();
            for (int plane = 0; plane < 3; ++plane) {
                const int w = plane == 0 ? frame->width : frame->width / 2;
                const int h = plane == 0 ? frame->height : frame->height / 2;
                // Copied row by row because linesize may exceed the visible width; the padding
                // would shift the bytes against the packed original.
                for (int y = 0; y < h; ++y)
                    out.i420.insert(out.i420.end(), frame->data[plane] + y * frame->linesize[plane],
                                    frame->data[plane] + y * frame->linesize[plane] + w);
            }
        }
    };
    while (av_read_frame(format, packet) == 0) {
        avcodec_send_packet(codec, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet puts the decoder into draining, so a frame it still holds back comes out in
    // the last drain call.
    avcodec_send_packet(codec, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return out;
}

// Peak signal-to-noise ratio in dB over all bytes, luma and chroma alike. Needs a non-empty a and
// a b at least as long. The 30 dB asked for below means a mean squared error of about 65.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    double squared = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        squared += d * d;
    }
    const double mse = squared / static_cast<double>(a.size());
    // Equal buffers have no error to divide by, so they get a fixed high value.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

class CorvJpeg : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the folder's name over the X's, so this must be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/corvjpeg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string dir_;
};

TEST_F(CorvJpeg, PictureBecomesOneJpegOfItsSizeNearTheOriginal)
{
    const std::vector<uint8_t> picture = TestPicture(640, 480);
    const std::string path = dir_ + "/shot.jpg";
    ASSERT_TRUE(Corv_Stream_ConvertToJPG(picture.data(), 640, 480, path.c_str()));
    const DecodedPicture decoded = DecodeJpeg(path);
    EXPECT_EQ(decoded.frames, 1);
    EXPECT_EQ(decoded.width, 640);
    EXPECT_EQ(decoded.height, 480);
    // Must stop the test on a mismatch, since Psnr indexes the second buffer by the first one's
    // length.
    ASSERT_EQ(decoded.i420.size(), picture.size());
    EXPECT_GE(Psnr(decoded.i420, picture), 30.0);
}

TEST_F(CorvJpeg, OverwritingALargerFileLeavesOnlyTheNewPicture)
{
    const std::string path = dir_ + "/shot.jpg";
    const std::vector<uint8_t> large = TestPicture(1280, 720);
    ASSERT_TRUE(Corv_Stream_ConvertToJPG(large.data(), 1280, 720, path.c_str()));
    const std::vector<uint8_t> small = TestPicture(64, 48);
    ASSERT_TRUE(Corv_Stream_ConvertToJPG(small.data(), 64, 48, path.c_str()));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<uint8_t> bytes(1 << 20);
    // Shrinks the 1 MiB buffer to what fread returned, so the last two elements are the last bytes
    // read.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // Keeps size() - 2 below from wrapping round on an empty or one-byte file.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xFF);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xD9) << "the file ends with the new picture's end marker";
    EXPECT_EQ(DecodeJpeg(path).width, 64);
}

TEST_F(CorvJpeg, UnwritablePathGivesFalseAndItsMessage)
{
    const std::vector<uint8_t> picture = TestPicture(64, 48);
    // The folder is not created, so opening the file fails whatever rights the test runs with.
    const std::string path = dir_ + "/missing-folder/shot.jpg";
    testing::internal::CaptureStdout();
    const bool written = Corv_Stream_ConvertToJPG(picture.data(), 64, 48, path.c_str());
    // Ends the capture before the first expectation; the message is looked for on standard output,
    // not standard error.
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(written);
    EXPECT_NE(printed.find("Couldn't open output file"), std::string::npos) << printed;
}

struct SizeCase
{
    int width;
    int height;
};

class CorvJpegSize : public CorvJpeg, public ::testing::WithParamInterface<SizeCase>
{
};

// The buffer holds exactly an odd picture's bytes, so a chroma read past it would show under ASan.
TEST_P(CorvJpegSize, RefusedWithoutWritingAFile)
{
    const SizeCase c = GetParam();
    // For 33x33 this is 1089 * 3 / 2 = 1633 bytes, while chroma planes rounded up to 17x17 would
    // need 1667. Sizes of zero or below get 16 bytes, as a negative one cast to size_t would ask
    // for a huge buffer.
    const size_t bytes = c.width > 0 && c.height > 0 ? static_cast<size_t>(c.width) * c.height * 3 / 2 : 16;
    const std::vector<uint8_t> picture(bytes, 128);
    const std::string path = dir_ + "/shot.jpg";
    EXPECT_FALSE(Corv_Stream_ConvertToJPG(picture.data(), c.width, c.height, path.c_str()));
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// Odd width, odd height, zero width, negative height, and both sides odd.
INSTANTIATE_TEST_SUITE_P(Sizes, CorvJpegSize,
                         ::testing::Values(SizeCase{641, 480}, SizeCase{640, 481}, SizeCase{0, 480},
                                           SizeCase{640, -2}, SizeCase{33, 33}));

} // namespace
