#pragma once

#include "COSThread.h"
#include "CallbackGate.h"
#include "CorvanePlaysdk.h"
#include "CorvanePullStream.h"
#include "FlvSoundFormat.h"
#include "PeerConnectionSdk.h"
#include "RecordingPacer.h"
#include "RtmpSocketWatch.h"
#include "RtmpTimeUnwrap.h"
#include "RecordingReposition.h"
#include "ScopedSigpipeBlock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct RTMP;
struct RTMPPacket;
class CStreamMdl;
class CAacDecoder;
class CTalkPacketizer;
class CHlsClient;

// One pulled stream: an RTMP relay, optionally with a P2P link beside it that takes over once
// it delivers an I frame. The receive thread reads the relay, parses its FLV tags and hands each
// frame to the unit's player, or to the caller's stream callback when one is set.
//
// Threads: the receive thread runs RecvThreadFunc and the tag parsers; the caller's threads run
// the control operations through the registry, which holds a reference to the unit (not its
// registry lock) for each call, so they may come at once, from the caller's callbacks too, and
// while Close runs on another thread; the peer connection library's threads run
// p2pOnConnect_Imp and OnP2pFrame the same way.
//
// Locks, in the order they may be taken: m_feedLock (never held while the player takes a frame,
// whose callbacks come on the feeding thread), then the player's own locks; m_bufferHoldLock,
// then the player's; m_rtmpLock, then the library's socket; m_socketLock alone. None of them is
// held while a caller's callback runs, and the player holds none of its own while it calls back.
// Every callback of the unit, and the registry's relays of its player's, pass through its door
// (m_pCallbacks), which Stop closes.
class CStreamUnit
{
public:
    static constexpr int kFrameBufferBytes = 153600;
    static constexpr int kParamSetBytes = 128;
    static constexpr int kIdleSleep_ms = 15;
    static constexpr int kRetrySleep_ms = 1000;
    static constexpr int kP2pWaitStep_ms = 5;
    static constexpr uint64_t kP2pConnectTimeout_ms = 5000;
    static constexpr uint64_t kSilenceLimit_ms = 8000;
    // A recording's server silent past the limit is pinged; unanswered this long, the link is lost.
    static constexpr uint64_t kPingAnswer_ms = 4000;
    // A recording's server that sends no sound or picture this long while the player wants more,
    // whatever else it sends (pings and their answers, statuses), is lost: one that waits on a
    // stamp days ahead (nginx sends by its clock: a hole in the stamps is waited out up to this
    // long, not as long as it claims), or one that never ends what it sends.
    static constexpr uint64_t kRecordingMediaSilence_ms = 20000;
    static constexpr int kRecordingReceiveTimeout_ms = 2000;
    // A live stream whose server sends no sound or picture this long is lost. Sound alone keeps
    // it: a camera may send no picture for as long as nothing moves.
    static constexpr int kLiveReceiveTimeout_ms = 8000;
    // An RTMP connection's set-up (handshake, connect, play) ends within this, whatever the
    // server sends, and so does each read of the library, a chunk of a message, and each send
    // (a server that stops reading would keep it waiting).
    static constexpr std::chrono::milliseconds kRtmpSetupBound{10000};
    static constexpr std::chrono::milliseconds kRtmpReadBound{8000};
    static constexpr std::chrono::milliseconds kRtmpSendBound{5000};
    // A recording's server answers a seek within this, or its connection counts as lost: one
    // that goes on sending the old position would otherwise keep the caller waiting for ever.
    static constexpr std::chrono::milliseconds kRtmpSeekAnswerBound{8000};
    static constexpr int kPauseAtFrames = 150;
    static constexpr int kResumeAtFrames = 50;
    // A recording's server is steered to keep the player this many video frames ahead, by at
    // most kPaceLead_ms of frames more than received, and the same while frames are skipped.
    static constexpr int kPaceFrames = 100;
    static constexpr uint64_t kPaceLead_ms = 2000;
    // AAC frames of a set-up the decoder took that fail this often, none decoded since the
    // set-up, are a sound that is not played.
    static constexpr int kAacFramesUndecodedTold = 8;
    // A recording whose connection is lost is connected again at most this often in a row, and
    // opened again at most this often while it does not move on.
    static constexpr int kRecordingReopenAttempts = 3;
    static constexpr size_t kHeldLimitBytes = size_t{32} << 20;
    static constexpr int kHlsIdleSleep_ms = 20;
    static constexpr int kHlsRefillBelowFrames = 200;
    // Blocks skipped in a row after which an HLS recording is lost (event 1).
    static constexpr int kHlsSegmentsLostInARow = 3;

