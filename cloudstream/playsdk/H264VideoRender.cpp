/*
 * Paces playback on two threads that meet in the graph. The render thread repeats RenderStep,
 * which decodes the queued frame that is due, then turns to the pictures held back at the stream's
 * end, and otherwise checks whether playback ran dry; RestMs tells it how long to sleep after an
 * idle step. The audio thread takes one buffer at a time from the pool, times it against the
 * pictures and offers it to the listener until it is taken. Init comes before either thread
 * starts, and Stop ends both.
 */
#include "H264VideoRender.h"

#include "CDecGraph.h"
#include "IDecListener.h"
#include "PlaySdkLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"
#include "SoundAloneClock.h"
#include "SoundHoles.h"
#include "SoundLead.h"
#include "SpeedScale.h"
#include "StreamTimeLine.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

H264VideoRender::H264VideoRender(CDecGraph& graph)
    : m_graph(graph)
    , m_timer(*this)
{
}

H264VideoRender::~H264VideoRender()
{
    Stop();
}

void H264VideoRender::Init(int port, IDecListener* listener, int queueCapacity)
{
    m_port = port;
    m_listener = listener;
    m_frames.SetPort(port);
    m_frames.SetCapacity(queueCapacity);
    m_audioPool.Create(kAudioSlots, kAudioSlotBytes);
    m_paused.store(true);
    m_audioStop.store(false);
}

namespace {

// The player whose audio thread this is: set by that thread alone.
thread_local const H264VideoRender* t_audioThreadOf = nullptr;

uint64_t DurationUs(int bytes, int bytesPerSecond)
{
    // Widened before multiplying: 8192 bytes times 1000000 would overflow 32 bits. At 32000 bytes
    // per second they last 256000 us.
    return bytesPerSecond > 0 ? static_cast<uint64_t>(bytes) * 1000000 / static_cast<uint64_t>(bytesPerSecond) : 0;
}

} // namespace

int H264VideoRender::RenderStep()
{
    const uint64_t now = SdkGetTickMs();
    DecDelivery delivery;
    int result = -1;
    {
        std::lock_guard<std::mutex> lock(m_renderLock);
        result = NextStep(now, delivery);
    }
    // Callbacks run with m_renderLock free, so a listener that gets to BetweenSteps from here does
    // not deadlock on it.
    m_graph.Deliver(delivery);
    return result;
}

int H264VideoRender::NextStep(uint64_t now, DecDelivery& delivery)
{
    const uint64_t last = m_lastRenderTick.load();
    if (m_paused.load()) {
        if (now > last + kRepeatIntervalMs) {
            m_graph.RepeatPicture(delivery);
            m_lastRenderTick.store(now);
        }
        // Idle even after a repeat, so that the timer rests instead of running the next step at
        // once.
        return -1;
    }
    std::unique_ptr<DecVideoFrame> frame = m_frames.PopDue(now);
    if (frame) {
        m_graph.DecodeQueued(*frame, delivery);
        frame.reset();
        m_lastRenderTick.store(now);
        return 0;
    }
    if (m_graph.PlayTail(now, delivery)) {
        m_lastRenderTick.store(now);
        return 0;
    }
    // Dry needs all of these at once: more than 200 ms since the last render, no sound ready, no
    // frame queued and no held-back picture due.
    if (last != 0 && now > last + kDryIntervalMs && m_audioPool.ReadyCount() == 0 && m_frames.Count() == 0 &&
        m_graph.TailDueTick() == 0) {
        if (m_graph.NotifyBufferingWhenDry()) {
            delivery.Raise(0);
            SdkLog(3, kPlaySdkLogTag, "port=%d, NotifyBuffering!!!", m_port);
        }
        // Zero disarms the dry check, so one dry spell is looked at once; the next rendered frame,
        // or a repeat while paused, arms it again.
        m_lastRenderTick.store(0);
    }
    return -1;
}

