#include "CDecGraph.h"

#include "CorvPlayEvents.h"
#include "IDecListener.h"
#include "PlaySdkLogTag.h"
#include "RaslPictures.h"
#include "SdkLog.h"
#include "SdkTick.h"
#include "SpeedScale.h"
#include "SpsParsers.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// Initial size of the assembly buffer for queued frames, in KB.
constexpr size_t kAssemblyInitialKb = 256;
// Audio backlog trimming: this many ready buffers count as a backlog, for this many inputs in a row
// and this long: a burst of inputs (a server's start, a link catching up) while the audio thread
// has yet to run is no latency to trim.
constexpr int kAudioBacklogBuffers = 3;
constexpr int kAudioBacklogInputs = 20;
constexpr uint64_t kAudioBacklogSpan_ms = 1000;
constexpr int kAudioBacklogLogged = 5;

uint64_t Elapsed(uint64_t from, uint64_t to)
{
    return to > from ? to - from : 0;
}

// Recent pictures of a recording whose file times are kept to judge the order they come out in:
// more than a decoder holds back.
constexpr size_t kMp4PictureTimesKept = 64;

// A frame's decode time: its presentation time less the composition offset of B-frames.
uint64_t DecodeTimeOf(const Corv_Play_Frame& frame)
{
    const uint64_t offset = frame.compositionOffset_ms > 0 ? static_cast<uint64_t>(frame.compositionOffset_ms) : 0;
    return frame.timeStamp > offset ? frame.timeStamp - offset : 0;
}

} // namespace

CDecGraph::CDecGraph(int decoderType, const std::atomic<int>& displayBuffer_ms)
    : m_displayBuffer_ms(displayBuffer_ms)
    , m_videoDecoder(decoderType == 0)
    , m_assembly(kAssemblyInitialKb * 1024)
    , m_audioOutput(kAudioOutputBytes)
    , m_render(*this)
{
}

CDecGraph::~CDecGraph()
{
    m_render.Stop();
    StopConvMp4();
}

uint64_t CDecGraph::TimeMap::Map(uint64_t timeStamp, const char* jumpLog)
{
    const bool started = input.started();
    const uint64_t last_ms = input.last_ms();
    if (input.Advance(timeStamp)) {
        SdkLog(3, kPlaySdkLogTag, jumpLog, static_cast<unsigned long long>(timeStamp),
               static_cast<unsigned long long>(last_ms));
        output_ms += kMp4StepMs;
    } else {
        output_ms = started ? output_ms + (timeStamp - last_ms) : timeStamp;
    }
    return output_ms;
}

int CDecGraph::StartConvMp4(const char* path)
{
    StopConvMp4();
    SdkLog(2, kPlaySdkLogTag, "StartConvMp4!!!!");
    std::unique_ptr<Mp4Writer> writer = Mp4Writer::Create(path);
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    m_mp4Writer = std::move(writer);
    m_mp4HasVideo = false;
    m_mp4Lost = 0;
    m_mp4Losses = Report{};
    m_mp4PictureTimes.clear();
    m_mp4AnyOut = false;
    return m_mp4Writer ? 1 : 0;
}

int CDecGraph::StopConvMp4()
{
    std::unique_lock<std::mutex> lock(m_mp4Lock);
    if (!m_mp4Writer)
        return -1;
    // Sound the listener was handed before the stop belongs to the file: its call is waited
    // for, to learn whether the sound was taken. The listener's own call stopping the recording,
    // or a call that does not come back, cannot be waited for: handed out, its sound goes in.
    if (m_soundInHand.pcm && !m_render.OnAudioThread())
        m_soundReturned.wait_for(lock, std::chrono::milliseconds(kSoundReturnWait_ms),
                                 [this] { return !m_soundInHand.pcm; });
    if (m_soundInHand.pcm && !m_soundInHand.recorded) {
        m_soundInHand.recorded = true;
        RecordSound(m_soundInHand.pcm, m_soundInHand.size, m_soundInHand.time_ms, m_soundInHand.rate,
                    m_soundInHand.channels);
    }
    CutMp4Video();
    m_recordingSound.Flush(*m_mp4Writer);
    SdkLog(2, kPlaySdkLogTag, "StopConvMp4, fmtOut_write_trailer!!!!");
    int result = m_mp4Writer->WriteTrailer();
    NoteMp4Loss(m_mp4Writer->TakeRefusedSound(), "sound the encoder or the muxer refused");
    // The file ends whole either way; a recording that lost something (frames, or sound it could
    // not convert to its track) is no success, which the result tells of what was not told yet.
    if (result >= 0 && m_recordingSound.soundLost())
        SdkLog(3, kPlaySdkLogTag, "port=%d, the recording left out sound it could not convert to its track", m_port);
    // A file begun from a key frame's parameter sets whose pictures never reached it (none
    // decoded) has no track a reader can open.
    if (result >= 0 && m_mp4Writer->picturesWritten() == 0 && !m_mp4Writer->soundAlone()) {
        SdkLog(3, kPlaySdkLogTag, "port=%d, the recording holds no picture", m_port);
        result = -1;
    }
    if (result >= 0 && (m_mp4Lost > 0 || !m_mp4Writer->failure().empty() || m_recordingSound.soundLost())) {
        SdkLog(3, kPlaySdkLogTag, "port=%d, the recording lost %d frames", m_port, m_mp4Lost);
        result = -1;
    }
    m_mp4Losses = Report{};
    m_mp4Writer.reset();
    m_recordingSound.EndRecording();
    return result;
}

void CDecGraph::WriteMp4Header(const uint8_t* prefix, int prefixLength, const ParamSetTable& table)
{
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    if (!m_mp4Writer)
        return;
    // A size the SPS does not give is the decoded pictures'; with neither, the recording begins
    // at a later key frame rather than try a file without a picture size, which fails.
    const bool spsSize = m_spsWidth > 0 && m_spsHeight > 0;
    const int width = spsSize ? m_spsWidth : m_pictureWidth;
    const int height = spsSize ? m_spsHeight : m_pictureHeight;
    if (!m_mp4Writer->headerTried() && width > 0 && height > 0) {
        // The sound track takes the format of the sound at the first picture, not of whichever
        // sound came in last; sound of other formats is converted to it.
        int rate = m_audioRate.load();
        int channels = m_audioChannels.load();
        m_recordingSound.FormatAt(m_currentTime.load(), rate, channels);
        // Sets that make no configuration record (damaged) leave the beginning to a later key frame.
        if (m_mp4Writer->fmtOut_write_header(prefix, prefixLength, table, m_videoCodec.load(), width, height, rate,
                                             channels) < 0) {
            SdkLog(4, kPlaySdkLogTag, "port=%d, the recording cannot begin: %s", m_port, m_mp4Writer->failure().c_str());
            NoteMp4Loss(1, ("its file could not be begun: " + m_mp4Writer->failure()).c_str());
        }
    }
    // The sets go into the file with the key picture, after the samples that wait before it.
    m_mp4KeySets = Mp4Writer::LengthPrefixedSets(prefix, table);
}

