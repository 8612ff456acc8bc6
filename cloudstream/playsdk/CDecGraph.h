#pragma once

#include "AudioDecoder.h"
#include "CAacDecoder.h"
#include "CDecPictureStore.h"
#include "CorvPlayFrame.h"
#include "DecDelivery.h"
#include "H264VideoRender.h"
#include "Mp4VideoTail.h"
#include "Mp4Writer.h"
#include "ParamSetTable.h"
#include "RecordingSound.h"
#include "ShownPictureClock.h"
#include "SpsParsers.h"
#include "StreamTimeLine.h"
#include "ffmpegH264VideoDecoder.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class DecVideoFrame;
class IDecListener;

// One player's decode graph. Video frames are queued compressed with a render time and decoded
// by the render thread when due (or at once, when asked); audio goes through a buffer pool to
// the audio thread. Threads: the input thread (InputFrame, decodeAudio: the callers of the
// player's frame input, one at a time under the input lock), the render thread, the audio
// thread, and callers' threads for Reset, speed and pause. The listener is called with no lock
// of the graph held, so it may call back into the player from any of these threads.
class CDecGraph
{
public:
    static constexpr int kQueueCapacityRecorded = 400; // transmode 0
    static constexpr int kQueueCapacityLive = 150;     // transmode 1 and 2
    // Longer PCM and A-law frames are taken in pieces of at most this much.
    static constexpr int kMaxAudioFrameBytes = 4096;
    static constexpr int kAudioOutputBytes = 8192;
    // Shorter video frames cannot hold a start code and a NAL unit header.
    static constexpr int kMinVideoFrameBytes = 5;
    // A recording's time advances by this much over a jump or a step back, and from a picture
    // whose decode time does not advance.
    static constexpr uint64_t kMp4StepMs = 40;
    // Decode times closer than this (250 pictures a second) are a clock that crawls, not a rate.
    static constexpr uint64_t kMp4LeastStep_ms = 4;
    // Damage, and what a recording left out, are told at most this often, with a count.
    static constexpr uint64_t kReportInterval_ms = 1000;
    // A render time this far behind the clock is logged.
    static constexpr uint64_t kLateLogMs = 15;
    // Sound this long (or this many frames) with no video at all is a stream of sound alone. An
    // encoder of few pictures a second writes its first picture a second or two after the sound
    // that goes with it.
    static constexpr uint64_t kSoundAloneAfter_ms = 3000;
    static constexpr size_t kSoundKeptBeforePictures = 400;
    // A stop waits this long at most for the listener's call with sound to come back.
    static constexpr int kSoundReturnWait_ms = 2000;

    // decoderType: 0 tries the hardware device first. displayBuffer_ms: the registry's display
    // buffering, read for every video frame; it outlives the graph.
    CDecGraph(int decoderType, const std::atomic<int>& displayBuffer_ms);
    CDecGraph(const CDecGraph&) = delete;
    CDecGraph& operator=(const CDecGraph&) = delete;
    virtual ~CDecGraph();

    // Caller's thread, before any input.
    void Init(int port, IDecListener* listener, int queueCapacity, int transmode);
    // Caller's thread: playing (again): frames are restamped from now, render and audio go on.
    void Resume();
    // Caller's thread: the render thread repeats the last picture, audio waits and is dropped at input.
    void Pause();
    void StartRenderThread();
    // Caller's thread: stops and joins the render and audio threads.
    void Stop();
    // Caller's thread (not within the graph's own input or render step): drops everything
    // waiting, after the frame being decoded, if any: the queue, the pictures the decoder held
    // back, the end of the stream; P-frames are dropped until the next key frame.
    void Reset();
    // Caller's thread (not within the graph's own input): 0..6; other values, and the speed in
    // force, are ignored. The queue is restamped at once.
    void SetSpeed(int speedIndex);

    // Input thread: 0 taken or ignored, -1 queue full.
    int InputFrame(const Corv_Play_Frame& frame, bool immediate);
    // Input thread: 0, or -1 when the audio pool is full in transmode 0.
    int decodeAudio(const Corv_Play_Frame& frame);
    // Audio thread: this PCM, which begins at stream time time_ms, goes to the listener now; it
    // stays untouched until SoundReturned. resets: Resets() before the PCM was taken from the
    // pool; PCM taken before a reset belongs to the old position and is not recorded.
    void HandingOutSound(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t resets);
    // Any thread: how many times the player was reset (a seek, a reopen).
    uint64_t Resets() const { return m_resets.load(); }
    // Any thread: where the pictures stand on the stream's clock at tick (see ShownPictureClock);
    // none before a picture, and after a reset.
    std::optional<uint64_t> PicturesAt(uint64_t tick) const { return m_shownClock.At(tick, m_speedIndex.load()); }
    // Audio thread: the listener's call with the PCM came back; taken: the listener took it.
    void SoundReturned(bool taken);