    explicit CStreamUnit(CStreamMdl* registry);
    CStreamUnit(const CStreamUnit&) = delete;
    CStreamUnit& operator=(const CStreamUnit&) = delete;
    virtual ~CStreamUnit();

    // How long a recording may stay silent before it counts as lost (8000 ms); tests shorten it.
    static void SetSilenceLimit(uint64_t limit_ms);
    // How long a recording may go without sound or picture (kRecordingMediaSilence_ms); tests
    // shorten it.
    static void SetMediaSilenceLimit(uint64_t limit_ms);

    // Caller's thread, before the start.
    void SetKeys(const uint8_t* iv, const uint8_t* key);

    // Caller's thread. 0, or -1 when there is nothing to pull (no URL and no P2P link) or no
    // thread could be started.
    int Start(const char* deviceId, int port, const char* url, int realtime, unsigned long window);
    int StartP2p(const char* deviceId, int port, const CorvP2PServerRecord* server, const char* url, int realtime,
                 unsigned long window);
    // Caller's thread: plays the HLS recording at url from startPosition_ms (negative: its
    // start) on the HLS thread. Always true; trouble is reported by events.
    bool StartHls(int port, const char* url, int startPosition_ms, unsigned long window);
    // The HLS thread: the unit's sink for its client's frames. 0 taken, -1 not taken (try again),
    // -2 stop feeding (closing, or a seek is pending).
    int OnHLSFrame(Corv_Play_Frame* frame);
    // After the unit left the registry, any thread, from a callback too: no callback of the unit
    // begins once it has returned, and every loop of its threads ends (a blocked read by shutting
    // the socket down, a download by the stop flag). Waits for nothing.
    void Stop();
    // After Stop, on a thread that runs no callback and is not the unit's own (see OnItsOwnThread):
    // waits for the callbacks running, then ends the thread, the P2P link, the player and the
    // connection. Waits for a caller's hold of the picture (LockAndGetBuffer) to end, unless this
    // thread holds it.
    int Close();
    // The unit's own worker thread (the caller's callbacks run on it too), which Close cannot wait
    // for. Any thread.
    bool OnItsOwnThread() const { return m_workerThread.load() == std::this_thread::get_id(); }

    // Caller's threads, any number at once, also while Close runs.
    bool Seek(int position_ms);
    bool Pause(bool pause);
    double GetDuration();
    bool StartConvMp4(const char* path);
    // The player's recording ends; true when it is whole, the stream's sound included.
    bool StopConvMp4();
    bool SetTalkFormat(int bitsPerSample, int samplesPerSec, int channels, int format);
    bool SendTalkData(const void* data, int len, uint32_t time_ms);
    int PlayerHandle() const { return m_nPlayerHandle; }
    // The player's position, for an RTMP recording from its start (its first frame); the last
    // seek's target while the seek has not reset the player yet or the player has shown nothing
    // since.
    int Position() const;
    // The player's current picture, held unchanged until ReleaseBuffer: one hold at a time
    // (another caller's waits), and Close waits for it. Null with no picture (held all the same).
    uint8_t* LockAndGetBuffer(int* width, int* height);
    // Ends the hold; false when there was none.
    bool ReleaseBuffer();

    // The caller's event callback with the port's event, unless the unit is stopped. Any thread.
    void RaiseEvent(int code, const char* text = "", int len = 0);

    // Peer connection library's threads, with a reference to the unit.
    void p2pOnConnect_Imp(int result);
    void OnP2pFrame(int type, const PeerConnFrame* frame);
    int P2pConnection() const { return m_nP2pConnection; }
    bool P2pConnected() const { return m_bP2pConnected; }
    bool P2pFirstIFrame() const { return m_bP2pFirstIFrame; }
    void SetP2pLost() { m_bP2pLost = true; }
    // The registry's relay of the player's events: the stream ended without a picture.
    void PlayerShowedNoPicture() { m_bPlayerShowedNoPicture = true; }