uint64_t H264VideoRender::RestMs() const
{
    if (m_paused.load())
        return kLongestRestMs;
    uint64_t due = m_frames.FrontRenderTime();
    if (due == 0)
        due = m_graph.TailDueTick(); // the end of the stream: pictures the decoder held back
    const uint64_t now = SdkGetTickMs();
    if (due == 0) {
        // Nothing waits: until a frame comes (it wakes the thread) only the dry check can be due.
        const uint64_t last = m_lastRenderTick.load();
        // The extra 1 matches the strict comparison in NextStep. With last at 1000 the check is
        // due at 1201, so at 1050 the rest is 151 ms.
        const uint64_t dryCheck = last + kDryIntervalMs + 1;
        return last != 0 && dryCheck > now ? dryCheck - now : kLongestRestMs;
    }
    // A frame already due still gives 1 ms, not 0. One due in 70 ms gives 40, so a queue retimed
    // meanwhile is noticed.
    return due <= now ? 1 : std::min(due - now, kLongestRestMs);
}

void H264VideoRender::StartRenderThread()
{
    m_timer.Start();
}

void H264VideoRender::StartAudioThread()
{
    if (OnAudioThread())
        return; // running; and a stop may be joining it, holding the thread lock
    // Tells Stop that there may be an audio thread to join; without it Stop leaves the audio side
    // alone.
    m_audioWanted.store(true);
    std::lock_guard<std::mutex> lock(m_audioThreadLock);
    // A repeated call finds the thread started and does nothing, and once the stop flag is set no
    // thread is started.
    if (!m_audioThread.started() && !m_audioStop.load())
        m_audioThread.Start([this] { AudioThread(); });
}

bool H264VideoRender::audioThreadStarted() const
{
    std::lock_guard<std::mutex> lock(m_audioThreadLock);
    return m_audioThread.started();
}

bool H264VideoRender::OnAudioThread() const
{
    return t_audioThreadOf == this;
}

bool H264VideoRender::IsAnyPlayerThread()
{
    return CTimer::IsAnyRenderThread() || t_audioThreadOf != nullptr;
}

void H264VideoRender::Stop()
{
    m_paused.store(true);
    // Joins the render thread first, unless this is the render thread: then only its stop flag is
    // set and the audio thread is still joined below.
    m_timer.Stop();
    if (m_audioWanted.load()) {
        // Set before the join, since the audio loop ends only when it sees this flag.
        m_audioStop.store(true);
        // The audio thread stopping its own player leaves the joining to whoever frees it.
        if (t_audioThreadOf == this)
            return;
        std::lock_guard<std::mutex> lock(m_audioThreadLock);
        m_audioThread.Join();
    }
}