void CDecGraph::RecordVideoFrame(const uint8_t* sample, int size, bool keyFrame, bool leading, uint64_t timeStamp,
                                 uint64_t decodeTime, int sequence)
{
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    if (!m_mp4Writer || !m_mp4Writer->headerWritten())
        return;
    // The file holds only what decodes: a reader begins with its first key frame, and the
    // player's decoder skipped what it could not decode.
    if (keyFrame) {
        // A new position's key picture begins the file's decoding there (an H.265 CRA picture is
        // written as a broken link, whose RASL pictures every reader skips): its leading pictures
        // would be decoded from the pictures before it, of another position.
        m_mp4SkipsLeading = !m_mp4HasVideo || m_leadingSkipped || m_mp4Rebase;
        m_mp4HasVideo = true;
    } else if (leading && m_mp4SkipsLeading) {
        return;
    }
    // Decode times come in order: they are mapped, and the picture keeps its offset from them.
    uint64_t decode_ms =
        m_mp4VideoTime.Map(decodeTime, "fmtOut_add_video_frame time change, time_stamp=%llu, last_time=%llu");
    uint64_t time_ms = decode_ms + (timeStamp > decodeTime ? timeStamp - decodeTime : 0);
    SdkLog(3, kPlaySdkLogTag, "fmtOut_add_video_frame, time=%llu", static_cast<unsigned long long>(time_ms));
    // Placed no earlier than earliest_ms, the mapping going on from there.
    const auto placeFrom = [&](uint64_t earliest_ms) {
        if (time_ms >= earliest_ms)
            return;
        m_mp4VideoTime.output_ms += earliest_ms - time_ms;
        decode_ms += earliest_ms - time_ms;
        time_ms = earliest_ms;
    };
    if (!m_recordingSound.started()) {
        m_recordingSound.Start(timeStamp, *m_mp4Writer);
        m_mp4FirstTime_ms = time_ms;
        m_mp4LastTime_ms = time_ms;
        m_mp4LatestTime_ms = time_ms;
    } else if (m_mp4Rebase) {
        // The new position is shown after every picture of the old one, B-frames shown late
        // among them.
        m_mp4Writer->BeginNewPosition();
        placeFrom(m_mp4LastTime_ms + kMp4StepMs);
        m_mp4LatestTime_ms = time_ms; // what the cut left out is not in the file
        m_recordingSound.Rebase(timeStamp, time_ms - m_mp4FirstTime_ms, *m_mp4Writer);
    } else if (keyFrame && time_ms <= m_mp4LatestTime_ms) {
        // Every picture before a key picture in decode order is shown before it: after a
        // publisher started again with its stamps back, or mid-GOP (a P picture whose B pictures
        // never came shown last), the new pictures go on a picture after the last ones.
        placeFrom(m_mp4LatestTime_ms + m_mp4VideoTime.input.step_ms());
    }
    // The muxer takes decode times that advance only: pictures of a clock that stands still or
    // crawls (stamps all 0, or far slower than the pictures) go a step apart, in the order they
    // came; whether that is the order they are shown in, the decoder's output tells.
    const bool retimed = m_mp4AnyDecode && decode_ms < m_mp4LastDecode_ms + kMp4LeastStep_ms;
    if (retimed) {
        const uint64_t shift_ms = m_mp4LastDecode_ms + kMp4StepMs - decode_ms;
        m_mp4VideoTime.output_ms += shift_ms;
        decode_ms += shift_ms;
        time_ms += shift_ms;
    }
    m_mp4AnyDecode = true;
    m_mp4LastDecode_ms = decode_ms;
    m_mp4LatestTime_ms = std::max(m_mp4LatestTime_ms, time_ms);
    m_mp4Rebase = false;
    std::vector<uint8_t> keySets;
    if (keyFrame)
        keySets.swap(m_mp4KeySets);
    m_mp4Tail.Push(sample, size, time_ms, decode_ms, keyFrame, std::move(keySets));
    m_mp4PictureTimes.push_back({sequence, time_ms, retimed});
    if (m_mp4PictureTimes.size() > kMp4PictureTimesKept)
        m_mp4PictureTimes.pop_front();
    WriteMp4Video(false);
}

void CDecGraph::CheckMp4Order(int sequence)
{
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    if (!m_mp4Writer)
        return;
    const auto recorded = std::find_if(m_mp4PictureTimes.rbegin(), m_mp4PictureTimes.rend(),
                                       [sequence](const PictureTime& entry) { return entry.sequence == sequence; });
    if (recorded == m_mp4PictureTimes.rend())
        return; // not in the file (before its first key frame, a leading picture left out)
    const uint64_t time_ms = recorded->time_ms;
    // A reader shows the file's pictures in the order of their times. Where the recording retimed
    // pictures, those times are its own: out of order, the pictures are lost to a reader. (Times
    // a source gave out of order are the source's, kept as they came.)
    if (m_mp4AnyOut && time_ms <= m_mp4LastOut_ms) {
        const bool retimedHere = std::any_of(m_mp4PictureTimes.begin(), m_mp4PictureTimes.end(),
                                             [](const PictureTime& entry) { return entry.retimed; });
        if (retimedHere)
            NoteMp4Loss(1, "pictures placed not in the order they are shown in: their time stamps do not give it");
        return;
    }
    m_mp4AnyOut = true;
    m_mp4LastOut_ms = time_ms;
}

void CDecGraph::NoteMp4Loss(int count, const char* what)
{
    if (count <= 0)
        return;
    m_mp4Lost += count;
    m_mp4Losses.untold += count;
    m_mp4Losses.what = what;
}

