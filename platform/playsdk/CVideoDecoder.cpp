#include "CVideoDecoder.h"

#include "AnnexB.h"
#include "CI420Picture.h"
#include "MediaLibraryLog.h"
#include "NyStreamFormat.h"
#include "CPictureMemory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/cpu.h>
}

namespace {

// Room past the last plane for vector loads that run over the end of a row.
size_t PackedPadding_bytes(int width)
{
    return AV_INPUT_BUFFER_PADDING_SIZE + 2 * static_cast<size_t>(width);
}

} // namespace

CVideoDecoder::CVideoDecoder(bool lowDelay, CPictureMemory& memory)
    : m_lowDelay(lowDelay)
    , m_memory(memory)
{
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

CVideoDecoder::~CVideoDecoder()
{
    Close();
    av_buffer_pool_uninit(&m_blockPool.pool);
    av_buffer_pool_uninit(&m_uPool.pool);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

bool CVideoDecoder::Open(int codec, int threads)
{
    QuietMediaLibraryLog();
    Close();
    const AVCodec* decoder = avcodec_find_decoder(codec == NY_CODEC_H265 ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264);
    if (!decoder)
        return false;
    m_context = avcodec_alloc_context3(decoder);
    if (!m_context)
        return false;
    m_context->thread_count = threads;
    if (threads > 1)
        m_context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    m_context->pkt_timebase = AVRational{1, 1000};
    m_context->max_pixels = kMaxPixels;
    m_context->opaque = this;
    m_context->get_buffer2 = &CVideoDecoder::GetBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // GetBuffer may run on the decoding threads. Left unsaid, this libavcodec has every frame
    // thread ask the thread that feeds it for each picture buffer and wait for the answer, so
    // the feeder waits in turn for each picture's setup: the threads take turns where they
    // should overlap. Later versions take it as said.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    m_context->thread_safe_callbacks = 1;
#pragma GCC diagnostic pop
#endif
    // Receive crops, all but the pictures written packed but U, which keep their decoded rows
    // beyond the shown ones for CI420Picture.
    m_context->apply_cropping = 0;
    // Low delay turns frame threads off: a threaded decoder trades those pictures of delay
    // for its rate.
    if (m_lowDelay && threads == 1)
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(m_context, decoder, nullptr) < 0) {
        avcodec_free_context(&m_context);
        return false;
    }
    m_codec = codec;
    m_threads = threads;
    m_needKey = true;
    m_lastParameterSets.clear();
    return true;
}

void CVideoDecoder::Close()
{
    avcodec_free_context(&m_context);
    m_codec = 0;
}

void CVideoDecoder::Reset()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
    m_needKey = true;
    m_lastParameterSets.clear();
}

void CVideoDecoder::Decode(const NyMediaFrame& frame, const PictureHandler& handler)
{
    const int threads = frame.IsKey() ? ThreadsFor(frame.width, frame.height) : m_threads;
    if ((frame.codec != m_codec || threads != m_threads) && !Open(frame.codec, threads))
        return;
    if (m_needKey) {
        if (!frame.IsKey())
            return;
        avcodec_flush_buffers(m_context);
        m_needKey = false;
    }
    // The packet borrows the payload; the decoder copies what it keeps.
    const size_t skipped_bytes = RepeatedParameterSets_bytes(frame);
    m_packet->data = const_cast<uint8_t*>(frame.payload.data()) + skipped_bytes;
    m_packet->size = static_cast<int>(frame.payload.size() - skipped_bytes);
    m_packet->pts = frame.pts_ms;
    m_packet->dts = AV_NOPTS_VALUE;
    m_packet->flags = frame.IsKey() ? AV_PKT_FLAG_KEY : 0;
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0 && sent != AVERROR(EAGAIN)) {
        Reset();
        return;
    }
    Receive(handler);
}

size_t CVideoDecoder::RepeatedParameterSets_bytes(const NyMediaFrame& frame)
{
    const uint8_t* const data = frame.payload.data();
    const size_t prefix_bytes = AnnexBParameterSetPrefix(data, frame.payload.size(), frame.IsH265());
    if (prefix_bytes == 0 || prefix_bytes == frame.payload.size())
        return 0;
    if (prefix_bytes == m_lastParameterSets.size() &&
        std::equal(data, data + prefix_bytes, m_lastParameterSets.begin()))
        return prefix_bytes;
    m_lastParameterSets.assign(data, data + prefix_bytes);
    return 0;
}