    // The tag parsers, on the receive thread (tests call them directly). The frame carries the
    // message time stamp; -1 when the tag was refused or dropped.
    int OnVideoTag(const uint8_t* body, int len, Corv_Play_Frame& frame);
    int OnAudioTag(const uint8_t* body, int len, Corv_Play_Frame& frame);
    // Decrypts len bytes in place (the buffer has 16 bytes of room behind them). Always 0.
    int DecryptPayload(uint8_t* buffer, uint32_t len);

    // What the parsers keep; the receive thread.
    int SpsLen() const { return m_nSpsLen; }
    int PpsLen() const { return m_nPpsLen; }
    int VpsLen() const { return m_nVpsLen; }
    int SamplesPerSec() const { return m_nSamplesPerSec; }
    int BitsPerSample() const { return m_nBitsPerSample; }
    int Channels() const { return m_nChannels; }

private:
    // What the receive thread or a caller does with the relay connection: the RTMP lock held,
    // SIGPIPE blocked, and the connection's socket, if any, watched for bound: past it the watch
    // shuts the socket down (a send to a server that stopped reading, a read of a message it
    // trickles), so that the library fails, closes the connection, and the receive thread opens
    // it again or tells it lost. what names the use in the log.
    class BoundedRtmpUse
    {
    public:
        BoundedRtmpUse(CStreamUnit& unit, std::chrono::milliseconds bound, const char* what);
        ~BoundedRtmpUse();
        BoundedRtmpUse(const BoundedRtmpUse&) = delete;
        BoundedRtmpUse& operator=(const BoundedRtmpUse&) = delete;

    private:
        const ScopedSigpipeBlock m_noSigpipe;
        const std::lock_guard<std::mutex> m_guard;
        const CStreamUnit& m_unit;
        RtmpWatchedSocket* const m_pSocket;
        const std::chrono::milliseconds m_bound;
        const char* const m_what;
        const bool m_bExpiredBefore;
    };