void CDecGraph::WriteMp4Video(bool everyPictureArrived)
{
    if (!m_mp4Writer)
        return;
    Mp4VideoTail::Sample sample;
    while (everyPictureArrived ? m_mp4Tail.PopAny(sample) : m_mp4Tail.PopReady(sample)) {
        m_mp4LastTime_ms = std::max(m_mp4LastTime_ms, sample.time_ms);
        if (!m_mp4Writer->fmtOut_add_video_frame(sample.bytes.data(), static_cast<int>(sample.bytes.size()),
                                                 sample.time_ms, sample.decode_ms, sample.key, sample.parameterSets))
            NoteMp4Loss(1, "pictures the MP4 muxer refused");
        m_recordingSound.PicturesTo(sample.time_ms - m_mp4FirstTime_ms, *m_mp4Writer);
    }
}

void CDecGraph::CutMp4Video()
{
    WriteMp4Video(false);
    const int dropped = m_mp4Tail.Cut();
    WriteMp4Video(true);
    if (dropped > 0)
        SdkLog(2, kPlaySdkLogTag, "port=%d, recording cut: %d pictures left out, pictures shown before them never came",
               m_port, dropped);
}

void CDecGraph::Init(int port, IDecListener* listener, int queueCapacity, int transmode)
{
    m_port = port;
    m_listener = listener;
    m_transmode = transmode;
    // A recording may be seeked in: its sound goes into an MP4 file with its pictures.
    m_recordingSound.WaitForPictures(transmode == 0);
    m_render.Init(port, listener, queueCapacity);
    std::lock_guard<std::mutex> lock(m_decodeLock);
    m_videoDecoder.SetLive(transmode != 0);
    m_videoDecoder.Open(kEncTypeH264);
}

void CDecGraph::Resume()
{
    m_refresh.store(true);
    m_retime.store(true);
    m_render.SetPaused(false);
    m_audioPaused.store(false);
}

void CDecGraph::Pause()
{
    m_render.SetPaused(true);
    m_audioPaused.store(true);
}

void CDecGraph::StartRenderThread()
{
    m_render.StartRenderThread();
}

void CDecGraph::Stop()
{
    m_render.Stop();
}

void CDecGraph::Reset()
{
    // All of it between two inputs and two render steps: a frame of the old position taken for
    // decoding (by the render thread, or input at once) goes into a recording before its cut,
    // not after it as the new position's first, where it would follow pictures the cut left out
    // or stand for pictures missing before it; and no render step finds the old position's end,
    // its pictures held back or its tail still standing once the queue was emptied.
    std::lock_guard<std::mutex> input(m_inputLock);
    m_render.BetweenSteps([this] {
        m_render.frames().Clear();
        m_render.audioPool().Reset();
        m_soundBeforePictures.clear();
        m_endPending.store(false);
        m_streamEnded.store(false);
        m_started.store(false);
        {
            std::lock_guard<std::mutex> decodeLock(m_decodeLock);
            EndTail();
            // The pictures held back for reordering are the old position's: an end before the
            // new position's key frame would show them.
            m_videoDecoder.Flush();
            m_shownClock.Clear(); // the new position's pictures are not shown yet
            // Whether the new position gives a picture is told anew: a seek into video that shows
            // nothing is no completed play either.
            m_videoCame.store(false);
            m_pictureShown = false;
            m_noPictureTold = false;
            m_noPictureWhy.clear();
        }
        std::lock_guard<std::mutex> lock(m_mp4Lock);
        m_recordingSound.ForgetKept();
        CutMp4Video();
        m_mp4Rebase = true;
        // The sound being handed out belongs to the old position.
        m_soundInHand.recorded = true;
        m_shownSinceReset.store(false);
        m_resets.fetch_add(1);
    });
    m_refresh.store(true);
    m_currentTime.store(0);
}

void CDecGraph::SetSpeed(int speedIndex)
{
    if (speedIndex < 0 || speedIndex > 6)
        return;
    std::lock_guard<std::mutex> input(m_inputLock);
    // The same speed again changes nothing: a retimed queue had its front due at once, which
    // hurried the pictures ahead of their stamps at every call.
    if (m_speedIndex.exchange(speedIndex) == speedIndex)
        return;
    // At once, and from where the next picture was due: a full queue of a recording takes no
    // input, so a retiming at the next input waited for the next frame due at the old speed.
    const uint64_t now = SdkGetTickMs();
    m_render.frames().ChangeSpeed(speedIndex);
    FollowRetimedQueue(now, static_cast<uint64_t>(std::max(0, m_displayBuffer_ms.load())), speedIndex,
                       m_videoTimeLine.last_ms(), false);
    m_render.FrameQueued(now);
}

bool CDecGraph::softwareDecoding() const
{
    return !m_videoDecoder.hardware();
}

void CDecGraph::OnKeyFrame(const Corv_Play_Frame& frame)
{
    m_started.store(true);
    // The sound that came ahead of the first picture is heard from its time on.
    if (!m_firstKeyFrameSeen.exchange(true)) {
        while (!m_soundBeforePictures.empty() && m_soundBeforePictures.front().frame.timeStamp < frame.timeStamp)
            m_soundBeforePictures.pop_front();
        PassKeptSound();
    }
    if (m_clockBase.load() == 0) {
        m_clockBase.store(SdkGetTickMs());
        m_timeStampBase.store(DecodeTimeOf(frame));
    }
    if (frame.encType != m_videoCodec.load() || !m_videoDecoding.load()) {
        SwitchCodec(frame);
        m_videoCodec.store(frame.encType);
    }
}

void CDecGraph::SwitchCodec(const Corv_Play_Frame& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_decodeLock);
        if (frame.encType == kEncTypeH264 || frame.encType == kEncTypeH265) {
            m_videoDecoder.reset(frame.encType);
            m_videoDecoding.store(true);
        } else {
            m_videoDecoding.store(false);
            m_noPictureWhy =
                "its video is of a coding the player does not decode (" + std::to_string(frame.encType) + ")";
        }
    }
    m_render.frames().Clear();
}

int CDecGraph::InputFrame(const Corv_Play_Frame& frame, bool immediate)
{
    if (frame.size == 0)
        return EndOfStream(immediate);
    m_streamEnded.store(false);
    DecDelivery delivery;
    int result = 0;
    {
        std::lock_guard<std::mutex> input(m_inputLock);
        result = TakeFrame(frame, immediate, delivery);
    }
    Deliver(delivery);
    return result;
}