void CVideoDecoder::Drain(const PictureHandler& handler)
{
    if (!m_context || m_needKey)
        return;
    if (avcodec_send_packet(m_context, nullptr) >= 0)
        Receive(handler);
    // A drained decoder accepts nothing more until flushed.
    avcodec_flush_buffers(m_context);
}

void CVideoDecoder::Receive(const PictureHandler& handler)
{
    while (avcodec_receive_frame(m_context, m_frame) == 0) {
        const bool damaged = m_frame->decode_error_flags != 0 || (m_frame->flags & AV_FRAME_FLAG_CORRUPT);
        if (damaged) {
            av_frame_unref(m_frame);
            Reset();
            return;
        }
        const int cropFlags = m_context->flags & AV_CODEC_FLAG_UNALIGNED ? AV_FRAME_CROP_UNALIGNED : 0;
        if (!CI420Picture::IsPackedButU(m_frame) && av_frame_apply_cropping(m_frame, cropFlags) < 0) {
            av_frame_unref(m_frame);
            Reset();
            return;
        }
        if (m_frame->pts == AV_NOPTS_VALUE)
            m_frame->pts = m_frame->best_effort_timestamp;
        handler(m_frame);
        av_frame_unref(m_frame);
    }
}

AVBufferRef* CVideoDecoder::PooledBuffer(BufferPool& pool, size_t size_bytes)
{
    std::lock_guard<std::mutex> lock(m_poolMutex);
    if (!pool.pool || pool.buffer_bytes != size_bytes) {
        // Buffers still out return to the old pool, which goes with the last of them.
        av_buffer_pool_uninit(&pool.pool);
        pool.pool = av_buffer_pool_init2(size_bytes, &m_memory, &CPictureMemory::Allocate, nullptr);
        pool.buffer_bytes = pool.pool ? size_bytes : 0;
    }
    return pool.pool ? av_buffer_pool_get(pool.pool) : nullptr;
}

int CVideoDecoder::GetBuffer(AVCodecContext* context, AVFrame* frame, int flags)
{
    auto* const decoder = static_cast<CVideoDecoder*>(context->opaque);
    const int width = frame->width;
    const int decodedHeight = frame->height;
    const int shownHeight = context->height;
    // Rows of both chroma planes must keep the alignment libavcodec gives its own pictures.
    const bool aligned = (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) &&
                         width == context->width && width % (2 * static_cast<int>(av_cpu_max_align())) == 0 &&
                         shownHeight > 0 && shownHeight % 2 == 0 && decodedHeight % 2 == 0;
    // Rows decoded beyond the shown ones (1088 for 1080) would run into the U plane of the
    // packed layout, so U goes apart; UsePacked lends them to it later, which only a decoder
    // without threads of its own leaves alone meanwhile. A few such rows only: they must end
    // before V.
    const int hiddenRows = decodedHeight - shownHeight;
    const bool packed = aligned && hiddenRows == 0;
    const bool packedButU = aligned && hiddenRows > 0 && 4 * hiddenRows <= shownHeight && decoder->m_threads == 1;
    if (!packed && !packedButU)
        return avcodec_default_get_buffer2(context, frame, flags);
    const size_t luma_bytes = static_cast<size_t>(width) * shownHeight;
    const size_t chroma_bytes = luma_bytes / 4;
    const size_t decodedChroma_bytes = static_cast<size_t>(width / 2) * (decodedHeight / 2);
    const size_t block_bytes = luma_bytes + chroma_bytes + decodedChroma_bytes + PackedPadding_bytes(width);
    frame->buf[0] = decoder->PooledBuffer(decoder->m_blockPool, block_bytes);
    if (!frame->buf[0])
        return AVERROR(ENOMEM);
    frame->data[0] = frame->buf[0]->data;
    frame->data[1] = frame->data[0] + luma_bytes;
    frame->data[2] = frame->data[1] + chroma_bytes;
    if (packedButU) {
        frame->buf[1] = decoder->PooledBuffer(decoder->m_uPool, decodedChroma_bytes + PackedPadding_bytes(width));
        if (!frame->buf[1]) {
            av_buffer_unref(&frame->buf[0]);
            return AVERROR(ENOMEM);
        }
        frame->data[1] = frame->buf[1]->data;
    }
    frame->linesize[0] = width;
    frame->linesize[1] = width / 2;
    frame->linesize[2] = width / 2;
    frame->extended_data = frame->data;
    return 0;
}
