/*
 * Prepares the sound and pictures that streams are fed from. Encode runs the encoders once and
 * keeps two video clips, the AAC frames and one A-law block; the const builders then pick from
 * that store by frame index, wrapping round at its end. Encode must have succeeded first, since
 * the builders divide by the stored frame counts. Video is kept as length-prefixed NAL units,
 * which suit FLV bodies directly and are turned back into start codes for P2P. The cipher key and
 * IV live outside the objects and serve them all.
 */
#include "RelayMedia.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <openssl/evp.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Written by SetKeys, read by Encrypt and Decrypt. No lock guards the key and IV, so set them
// before other threads start to encrypt.
uint8_t s_key[16] = {};
uint8_t s_iv[16] = {};

constexpr int kAudioRate = 8000;
constexpr int kAacFrameSamples = 1024;

// Splits an Annex B byte stream into NAL units without their start codes.
std::vector<RelayBytes> NalUnits(const uint8_t* data, size_t size)
{
    std::vector<RelayBytes> units;
    size_t i = 0;
    size_t start = SIZE_MAX;
    while (i + 3 <= size) {
        // A four-byte start code is matched at its last three bytes; its first zero then looks
        // like a trailing zero of the unit before.
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start != SIZE_MAX) {
                size_t end = i;
                // Cuts those zeros: 00 00 00 01 67 42 00 00 00 01 68 gives the units 67 42 and 68.
                // A NAL unit does not end in a zero byte, so no content is lost.
                while (end > start && data[end - 1] == 0)
                    --end;
                units.emplace_back(data + start, data + end);
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    // The last unit has no start code after it and runs to the end of the data.
    if (start != SIZE_MAX && start < size)
        units.emplace_back(data + start, data + size);
    return units;
}

void Put16(RelayBytes& out, size_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// Big-endian, high half first: 300 becomes 00 00 01 2C.
void Put32(RelayBytes& out, size_t value)
{
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// G.711 A-law from a 16-bit sample: a sign bit, a three-bit exponent for the highest set bit and
// the four bits below it.
uint8_t AlawOf(short sample)
{
    int sign = (sample >> 8) & 0x80;
    // The extra minus one maps -32768 to 32767, where a plain negation would not fit a short.
    if (sign)
        sample = static_cast<short>(-sample - 1);
    int value = sample;
    int exponent = 7;
    // Exponent 7 stands for bit 14, and each step down halves the range. At 0 the search ends, and
    // the smallest samples share one linear segment.
    for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1)
        --exponent;
    const int mantissa = (value >> (exponent == 0 ? 4 : exponent + 3)) & 0x0F;
    // Sample 1000 has bit 9 as its highest, so exponent 2 and mantissa (1000 >> 5) & 15 = 15; 0x2F
    // ^ 0xD5 gives 0xFA.
    return static_cast<uint8_t>((sign | exponent << 4 | mantissa) ^ 0xD5);
}

} // namespace

// Tokens may come in any order, and those not matched, such as "h264", "aac" or "clear", leave the
// defaults as they are.
RelayStreamKind RelayStreamKind::FromName(const std::string& name)
{
    RelayStreamKind kind;
    std::stringstream tokens(name);
    std::string token;
    while (std::getline(tokens, token, '-')) {
        if (token == "h265")
            kind.h265 = true;
        else if (token == "alaw")
            kind.alaw = true;
        else if (token == "noaudio")
            kind.audio = false;
        else if (token == "enc")
            kind.encrypted = true;
        else if (token == "talk")
            kind.talk = true;
        else if (token == "fast")
            kind.paced = false;
    }
    return kind;
}

// Ends at the first encoder that fails, with its reason in error. Clips and AAC frames are
// appended to, so run it once per object.
bool RelayMedia::Encode(std::string* error)
{
    if (!EncodeVideo(false, &m_h264, error) || !EncodeVideo(true, &m_h265, error) || !EncodeAac(error))
        return false;
    // 8000 / 25 = 320 samples. A 400 Hz period takes 20 samples, so the block holds 16 whole
    // periods and can be repeated without a click at the seam.
    m_alawBlock.resize(kAudioRate / kFramesPerSecond);
    for (size_t i = 0; i < m_alawBlock.size(); ++i)
        m_alawBlock[i] = AlawOf(static_cast<short>(6000 * std::sin(2 * M_PI * 400.0 * double(i) / kAudioRate)));
    return true;
}

bool RelayMedia::EncodeVideo(bool h265, Clip* clip, std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(h265 ? "libx265" : "libx264");
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        *error = h265 ? "no libx265 encoder" : "no libx264 encoder";
        return false;
    }
    context->width = 320;
    context->height = 240;
    context->pix_fmt = AV_PIX_FMT_YUV420P;
    context->time_base = AVRational{1, kFramesPerSecond};
    // At most 25 frames lie between key frames, so a client that joins late waits about a second
    // for a picture.
    context->gop_size = kFramesPerSecond;
    // Without B-frames, packets leave the encoder in display order. A frame's place in the clip is
    // thus its time slot, and the composition time in the FLV header can stay zero.
    context->max_b_frames = 0;
    av_opt_set(context->priv_data, "preset", "ultrafast", 0);
    av_opt_set(context->priv_data, "tune", "zerolatency", 0);
    if (h265)
        av_opt_set(context->priv_data, "x265-params", "log-level=error:scenecut=0", 0);
    else
        av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    AVFrame* picture = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = avcodec_open2(context, codec, nullptr) == 0;
    if (ok) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = context->width;
        picture->height = context->height;
        ok = av_frame_get_buffer(picture, 0) == 0;
    }
    // Moves the packets that are ready into the clip. Each packet adds one entry to frames and one
    // to key, so the two stay in step.
    auto take = [&]() {
        while (avcodec_receive_packet(context, packet) == 0) {
            RelayBytes frame;
            bool key = false;
            for (const RelayBytes& unit : NalUnits(packet->data, static_cast<size_t>(packet->size))) {
                // The type is in the low five bits for H.264 (0x67 gives 7, an SPS) and in the six
                // bits after the top one for H.265 (0x40 gives 32, a VPS).
                const int type = h265 ? (unit[0] >> 1) & 0x3F : unit[0] & 0x1F;
                const bool parameterSet = h265 ? type >= 32 && type <= 34 : type == 7 || type == 8;
                if (parameterSet) {
                    // Keeps the first copies in the order they arrive. VideoSequenceHeader picks
                    // them by position, so that order matters; repeats are dropped.
                    if (clip->parameterSets.size() < (h265 ? 3u : 2u))
                        clip->parameterSets.push_back(unit);
                    continue;
                }
                // One random access unit marks the whole frame as key, even when other units, such
                // as SEI, come before it.
                key = key || (h265 ? type >= 16 && type <= 21 : type == 5);
                Put32(frame, unit.size());
                frame.insert(frame.end(), unit.begin(), unit.end());
            }
            clip->frames.push_back(frame);
            clip->key.push_back(key);
            av_packet_unref(packet);
        }
    };
    for (int i = 0; ok && i < kLoopFrames; ++i) {
        // The encoder may still hold a reference to the last picture's buffer; this gives the
        // frame its own copy in that case.
        av_frame_make_writable(picture);
        // The pattern moves two pixels to the left per frame: x and i give the same value as x - 2
        // and i + 1.
        for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x)
                picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>((x * 2 + y + i * 4) & 0xFF);
        // Rows are filled one by one because linesize can be larger than the visible width.
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < picture->height / 2; ++y)
                memset(picture->data[plane] + y * picture->linesize[plane], plane == 1 ? 90 + i : 160 - i,
                       picture->width / 2);
        picture->pts = i;
        ok = avcodec_send_frame(context, picture) == 0;
        take();
    }
    // A null frame puts the encoder into draining, so the last take collects what it still held.
    avcodec_send_frame(context, nullptr);
    take();
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    // A missing parameter set counts as failure, because the sequence header could not be built
    // without it.
    if (!ok || clip->parameterSets.size() != (h265 ? 3u : 2u) || clip->frames.empty()) {
        *error = "the video clip could not be encoded";
        return false;
    }
    return true;
}