int CDecGraph::TakeFrame(const Corv_Play_Frame& frame, bool immediate, DecDelivery& delivery)
{
    if (!frame.data || frame.size < kMinVideoFrameBytes) {
        SdkLog(3, kPlaySdkLogTag, "port=%d, video frame too short, size=%d", m_port, frame.size);
        return 0;
    }
    m_videoCame.store(true);
    // Playback starts again at a key frame that finds it stopped: at the start, after a reset
    // (such as a seek), or after frames were lost.
    const bool restart = frame.keyFrame && !m_started.load();
    if (frame.keyFrame)
        OnKeyFrame(frame);
    if (!m_started.load()) {
        delivery.video = m_firstKeyFrameSeen.load();
        return 0;
    }
    if (!m_videoDecoding.load())
        return 0;
    if (immediate) {
        // Decoded from a copy with the leading byte in front: the caller's frame stays untouched.
        m_immediate.resize(static_cast<size_t>(frame.size) + 1);
        m_immediate[0] = 0;
        std::memcpy(m_immediate.data() + 1, frame.data, static_cast<size_t>(frame.size));
        m_currentTime.store(frame.timeStamp);
        DecodeVideo(m_immediate.data(), frame.size + 1, frame.keyFrame != 0, restart, frame.timeStamp,
                    DecodeTimeOf(frame), delivery);
        return 0;
    }
    return QueueFrame(frame, restart, delivery);
}

int CDecGraph::QueueFrame(const Corv_Play_Frame& frame, bool restart, DecDelivery& delivery)
{
    const uint64_t now = SdkGetTickMs();
    const int speedIndex = m_speedIndex.load();
    const uint64_t buffer_ms = static_cast<uint64_t>(std::max(0, m_displayBuffer_ms.load()));
    // Frames come in decode order and are decoded at the pace of their decode times: the
    // decoder hands the pictures out in presentation order.
    const uint64_t timeStamp = DecodeTimeOf(frame);
    const uint64_t lastVideoTime = m_videoTimeLine.last_ms();
    const bool jumped = m_videoTimeLine.Advance(timeStamp);
    // After running dry, the frame is shown as it comes, unless it is still due later: a hole in
    // the stamps (which the server paced and the sound waits out too) keeps its length.
    const bool dueLater =
        m_clockBase.load() + ScaleBySpeed(Elapsed(m_timeStampBase.load(), timeStamp), speedIndex) > now;
    const bool dry = m_buffering.exchange(false);
    if (dry)
        delivery.Raise(CORV_PLAY_EVENT_PLAYING);
    if (timeStamp == 0 || timeStamp < m_timeStampBase.load() || jumped || (dry && !dueLater)) {
        SdkLog(3, kPlaySdkLogTag, "frame->timeStamp=%lld, _last_video_time=%lld", static_cast<long long>(timeStamp),
               static_cast<long long>(lastVideoTime));
        StartTimeLine(now, buffer_ms, speedIndex, timeStamp);
    }
    const bool retimed = m_refresh.exchange(false);
    if (retimed) {
        SdkLog(3, kPlaySdkLogTag, "Refresh!!!!!!!!!!!!!!!!!!!!!!!");
        m_render.frames().Retime(speedIndex);
        FollowRetimedQueue(now, buffer_ms, speedIndex, timeStamp, jumped);
    }
    const uint64_t renderTime =
        m_clockBase.load() + buffer_ms + ScaleBySpeed(Elapsed(m_timeStampBase.load(), timeStamp), speedIndex);
    if (renderTime + kLateLogMs < now)
        SdkLog(3, kPlaySdkLogTag, "port=%d, renderTime is slower than now,time=%llu, now=%llu", m_port,
               static_cast<unsigned long long>(renderTime), static_cast<unsigned long long>(now));
    if (m_render.frames().Push(frame.data, frame.size, frame.keyFrame != 0, restart, renderTime, frame.timeStamp,
                               timeStamp)) {
        // A recording comes ahead of its render times; a live stream is due as it comes, and
        // its receiving thread is better not held up by the opening.
        if (frame.keyFrame && m_transmode == 0)
            OpenDecoderEarly(frame);
        // A retimed queue has its front due now.
        m_render.FrameQueued(retimed ? now : renderTime);
        SdkLog(1, kPlaySdkLogTag, "port=%d, to render, time=%llu, now=%llu", m_port,
               static_cast<unsigned long long>(renderTime), static_cast<unsigned long long>(now));
        return 0;
    }
    if (m_transmode == 1) {
        SdkLog(4, kPlaySdkLogTag, "port=%d, write error", m_port);
        m_started.store(false);
        m_clockBase.store(0);
    }
    return -1;
}

void CDecGraph::StartTimeLine(uint64_t now, uint64_t buffer_ms, int speedIndex, uint64_t timeStamp)
{
    // Frames queued ahead (a recording read ahead) keep their times: the new time line starts a
    // picture after the newest of them, not now among them.
    uint64_t firstRenderTime = now + buffer_ms;
    uint64_t newestRenderTime = 0;
    uint64_t newestDecodeTime = 0;
    if (m_render.frames().Newest(newestRenderTime, newestDecodeTime))
        firstRenderTime =
            std::max(firstRenderTime, newestRenderTime + ScaleBySpeed(m_videoTimeLine.step_ms(), speedIndex));
    m_clockBase.store(firstRenderTime - buffer_ms);
    m_timeStampBase.store(timeStamp);
}

void CDecGraph::FollowRetimedQueue(uint64_t now, uint64_t buffer_ms, int speedIndex, uint64_t timeStamp, bool jumped)
{
    uint64_t newestRenderTime = 0;
    uint64_t newestDecodeTime = 0;
    if (!m_render.frames().Newest(newestRenderTime, newestDecodeTime)) {
        m_clockBase.store(now);
        m_timeStampBase.store(timeStamp);
        return;
    }
    // The queued frames' render times hold the display buffering already: the frames after them
    // follow on without it again, which held the pictures back by it once the queue reached them.
    const uint64_t base = jumped ? newestRenderTime + ScaleBySpeed(m_videoTimeLine.step_ms(), speedIndex)
                                 : newestRenderTime;
    m_clockBase.store(base > buffer_ms ? base - buffer_ms : 0);
    m_timeStampBase.store(jumped ? timeStamp : newestDecodeTime);
}