    void RecvThreadFunc();
    void HlsThreadFunc();
    // The receive thread's calls into the library, under the RTMP lock.
    bool ReadPacket(RTMP* rtmp, RTMPPacket* packet);
    bool ClientPacket(RTMP* rtmp, RTMPPacket* packet);
    // seekTime_ms: where a recording is to start (0: its start).
    int OpenRtmp(uint32_t seekTime_ms = 0);
    void CloseRtmp();
    // A lost live stream's connection opened again: by the cloud's new URL for a device's stream,
    // by its own for one opened by URL. 0 opened, -1 not now (try again), -2 never.
    int ReopenRtmp();
    // A recording whose connection was lost: opened again to go on after the last frame handed
    // on. False when it could not be.
    bool ReopenRecording();
    // Counts a reopen of the recording; false once kRecordingReopenAttempts reopens in a row
    // found it where the last one left it (no frame handed on since).
    bool RecordingMovedOnSinceLastReopen();
    // The receive thread, a recording's server silent past the limit: true while it may be alive
    // and waiting (nginx paces a recording by its stamps and is silent through a hole in them), a
    // ping sent and its answer not yet waited out; false once a ping went unanswered, or once it
    // has been silent past the wrap of the stamps (RecordingPacer::SilentPastTheWrap).
    bool SilentServerMayBeAlive(RTMP* rtmp);
    // Any thread: the silence of the server counts from now (a message that keeps the stream
    // came, or the server was rightly held back); media too: its sound and pictures' as well.
    void RestartSilence(bool media = true);
    // The receive thread, after a read: true once the server has sent nothing that keeps the
    // stream for longer than it may be silent: a live stream lives by its sound and pictures
    // alone; a recording's server by any message, first pinged when silent (see
    // SilentServerMayBeAlive), unless it has left a message unfinished all that while (it is
    // trickling it then, and a ping's answer shows nothing), and by sound or pictures within the
    // media silence limit. A paused or ended recording's silence is none, and neither is a
    // server's held back while the player has enough.
    bool SilentTooLong(RTMP* rtmp);
    // The receive thread: a whole message of the type has come.
    void NoteWholeMessage(RTMP* rtmp, int type);
    // As RTMP_ConnectStream, handing the library only whole AMF messages (see AmfStatusMessage).
    bool ConnectStream(RTMP* rtmp, uint32_t seekTime_ms);
    // Returns early when the unit is closed.
    void SleepUnlessStopped(int ms) const;
    int ReconnectP2p();
    void SuperviseP2p();
    void HandleStatus(RTMPPacket* packet);
    void HandlePlayStatus(const RTMPPacket& packet);
    // The server has sent the whole recording: event 6 follows once the player has shown it.
    void OnPlayComplete();
    // The receive thread: event 6, when the server has ended a recording and the player has
    // shown its last picture.
    void RaiseCompleteOnceShown();
    // The receive or HLS thread, at the end of what the source sends: event 6; or, when video
    // came and not one picture of it could be shown, the failure (event 9 with why, then 1).
    void RaiseEndOfStream();
    // The receive or HLS thread: no more frames come; the player shows every picture left.
    void EndPlayerStream();
    void PauseSource(bool pause);
    // The receive thread: tells a recording's server the buffer length that has it send what the
    // player is about to need.
    void PaceSource();
    // Under the RTMP lock, for a recording in a player: the server is asked to play from another
    // position, or has restarted there; its buffer length is 0 until its clock is known again.
    void RestartPacing();
    // The receive thread: asks the server of a recording to play it from position_ms.
    void AskServerFrom(uint64_t position_ms);
    // The receive thread: the ask the reposition has left, if any.
    void AskServerIfDue();
    // The receive thread: sends the caller's seek to position_ms (from the recording's start);
    // what is held is left.
    void SendCallersSeek(RTMP* rtmp, int position_ms);
    // The receive thread, under the RTMP lock, before a seek is sent: the wait for an answer
    // starts unless one is already waited for.
    void NoteSeekAsked(RTMP* rtmp);
    // The receive thread: a seek has waited for its answer past kRtmpSeekAnswerBound (logged).
    bool SeekUnanswered(RTMP* rtmp) const;
    // The receive thread: a message's stamp as the stream's time, which goes on across a wrap.
    uint64_t StreamTime(uint32_t stamp_ms);
    // Where the server is asked to play from for the stream's time time_ms: from the recording's
    // start, as its key-frame index counts.
    uint32_t ServerPosition(uint64_t time_ms) const;
    // The receive thread: a caller's seek is due; a recording's waits for its first frame, which
    // its position counts from.
    bool CallersSeekDue() const;
    void ResumeSourceIfDrained(const char* logText);
    void FlowControl(const char* logText);
    bool RequestLiveUrl(struct CorvLiveUrlResult* result);
    // Copies len bytes into the decryption buffer, decrypts them and strips a checked PKCS#7
    // padding unless keepPadding; the plain length, -1 when the padding is not sound.
    int DecryptCopy(const uint8_t* data, int len, bool keepPadding, uint8_t** plain);
    int ParseAvcConfig(const uint8_t* record, int len);
    int ParseHevcConfig(const uint8_t* record, int len);
    // A key frame's payload (Annex B or length-prefixed) for a stream whose sequence header held
    // no parameter sets: its own are kept as a header's would be when it carries them all (SPS
    // and PPS, and a VPS in H.265); false when it does not.
    bool TakeInBandParamSets(const uint8_t* payload, int len, bool annexB);
    // Player mode, the thread that reads the source: a frame the player refuses (its queue or
    // its sound buffers are full while a recording is read ahead) is held, and so is every
    // frame after it, and offered again in order until taken; never dropped. Reading goes on
    // meanwhile, so that a server keeps answering on the connection (nginx drops a connection
    // or frames when it cannot send), until kHeldLimitBytes are held (a server that sends on
    // after a pause): then nothing more is read until the player has taken some.
    void HandToPlayer(const Corv_Play_Frame& frame);
    // Offers the held frames in order; true when none is left.
    bool OfferHeldFrames();
    // What was held belongs to a position a seek has left.
    void ForgetHeldFrames();
    // The frame into the player, unless a caller's seek waits for the feeding thread. The check
    // and the count of inputs in flight change together under m_feedLock, under which the seek
    // marks itself waiting and resets the player, or, with an input in flight, leaves the reset
    // to that input's end: nothing of the position left stays in the player after the seek, and
    // no lock is held while the player takes the frame (it raises events then, and a caller may
    // seek or close from them).
    bool InputToPlayer(const Corv_Play_Frame& frame);
    // Under m_feedLock: the player reset now, and again once the input in flight has ended.
    void ResetPlayerForSeek();
    bool SeekWaiting() const { return m_nPendingSeek.load() >= 0; }
    // Video frames waiting in the player and held in front of it.
    int QueuedFrames() const;
    void HandOnVideo(const Corv_Play_Frame& frame);
    void HandOnAudio(const Corv_Play_Frame& frame);
    // A sound frame of the stream's format, kept with the seek's frames or handed on as step says.
    void PassSound(Corv_Play_Frame& frame, RecordingReposition::Step step);
    // The frames from the key picture at or before a seek's target: kept (anew from a later key
    // picture) until a frame past the target comes, then handed on. Past kHeldLimitBytes (a group
    // of pictures too long to keep) they are handed on as they come, from the key picture on.
    void Keep(const Corv_Play_Frame& frame, bool anew);
    void FlushKept();
    void DropKept();
    // The caller's stream callback with the frame, unless the unit is stopped; codec as
    // Corv_Stream_FrameInfo names it.
    void CallStreamCallBack(const Corv_Play_Frame& frame, int codec);
    // The devices' A-law format header tag.
    static bool IsDeviceAlawHeader(const uint8_t* body, int len);
    // An A-law tag of plain FLV: the flags, then the samples.
    // Plays the HLS client's current block; a block skipped is told to the caller (event 9 with
    // its reason), and false after kHlsSegmentsLostInARow in a row, once event 1 is raised.
    bool PlayHlsSegment(CHlsClient& client);
    int OnPlainAlawTag(const uint8_t* body, int len, Corv_Play_Frame& frame);
    // The receive thread: a sound format the unit does not decode (MP3, mu-law, an AAC set-up
    // FFmpeg refuses) is dropped; the caller hears of it once (event 9 with what is not played).
    void TellSoundNotPlayed(const std::string& what);
    // The receive thread: a sound frame not played; a recording running then is not whole.
    void DropSound();
    // The receive thread: an AAC sequence header's AudioSpecificConfig becomes the set-up of the
    // frames after it, its decoder made with it. False when it cannot be played (told).
    bool TakeAacSetUp(const uint8_t* config, int configBytes);
    // The receive thread: an AAC frame that did not decode.
    void DropUndecodedAac();
    // The receive thread: a video tag that cannot be played (an unknown codec, a broken
    // configuration record or NAL unit lengths) is dropped; the caller hears of the drops at
    // most once a second, with their count (event 9).
    void DropVideoTag(const char* why);
    // Under the decoder lock, made at sampleRate and channels when there is none (no set-up came,
    // or P2P's frames); the PCM stays in pcm, one buffer per thread that decodes, and frame says
    // where and in which format. False when no PCM came.
    bool DecodeAac(const uint8_t* data, int len, int sampleRate, int channels, std::vector<uint8_t>& pcm,
                   Corv_Play_Frame& frame);
    // Units opened while a stream callback was set have no player and feed the callback.
    bool CallbackMode() const { return m_nPlayerHandle == 0; }
    // A recording played by the unit's player: read ahead, paced, its end raised once shown.
    bool PlayerRecording() const { return m_nRealtime != 1 && !CallbackMode(); }
    void WriteStartCode(int& written);

