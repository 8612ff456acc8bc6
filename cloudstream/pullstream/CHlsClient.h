#pragma once

#include "CorvPlayFrame.h"
#include "HlsBlockExtent.h"
#include "HlsPlaylist.h"
#include "PcmFromFrame.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVCodecParameters;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;

// Where the client's frames go: 0 taken, -1 not taken (offered again after kRetrySleep_ms),
// -2 stop feeding (the unit stops or a seek is pending).
using HlsFrameSink = std::function<int(Corv_Play_Frame* frame)>;

// The HLS client of one stream unit: opens a recording's playlist (choosing the best variant of
// a master), fetches its keys and initialisation segment and lays out the segment timeline; then
// plays one segment ("block") at a time: download, decryption, demultiplexing from memory into a
// frame store with an index of its key frames, and feeding the frames to the sink.
// Created by the unit; everything but GetDuration runs on the unit's HLS thread. GetDuration may
// be read from any thread.
class CHlsClient
{
public:
    static constexpr int kRetrySleep_ms = 50;
    static constexpr size_t kStoreStart_bytes = 1024000;

    explicit CHlsClient(HlsFrameSink sink = {});
    CHlsClient(const CHlsClient&) = delete;
    CHlsClient& operator=(const CHlsClient&) = delete;
    ~CHlsClient();

    // 0 when a playable media playlist was read, -1 otherwise (no playlist is kept then), with
    // OpenFailure saying why.
    int Open(const std::string& url);
    const std::string& OpenFailure() const { return m_strOpenFailure; }
    // Total duration in ms (at most kHlsMaxTotal_ms); 0 before a successful Open.
    int64_t GetDuration() const { return m_nTotal_ms.load(); }

    const HlsPlaylist* MediaPlaylist() const { return m_playlist.get(); }
    const HlsTimeline& Timeline() const { return m_timeline; }
    const std::string& InitSegment() const { return m_initSegment; }

    // Chooses the block that holds target_ms and keeps the target for its frames; -1 (nothing
    // changed) outside 0 .. total - 1.
    int Seek(int64_t target_ms);
    // A block is downloaded at most this often, this long apart, before it is skipped.
    static constexpr int kSegmentAttempts = 3;
    static constexpr int kSegmentRetryWait_ms = 500;
    // PlaySegment's result for a block skipped; SegmentFailure says why.
    static constexpr int kSegmentSkipped = 1;

    // Downloads and the tries between them end when *stop turns true.
    void SetStopFlag(const std::atomic<bool>* stop) { m_pStop = stop; }
    // Downloads, decrypts and demultiplexes one block, then feeds it; -1 for an index outside the
    // playlist. A block that cannot be had whole after kSegmentAttempts tries, or within its bound
    // (SegmentBound_ms) for all of them (not downloaded, cut off, not deciphered or
    // demultiplexed), or whose key cannot be had, is skipped: kSegmentSkipped, nothing fed.
    int PlaySegment(int index);
    // Why the last block played was skipped.
    const std::string& SegmentFailure() const { return m_strSegmentFailure; }
    // Demultiplexes one block (behind the initialisation segment) into the store and feeds it;
    // 0, or a negative error when the block could not be opened.
    int HandleHlsData(const uint8_t* data, int len);
    // The initialisation section handed to the demuxer ahead of the blocks HandleHlsData is
    // given (Open and PlaySegment load the playlist's own).
    void UseInitSection(const std::string& section)
    {
        m_initSegment = section;
        m_initSegmentUrl.clear();
    }
    // Feeds the held block from the seek target's key frame (or its start) until the sink takes
    // every frame or says stop.
    int PlayFrames();
    // Releases the block's demuxer and empties the store; the sound decoder stays for the next
    // block of the same sound.
    int CloseBlock();

    int CurrentSegment() const { return m_nCurrentSegment; }
    // Moves to the next block, at most to one past the last.
    void NextSegment();
    bool PastLastSegment() const;
    // The seek target lies in the held block; reading clears it.
    bool TakeSeekInBlock();
    size_t HeldFrames() const { return m_frames.size(); }
    // The blocks demultiplexed held video, whether or not any of it became a frame.
    bool VideoRead() const { return m_bVideoRead; }

    // Decrypts one downloaded AES-128 block in place with its segment's key and IV and removes
    // its padding. False for a length that is not whole cipher blocks (a truncated download),
    // which is skipped rather than decrypted past its end.
    static bool DecryptBlock(const uint8_t key[16], const uint8_t iv[16], std::string& data);
    // What the tries of one segment may take together: a slow link that brings a segment in its
    // own duration has time to spare; one trickling it over hours does not hold the recording.
    static int64_t SegmentBound_ms(const HlsSegment& segment);

private:
    static constexpr uint8_t kTsSyncByte = 0x47;
    static int64_t SteadyNow_ms();

    struct StoredFrame
    {
        size_t offset = 0;
        Corv_Play_Frame frame = {};
        // When it is decoded (a picture) or heard (sound), on the playlist's clock: before its
        // start too, where the frame's own stamp stops at 0.
        int64_t time_ms = 0;
        int64_t soundPts = INT64_MIN; // of sound, on its stream's clock; INT64_MIN: none
    };
    struct KeyFrameEntry
    {
        size_t frameIndex = 0;
        int64_t time_ms = 0;
        int64_t soundPts = INT64_MIN; // of sound, on its stream's clock; INT64_MIN: none
    };