int CDecGraph::DecodeQueued(const DecVideoFrame& frame, DecDelivery& delivery)
{
    if (!m_videoDecoding.load())
        return -1;
    if (m_retime.exchange(false))
        m_render.frames().Retime(m_speedIndex.load());
    const size_t blocks = frame.blocks.size();
    const size_t capacityKb = m_assembly.size() / 1024;
    if (blocks > capacityKb)
        m_assembly.resize(std::max(blocks, capacityKb * 3 / 2) * 1024);
    size_t length = 0;
    for (const CMemBlock* block : frame.blocks) {
        std::memcpy(m_assembly.data() + length, block->data, static_cast<size_t>(block->used));
        length += static_cast<size_t>(block->used);
    }
    m_currentTime.store(frame.timeStamp);
    return DecodeVideo(m_assembly.data(), static_cast<int>(length), frame.keyFrame, frame.restart, frame.timeStamp,
                       frame.decodeTime, delivery);
}

int CDecGraph::StoreParameterSets(const uint8_t* frame, int size, int& prefix, ParamSetTable& table)
{
    const int codec = m_videoCodec.load();
    prefix = 0;
    if (FindNalUnits(frame, size, codec, prefix, table) != 0)
        return kNoParameterSets;
    int parsed = kKeyWithoutParameterSets;
    const int spsType = codec == kEncTypeH265 ? kH265NalSps : kH264NalSps;
    for (int i = 0; i < table.count; ++i) {
        const uint8_t* nal = frame + table.position[i];
        if (NalUnitType(nal, codec) != spsType)
            continue;
        parsed = codec == kEncTypeH265 ? ParseH265Sps(nal, table.length[i], m_spsWidth, m_spsHeight)
                                       : ParseH264Sps(nal + 1, table.length[i] - 1, m_spsWidth, m_spsHeight, m_h264Poc);
        break;
    }
    if (parsed != kKeyWithoutParameterSets)
        m_videoDecoder.SetParameterSets(frame, prefix, m_spsWidth, m_spsHeight, table);
    return parsed;
}

bool CDecGraph::ReadParameterSets(uint8_t* data, int size, int& prefix)
{
    ParamSetTable table;
    const int parsed = StoreParameterSets(data + 1, size - 1, prefix, table);
    if (parsed == kNoParameterSets)
        return false;
    if (parsed == kKeyWithoutParameterSets) {
        if (!m_videoDecoder.HasParameterSets())
            return false;
        WriteMp4Header(m_videoDecoder.ParameterSets().data(), static_cast<int>(m_videoDecoder.ParameterSets().size()),
                       m_videoDecoder.ParameterSetTable());
        return true;
    }
    SdkLog(2, kPlaySdkLogTag, "SPS: ret=[%d] width=[%d], height=[%d], enc type=[%d]\n", parsed, m_spsWidth, m_spsHeight,
           m_videoCodec.load());
    WriteMp4Header(data + 1, prefix, table);
    return true;
}

void CDecGraph::OpenDecoderEarly(const Corv_Play_Frame& frame)
{
    std::lock_guard<std::mutex> decodeLock(m_decodeLock);
    if (!m_videoDecoding.load() || m_videoDecoder.isOpen())
        return;
    int prefix = 0;
    ParamSetTable table;
    const int parsed = StoreParameterSets(frame.data, frame.size, prefix, table);
    if (parsed != kNoParameterSets && parsed != kKeyWithoutParameterSets)
        m_videoDecoder.OpenIfClosed();
}

int CDecGraph::DecodeVideo(uint8_t* data, int size, bool keyFrame, bool restart, uint64_t timeStamp,
                           uint64_t decodeTime, DecDelivery& delivery)
{
    std::lock_guard<std::mutex> decodeLock(m_decodeLock);
    if (m_draining.load())
        EndTail(); // frames after the end
    if (m_awaitKeyFrame) {
        if (!keyFrame)
            return 0;
        m_awaitKeyFrame = false;
    }
    if (!m_videoDecoding.load())
        return 0;
    int prefix = 0;
    if (keyFrame && !ReadParameterSets(data, size, prefix)) {
        // Dropped; the previous parameter sets and decoder stay: the pictures up to the next key
        // frame are lost.
        SdkLog(4, kPlaySdkLogTag, "port=%d, key frame without a slice or parameter sets in hand: dropped", m_port);
        m_noPictureWhy = "its key pictures came without a slice or the parameter sets to decode them";
        NoteDamage(1, "key pictures without a slice or the parameter sets to decode them: dropped");
        ReportIfDue(delivery);
        return 0;
    }
    // The pictures before a restart (a seek, lost frames) are not those the stream goes on
    // from: decoding begins afresh, and the pictures the decoder held back for reordering are
    // dropped, not shown as the new position starts.
    if (keyFrame && restart)
        m_videoDecoder.Flush();
    // Open GOPs: the leading pictures of a key picture that is no IDR picture may reference
    // pictures before it: an H.265 CRA picture's RASL pictures, and an H.264 I picture's pictures
    // that follow it in decode order and are shown before it. Where decoding begins with the key
    // picture (after a flush), FFmpeg skips them.
    bool leading = false;
    const bool h265 = m_videoCodec.load() == kEncTypeH265;
    if (keyFrame) {
        m_leadingSkipped = m_videoDecoder.BeginsDecoding();
        m_keyPocLsb = h265 ? -1 : H264PocLsb(data + 1, size - 1, m_h264Poc);
    } else if (h265) {
        leading = IsRaslPicture(data + 1, size - 1);
    } else if (m_keyPocLsb >= 0) {
        // They come straight after it: the first picture shown after it ends them.
        const int lsb = H264PocLsb(data + 1, size - 1, m_h264Poc);
        const uint32_t range = 1u << m_h264Poc.pocLsbBits;
        const uint32_t ahead = (static_cast<uint32_t>(lsb) - static_cast<uint32_t>(m_keyPocLsb)) & (range - 1);
        leading = lsb >= 0 && ahead > range / 2;
        if (!leading)
            m_keyPocLsb = -1;
    }
    // Written here alone: the current picture and the ones being delivered stay untouched.
    CDecPictureStore::Lease picture = m_pictures.TakeFree();
    DecodeRequest request;
    request.data = data;
    request.size = size;
    request.keyFrame = keyFrame;
    request.prefixBytes = keyFrame ? prefix : 0;
    request.timeStamp = timeStamp;
    request.output = picture->data.empty() ? nullptr : picture->data.data();
    request.outputSize = picture->width * picture->height * 3 / 2;
    request.sequence = static_cast<int>(++m_frameSequence);
    const uint64_t decodeStart = SdkGetTickMs();
    const int result = m_videoDecoder.decode(request);
    const uint64_t decodeEnd = SdkGetTickMs();
    NoteDamage(m_videoDecoder.TakeDamagedPictures(),
               "pictures the decoder concealed or built without their references");
    if (result >= 0 && request.sample)
        RecordVideoFrame(request.sample, request.sampleBytes, keyFrame, leading, timeStamp, decodeTime,
                         request.sequence);
    if (result == 1) {
        TakeDecodedPicture(request, picture);
        CheckMp4Order(request.outputSequence);
        ShowPicture(picture, request.outputTimeStamp, delivery);
        SdkLog(1, kPlaySdkLogTag, "decode time=%llu, render time=%llu",
               static_cast<unsigned long long>(decodeEnd - decodeStart),
               static_cast<unsigned long long>(Elapsed(decodeEnd, SdkGetTickMs())));
    } else if (result == 0) {
        SdkLog(3, kPlaySdkLogTag, "port=%d, decode error = 0", m_port);
        delivery.video = true;
        delivery.time = CallbackTime_ms(timeStamp);
    } else {
        delivery.video = true;
        OnDecodeError();
    }
    ReportIfDue(delivery);
    return result;
}