    // Scans a key frame (without the queue's leading byte) for the parameter sets in front of
    // its IDR or IRAP slice: prefixLength = bytes in front of the slice's start code. Returns 0,
    // or -1 (logged with a hex dump) when no slice was found or nothing stands in front of it.
    // Any thread; touches no graph state.
    static int FindNalUnits(const uint8_t* data, int size, int codec, int& prefixLength, ParamSetTable& table);

    // Render thread, or input thread for immediate frames: data begins with one extra byte in
    // front of the frame and is written into. restart: a key frame where playback starts again.
    // timeStamp is its presentation time, decodeTime its decode time (earlier by the composition
    // offset). Returns the decoder's result.
    int DecodeVideo(uint8_t* data, int size, bool keyFrame, bool restart, uint64_t timeStamp, uint64_t decodeTime,
                    DecDelivery& delivery);
    // Render thread.
    int DecodeQueued(const DecVideoFrame& frame, DecDelivery& delivery);
    void RepeatPicture(DecDelivery& delivery);
    // The thread that made the delivery, holding no lock of the graph. A picture taken before
    // the latest reset is not shown.
    void Deliver(DecDelivery& delivery);
    // Render thread (or the input thread for an immediate end): after the end of the stream
    // and the last queued frame, the next picture the decoder held back, when it is due (at
    // the pace of presentation from the last picture shown). True when one was delivered.
    bool PlayTail(uint64_t now, DecDelivery& delivery);
    // Any thread: when the next held-back picture is due; 1 when at once, 0 with none to show.
    uint64_t TailDueTick() const;
    // Any thread: the video frames still to be shown. The end of the stream counts as one until
    // the pictures its decoder held back have all been shown, so that a caller waiting for none
    // to remain ends the stream after its last picture.
    int RemainingFrames() const;
    // Render thread, when playback ran dry: true (and buffering set) when event 0 is due; not
    // once the stream's end was input, until a frame comes after it.
    bool NotifyBufferingWhenDry();

    // Caller's thread: finishes a running recording, then makes a writer for path; recording
    // starts at the next key frame. 1 with a writer, 0 when none could be made.
    int StartConvMp4(const char* path);
    // Caller's thread (and close): the trailer's result, -1 without a recording. Sound being
    // handed out to the listener is waited for (at most kSoundReturnWait_ms) and recorded when
    // taken; on the audio thread itself (the listener stopping the recording) it is recorded.
    int StopConvMp4();
    // Under the MP4 lock, for tests: the running writer, or null.
    template <typename Body>
    void WithMp4Writer(Body body)
    {
        std::lock_guard<std::mutex> lock(m_mp4Lock);
        body(m_mp4Writer.get());
    }