bool RelayMedia::EncodeAac(std::string* error)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context) {
        *error = "no AAC encoder";
        return false;
    }
    context->sample_rate = kAudioRate;
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&context->ch_layout, 1);
    context->bit_rate = 24000;
    // Puts the AAC configuration into extradata once the encoder is open, where AudioHeader's data
    // is copied from.
    context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = avcodec_open2(context, codec, nullptr) == 0;
    if (ok) {
        m_aacConfig.assign(context->extradata, context->extradata + context->extradata_size);
        sound->format = AV_SAMPLE_FMT_FLTP;
        sound->nb_samples = kAacFrameSamples;
        sound->sample_rate = kAudioRate;
        av_channel_layout_default(&sound->ch_layout, 1);
        ok = av_frame_get_buffer(sound, 0) == 0;
    }
    // Two seconds of tone, as long as the video loop.
    const int frames = 2 * kAudioRate / kAacFrameSamples;
    // 16000 / 1024 gives 15 whole frames, so 17 are sent. The sine runs on the absolute sample
    // number, which keeps its phase unbroken between frames.
    for (int f = 0; ok && f < frames + 2; ++f) {
        av_frame_make_writable(sound);
        auto* samples = reinterpret_cast<float*>(sound->data[0]);
        for (int s = 0; s < kAacFrameSamples; ++s)
            samples[s] = 0.3f * std::sin(2 * M_PI * 440.0 * double(f * kAacFrameSamples + s) / kAudioRate);
        sound->pts = f * kAacFrameSamples;
        ok = avcodec_send_frame(context, sound) == 0;
        while (avcodec_receive_packet(context, packet) == 0) {
            m_aacFrames.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    }
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    if (!ok || m_aacConfig.size() < 2 || m_aacFrames.empty()) {
        *error = "the AAC tone could not be encoded";
        return false;
    }
    return true;
}