void CDecGraph::TakeDecodedPicture(DecodeRequest& request, CDecPictureStore::Lease& picture)
{
    picture->width = request.outputWidth;
    picture->height = request.outputHeight;
    m_pictureWidth = request.outputWidth;
    m_pictureHeight = request.outputHeight;
    if (!request.newBuffer.empty())
        picture->data.swap(request.newBuffer);
    if (m_listener)
        m_listener->onPictureDecoded(picture->data.data(), picture->width, picture->height);
}

void CDecGraph::ShowPicture(CDecPictureStore::Lease& picture, uint64_t timeStamp, DecDelivery& delivery)
{
    m_pictures.Publish(picture);
    delivery.video = true;
    delivery.picture = std::move(picture);
    delivery.time = CallbackTime_ms(timeStamp);
    delivery.resets = m_resets.load();
    m_shownSinceReset.store(true);
    m_shownTimeStamp = timeStamp;
    m_shownTick = SdkGetTickMs();
    m_shownClock.Shown(timeStamp, m_shownTick);
    m_pictureShown = true;
}

int CDecGraph::EndOfStream(bool immediate)
{
    SdkLog(2, kPlaySdkLogTag, "port=%d, end of the stream", m_port);
    {
        // Before a reset, which takes it back, or after it, the new position's end: never the
        // old position's end standing after the reset.
        std::lock_guard<std::mutex> input(m_inputLock);
        m_streamEnded.store(true);
        m_endPending.store(true);
    }
    if (!immediate) {
        m_render.FrameQueued(SdkGetTickMs());
        return 0;
    }
    // Immediate input shows every held-back picture at once, on the calling thread.
    for (;;) {
        DecDelivery delivery;
        if (!PlayTail(UINT64_MAX, delivery))
            return 0;
        Deliver(delivery);
    }
}

bool CDecGraph::PlayTail(uint64_t now, DecDelivery& delivery)
{
    if (!m_endPending.load() && !m_draining.load())
        return false;
    std::lock_guard<std::mutex> decodeLock(m_decodeLock);
    if (!m_draining.load()) {
        // Frames still queued come first: the end is behind them.
        if (m_render.frames().Count() > 0 || !m_endPending.load())
            return false;
        // Draining is set before the end is taken: RemainingFrames always sees one of the two.
        m_draining.store(true);
        m_endPending.store(false);
        // Every frame was decoded: the recording holds all of them.
        std::lock_guard<std::mutex> lock(m_mp4Lock);
        WriteMp4Video(true);
    }
    if (!m_tail) {
        CDecPictureStore::Lease picture = m_pictures.TakeFree();
        DecodeRequest request;
        request.output = picture->data.empty() ? nullptr : picture->data.data();
        request.outputSize = picture->width * picture->height * 3 / 2;
        if (!m_videoDecoding.load() || m_videoDecoder.DrainNext(request) != 1) {
            ReportIfDue(delivery);
            // Told while the end still counts as a frame to come: whoever waits for none to
            // remain hears it first.
            if (TellNoPicture(delivery))
                return true;
            EndTail();
            return false;
        }
        NoteDamage(m_videoDecoder.TakeDamagedPictures(),
                   "pictures the decoder concealed or built without their references");
        TakeDecodedPicture(request, picture);
        CheckMp4Order(request.outputSequence);
        m_tail = std::move(picture);
        m_tailTimeStamp = request.outputTimeStamp;
        const uint64_t step = m_tailTimeStamp > m_shownTimeStamp
                                  ? ScaleBySpeed(m_tailTimeStamp - m_shownTimeStamp, m_speedIndex.load())
                                  : 0;
        m_tailDue.store(std::max<uint64_t>(m_shownTick + step, 1));
    }
    if (m_tailDue.load() > now)
        return false;
    m_tailDue.store(0);
    ShowPicture(m_tail, m_tailTimeStamp, delivery);
    return true;
}

uint64_t CDecGraph::TailDueTick() const
{
    if (m_endPending.load())
        return 1;
    if (!m_draining.load())
        return 0;
    const uint64_t due = m_tailDue.load();
    return due != 0 ? due : 1;
}

int CDecGraph::RemainingFrames() const
{
    // Sound alone plays until its last buffer is handed out.
    const int queued = m_render.frames().Count() + (m_soundAlone.load() ? m_render.SoundWaiting() : 0);
    return m_endPending.load() || m_draining.load() ? queued + 1 : queued;
}

void CDecGraph::EndTail()
{
    m_tail.reset();
    m_tailDue.store(0);
    if (m_draining.exchange(false)) {
        m_videoDecoder.EndDrain();
        m_awaitKeyFrame = true; // the drained decoder starts again from a key frame
    }
}

void CDecGraph::OnDecodeError()
{
    m_noPictureWhy = "the decoder could not decode its frames";
    NoteDamage(1, "frames the decoder could not decode, their pictures lost up to the next key frame");
    m_videoDecoder.reset(m_videoCodec.load());
    SdkLog(4, kPlaySdkLogTag, "port=%d, decode error", m_port);
    m_started.store(false);
    m_render.frames().DropUntilKeyFrame();
}

int CDecGraph::Report::Take(uint64_t now)
{
    const int count = untold;
    untold = 0;
    told = true;
    toldTick = now;
    return count;
}

void CDecGraph::NoteDamage(int count, const char* what)
{
    if (count <= 0)
        return;
    m_damage.untold += count;
    m_damage.what = what;
}

