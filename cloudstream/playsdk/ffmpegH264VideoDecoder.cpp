#include "ffmpegH264VideoDecoder.h"

#include "ConfigRecords.h"
#include "PlaySdkLogTag.h"
#include "SdkLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
#include <libavutil/hwcontext.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

static_assert(ffmpegH264VideoDecoder::ThreadType(kEncTypeH264, true) == FF_THREAD_SLICE &&
                  ffmpegH264VideoDecoder::ThreadType(kEncTypeH264, false) == (FF_THREAD_FRAME | FF_THREAD_SLICE),
              "thread types as FFmpeg numbers them");

namespace {

constexpr const char* kHardwareDevice = "qsv";
// A send that keeps asking to be repeated after every picture was taken is given up.
constexpr int kMaxResends = 16;

// Opening any decoder of the process, because the device context and its pixel format are shared.
std::mutex g_openLock;
// The shared hardware device context and its guard (taken inside g_openLock, never around it).
std::mutex g_deviceLock;
AVBufferRef* g_hardwareDevice = nullptr;
std::atomic<int> g_hardwarePixelFormat{AV_PIX_FMT_NONE};

AVPixelFormat GetHwFormat(AVCodecContext*, const AVPixelFormat* formats)
{
    const int wanted = g_hardwarePixelFormat.load();
    for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format) {
        if (*format == wanted)
            return *format;
    }
    std::fprintf(stderr, "Failed to get HW surface format.\n");
    return AV_PIX_FMT_NONE;
}

std::string ErrorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof(text));
    return text;
}

int PictureBytes(int width, int height)
{
    return width * height * 3 / 2;
}

constexpr int kH264NalSei = 6;
constexpr int kH265NalPrefixSei = 39;

// Appends the SEI units of a key frame's prefix (Annex B) to packet, each behind its 4-byte length.
void AppendSeiUnits(const uint8_t* prefix, int length, int codec, std::vector<uint8_t>& packet)
{
    const int seiType = codec == kEncTypeH265 ? kH265NalPrefixSei : kH264NalSei;
    int unit = -1;
    const auto append = [&](int end) {
        // The zeros in front of the next start code are none of the unit's: a NAL unit ends with
        // its stop bit.
        while (end > unit && prefix[end - 1] == 0)
            --end;
        if (unit < 0 || end <= unit || NalUnitType(prefix + unit, codec) != seiType)
            return;
        const uint32_t bytes = static_cast<uint32_t>(end - unit);
        for (int shift = 24; shift >= 0; shift -= 8)
            packet.push_back(static_cast<uint8_t>(bytes >> shift));
        packet.insert(packet.end(), prefix + unit, prefix + end);
    };
    for (int i = 0; i + 3 <= length; ++i) {
        if (prefix[i] != 0 || prefix[i + 1] != 0 || prefix[i + 2] != 1)
            continue;
        append(i);
        unit = i + 3;
        i += 2;
    }
    append(length);
}

// A parameter set's bytes without the zeros of a following start code: a NAL unit ends with its
// stop bit.
int SetBytes(const uint8_t* set, int length)
{
    while (length > 0 && set[length - 1] == 0)
        --length;
    return length;
}

