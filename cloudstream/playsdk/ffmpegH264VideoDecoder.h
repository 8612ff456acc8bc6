#pragma once

#include "CPicturePool.h"
#include "IDecode.h"
#include "ParamSetTable.h"

#include <cstdint>
#include <deque>
#include <vector>

struct AVBufferRef;
struct AVCodecContext;
struct AVFrame;
struct SwsContext;

// H.264/H.265 decoder of one player on FFmpeg: the "qsv" hardware device when asked for and
// present, software otherwise. The parameter sets of the last key frame become the decoder's
// configuration record; frames go in as one length-prefixed NAL unit after them, a key frame's
// SEI units in front of it. Called by one
// thread at a time (the graph serialises decoding).
class ffmpegH264VideoDecoder : public IDecode
{
public:
    // Returned by Open when the decoder could not be opened.
    static constexpr int kOpenFailed = -10;
    static constexpr int kPoolPictures = 5;

    // hardware: try the hardware device first (decoder type 0 of the registry).
    explicit ffmpegH264VideoDecoder(bool hardware);
    ~ffmpegH264VideoDecoder() override;
    ffmpegH264VideoDecoder(const ffmpegH264VideoDecoder&) = delete;
    ffmpegH264VideoDecoder& operator=(const ffmpegH264VideoDecoder&) = delete;

    // 1 picture in the request's output (or newBuffer), 0 none, -1 error. Pictures come in
    // presentation order, each with its own time stamp.
    int decode(DecodeRequest& request) override;
    // At the end of the stream: 1 with the next picture the decoder still held back (B-frames
    // and frame threads keep some), 0 when none is left; the decoder then takes new frames
    // again from a key frame on.
    int DrainNext(DecodeRequest& request);
    // Ends a drain early (new frames came, or a reset): the pictures still held are dropped.
    void EndDrain();
    // Drops every picture held: decoding begins afresh with the next key frame, as at the start
    // of a stream, where FFmpeg skips the leading pictures that reference pictures before it.
    void Flush();
    // True when the next frame begins decoding: nothing was decoded since the decoder was
    // opened or flushed (a drain flushes it too).
    bool BeginsDecoding() const { return !m_context || !m_fed || m_draining; }
    int reset(int codec) override;
    // Stores a key frame's parameter-set prefix; reopens the decoder when it carries a set whose
    // bytes the decoder lacks (not for fewer sets or copies of the same), after taking out the
    // pictures it held back, which are given out before any of the new ones.
    void SetParameterSets(const uint8_t* prefix, int length, int width, int height, const ParamSetTable& table);
    int Open(int codec);
    // Opens with the remembered codec when closed, in software when the hardware fails.
    void OpenIfClosed();
    // Before the first opening: true for a live player.
    void SetLive(bool live) { m_live = live; }
    // FFmpeg's thread type (FF_THREAD_FRAME 1, FF_THREAD_SLICE 2) of a software decoder. Live
    // H.264 is decoded on the calling thread, slice-parallel: a picture per thread would hold
    // each picture back one picture time and hand every picture to another thread and back.
    // H.265 streams mostly use wavefronts, whose slice threads wait for each other at every
    // row and cost more than the hand-over; recordings are played faster than real time.
    static constexpr int ThreadType(int codec, bool live) { return live && codec != kEncTypeH265 ? 2 : 1 | 2; }

    bool hardware() const { return m_hardware; }
    bool isOpen() const { return m_context != nullptr; }
    // The parameter sets of the last key frame that carried them, as that frame held them.
    bool HasParameterSets() const { return !m_prefix.empty(); }
    const std::vector<uint8_t>& ParameterSets() const { return m_prefix; }
    const ParamSetTable& ParameterSetTable() const { return m_table; }
    int codec() const { return m_codec; }
    // The pictures the decoder marked damaged (concealed, missing references) since the last
    // call; an open GOP's leading pictures at the start of decoding are none.
    int TakeDamagedPictures();

private:
    void ffclean();
    // After a picture was received: counts it when the decoder marked it damaged.
    void NoteDamage();
    void StoreParameterSets(const uint8_t* prefix, int length, int width, int height, const ParamSetTable& table);
    int OpenOrFail(int codec, const char*& failure);
    int SendAndReceive(DecodeRequest& request, struct AVPacket* packet);
    void CopyPicture(DecodeRequest& request);
    void ConvertPicture(AVFrame* source, uint8_t* out);
    // The request's output when the picture fits it exactly, else a new buffer of bytes.
    uint8_t* OutputFor(DecodeRequest& request, int bytes);
    // Where the last picture of the request was written.
    uint8_t* OutputOf(DecodeRequest& request);
    void KeepInPool(DecodeRequest& request);
    // Drains the decoder before it is reopened: its pictures, and those kept in the pool, are
    // given out first, in presentation order.
    void HoldBackBeforeReopening();
    // Gives out the oldest picture held back; false when there is none.
    bool TakeHeldBack(DecodeRequest& request);
    // Gives out the oldest picture kept in the pool; false when there is none.
    bool TakeFromPool(DecodeRequest& request);

    // A picture decoded under parameter sets that have changed since.
    struct HeldPicture
    {
        PictureBuffer data;
        int width = 0;
        int height = 0;
        uint64_t time = 0;
        int sequence = 0;
    };

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_transfer = nullptr;
    // The packet of every decode, kept: it only points into the caller's frame, or into the key
    // frame's SEI and slices put together.
    struct AVPacket* m_packet = nullptr;
    std::vector<uint8_t> m_keyPacket;
    SwsContext* m_scaler = nullptr;
    std::vector<uint8_t> m_prefix;
    ParamSetTable m_table;
    int m_codec = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hardware = false;
    bool m_live = false;
    bool m_draining = false; // told that no more frames come
    bool m_fed = false;      // a frame was sent since the decoder was opened or flushed
    uint64_t m_beganAt_ms = 0; // the presentation time of the key frame decoding last began with
    int m_damagedPictures = 0;
    CPicturePool m_pool;
    std::deque<HeldPicture> m_heldBack;
};