    CStreamMdl* m_pRegistry = nullptr;
    int m_nPort = 0;
    std::string m_strDeviceId;
    std::string m_strUrl;
    int m_nRealtime = 0;
    unsigned long m_window = 0;
    int m_nPlayerHandle = 0;
    COSThread m_recvThread; // the receive thread, or the HLS thread of an HLS unit
    // Starts m_recvThread on body, which knows it as the unit's own (OnItsOwnThread).
    bool StartWorkerThread(void (CStreamUnit::*body)());
    std::atomic<std::thread::id> m_workerThread{};
    bool m_bHls = false;
    std::unique_ptr<CHlsClient> m_pHlsClient;

    std::atomic<bool> m_bStop{false};
    // Shared with the registry's relays of the player's callbacks.
    const std::shared_ptr<CallbackGate> m_pCallbacks = std::make_shared<CallbackGate>();
    std::atomic<bool> m_bUserPaused{false};
    std::atomic<bool> m_bSourcePaused{false};
    // A caller's seek not yet taken by the worker thread (RTMP or HLS), -1 none; the worker takes
    // it and its position in one exchange, so a later seek is never lost, the latest wins.
    std::atomic<int> m_nPendingSeek{-1};
    // See InputToPlayer.
    std::mutex m_feedLock;
    int m_nInputsInFlight = 0;                 // under m_feedLock
    std::atomic<bool> m_bSeekResetOwed{false}; // changed under m_feedLock
    std::atomic<int> m_nLastSeek{0};
    // See LockAndGetBuffer.
    std::mutex m_bufferHoldLock;
    std::condition_variable m_bufferReleased;
    bool m_bBufferHeld = false;
    std::thread::id m_bufferHolder;
    // When the server last sent what keeps the stream (see SilentTooLong); set for each
    // connection as it opens.
    std::atomic<uint64_t> m_nLastRecvTime_ms{0};
    // A recording's: when its server last sent sound or a picture, or was rightly held back.
    std::atomic<uint64_t> m_nLastMediaTime_ms{0};
    // A recording in a player that the server has ended: event 6 waits for its last picture to
    // be shown; a seek takes the end back (the server ends the recording again).
    std::atomic<bool> m_bCompletePending{false};
    // The server has ended the recording: nothing more is asked of it, until a seek.
    std::atomic<bool> m_bSourceEnded{false};
    // A resume sent to the server (from m_nResumeFrom_ms) whose notification has not come yet.
    std::atomic<bool> m_bAwaitingUnpause{false};
    std::atomic<uint64_t> m_nResumeFrom_ms{0};
    // The receive thread's: where the recording goes on after a seek, resume or reopen, and how
    // far ahead its server sends.
    RecordingReposition m_reposition;
    // Where the last reopen went on from, and the reopens from there (receive thread).
    uint64_t m_nLastReopenFrom_ms = UINT64_MAX;
    int m_nReopensWithoutProgress = 0;
    uint64_t m_nPingSent_ms = 0; // the last ping to a silent server (receive thread)
    uint64_t m_nSeekAsked_ms = 0; // when the seek the server has not answered yet went out (receive thread)
    RecordingPacer m_pacer;
    RtmpTimeUnwrap m_rtmpTime; // receiving thread
    // The stream's time of a recording's first frame, once one came, and its latest: a seek's
    // target and a position count from the first (callers name them so, whatever the stamps).
    std::atomic<bool> m_bStartKnown{false};
    std::atomic<uint64_t> m_nStart_ms{0};
    std::atomic<uint64_t> m_nLatest_ms{0};
    // Frames the player refused, with their bytes; the thread that reads the source.
    struct HeldFrame
    {
        explicit HeldFrame(const Corv_Play_Frame& given) : frame(given)
        {
            if (given.data && given.size > 0)
                bytes.assign(given.data, given.data + given.size);
        }
        // The frame, its data in bytes.
        Corv_Play_Frame Frame() const
        {
            Corv_Play_Frame copy = frame;
            copy.data = bytes.empty() ? nullptr : const_cast<uint8_t*>(bytes.data());
            return copy;
        }
        Corv_Play_Frame frame;
        std::vector<uint8_t> bytes;
    };
    std::deque<HeldFrame> m_held;
    size_t m_nHeldBytes = 0;
    std::atomic<int> m_nHeldVideoFrames{0}; // read by flow control on the P2P library's threads
    std::vector<HeldFrame> m_kept;          // see Keep
    size_t m_nKeptBytes = 0;