RelayBytes RelayMedia::VideoSequenceHeader(const RelayStreamKind& kind) const
{
    const Clip& clip = kind.h265 ? m_h265 : m_h264;
    RelayBytes body = {static_cast<uint8_t>(kind.h265 ? 0x1C : 0x17), 0x00, 0x00, 0x00, 0x00};
    if (kind.h265) {
        // Configuration record: version 1, general fields left plain, then the three arrays.
        RelayBytes record(22, 0);
        record[0] = 1;
        record[21] = 0x0F; // four-byte NAL lengths
        record.push_back(3);
        const uint8_t types[3] = {32, 33, 34};
        for (int i = 0; i < 3; ++i) {
            record.push_back(types[i]);
            Put16(record, 1);
            Put16(record, clip.parameterSets[i].size());
            record.insert(record.end(), clip.parameterSets[i].begin(), clip.parameterSets[i].end());
        }
        body.insert(body.end(), record.begin(), record.end());
    } else {
        const RelayBytes& sps = clip.parameterSets[0];
        const RelayBytes& pps = clip.parameterSets[1];
        // Profile, compatibility and level are copied from the SPS bytes after its NAL header. The
        // low bits of 0xFF announce four-byte lengths, matching Put32 in EncodeVideo, and those of
        // 0xE1 a single SPS.
        body.insert(body.end(), {0x01, sps[1], sps[2], sps[3], 0xFF, 0xE1});
        Put16(body, sps.size());
        body.insert(body.end(), sps.begin(), sps.end());
        body.push_back(1);
        Put16(body, pps.size());
        body.insert(body.end(), pps.begin(), pps.end());
    }
    // The five bytes of tag header stay readable, so a receiver can tell codec and packet type
    // before decrypting.
    return kind.encrypted ? Encrypt(body, 5) : body;
}

RelayBytes RelayMedia::VideoFrame(const RelayStreamKind& kind, int index) const
{
    const Clip& clip = kind.h265 ? m_h265 : m_h264;
    // The index counts on without end while the clip repeats: with 50 frames, index 60 plays frame
    // 10. It must not be negative.
    const size_t i = static_cast<size_t>(index) % clip.frames.size();
    const bool key = clip.key[i];
    const uint8_t codecId = kind.h265 ? 12 : 7;
    RelayBytes body = {static_cast<uint8_t>((key ? 0x10 : 0x20) | codecId), 0x01, 0x00, 0x00, 0x00};
    body.insert(body.end(), clip.frames[i].begin(), clip.frames[i].end());
    return kind.encrypted && key ? Encrypt(body, 5) : body;
}

RelayBytes RelayMedia::AnnexBFrame(bool h265, int index, bool* key) const
{
    const Clip& clip = h265 ? m_h265 : m_h264;
    const size_t i = static_cast<size_t>(index) % clip.frames.size();
    *key = clip.key[i];
    RelayBytes frame;
    const uint8_t startCode[4] = {0, 0, 0, 1};
    if (*key)
        for (const RelayBytes& set : clip.parameterSets) {
            frame.insert(frame.end(), startCode, startCode + 4);
            frame.insert(frame.end(), set.begin(), set.end());
        }
    const RelayBytes& units = clip.frames[i];
    // Reads back the prefixes written in EncodeVideo: 00 00 00 05 means that five bytes follow,
    // and the next prefix is nine bytes further on.
    for (size_t at = 0; at + 4 <= units.size();) {
        const size_t len = size_t(units[at]) << 24 | size_t(units[at + 1]) << 16 | size_t(units[at + 2]) << 8 |
                           units[at + 3];
        frame.insert(frame.end(), startCode, startCode + 4);
        frame.insert(frame.end(), units.begin() + long(at + 4), units.begin() + long(at + 4 + len));
        at += 4 + len;
    }
    return frame;
}