void CDecGraph::RaiseIfDue(Report& report, uint64_t now, int type, const char* counted, DecDelivery& delivery)
{
    if (!report.Due(now))
        return;
    const std::string what = report.what;
    const int count = report.Take(now);
    const std::string text = std::to_string(count) + " " + counted + ": " + what;
    SdkLog(3, kPlaySdkLogTag, "port=%d, %s", m_port, text.c_str());
    delivery.Raise(type, count, text);
}

void CDecGraph::ReportIfDue(DecDelivery& delivery)
{
    const uint64_t now = SdkGetTickMs();
    RaiseIfDue(m_damage, now, CORV_PLAY_EVENT_DAMAGED, "damaged or lost pictures", delivery);
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    if (m_mp4Writer)
        NoteMp4Loss(m_mp4Writer->TakeRefusedSound(), "sound the encoder or the muxer refused");
    RaiseIfDue(m_mp4Losses, now, CORV_PLAY_EVENT_RECORDING_INCOMPLETE, "frames lost to the recording", delivery);
}

bool CDecGraph::TellNoPicture(DecDelivery& delivery)
{
    if (m_pictureShown || m_noPictureTold || !m_videoCame.load())
        return false;
    m_noPictureTold = true;
    const std::string why = !m_firstKeyFrameSeen.load() ? "no key frame came"
                            : m_noPictureWhy.empty()    ? "no frame gave a picture"
                                                        : m_noPictureWhy;
    const std::string text = "the stream ended without a picture: " + why;
    SdkLog(4, kPlaySdkLogTag, "port=%d, %s", m_port, text.c_str());
    delivery.Raise(CORV_PLAY_EVENT_NO_PICTURE, 0, text);
    return true;
}

void CDecGraph::RepeatPicture(DecDelivery& delivery)
{
    if (!m_shownSinceReset.load())
        return;
    delivery.video = true;
    delivery.picture = m_pictures.Current();
    delivery.resets = m_resets.load();
}

void CDecGraph::Deliver(DecDelivery& delivery)
{
    if (!m_listener)
        return;
    for (const DecDelivery::Event& event : delivery.events)
        m_listener->onEvent(event.type, event.text.c_str(), event.value);
    if (!delivery.video)
        return;
    // A picture the step took before a reset (a seek) that came meanwhile is the position left's.
    if (delivery.picture && delivery.resets != m_resets.load())
        return;
    if (delivery.picture)
        m_listener->onVideoFrame(delivery.picture->data.data(), delivery.time, delivery.picture->width,
                                 delivery.picture->height);
    else
        m_listener->onVideoFrame(nullptr, delivery.time, 0, 0);
}

bool CDecGraph::NotifyBufferingWhenDry()
{
    if (!m_started.load() || m_transmode != 0 || m_streamEnded.load())
        return false;
    m_buffering.store(true);
    return true;
}

int CDecGraph::decodeAudio(const Corv_Play_Frame& frame)
{
    std::lock_guard<std::mutex> input(m_inputLock);
    m_audioRate.store(frame.samplesPerSec);
    m_audioChannels.store(frame.channels);
    if (frame.size == 0) {
        SdkLog(2, kPlaySdkLogTag, " CDecGraph::decodeAudio, frame size 0");
        return 0;
    }
    if (!m_firstKeyFrameSeen.load() && m_transmode != 2 && !m_soundAlone.load())
        return WaitForPictures(frame);
    // The sound kept before the pictures goes first: a recording's frame is offered again until
    // it has gone, a live stream's waits behind it.
    if (!PassKeptSound()) {
        if (m_transmode == 0)
            return -1;
        KeepSound(frame);
        return 0;
    }
    return PassAudio(frame);
}

void CDecGraph::KeepSound(const Corv_Play_Frame& frame)
{
    KeptSound kept;
    kept.frame = frame;
    kept.bytes.assign(frame.data, frame.data + frame.size);
    m_soundBeforePictures.push_back(std::move(kept));
    if (m_soundBeforePictures.size() > kSoundKeptBeforePictures)
        m_soundBeforePictures.pop_front();
}

int CDecGraph::WaitForPictures(const Corv_Play_Frame& frame)
{
    if (frame.size < 0 || !frame.data)
        return 0;
    // Video came, but not its key frame yet: the sound is heard from the key frame on.
    if (m_videoCame.load()) {
        m_soundBeforePictures.clear();
        SdkLog(2, kPlaySdkLogTag, " CDecGraph::decodeAudio, not find I frame, transmode=%d", m_transmode);
        return 0;
    }
    if (!m_soundBeforePictures.empty() && frame.timeStamp < m_soundBeforePictures.front().frame.timeStamp)
        m_soundBeforePictures.clear(); // its stamps started again
    KeepSound(frame);
    const uint64_t span_ms = frame.timeStamp - m_soundBeforePictures.front().frame.timeStamp;
    if (span_ms < kSoundAloneAfter_ms && m_soundBeforePictures.size() < kSoundKeptBeforePictures)
        return 0;
    m_soundAlone.store(true);
    SdkLog(3, kPlaySdkLogTag, "port=%d, played as sound alone: %llu ms of sound came without a picture", m_port,
           static_cast<unsigned long long>(span_ms));
    PassKeptSound(); // what the pool does not take now goes at the next frame's input
    return 0;
}

void CDecGraph::PassKeptSoundToPool()
{
    if (!m_soundAlone.load())
        return; // with pictures, the next frame's input takes it
    std::lock_guard<std::mutex> input(m_inputLock);
    PassKeptSound();
}

bool CDecGraph::PassKeptSound()
{
    while (!m_soundBeforePictures.empty()) {
        if (m_render.audioPool().FreeCount() == 0)
            return false;
        KeptSound& sound = m_soundBeforePictures.front();
        Corv_Play_Frame frame = sound.frame;
        frame.data = sound.bytes.data();
        if (PassAudio(frame) < 0)
            return false;
        m_soundBeforePictures.pop_front();
    }
    return true;
}