// True when each of the parameter sets of sets (in prefix) has its bytes among those of among
// (in amongPrefix).
bool SetsAmong(const uint8_t* prefix, const ParamSetTable& sets, const uint8_t* amongPrefix,
               const ParamSetTable& among)
{
    for (int i = 0; i < sets.count; ++i) {
        const uint8_t* set = prefix + sets.position[i];
        const int bytes = SetBytes(set, sets.length[i]);
        bool found = false;
        for (int k = 0; k < among.count && !found; ++k) {
            const uint8_t* other = amongPrefix + among.position[k];
            found = SetBytes(other, among.length[k]) == bytes &&
                    std::memcmp(other, set, static_cast<size_t>(bytes)) == 0;
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

ffmpegH264VideoDecoder::ffmpegH264VideoDecoder(bool hardware)
    : m_hardware(hardware)
{
}

ffmpegH264VideoDecoder::~ffmpegH264VideoDecoder()
{
    ffclean();
    av_packet_free(&m_packet);
}

void ffmpegH264VideoDecoder::ffclean()
{
    SdkLog(1, kPlaySdkLogTag, "ffclean");
    m_draining = false;
    m_fed = false;
    avcodec_free_context(&m_context); // frees the extradata too
    av_frame_free(&m_frame);
    av_frame_free(&m_transfer);
    sws_freeContext(m_scaler);
    m_scaler = nullptr;
    {
        // Open decoders keep their own references; the next hardware opening makes a new device.
        std::lock_guard<std::mutex> lock(g_deviceLock);
        av_buffer_unref(&g_hardwareDevice);
    }
    SdkLog(3, kPlaySdkLogTag, "avcodec_close ok");
}

int ffmpegH264VideoDecoder::reset(int codec)
{
    ffclean();
    return Open(codec);
}

int ffmpegH264VideoDecoder::Open(int codec)
{
    m_codec = codec;
    if (m_prefix.empty())
        return 0;
    std::lock_guard<std::mutex> lock(g_openLock);
    const char* failure = nullptr;
    const int result = OpenOrFail(codec, failure);
    if (failure) {
        SdkLog(4, kPlaySdkLogTag, "%s", failure);
        ffclean();
    }
    return result;
}

int ffmpegH264VideoDecoder::OpenOrFail(int codec, const char*& failure)
{
    const AVHWDeviceType deviceType = av_hwdevice_find_type_by_name(kHardwareDevice);
    if (m_hardware && deviceType == AV_HWDEVICE_TYPE_NONE) {
        SdkLog(4, kPlaySdkLogTag, "av_hwdevice_find_type_by_name error!!!");
        return kOpenFailed;
    }
    const AVCodec* decoder = avcodec_find_decoder(codec == kEncTypeH265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!decoder) {
        failure = "avcodec_find_decoder_by_name error";
        return kOpenFailed;
    }
    if (m_hardware) {
        for (int i = 0;; ++i) {
            const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
            if (!config) {
                failure = "avcodec_get_hw_config error";
                return kOpenFailed;
            }
            if ((config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX) && config->device_type == deviceType) {
                g_hardwarePixelFormat.store(config->pix_fmt);
                break;
            }
        }
    }
    m_context = avcodec_alloc_context3(decoder);
    uint8_t record[kConfigRecordBytes] = {};
    int recordBytes = 0;
    const int built = codec == kEncTypeH265
                          ? BuildHevcConfig(m_prefix.data(), m_table, record, kConfigRecordBytes, recordBytes)
                          : BuildAvcConfig(m_prefix.data(), m_table, record, kConfigRecordBytes, recordBytes);
    if (built == 0) {
        m_context->extradata =
            static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(recordBytes) + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(m_context->extradata, record, static_cast<size_t>(recordBytes));
        m_context->extradata_size = recordBytes;
    }
    m_frame = av_frame_alloc();
    m_transfer = av_frame_alloc();
    if (m_hardware) {
        std::lock_guard<std::mutex> lock(g_deviceLock);
        if (!g_hardwareDevice && av_hwdevice_ctx_create(&g_hardwareDevice, deviceType, nullptr, nullptr, 0) < 0) {
            std::fprintf(stderr, "Failed to create specified HW device.\n");
            failure = "hw_decoder_init error";
            return kOpenFailed;
        }
        m_context->hw_device_ctx = av_buffer_ref(g_hardwareDevice);
        m_context->get_format = GetHwFormat;
        m_context->width = m_width;
        m_context->height = m_height;
    } else {
        m_context->thread_count = 2;
        m_context->thread_type = ThreadType(codec, m_live);
    }
    const int opened = avcodec_open2(m_context, decoder, nullptr);
    if (opened < 0) {
        SdkLog(4, kPlaySdkLogTag, "avcodec_open2 error, ret=%x, errMsg=%s!!!", opened, ErrorText(opened).c_str());
        ffclean();
        return kOpenFailed;
    }
    SdkLog(3, kPlaySdkLogTag, m_hardware ? "avcodec_open2 by hardware ok" : "avcodec_open2 by software ok");
    return 0;
}

void ffmpegH264VideoDecoder::StoreParameterSets(const uint8_t* prefix, int length, int width, int height,
                                                const ParamSetTable& table)
{
    m_prefix.assign(prefix, prefix + length);
    m_table = table;
    m_width = width;
    m_height = height;
}

void ffmpegH264VideoDecoder::SetParameterSets(const uint8_t* prefix, int length, int width, int height,
                                              const ParamSetTable& table)
{
    if (m_prefix.empty()) {
        StoreParameterSets(prefix, length, width, height, table);
        return;
    }
    // Only sets whose bytes the decoder lacks change its configuration: a stream's key frames may
    // carry the configuration record's sets with in-band copies of them or without (x264's
    // periodic intra refresh: an IDR picture, then recovery points), and a reset at a picture
    // that is no IDR picture would leave the decoder with nothing it could decode from.
    if (SetsAmong(prefix, table, m_prefix.data(), m_table)) {
        // The same sets, in another order or number: the latest frame's as they are.
        if (SetsAmong(m_prefix.data(), m_table, prefix, table))
            StoreParameterSets(prefix, length, width, height, table);
        return;
    }
    SdkLog(3, kPlaySdkLogTag, "!!!!sps changed, need reset codec, extra_size=%d\n", static_cast<int>(m_prefix.size()));
    HoldBackBeforeReopening();
    StoreParameterSets(prefix, length, width, height, table);
    m_pool.Release();
    reset(m_codec);
}

void ffmpegH264VideoDecoder::OpenIfClosed()
{
    if (!m_context && Open(m_codec) == kOpenFailed && m_hardware) {
        m_hardware = false;
        Open(m_codec);
    }
}

int ffmpegH264VideoDecoder::decode(DecodeRequest& request)
{
    EndDrain();
    OpenIfClosed();
    if (!m_context)
        return 0;
    uint8_t* p = request.data;
    int n = request.size;
    p += request.prefixBytes;
    n -= request.prefixBytes;
    // The start-code test reads p[5]; the NAL unit must keep at least its header byte.
    if (n < 6)
        return -1;
    int b = 0;
    if (p[3] == 0 && p[4] == 1)
        b = 1;
    else if (p[4] == 0 && p[5] == 1)
        b = 2;
    const int nalBytes = n - b - 4;
    if (nalBytes < 1)
        return -1;
    // A key frame's SEI goes in front of its slice: the recovery point of an H.264 I picture that
    // is no IDR picture is what has FFmpeg show pictures from it once decoding begins there (a
    // seek, a flush), where it takes no such picture for a start when it keeps several references.
    // Taken before the length is written, which may cover the prefix's last byte.
    m_keyPacket.clear();
    if (request.keyFrame && request.prefixBytes > 0)
        AppendSeiUnits(request.data + 1, request.prefixBytes, m_codec, m_keyPacket);
    // The start code (with the extra byte in front) becomes the NAL unit's 4-byte length.
    p[b] = static_cast<uint8_t>(nalBytes >> 24);
    p[b + 1] = static_cast<uint8_t>(nalBytes >> 16);
    p[b + 2] = static_cast<uint8_t>(nalBytes >> 8);
    p[b + 3] = static_cast<uint8_t>(nalBytes);
    if (!m_packet && !(m_packet = av_packet_alloc()))
        return -1;
    m_packet->data = p + b;
    m_packet->size = n - b;
    if (!m_keyPacket.empty()) {
        m_keyPacket.insert(m_keyPacket.end(), p + b, p + n);
        m_packet->data = m_keyPacket.data();
        m_packet->size = static_cast<int>(m_keyPacket.size());
    }
    request.sample = m_packet->data;
    request.sampleBytes = m_packet->size;
    // Both come back with the picture, which may be another frame's (B-frames, frame threads).
    m_packet->pts = static_cast<int64_t>(request.timeStamp);
    m_packet->pos = request.sequence;
    if (request.keyFrame && BeginsDecoding())
        m_beganAt_ms = request.timeStamp;
    const int result = SendAndReceive(request, m_packet);
    m_fed = true; // also when a failing hardware decoder was replaced meanwhile
    m_packet->data = nullptr;
    m_packet->size = 0;
    return result;
}

int ffmpegH264VideoDecoder::SendAndReceive(DecodeRequest& request, AVPacket* packet)
{
    int result = 0;
    int pictures = 0;
    int resends = 0;
    for (;;) {
        bool sendAgain = false;
        const int sent = avcodec_send_packet(m_context, packet);
        if (sent < 0) {
            SdkLog(3, kPlaySdkLogTag, "avcodec_send_packet, error=%d, errorMsg=%s", sent, ErrorText(sent).c_str());
            if ((sent == AVERROR_INVALIDDATA || sent == AVERROR_UNKNOWN) && m_hardware) {
                m_hardware = false;
                reset(m_codec);
                SdkLog(3, kPlaySdkLogTag, "decode with soft codec again\n");
                if (!m_context)
                    return -1;
                continue;
            }
            SdkLog(4, kPlaySdkLogTag, "decode error, error=%d, errorMsg=%s", sent, ErrorText(sent).c_str());
            if (sent != AVERROR(EAGAIN) || resends >= kMaxResends)
                return -1;
            sendAgain = true;
            ++resends;
        }
        for (;;) {
            const int received = avcodec_receive_frame(m_context, m_frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                break;
            if (received < 0) {
                SdkLog(3, kPlaySdkLogTag, "frame_Yuv420P, avcodec_receive_frame, error=%d, errorMsg=%s", received,
                       ErrorText(received).c_str());
                result = -1;
                break;
            }
            NoteDamage();
            ++pictures;
            // Older pictures waiting to be given out: this one goes behind them.
            const bool behindOthers = !m_heldBack.empty() || m_pool.ReadyCount() > 0;
            if (pictures == 1 && !behindOthers) {
                CopyPicture(request);
                result = 1;
            } else {
                if (!m_pool.created())
                    m_pool.Create(kPoolPictures, PictureBytes(m_frame->width, m_frame->height));
                if (pictures == 2 && result == 1)
                    KeepInPool(request);
                CopyPicture(request);
                KeepInPool(request);
            }
            av_frame_unref(m_frame);
        }
        if (!sendAgain)
            break;
    }
    if (TakeHeldBack(request) || TakeFromPool(request))
        result = 1;
    SdkLog(1, kPlaySdkLogTag, "GetPicture count=%d, send again count=%d", pictures, resends);
    return result;
}

int ffmpegH264VideoDecoder::DrainNext(DecodeRequest& request)
{
    // Pictures kept from one packet that gave several are older than those still decoding.
    if (TakeHeldBack(request) || TakeFromPool(request))
        return 1;
    if (!m_context)
        return 0;
    if (!m_draining) {
        m_draining = true;
        avcodec_send_packet(m_context, nullptr);
    }
    if (avcodec_receive_frame(m_context, m_frame) == 0) {
        NoteDamage();
        CopyPicture(request);
        av_frame_unref(m_frame);
        return 1;
    }
    EndDrain();
    return 0;
}

void ffmpegH264VideoDecoder::NoteDamage()
{
    // Pictures shown before the one decoding began with (an open GOP's leading pictures) reference
    // pictures before it, which this decoder never had: they are not the stream's damage.
    const bool leading = m_frame->pts != AV_NOPTS_VALUE && static_cast<uint64_t>(m_frame->pts) < m_beganAt_ms;
    if ((m_frame->decode_error_flags != 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT) != 0) && !leading)
        ++m_damagedPictures;
}

int ffmpegH264VideoDecoder::TakeDamagedPictures()
{
    const int damaged = m_damagedPictures;
    m_damagedPictures = 0;
    return damaged;
}

void ffmpegH264VideoDecoder::EndDrain()
{
    if (m_draining)
        Flush();
}

void ffmpegH264VideoDecoder::Flush()
{
    m_draining = false;
    m_fed = false;
    m_pool.Reset();
    m_heldBack.clear();
    if (m_context)
        avcodec_flush_buffers(m_context);
}

uint8_t* ffmpegH264VideoDecoder::OutputFor(DecodeRequest& request, int bytes)
{
    if (bytes == request.outputSize && request.output) {
        request.newBuffer.clear();
        return request.output;
    }
    request.newBuffer.resize(static_cast<size_t>(bytes));
    return request.newBuffer.data();
}

uint8_t* ffmpegH264VideoDecoder::OutputOf(DecodeRequest& request)
{
    return request.newBuffer.empty() ? request.output : request.newBuffer.data();
}

void ffmpegH264VideoDecoder::KeepInPool(DecodeRequest& request)
{
    const int bytes = PictureBytes(request.outputWidth, request.outputHeight);
    if (bytes != m_pool.slotBytes())
        return;
    CPicturePool::Slot slot;
    slot.value1 = request.outputWidth;
    slot.value2 = request.outputHeight;
    slot.time = request.outputTimeStamp;
    slot.value3 = request.outputSequence;
    m_pool.Put(OutputOf(request), bytes, slot);
}

void ffmpegH264VideoDecoder::HoldBackBeforeReopening()
{
    DecodeRequest scratch;
    const auto holdBack = [&]() {
        m_heldBack.push_back({std::move(scratch.newBuffer), scratch.outputWidth, scratch.outputHeight,
                              scratch.outputTimeStamp, scratch.outputSequence});
    };
    while (TakeFromPool(scratch))
        holdBack();
    if (!m_context || !m_fed || m_draining)
        return;
    avcodec_send_packet(m_context, nullptr);
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        NoteDamage();
        CopyPicture(scratch);
        av_frame_unref(m_frame);
        holdBack();
    }
}

bool ffmpegH264VideoDecoder::TakeHeldBack(DecodeRequest& request)
{
    if (m_heldBack.empty())
        return false;
    HeldPicture& picture = m_heldBack.front();
    const int bytes = PictureBytes(picture.width, picture.height);
    if (bytes == request.outputSize && request.output) {
        std::memcpy(request.output, picture.data.data(), static_cast<size_t>(bytes));
        request.newBuffer.clear();
    } else {
        request.newBuffer.swap(picture.data);
    }
    request.outputWidth = picture.width;
    request.outputHeight = picture.height;
    request.outputTimeStamp = picture.time;
    request.outputSequence = picture.sequence;
    m_heldBack.pop_front();
    return true;
}

bool ffmpegH264VideoDecoder::TakeFromPool(DecodeRequest& request)
{
    if (m_pool.ReadyCount() == 0)
        return false;
    const int bytes = m_pool.slotBytes();
    CPicturePool::Slot slot;
    if (!m_pool.Get(OutputFor(request, bytes), bytes, slot))
        return false;
    request.outputWidth = slot.value1;
    request.outputHeight = slot.value2;
    request.outputTimeStamp = slot.time;
    request.outputSequence = slot.value3;
    return true;
}

void ffmpegH264VideoDecoder::CopyPicture(DecodeRequest& request)
{
    m_width = m_frame->width;
    m_height = m_frame->height;
    uint8_t* out = OutputFor(request, PictureBytes(m_width, m_height));
    request.outputWidth = m_width;
    request.outputHeight = m_height;
    request.outputTimeStamp = m_frame->pts != AV_NOPTS_VALUE ? static_cast<uint64_t>(m_frame->pts) : request.timeStamp;
    request.outputSequence = static_cast<int>(m_frame->pkt_pos);

    AVFrame* source = m_frame;
    if (m_hardware && m_frame->format == g_hardwarePixelFormat.load()) {
        if (av_hwframe_transfer_data(m_transfer, m_frame, 0) < 0)
            SdkLog(3, kPlaySdkLogTag, "Error transferring the data to system memory");
        source = m_transfer;
    }
    if (source->format == AV_PIX_FMT_YUV420P || source->format == AV_PIX_FMT_YUVJ420P) {
        // Planes without padding; chroma planes of (width/2) x (height/2), as the size counts them.
        const int widths[3] = {m_width, m_width / 2, m_width / 2};
        const int heights[3] = {m_height, m_height / 2, m_height / 2};
        for (int plane = 0; plane < 3; ++plane) {
            // A plane whose rows follow each other without padding goes in one copy, an eighth
            // faster than a copy per row.
            if (source->linesize[plane] == widths[plane]) {
                const size_t bytes = static_cast<size_t>(widths[plane]) * heights[plane];
                std::memcpy(out, source->data[plane], bytes);
                out += bytes;
                continue;
            }
            for (int row = 0; row < heights[plane]; ++row) {
                std::memcpy(out, source->data[plane] + static_cast<ptrdiff_t>(row) * source->linesize[plane],
                            static_cast<size_t>(widths[plane]));
                out += widths[plane];
            }
        }
        return;
    }
    ConvertPicture(source, out);
}

void ffmpegH264VideoDecoder::ConvertPicture(AVFrame* source, uint8_t* out)
{
    SwsContext* scaler =
        sws_getCachedContext(m_scaler, m_width, m_height, static_cast<AVPixelFormat>(source->format), m_width, m_height,
                             AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler != m_scaler)
        SdkLog(2, kPlaySdkLogTag, "sws_getContext, dec frame format=%d, hw pix fmt=%d", source->format,
               g_hardwarePixelFormat.load());
    m_scaler = scaler;
    if (!m_scaler)
        return;
    uint8_t* planes[4] = {out, out + m_width * m_height, out + m_width * m_height * 5 / 4, nullptr};
    const int strides[4] = {m_width, m_width / 2, m_width / 2, 0};
    sws_scale(m_scaler, source->data, source->linesize, 0, m_height, planes, strides);
}