RelayBytes RelayMedia::AudioHeader(const RelayStreamKind& kind) const
{
    // G.711: the format message with the sampling index 11 (8000 Hz); AAC: its configuration.
    RelayBytes body = kind.alaw ? RelayBytes{0x72, 0x00, 0xB0, 0x00} : RelayBytes{0xAF, 0x00};
    if (!kind.alaw)
        body.insert(body.end(), m_aacConfig.begin(), m_aacConfig.end());
    // Offset 0 hides the format byte as well, so an encrypted audio message must be decrypted
    // before its codec can be read.
    return kind.encrypted ? Encrypt(body, 0) : body;
}

std::vector<RelayBytes> RelayMedia::AudioFrames(const RelayStreamKind& kind, int index) const
{
    std::vector<RelayBytes> frames;
    // A-law blocks last exactly one video frame, so there is one per call and the index plays no
    // part.
    if (kind.alaw) {
        RelayBytes body = {0x72, 0x01};
        body.insert(body.end(), m_alawBlock.begin(), m_alawBlock.end());
        frames.push_back(kind.encrypted ? Encrypt(body, 0) : body);
        return frames;
    }
    // AAC frames whose start falls within this video frame's 40 ms.
    const int64_t from = int64_t(index) * kAudioRate / kFramesPerSecond;
    const int64_t to = int64_t(index + 1) * kAudioRate / kFramesPerSecond;
    // Rounds up to the first AAC frame starting in the range. Index 3 covers samples 960 to 1279
    // and gets frame 1, at 1024; index 4 covers 1280 to 1599 and gets none. The end is exclusive,
    // so neighbouring calls do not share a frame.
    for (int64_t f = (from + kAacFrameSamples - 1) / kAacFrameSamples; f * kAacFrameSamples < to; ++f) {
        RelayBytes body = {0xAF, 0x01};
        const RelayBytes& raw = m_aacFrames[static_cast<size_t>(f) % m_aacFrames.size()];
        body.insert(body.end(), raw.begin(), raw.end());
        frames.push_back(kind.encrypted ? Encrypt(body, 0) : body);
    }
    return frames;
}

void RelayMedia::SetKeys(const uint8_t key[16], const uint8_t iv[16])
{
    memcpy(s_key, key, 16);
    memcpy(s_iv, iv, 16);
}

RelayBytes RelayMedia::Encrypt(const RelayBytes& message, size_t offset)
{
    RelayBytes out(message.begin(), message.begin() + static_cast<long>(offset));
    RelayBytes plain(message.begin() + static_cast<long>(offset), message.end());
    // Between 1 and 16 bytes: 20 bytes get 12 more, while 32 bytes get a full block of 16, so the
    // padding can always be recognised.
    const size_t padding = 16 - plain.size() % 16;
    plain.insert(plain.end(), padding, static_cast<uint8_t>(padding));
    RelayBytes cipher(plain.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    // A new context starts from the IV, so a message can be decrypted without the ones before it.
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, s_key, s_iv);
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_EncryptUpdate(context, cipher.data(), &written, plain.data(), static_cast<int>(plain.size()));
    EVP_CIPHER_CTX_free(context);
    out.insert(out.end(), cipher.begin(), cipher.end());
    return out;
}

// Takes a message encrypted from offset 0. Returns nothing if it is empty or not whole blocks;
// otherwise the padding bytes are still at the end of the result.
RelayBytes RelayMedia::Decrypt(const RelayBytes& message)
{
    if (message.empty() || message.size() % 16 != 0)
        return {};
    RelayBytes plain(message.size());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    EVP_DecryptInit_ex(context, EVP_aes_128_cbc(), nullptr, s_key, s_iv);
    // With padding on, OpenSSL would hold the last block back for a final call, which is not made
    // here.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EVP_DecryptUpdate(context, plain.data(), &written, message.data(), static_cast<int>(message.size()));
    EVP_CIPHER_CTX_free(context);
    return plain;
}