// Each pass either sleeps briefly and starts over or settles the held buffer. A buffer stays held
// across passes while it waits out a hole, waits for its time or was refused, and all the checks
// are made afresh each time. Sleeps are cut to kAudioIdleSleepMs, so a stop, a pause or a reset is
// noticed soon.
void H264VideoRender::AudioThread()
{
    t_audioThreadOf = this;
    std::vector<uint8_t> buffer(static_cast<size_t>(kAudioSlotBytes));
    CPicturePool::Slot slot;
    bool held = false;     // the buffer is not handed out yet: refused, or waiting out a hole
    uint64_t resets = 0;   // the player's resets when the buffer was taken from the pool
    uint64_t holeEnd = 0;  // tick until which a hole in the sound is waited out
    SoundHoles holes;
    SoundLead lead;
    SoundAloneClock alone;
    // Changes both flags together, so that SoundWaiting still counts a buffer that has left the
    // pool.
    const auto hold = [&](bool holding) {
        held = holding;
        m_soundHeld.store(holding);
    };
    while (!m_audioStop.load()) {
        lead.SeeSpeed(m_graph.speedIndex() == kSpeedIndexNormal);
        if (m_graph.audioPaused()) {
            alone.Stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(kAudioIdleSleepMs));
            continue;
        }
        // A held buffer is offered again, unless a seek has since made it the old position's.
        if (held && resets != m_graph.Resets()) {
            hold(false);
            holeEnd = 0;
        }
        if (!held) {
            // Read before the Get: a reset in between then makes the buffer look outdated on the
            // next pass, rather than an old buffer look current.
            resets = m_graph.Resets();
            if (m_audioPool.ReadyCount() == 0)
                m_graph.PassKeptSoundToPool();
            if (!m_audioPool.Get(buffer.data(), kAudioSlotBytes, slot)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(kAudioIdleSleepMs));
                continue;
            }
            hold(true);
            // At another speed holes are not waited out, and holeEnd stays 0.
            if (m_graph.speedIndex() == kSpeedIndexNormal)
                holeEnd = holes.WaitUntil(slot.time, resets);
            if (holeEnd > 0)
                SdkLog(3, kPlaySdkLogTag, "port=%d, a hole in the sound before %llu is waited out", m_port,
                       static_cast<unsigned long long>(slot.time));
        }
        const uint64_t now = SdkGetTickMs();
        if (holeEnd > now) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(holeEnd - now, kAudioIdleSleepMs)));
            continue;
        }
        holeEnd = 0;
        // The pool holds 16-bit PCM.
        const int sampleBytes = 2 * std::max(slot.value3, 1);
        // 8000 Hz mono gives 16000 bytes per second, so 640 bytes last 40 ms. A rate of 0 gives 0
        // here, and the durations come out as 0 instead of dividing by zero.
        const int bytesPerSecond = sampleBytes * slot.value2;
        const uint64_t duration_ms = bytesPerSecond > 0 ? static_cast<uint64_t>(slot.size) * 1000 / bytesPerSecond : 0;
        // At another speed than the sound's, and back from it, the sound keeps step with the pictures.
        const int speedIndex = m_graph.speedIndex();
        const bool normalSpeed = speedIndex == kSpeedIndexNormal;
        if (m_graph.soundAlone()) {
            const uint64_t wait_ms = alone.Wait_ms(slot.time, now, speedIndex, resets);
            if (wait_ms > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(wait_ms, kAudioIdleSleepMs)));
                continue;
            }
        }
        const std::optional<uint64_t> pictures_ms = m_graph.PicturesAt(now);
        SoundLead::Decision decision;
        if (lead.Gated(normalSpeed))
            decision = lead.At(slot.time, DurationUs(slot.size, bytesPerSecond), now, pictures_ms, speedIndex,
                               m_graph.RemainingFrames() > 0);
        if (decision.step == SoundLead::Step::Wait) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::clamp<uint64_t>(decision.wait_ms, 1, kAudioIdleSleepMs)));
            continue;
        }
        // The front the pictures have passed is left out, in whole samples.
        const int trimmed = static_cast<int>(std::min<uint64_t>(
            decision.trim_ms * static_cast<uint64_t>(std::max(slot.value2, 0)) / 1000 * sampleBytes, slot.size));
        // A trim that uses up the whole buffer leaves nothing to hand out. At 8000 Hz mono a trim
        // of 10 ms is 80 samples or 160 bytes, so a buffer of 160 bytes is skipped.
        const SoundLead::Step step = trimmed == slot.size ? SoundLead::Step::Skip : decision.step;
        const uint64_t time_ms = slot.time + decision.trim_ms;
        bool taken = true;
        // Gets the whole buffer with its own time, not the trimmed part, and also when the step is
        // a skip. SoundReturned then reports the outcome.
        m_graph.HandingOutSound(buffer.data(), slot.size, slot.time, slot.value2, slot.value3, resets);
        if (step == SoundLead::Step::HandOut) {
            try {
                taken = !m_listener || m_listener->onAudioData(buffer.data() + trimmed, slot.size - trimmed,
                                                               CallbackTime_ms(time_ms), slot.value1, slot.value2,
                                                               slot.value3);
            } catch (const std::exception&) {
                // A listener that throws counts as having taken the buffer; otherwise the same
                // sound would be offered again and again.
                taken = true;
            }
        }
        // Sound skipped to keep up with the pictures still goes into a recording.
        m_graph.SoundReturned(taken);
        if (taken) {
            hold(false);
            // These two go by the full buffer, while lead is told only of the part handed out,
            // with its later start time.
            alone.HandedOut(slot.time, duration_ms);
            holes.HandedOut(slot.time, duration_ms, resets, now);
            if (step == SoundLead::Step::HandOut)
                lead.HandedOut(time_ms, DurationUs(slot.size - trimmed, bytesPerSecond), now, pictures_ms,
                               normalSpeed);
        } else {
            // Refused: the buffer stays held and is offered again after this pause, unless a reset
            // drops it first.
            std::this_thread::sleep_for(std::chrono::milliseconds(kAudioIdleSleepMs));
        }
    }
}