    bool audioPaused() const { return m_audioPaused.load(); }
    // Any thread: the stream's sound plays alone, paced by its own stamps: no video came with it.
    bool soundAlone() const { return m_soundAlone.load(); }
    // Audio thread, its pool empty: the sound kept waiting for room in it goes on, also when no
    // more comes in (a live stream's end).
    void PassKeptSoundToPool();
    int speedIndex() const { return m_speedIndex.load(); }
    // Time stamp of the last video frame taken for decoding; 0 after a reset.
    uint64_t currentTime() const { return m_currentTime.load(); }
    // The decoded pictures; the current one is the last picture, after colour adjustment.
    CDecPictureStore& pictures() { return m_pictures; }
    bool softwareDecoding() const;
    H264VideoRender& render() { return m_render; }

private:
    // Input thread, under the input lock: one frame of at most kMaxAudioFrameBytes (AAC any).
    int decodeAudioPiece(const Corv_Play_Frame& frame);
    // Input lock held: sound before the first key frame waits for pictures: it is heard from the
    // first picture's time on; kSoundAloneAfter_ms of it without any video is a stream of sound
    // alone, played from its start.
    int WaitForPictures(const Corv_Play_Frame& frame);
    // Input lock held: the sound kept before the pictures goes on to be played, as much as the
    // audio pool takes; true once none is left.
    bool PassKeptSound();
    // Input lock held: a copy of the frame goes behind the sound kept (at most
    // kSoundKeptBeforePictures frames, the oldest dropped).
    void KeepSound(const Corv_Play_Frame& frame);
    // Input lock held: sound to be played (in pieces, decoded).
    int PassAudio(const Corv_Play_Frame& frame);
    // Input lock held.
    int TakeFrame(const Corv_Play_Frame& frame, bool immediate, DecDelivery& delivery);
    void OnKeyFrame(const Corv_Play_Frame& frame);
    void SwitchCodec(const Corv_Play_Frame& frame);
    int QueueFrame(const Corv_Play_Frame& frame, bool restart, DecDelivery& delivery);
    // Input lock held: the clock is based anew on the frame of timeStamp (a jump, the start,
    // running dry).
    void StartTimeLine(uint64_t now, uint64_t buffer_ms, int speedIndex, uint64_t timeStamp);
    // Input lock held: after the queue was restamped from now (a new speed, a resume, a reset),
    // the frame of timeStamp goes on from its newest frame, or from now when it is empty.
    void FollowRetimedQueue(uint64_t now, uint64_t buffer_ms, int speedIndex, uint64_t timeStamp, bool jumped);
    // Decode lock held: scans a key frame (without the leading byte) and hands its parameter
    // sets to the decoder; the SPS parser's result, kNoParameterSets when no slice was found,
    // kKeyWithoutParameterSets for a key picture that carries none (an open GOP's I picture,
    // which muxers mark as key): prefixLength is then what stands before its slice, and the
    // decoder keeps the sets it has.
    static constexpr int kNoParameterSets = -2;
    static constexpr int kKeyWithoutParameterSets = -3;
    int StoreParameterSets(const uint8_t* frame, int size, int& prefixLength, ParamSetTable& table);
    // Decode lock held: StoreParameterSets for a frame with the leading byte, logged, and the
    // recording's header (from the sets in hand for a key picture without its own); false when
    // the key picture cannot be decoded: no slice, or no parameter sets yet.
    bool ReadParameterSets(uint8_t* data, int size, int& prefixLength);
    // Input thread, for a queued key frame of a recording: a closed decoder opens now, while
    // the frame waits for its render time, rather than when it is due. Its threads, new, wait
    // long for their first turn on a busy machine: opened when due, they made the first
    // pictures late.
    void OpenDecoderEarly(const Corv_Play_Frame& frame);
    // Decode lock held, at each key frame: a recording waiting for its header writes it from
    // this key frame; the key frame's parameter sets wait for its sample (m_mp4KeySets).
    void WriteMp4Header(const uint8_t* prefix, int prefixLength, const ParamSetTable& table);
    // Decode lock held, after decoding: the frame's length-prefixed sample to a recording;
    // leading: a leading picture of the last key picture that may reference pictures before it;
    // sequence: the frame's number for the decoder.
    void RecordVideoFrame(const uint8_t* sample, int size, bool keyFrame, bool leading, uint64_t timeStamp,
                          uint64_t decodeTime, int sequence);
    // Decode lock held, for each picture out of the decoder (frame number sequence), in the order
    // shown: a recording's picture placed before one shown earlier has lost its order.
    void CheckMp4Order(int sequence);
    // Under m_mp4Lock: count frames of the running recording left out, and why.
    void NoteMp4Loss(int count, const char* what);
    // Under m_mp4Lock: writes the samples waiting whose earlier pictures have all arrived, or all
    // of them when every picture has.
    void WriteMp4Video(bool everyPictureArrived);
    // Under m_mp4Lock, at a cut: what can be written is, the rest dropped.
    void CutMp4Video();
    // Input thread: a video frame of size 0, the end of the stream.
    int EndOfStream(bool immediate);
    // Decode lock held: a decoded picture in the request's output becomes the leased one.
    void TakeDecodedPicture(DecodeRequest& request, CDecPictureStore::Lease& picture);
    // Decode lock held: a picture goes to the listener as the current one.
    void ShowPicture(CDecPictureStore::Lease& picture, uint64_t timeStamp, DecDelivery& delivery);
    // MP4 lock held: PCM from a live stream, or handed out from a recording, for the recording
    // running or the next one.
    void RecordSound(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels);
    // Input thread, under the input lock: an AAC frame into the recording, as PCM.
    void RecordAac(const Corv_Play_Frame& frame);
    // Decode lock held: stops showing held-back pictures (done, new frames came, or a reset).
    void EndTail();
    void OnDecodeError();
    // Decode lock held: count pictures lost or damaged in decoding, and why.
    void NoteDamage(int count, const char* what);
    // Decode lock held: what was counted (damage, a recording's losses) goes to the listener when
    // the last report of its kind is kReportInterval_ms old.
    void ReportIfDue(DecDelivery& delivery);
    struct Report;
    // The event type with the count and what was counted, when the report is due.
    void RaiseIfDue(Report& report, uint64_t now, int type, const char* counted, DecDelivery& delivery);
    // Decode lock held, at the end of the stream's drain: true (and the event raised) when video
    // came and not one picture was shown since the player was opened or last reset, told once.
    bool TellNoPicture(DecDelivery& delivery);