    RTMP* m_pRtmp = nullptr;
    // The connection's socket, by which Stop ends a blocked read and the registry's watch a read,
    // a send or a set-up past its bound. Replaced by the receive thread alone, under
    // m_socketLock, which is never held while the library works, and only while m_pRtmp is null:
    // with m_pRtmp set, it is the connection's under m_rtmpLock too.
    std::shared_ptr<RtmpWatchedSocket> m_pSocket;
    std::mutex m_socketLock;
    std::mutex m_rtmpLock;
    std::atomic<bool> m_bSeeking{false};

    std::atomic<int> m_nP2pConnection{0};
    std::atomic<bool> m_bP2pConnected{false};
    std::atomic<bool> m_bP2pLost{false};
    std::atomic<bool> m_bP2pFirstIFrame{false};
    std::atomic<uint64_t> m_nP2pConnectTime_ms{0};

    uint8_t m_sps[kParamSetBytes] = {};
    uint8_t m_pps[kParamSetBytes] = {};
    uint8_t m_vps[kParamSetBytes] = {};
    int m_nSpsLen = 0;
    int m_nPpsLen = 0;
    int m_nVpsLen = 0;
    int m_nVideoCodec = 0;
    bool m_bInBandParamSets = false; // taken from the key frames, the sequence header holding none
    // The sound format last announced or handed on, of any kind; each frame has its own.
    std::atomic<int> m_nBitsPerSample{16};
    std::atomic<int> m_nSamplesPerSec{8000};
    std::atomic<int> m_nChannels{1};
    // The receive thread's: the devices' A-law format header's, and the AAC set-up (the config
    // its decoder was made with, whether it plays, the rate and channels it says, which a stream
    // without one is decoded at).
    struct SoundFormat
    {
        int bits = 16;
        int rate = kFlvAlawRate;
        int channels = 1;
    };
    SoundFormat m_alawFormat;
    enum class AacSetUp { None, Playable, Refused };
    AacSetUp m_aacSetUp = AacSetUp::None;
    std::vector<uint8_t> m_aacConfig;
    int m_nAacRate = kFlvAlawRate;
    int m_nAacChannels = 1;
    int m_nAacFramesUndecoded = 0;    // since the set-up
    bool m_bAacSetUpDecoded = false; // a frame of the set-up decoded
    // A recording runs; it missed sound the unit could not play.
    std::atomic<bool> m_bRecording{false};
    std::atomic<bool> m_bRecordingSoundLost{false};
    std::atomic<int> m_nVideoFrames{0};
    bool m_bFirstVideoReported = false;
    // The source's video: whether any came (a tag, an HLS frame) and any was handed on, the last
    // reason a tag of it could not be played, the drops not told yet and when they were told last.
    std::atomic<bool> m_bVideoCame{false};
    std::atomic<bool> m_bVideoHandedOn{false};
    std::string m_strVideoDropWhy;
    int m_nVideoTagsDroppedUntold = 0;
    uint64_t m_nVideoDropsTold_ms = 0;
    std::vector<uint8_t> m_frameBuffer;
    std::vector<uint8_t> m_decryptBuffer;
    std::unique_ptr<CAacDecoder> m_pAacDecoder;
    std::mutex m_decoderLock;
    std::vector<uint8_t> m_pcmBuffer;    // the receive thread's
    std::vector<uint8_t> m_p2pPcmBuffer; // the P2P callback's

    bool m_bEncrypted = false;
    // How the stream frames its A-law tags, told by the first one.
    enum class AlawFraming { Unknown, Device, Plain };
    AlawFraming m_alawFraming = AlawFraming::Unknown;
    bool m_bSoundNotPlayedTold = false;  // the receive thread
    int m_nHlsSegmentsSkippedInARow = 0; // the HLS thread
    // Since the start or the last seek, the HLS thread's: whether a segment was played, skipped.
    bool m_bHlsSegmentPlayed = false;
    bool m_bHlsSegmentSkipped = false;
    uint8_t m_iv[16] = {};
    uint8_t m_key[16] = {};
    std::atomic<bool> m_bTalkReady{false};
    std::unique_ptr<CTalkPacketizer> m_pTalk;
    // The player said the stream ended without a picture (its event, relayed by the registry).
    std::atomic<bool> m_bPlayerShowedNoPicture{false};

    FILE* m_pDumpFile = nullptr;
};