    // The block's bytes as the demuxer reads them: the initialisation section, then the block;
    // none once the demultiplexing is interrupted.
    static int ReadBlock(void* opaque, uint8_t* buffer, int size);
    // libavformat's interrupt callback: the unit stops, or the block's time is up.
    static int InterruptDemux(void* opaque);
    bool DemuxInterrupted() const;
    // The demuxer the block is read with: fragmented MP4 behind an MP4 initialisation section,
    // else MPEG-TS.
    bool BlockIsFragmentedMp4() const;
    int OpenFailed(const std::string& why);
    // The segment's key, fetched once for all the segments it enciphers; false, with the
    // segment's failure said, when it cannot be had.
    bool SegmentKey(const HlsSegment& segment, uint8_t key[16]);
    bool OpenDemuxer();
    // Opens the block's sound decoder, or keeps the one of the last block when the sound is
    // the same.
    bool OpenAudioDecoder();
    // The block downloaded, deciphered and demultiplexed whole into the store; false when every
    // try failed (or the unit stopped), with the last try's failure in m_strSegmentFailure.
    bool LoadSegment(const HlsSegment& segment, int index);
    // The initialisation section at url (none for an empty one) is the one handed to the
    // demuxer; false when it could not be had (the one before stays).
    bool LoadInitSection(const std::string& url);
    // A new block is taken: it goes on from the last one when that was fed to its end.
    void BeginBlock();
    // Demultiplexes one block into the store (after CloseBlock) with the one demuxer a segment
    // may be, opening nothing else, until deadline_ms of the steady clock (-1: none) or the
    // unit's stop; 0, or a negative error when it could not be opened, held neither pictures nor
    // sound or was interrupted.
    int DemuxBlock(const uint8_t* data, int len, int64_t deadline_ms);
    void AddToExtent(const AVPacket* packet);
    bool Stopped() const { return m_pStop && m_pStop->load(); }
    bool AudioDecoderFits(const AVCodecParameters* parameters) const;
    void CloseAudioDecoder();
    void ConvertVideo(AVPacket* packet);
    void ConvertAudio(AVPacket* packet);
    int64_t VideoTime(const AVPacket* packet, bool key);
    // The current segment's start in the playlist and its count of discontinuities before it.
    int64_t SegmentStart_ms() const;
    int32_t SegmentDiscontinuity() const;
    // The stream whose stamps the frames' times are reckoned from: the video, else the sound.
    int ClockStream() const;
    // The first packet of the recording (a picture's, or sound's without pictures) lies at the
    // segment's start.
    void BaseOn(const AVPacket* packet);
    // A block of another encode: its first packet's time is the segment's start.
    void RebaseOn(const AVPacket* packet);
    // A decoded sound frame's own time on the frames' clock (ms), from its pts.
    int64_t AudioTime(int64_t pts) const;
    void StoreFrame(const Corv_Play_Frame& frame, int64_t time_ms, const uint8_t* data, size_t size,
                    int64_t soundPts = INT64_MIN);
    // A transport stream hands a picture out only once the next one begins, so a block of few
    // pictures a second demultiplexes with its sound up to a picture's length ahead of them:
    // the block's frames are put in the order they are heard and seen, each sound frame before
    // the first picture decoded after it, and the key frame index made from that order.
    void InterleaveByTime();

    HlsFrameSink m_sink;
    std::unique_ptr<HlsPlaylist> m_playlist;
    HlsTimeline m_timeline;
    std::atomic<int64_t> m_nTotal_ms{0};
    std::string m_initSegment;
    std::string m_initSegmentUrl;
    std::string m_strOpenFailure;
    std::map<int32_t, std::array<uint8_t, 16>> m_keys; // by index into the playlist's keyUrls

    int m_nCurrentSegment = 0;
    int64_t m_nSeekTarget_ms = -1;
    bool m_bSeekInBlock = false;

    AVFormatContext* m_pFormat = nullptr;
    AVIOContext* m_pReader = nullptr;
    int m_nVideoStream = -1;
    int m_nAudioStream = -1;
    bool m_bHevc = false;
    AVCodecContext* m_pAudioDecoder = nullptr;
    AVFrame* m_pAudioFrame = nullptr;
    // A seek to another block: the sound decoder forgets what it decoded.
    bool m_bAudioRestart = false;
    const std::atomic<bool>* m_pStop = nullptr;
    std::string m_strSegmentFailure;
    // The sound as PCM in its own format, whatever its channels and rate change to.
    PcmFromFrame m_pcmFromFrame;
    std::vector<uint8_t> m_pcm;

    // The frames' times: the decode time m_nBaseDts (of the clock stream's time base) lies
    // at m_nBaseOffset_ms of the playlist; set by the first key frame, and again by the first
    // packet of a block of another encode (after a discontinuity), whose stamps start anew.
    int64_t m_nBaseDts = -1;
    int64_t m_nBaseOffset_ms = 0;
    int32_t m_nBaseDiscontinuity = 0;
    bool m_bRebase = false;
    bool m_bKeyFrameSeen = false;
    bool m_bVideoRead = false;
    // The held block was fed to its last frame; the block being demultiplexed goes on from the
    // one fed before it (no open, seek or skip in between).
    bool m_bPlayedThrough = false;
    bool m_bBlockContinues = false;
    int64_t m_nLastTime_ms = 0;
    int64_t m_nNextSound_ms = -1; // where the last sound frame ends; -1 before any
    std::vector<uint8_t> m_conversion;
    std::vector<uint8_t> m_paramSets; // Annex B parameter sets of length-prefixed video
    int m_nLengthSize = 0;            // 0: the block's video is Annex B already

    const uint8_t* m_pBlock = nullptr;
    size_t m_nBlockLeft = 0;
    size_t m_nInitRead = 0;
    int64_t m_nDemuxDeadline_ms = -1;

    std::vector<uint8_t> m_store;
    std::vector<StoredFrame> m_frames;
    std::vector<KeyFrameEntry> m_keyFrames;
    HlsBlockExtent m_extent; // of the block demultiplexed
};