    const std::atomic<int>& m_displayBuffer_ms;
    IDecListener* m_listener = nullptr;
    int m_port = 0;
    int m_transmode = 0;

    // The input thread's state (the immediate copy, the last video time, audio decoding and
    // backlog), one caller at a time.
    std::mutex m_inputLock;

    // Decoding: the decoder and the SPS size, used by the render thread and by immediate input,
    // one at a time under m_decodeLock.
    std::mutex m_decodeLock;
    ffmpegH264VideoDecoder m_videoDecoder;
    std::atomic<bool> m_videoDecoding{true}; // false after a key frame of an unknown coding
    std::atomic<int> m_videoCodec{kEncTypeH264};
    int m_spsWidth = 0;
    int m_spsHeight = 0;
    // The decoder began with the last key frame, so skips its leading pictures (see DecodeVideo).
    bool m_leadingSkipped = false;
    // H.264: what the last SPS says of picture order counts, and the count (its least significant
    // bits) of the last key picture while the frames after it are its leading pictures; -1 then.
    H264PocFields m_h264Poc;
    int m_keyPocLsb = -1;
    uint32_t m_frameSequence = 0; // numbers the frames given to the decoder
    // Damage counted and not told yet, what it was, and when it was told last.
    struct Report
    {
        int untold = 0;
        std::string what;
        bool told = false;
        uint64_t toldTick = 0;
        // Due: something untold and the last report old enough.
        bool Due(uint64_t now) const { return untold > 0 && (!told || now >= toldTick + kReportInterval_ms); }
        int Take(uint64_t now);
    };
    Report m_damage;
    // Whether any video came (the input thread), and any picture was shown, since the player
    // was opened or last reset.
    std::atomic<bool> m_videoCame{false};
    bool m_pictureShown = false;
    // The size of the last picture decoded.
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    bool m_noPictureTold = false;
    std::string m_noPictureWhy; // the last reason a frame gave no picture
    CDecPictureStore m_pictures;
    // The last picture shown: the held-back pictures at the end keep its pace.
    uint64_t m_shownTimeStamp = 0;
    uint64_t m_shownTick = 0;
    ShownPictureClock m_shownClock; // for the audio thread, which keeps the sound in step
    // The end of the stream: set by its input, taken by the render thread once the queue is
    // empty; the held-back pictures are then drained from the decoder one by one.
    std::atomic<bool> m_endPending{false};
    // The end was input and nothing after it: running dry then is the end, not buffering.
    std::atomic<bool> m_streamEnded{false};
    std::atomic<bool> m_draining{false};
    bool m_awaitKeyFrame = false;   // after a drain
    CDecPictureStore::Lease m_tail; // drained, waiting for its time
    uint64_t m_tailTimeStamp = 0;
    std::atomic<uint64_t> m_tailDue{0};
    std::vector<uint8_t> m_assembly;  // render thread: a queued frame's bytes
    std::vector<uint8_t> m_immediate; // input thread: an immediate frame's copy

