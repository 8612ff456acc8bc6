/*
 * Runs 16-bit mono samples at 8 kHz through libavcodec's A-law or mu-law codec in either
 * direction, and finds the strongest frequency in such samples. Encode and Decode each open a
 * codec context of their own through OpenContext, send the whole input as one frame or packet,
 * take one result and free everything before returning. A failure at any step shows only as an
 * empty result.
 */
#include "G711Reference.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstring>

namespace {

constexpr int kSampleRate_hz = 8000;

// Returns an open context that the caller must free, or null when the codec is missing or does not
// open. avcodec_free_context also nulls the pointer, so a failed open falls through to returning
// null.
AVCodecContext* OpenContext(const AVCodec* codec)
{
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context)
        return nullptr;
    context->sample_rate = kSampleRate_hz;
    context->sample_fmt = AV_SAMPLE_FMT_S16;
    av_channel_layout_default(&context->ch_layout, 1);
    if (avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

} // namespace

namespace G711Reference {

QByteArray Encode(bool aLaw, const std::vector<int16_t>& samples)
{
    QByteArray codes;
    AVCodecContext* context = OpenContext(avcodec_find_encoder(aLaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW));
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    if (context && frame && packet) {
        frame->nb_samples = static_cast<int>(samples.size());
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = kSampleRate_hz;
        av_channel_layout_default(&frame->ch_layout, 1);
        if (av_frame_get_buffer(frame, 0) == 0) {
            std::memcpy(frame->data[0], samples.data(), samples.size() * sizeof(int16_t));
            if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0)
                codes = QByteArray(reinterpret_cast<const char*>(packet->data), packet->size);
        }
    }
    // The free calls accept pointers to null, so this one exit serves success and every partial
    // failure alike.
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return codes;
}

std::vector<int16_t> Decode(bool aLaw, const QByteArray& codes)
{
    std::vector<int16_t> samples;
    AVCodecContext* context = OpenContext(avcodec_find_decoder(aLaw ? AV_CODEC_ID_PCM_ALAW : AV_CODEC_ID_PCM_MULAW));
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // av_new_packet also allocates the padding that libavcodec's decoders require behind the
    // payload.
    if (context && frame && packet && av_new_packet(packet, static_cast<int>(codes.size())) == 0) {
        std::memcpy(packet->data, codes.constData(), static_cast<size_t>(codes.size()));
        if (avcodec_send_packet(context, packet) == 0 && avcodec_receive_frame(context, frame) == 0) {
            const auto* decoded = reinterpret_cast<const int16_t*>(frame->data[0]);
            samples.assign(decoded, decoded + frame->nb_samples);
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    return samples;
}

int PeakFrequency_hz(const std::vector<int16_t>& samples)
{
    // Goertzel at every whole frequency: plenty fast for a second of audio.
    int peak_hz = 0;
    // Lower than the power of silence, so silence or an empty vector gives 50, not 0. On a tie the
    // lower frequency stays.
    double peakPower = -1.0;
    for (int frequency_hz = 50; frequency_hz <= 3950; ++frequency_hz) {
        // The recurrence needs only this one factor per frequency: at 2000 Hz the angle is a
        // quarter turn per sample and the factor is practically 0.
        const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency_hz / kSampleRate_hz);
        double previous = 0.0;
        double beforePrevious = 0.0;
        for (int16_t sample : samples) {
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power =
            previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        if (power > peakPower) {
            peakPower = power;
            peak_hz = frequency_hz;
        }
    }
    return peak_hz;
}

} // namespace G711Reference