int CDecGraph::PassAudio(const Corv_Play_Frame& frame)
{
    if (m_audioPaused.load())
        return 0;
    if (frame.size < 0 || !frame.data) {
        SdkLog(2, kPlaySdkLogTag, "CDecGraph::decodeAudio, size not valid, size=%d", frame.size);
        return 0;
    }
    const int limit = frame.encType == CORV_ENC_ALAW ? AudioDecoder::kMaxAlawBytes : kMaxAudioFrameBytes;
    if (frame.size <= limit || frame.encType == CORV_ENC_AAC)
        return decodeAudioPiece(frame);
    if (frame.encType != CORV_ENC_PCM && frame.encType != CORV_ENC_ALAW)
        return 0; // unknown codings are dropped
    // A longer frame (MP3's 1152 stereo samples, AAC of six channels) goes on in pieces of whole
    // samples, each at its own time, all or none: a frame offered again is offered whole.
    const int channels = std::max(1, frame.channels);
    const int sampleBytes = (frame.encType == CORV_ENC_PCM ? std::max(1, frame.bitsPerSample / 8) : 1) * channels;
    const int pieceBytes = limit - limit % sampleBytes;
    const int pieces = (frame.size + pieceBytes - 1) / pieceBytes;
    if (m_transmode == 0 && m_render.audioPool().FreeCount() < pieces)
        return -1;
    for (int offset = 0; offset < frame.size; offset += pieceBytes) {
        Corv_Play_Frame piece = frame;
        piece.data = frame.data + offset;
        piece.size = std::min(pieceBytes, frame.size - offset);
        if (frame.samplesPerSec > 0)
            piece.timeStamp = frame.timeStamp + uint64_t(offset / sampleBytes) * 1000 / uint64_t(frame.samplesPerSec);
        decodeAudioPiece(piece);
    }
    return 0;
}

int CDecGraph::decodeAudioPiece(const Corv_Play_Frame& frame)
{
    CPicturePool& pool = m_render.audioPool();
    // Sound alone waits in the pool for its time: that is no latency to trim.
    if ((m_transmode == 1 || m_transmode == 2) && !m_soundAlone.load()) {
        const int waiting = pool.ReadyCount();
        if (waiting > kAudioBacklogLogged)
            SdkLog(3, kPlaySdkLogTag, "audio buf count = %d", waiting);
        const uint64_t now = SdkGetTickMs();
        if (waiting < kAudioBacklogBuffers) {
            m_audioBacklog = 0;
        } else if (m_audioBacklog++ == 0) {
            m_audioBacklogSince_ms = now;
        } else if (m_audioBacklog > kAudioBacklogInputs && now - m_audioBacklogSince_ms >= kAudioBacklogSpan_ms) {
            m_audioBacklog = 0;
            pool.Reset();
            SdkLog(3, kPlaySdkLogTag, "audio buf reset");
        }
    }
    const uint8_t* pcm = nullptr;
    int pcmBytes = 0;
    if (frame.encType == CORV_ENC_PCM) {
        pcm = frame.data;
        pcmBytes = frame.size;
    } else if (frame.encType == CORV_ENC_ALAW) {
        DecodeRequest request;
        request.data = frame.data;
        request.size = frame.size;
        request.type = frame.encType;
        request.output = m_audioOutput.data();
        request.outputSize = static_cast<int>(m_audioOutput.size());
        if (m_audioDecoder.decode(request) != 1)
            return 0;
        pcm = m_audioOutput.data();
        pcmBytes = request.outputSize;
    } else if (frame.encType == CORV_ENC_AAC) {
        RecordAac(frame);
        return 0;
    } else {
        return 0; // unknown codings are dropped
    }
    m_render.StartAudioThread();
    CPicturePool::Slot slot;
    slot.time = frame.timeStamp;
    slot.value1 = frame.bitsPerSample;
    slot.value2 = frame.samplesPerSec;
    slot.value3 = frame.channels;
    // A recording's refused frame is offered again, at any speed: dropped, it left a hole in the
    // sound that stayed once back at normal speed.
    if (!pool.Put(pcm, pcmBytes, slot) && m_transmode == 0)
        return -1;
    if (m_transmode != 0) { // a recording's sound is recorded when handed out
        std::lock_guard<std::mutex> lock(m_mp4Lock);
        RecordSound(pcm, pcmBytes, frame.timeStamp, frame.samplesPerSec, frame.channels);
    }
    return 0;
}

void CDecGraph::RecordAac(const Corv_Play_Frame& frame)
{
    // Decoded and recorded as the other sound is: copied as it came, a frame of another format
    // than the track's (or with an ADTS header) was taken for the track's and played wrong.
    if (!m_aacDecoder || frame.samplesPerSec != m_aacRate || frame.channels != m_aacChannels) {
        m_aacRate = frame.samplesPerSec;
        m_aacChannels = frame.channels;
        m_aacDecoder = std::make_unique<CAacDecoder>(kPlaySdkLogTag);
        if (!m_aacDecoder->Init(m_aacRate, m_aacChannels))
            m_aacDecoder.reset();
    }
    int bytes = 0;
    if (!m_aacDecoder || m_aacDecoder->Decode(frame.data, frame.size, m_aacPcm, &bytes) != 1)
        return;
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    RecordSound(m_aacPcm.data(), bytes, frame.timeStamp, m_aacRate, m_aacChannels);
}

void CDecGraph::RecordSound(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels)
{
    // A recording of sound alone begins with its first sound; it waits for no picture.
    if (m_soundAlone.load() && m_mp4Writer && !m_mp4Writer->headerTried() && !m_mp4HasVideo) {
        m_recordingSound.WaitForPictures(false);
        if (m_mp4Writer->WriteSoundHeader(rate, channels) < 0) {
            SdkLog(4, kPlaySdkLogTag, "port=%d, the recording cannot begin: %s", m_port,
                   m_mp4Writer->failure().c_str());
            NoteMp4Loss(1, ("its file could not be begun: " + m_mp4Writer->failure()).c_str());
        } else {
            m_recordingSound.Start(time_ms, *m_mp4Writer);
        }
    }
    m_recordingSound.Add(pcm, size, time_ms, rate, channels, m_currentTime.load(), m_mp4Writer.get());
}

void CDecGraph::HandingOutSound(const uint8_t* pcm, int size, uint64_t time_ms, int rate, int channels, uint64_t resets)
{
    if (m_transmode != 0)
        return;
    std::lock_guard<std::mutex> lock(m_mp4Lock);
    m_soundInHand = SoundInHand{pcm, size, time_ms, rate, channels, resets != m_resets.load()};
}

void CDecGraph::SoundReturned(bool taken)
{
    if (m_transmode != 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mp4Lock);
        if (taken && !m_soundInHand.recorded)
            RecordSound(m_soundInHand.pcm, m_soundInHand.size, m_soundInHand.time_ms, m_soundInHand.rate,
                        m_soundInHand.channels);
        m_soundInHand = SoundInHand{};
    }
    m_soundReturned.notify_all();
}