    AudioDecoder m_audioDecoder;
    std::vector<uint8_t> m_audioOutput;
    // AAC, which only a recording takes, as PCM (made for the frames' rate and channels).
    std::unique_ptr<CAacDecoder> m_aacDecoder;
    int m_aacRate = 0;
    int m_aacChannels = 0;
    std::vector<uint8_t> m_aacPcm;
    int m_audioBacklog = 0;
    uint64_t m_audioBacklogSince_ms = 0; // when the backlog began
    std::atomic<bool> m_audioPaused{false};
    // Sound that came before the first key frame (input lock), and whether the stream turned
    // out to be sound alone.
    struct KeptSound
    {
        Corv_Play_Frame frame = {};
        std::vector<uint8_t> bytes;
    };
    std::deque<KeptSound> m_soundBeforePictures;
    std::atomic<bool> m_soundAlone{false};

    // Flags and clock shared by the input, render and caller threads.
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_firstKeyFrameSeen{false};
    std::atomic<bool> m_buffering{false};
    std::atomic<bool> m_refresh{false};
    std::atomic<bool> m_retime{false};
    std::atomic<int> m_speedIndex{4};
    std::atomic<uint64_t> m_clockBase{0};
    std::atomic<uint64_t> m_timeStampBase{0};
    std::atomic<uint64_t> m_currentTime{0};
    PictureTimeLine m_videoTimeLine; // input thread: the decode times queued

    // The stream's audio format, from every audio frame: what a recording encodes.
    std::atomic<int> m_audioRate{8000};
    std::atomic<int> m_audioChannels{1};

    // Recording, under m_mp4Lock: the writer and the time mapping of each direction, which
    // continues from one recording to the next. A live stream's sound is recorded as it comes
    // in; a recording's (transmode 0), read ahead of its pictures, as it is handed out; both
    // placed by their time stamps.
    std::mutex m_mp4Lock;
    std::unique_ptr<Mp4Writer> m_mp4Writer;
    bool m_mp4HasVideo = false; // the running recording holds a picture
    // Frames the running recording left out (the muxer refused them, or their order is lost),
    // and what of it is still to be told.
    int m_mp4Lost = 0;
    Report m_mp4Losses;
    bool m_mp4FailureTold = false; // the file could not be begun, and the listener heard of it
    // The latest decode time given to the recording: the next is placed after it.
    bool m_mp4AnyDecode = false;
    uint64_t m_mp4LastDecode_ms = 0;
    // The file time of each picture recorded recently, by its frame number, and of the last
    // one the decoder gave out, which the next picture out must follow.
    struct PictureTime
    {
        int sequence = 0;
        uint64_t time_ms = 0;
        bool retimed = false; // its decode time advanced too little, and was moved on
    };
    std::deque<PictureTime> m_mp4PictureTimes;
    bool m_mp4AnyOut = false;
    uint64_t m_mp4LastOut_ms = 0;
    // A reset (a seek): the new position's first picture is placed after every picture the
    // running recording holds, and its sound with it.
    bool m_mp4Rebase = false;
    uint64_t m_mp4FirstTime_ms = 0;  // the recording's first picture, on the output clock
    uint64_t m_mp4LastTime_ms = 0;   // the latest picture it shows
    uint64_t m_mp4LatestTime_ms = 0; // the latest picture given to it, waiting to be written too
    // The last key frame recorded begins the file's decoding or the player's: its leading pictures
    // are not recorded.
    bool m_mp4SkipsLeading = false;
    std::vector<uint8_t> m_mp4KeySets; // of the key frame being decoded, length-prefixed
    RecordingSound m_recordingSound;
    Mp4VideoTail m_mp4Tail;
    // The PCM the audio thread is handing out to the listener (a recording's), until its call
    // comes back: a stop waits for it.
    struct SoundInHand
    {
        const uint8_t* pcm = nullptr;
        int size = 0;
        uint64_t time_ms = 0;
        int rate = 0;
        int channels = 0;
        bool recorded = false; // by a stop that could not wait, or never: taken before a reset
    };
    SoundInHand m_soundInHand;
    // Raised by Reset under m_mp4Lock, after the audio pool was emptied.
    std::atomic<uint64_t> m_resets{0};
    // A picture shown since the last reset: a paused player repeats no picture of before it.
    std::atomic<bool> m_shownSinceReset{false};
    std::condition_variable m_soundReturned;
    struct TimeMap
    {
        PictureTimeLine input;
        uint64_t output_ms = 0;
        // Output time for an input time stamp: the difference is added, except that a jump adds
        // 40 ms.
        uint64_t Map(uint64_t timeStamp, const char* jumpLog);
    };
    TimeMap m_mp4VideoTime;

    // Last: its threads call back into the members above until stopped.
    H264VideoRender m_render;
};
