/*
 * Runs one playback port: stream data or a file goes in, and decoded pictures leave through the
 * display callback and sound through CSoundOutput. A decode thread in Run fetches frames, decodes
 * them and holds each picture until it is due. The control methods do not touch the decoder; they
 * leave requests under m_stateMutex and wake that thread, which carries them out between frames.
 * m_apiMutex puts opening, starting, stopping and closing in order, m_inputMutex guards the parser
 * and the filling of the queue, and m_pictureMutex guards the last picture against snapshots.
 */
#include "CPlayPort.h"

#include "CCallbackNotifier.h"
#include "CPictureWriter.h"
#include "CSoundOutput.h"
#include "CVideoDecoder.h"
#include "G711Decoder.h"
#include "NyStreamFormat.h"
#include "OpenFileSource.h"

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace {

// A live port without data sleeps until data, a request or a stop wakes it; the period only
// bounds how long a missed wake-up could last.
constexpr int kIdleWait_ms = 1000;
// Longest single sleep while paused, at the end of a file or waiting for a picture to fall due;
// after it the state is looked at again.
constexpr int kPauseWait_ms = 100;
constexpr int kI420Type = 3;

} // namespace

CPlayPort::CPlayPort(int port, CPictureMemory& pictureMemory)
    : m_port(port)
    , m_pictureMemory(pictureMemory)
{
}

CPlayPort::~CPlayPort()
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    // Joins the decode thread, which uses m_sws, so the scaler may only be freed afterwards.
    CloseLocked();
    sws_freeContext(m_sws);
}

// Tells whether the caller is on the decode thread, as code in a display callback is. Stopping or
// closing from there would make the thread join itself.
bool CPlayPort::IsOwnThread() const
{
    return m_threadId.load() == std::this_thread::get_id();
}

// Files and streams in mode 1 show pictures by the play clock; streams in mode 0 show them as soon
// as they are decoded.
bool CPlayPort::IsPaced() const
{
    return m_kind == Kind::File || m_streamMode == 1;
}

bool CPlayPort::SetStreamOpenMode(int mode)
{
    if (mode != 0 && mode != 1)
        return false;
    m_streamMode = mode;
    return true;
}

bool CPlayPort::OpenStream(int bufferSize, int mode, PlayApi_DisplayCallBack display, bool deliver, void* user)
{
    if (bufferSize <= 0 || bufferSize > kMaxBuffer_bytes)
        return false;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    // Mode -1 keeps the mode set earlier; any other value must be 0 or 1.
    if (m_kind != Kind::None || (mode != -1 && !SetStreamOpenMode(mode)))
        return false;
    {
        std::lock_guard<std::mutex> stateLock(m_stateMutex);
        m_display = display;
        m_displayUser = user;
        m_deliver = deliver;
    }
    m_bufferSize = bufferSize;
    m_kind = Kind::Stream;
    return true;
}

bool CPlayPort::OpenFile(const std::string& path, PlayApi_FileRefCallBack fileRef, PlayApi_DisplayCallBack display,
                         void* user)
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_kind != Kind::None || path.empty())
        return false;
    m_file = OpenFileSource(path);
    if (!m_file)
        return false;
    {
        std::lock_guard<std::mutex> stateLock(m_stateMutex);
        m_display = display;
        m_displayUser = user;
        m_deliver = true;
        // Without a callback here, one set earlier through SetFileRefCallBack stays in force.
        if (fileRef) {
            m_fileRef = fileRef;
            m_fileRefUser = user;
        }
    }
    m_kind = Kind::File;
    // The index is complete once the file is open; the notice still goes through the notice
    // thread so the caller may act on the port from it.
    if (m_fileRef) {
        // The notice captures copies, so it does not reach back into the port when it runs later.
        PlayApi_FileRefCallBack notice = m_fileRef;
        void* noticeUser = m_fileRefUser;
        const int port = m_port;
        CCallbackNotifier::Instance().Post([notice, noticeUser, port] { notice(port, noticeUser); });
    }
    return true;
}

bool CPlayPort::CloseStream()
{
    // Tested before the lock is taken: another thread may hold m_apiMutex while it joins this one,
    // and waiting for it here would block both for good.
    if (IsOwnThread())
        return false;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_kind != Kind::Stream)
        return false;
    CloseLocked();
    return true;
}

bool CPlayPort::CloseFile()
{
    if (IsOwnThread())
        return false;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_kind != Kind::File)
        return false;
    CloseLocked();
    return true;
}

void CPlayPort::CloseLocked()
{
    // The thread must end first, because it reads from the file and the queue and writes to the
    // recorder that are taken down below.
    StopThread();
    m_recorder.Stop();
    StopSound();
    {
        std::lock_guard<std::mutex> inputLock(m_inputMutex);
        m_parser.Clear();
        m_queue.Clear();
    }
    {
        // GetPlayPos reads m_file under this lock from other threads.
        std::lock_guard<std::mutex> stateLock(m_stateMutex);
        m_file.reset();
    }
    {
        std::lock_guard<std::mutex> pictureLock(m_pictureMutex);
        m_last = CI420Picture();
    }
    m_hasShown = false;
    m_h265 = false;
    m_kind = Kind::None;
    ResetPlayState();
}

// What a stream or file leaves behind when it closes: the next one starts at normal speed.
void CPlayPort::ResetPlayState()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_paused = false;
    m_stepCredits = 0;
    m_stepBackRequested = false;
    m_refreshRequested = false;
    m_resetRequested = false;
    // A negative value means that no seek is pending; 0 is a real request for the start.
    m_seekRequest = -1.0f;
    m_atEnd = false;
    m_speedStep = 0;
}

bool CPlayPort::StartPlay()
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_kind == Kind::None)
        return false;
    // Starting a port that already plays succeeds and changes nothing.
    if (m_thread.joinable())
        return true;
    {
        std::lock_guard<std::mutex> stateLock(m_stateMutex);
        m_stopRequested = false;
    }
    m_clock.Reset();
    // The lowest value skips nothing; SeekTo raises it.
    m_skipUntil_ms = INT64_MIN;
    m_pictureNumber = 0;
    m_thread = std::thread(&CPlayPort::Run, this);
    return true;
}

bool CPlayPort::StopPlay()
{
    if (IsOwnThread())
        return false;
    std::lock_guard<std::mutex> lock(m_apiMutex);
    if (m_kind == Kind::None)
        return false;
    StopThread();
    StopSound();
    std::lock_guard<std::mutex> stateLock(m_stateMutex);
    m_paused = false;
    m_stepCredits = 0;
    return true;
}

void CPlayPort::StopThread()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> stateLock(m_stateMutex);
        // Set under the mutex so that a waiter cannot test the flag, miss the change and then
        // sleep through the notification.
        m_stopRequested = true;
    }
    m_stateChanged.notify_all();
    // The thread may be sleeping in the queue instead of on m_stateChanged, so both are woken.
    m_queue.Wake();
    m_thread.join();
    // The system may give a finished thread's id to a new one, which IsOwnThread would then
    // mistake for the decode thread.
    m_threadId = std::thread::id();
    m_pictureWaiting = false;
}

bool CPlayPort::InputData(const uint8_t* data, int length)
{
    if (!data || length <= 0)
        return false;
    std::lock_guard<std::mutex> lock(m_inputMutex);
    // Read without the API lock: a stream is never opened or closed while its feeder runs.
    if (m_kind != Kind::Stream)
        return false;
    const size_t buffered = m_queue.Bytes() + m_parser.PendingBytes();
    // A block that does not fit is refused whole, before any of it is parsed. With room for 1000
    // bytes and 900 held, a block of 200 gives false, and the caller can offer the same block
    // again later.
    if (buffered + static_cast<size_t>(length) > static_cast<size_t>(m_bufferSize))
        return false;
    m_parser.Push(data, static_cast<size_t>(length));
    NyMediaFrame frame;
    // One block can complete several frames or none; the parser keeps the remainder for the next
    // call.
    while (m_parser.Next(frame)) {
        if (frame.IsVideo())
            m_h265 = frame.IsH265();
        // Recording has to come before the push, which moves the frame away. Streams are thus
        // recorded as they arrive, even while nothing plays.
        m_recorder.Write(frame);
        m_queue.Push(std::move(frame));
    }
    return true;
}

bool CPlayPort::PlaySound()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_soundOn = true;
    CSoundOutput::Instance().Start(m_port, m_volume);
    return true;
}

bool CPlayPort::StopSound()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_soundOn)
        CSoundOutput::Instance().Stop(m_port);
    m_soundOn = false;
    return true;
}

bool CPlayPort::SetVolume(int volume)
{
    if (volume < 0 || volume > CSoundOutput::kMaxVolume)
        return false;
    m_volume = volume;
    CSoundOutput::Instance().SetVolume(m_port, volume);
    return true;
}

bool CPlayPort::ChangeSpeed(int delta)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    const int step = m_speedStep + delta;
    if (m_kind == Kind::None || step < CPlayClock::kMinSpeedStep || step > CPlayClock::kMaxSpeedStep)
        return false;
    // Only the wish is stored here; the decode thread passes it on to m_clock, which it alone uses
    // while it runs.
    m_speedStep = step;
    m_stateChanged.notify_all();
    return true;
}

bool CPlayPort::Pause(bool pause)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_kind == Kind::None)
        return false;
    m_paused = pause;
    // Steps not yet shown are dropped, both on pausing and on resuming.
    m_stepCredits = 0;
    m_stateChanged.notify_all();
    return true;
}

bool CPlayPort::StepForward()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_kind == Kind::None)
        return false;
    m_paused = true;
    // Each credit lets one picture through while paused, so quick repeated calls add up.
    ++m_stepCredits;
    m_stateChanged.notify_all();
    return true;
}

bool CPlayPort::StepBack()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // Going back needs a file to seek in and a picture on screen to go back from.
    if (m_kind != Kind::File || !m_hasShown)
        return false;
    m_paused = true;
    m_stepCredits = 0;
    m_stepBackRequested = true;
    m_stateChanged.notify_all();
    return true;
}

float CPlayPort::GetPlayPos()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_kind != Kind::File || !m_file)
        return 0.0f;
    // Until a seek is carried out the requested position is reported, not the one of the old
    // picture.
    if (m_seekRequest >= 0.0f)
        return m_seekRequest;
    if (m_atEnd)
        return 1.0f;
    const int64_t duration_ms = m_file->DurationMs();
    if (!m_hasShown || duration_ms <= 0)
        return 0.0f;
    // With a start of 10000, a duration of 20000 and a shown picture at 15000 this gives 0.25. The
    // clamp covers stamps outside the range from first to last.
    const double position = static_cast<double>(m_shown_ms - m_file->StartMs()) / duration_ms;
    return static_cast<float>(std::clamp(position, 0.0, 1.0));
}

bool CPlayPort::SetPlayPos(float position)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_kind == Kind::Stream && position < 0.0f) {
        // A remote seek: what is buffered belongs to the old position.
        m_resetRequested = true;
        m_stateChanged.notify_all();
        m_queue.Wake();
        return true;
    }
    // Written as a negated range test so that NaN is refused too.
    if (m_kind != Kind::File || !(position >= 0.0f && position <= 1.0f))
        return false;
    m_seekRequest = position;
    m_stateChanged.notify_all();
    return true;
}

bool CPlayPort::CatchPic(const std::string& path, int format)
{
    // Held while the file is written, so the decode thread cannot replace the picture until the
    // snapshot is done.
    std::lock_guard<std::mutex> lock(m_pictureMutex);
    if (m_last.IsEmpty() || path.empty())
        return false;
    return format == 0 ? CPictureWriter::WriteJpeg(m_last, path) : CPictureWriter::WriteBmp(m_last, path);
}

bool CPlayPort::SetColor(int brightness, int contrast, int saturation, int hue)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_colour.Set(brightness, contrast, saturation, hue);
}

bool CPlayPort::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    if (!brightness || !contrast || !saturation || !hue)
        return false;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    *brightness = m_colour.brightness;
    *contrast = m_colour.contrast;
    *saturation = m_colour.saturation;
    *hue = m_colour.hue;
    return true;
}

bool CPlayPort::RefreshPlay()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (m_kind == Kind::None || !m_hasShown)
        return false;
    m_refreshRequested = true;
    // The thread may be waiting in either place, hence both wake-ups.
    m_stateChanged.notify_all();
    m_queue.Wake();
    return true;
}

bool CPlayPort::PictureTime(int fields[6])
{
    if (!m_hasShown)
        return false;
    // The stamp of the shown picture is taken as milliseconds since 1970 and given in the
    // machine's local time zone.
    const std::time_t seconds = static_cast<std::time_t>(m_shown_ms / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local))
        return false;
    // The tm structure counts years from 1900 and months from 0.
    fields[0] = local.tm_year + 1900;
    fields[1] = local.tm_mon + 1;
    fields[2] = local.tm_mday;
    fields[3] = local.tm_hour;
    fields[4] = local.tm_min;
    fields[5] = local.tm_sec;
    return true;
}

int CPlayPort::SourceBufferBytes()
{
    std::lock_guard<std::mutex> lock(m_inputMutex);
    return static_cast<int>(m_queue.Bytes() + m_parser.PendingBytes());
}

bool CPlayPort::ResetBuffer(int kind)
{
    if (kind == 1 || kind == 2)
        return ResetSourceBuffer();
    // These kinds have nothing to empty here; the call succeeds while something is open.
    if (kind == 3 || kind == 4) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        return m_kind != Kind::None;
    }
    return false;
}

bool CPlayPort::ResetSourceBuffer()
{
    {
        // This lock is given back before m_stateMutex is taken, so the two are not held together.
        std::lock_guard<std::mutex> lock(m_inputMutex);
        if (m_kind != Kind::Stream)
            return false;
        m_parser.Clear();
        m_queue.Clear();
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    // The decoder must start afresh as well, since the frames that its next input may refer to
    // have just been dropped.
    m_resetRequested = true;
    m_stateChanged.notify_all();
    m_queue.Wake();
    return true;
}

bool CPlayPort::StartRecord(const std::string& path, int fileType)
{
    std::lock_guard<std::mutex> lock(m_apiMutex);
    return m_kind != Kind::None && m_recorder.Start(path, fileType);
}

bool CPlayPort::StopRecord()
{
    return m_recorder.Stop();
}

bool CPlayPort::SetDisplayCallBack(PlayApi_DisplayCallBack display, void* user)
{
    // Deliver copies the pair under this lock, so callback and user pointer change together. A
    // call already under way still uses the old pair.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_display = display;
    m_displayUser = user;
    return true;
}

bool CPlayPort::SetFileEndCallBack(PlayApi_FileEndCallBack fileEnd, void* user)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_fileEnd = fileEnd;
    m_fileEndUser = user;
    return true;
}

bool CPlayPort::SetFileRefCallBack(PlayApi_FileRefCallBack fileRef, void* user)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_fileRef = fileRef;
    m_fileRefUser = user;
    return true;
}

bool CPlayPort::SetDisplayBuf(int count)
{
    // Pictures leave one by one through the display callback; no display queue to size.
    return count >= 1 && count <= kMaxDisplayBuffers;
}

bool CPlayPort::SetDecodePasswordCallBack(PlayApi_DecodePasswordCallBack callback, void* user)
{
    // The stream format has no encryption, so a password is never asked for.
    (void)callback;
    (void)user;
    return true;
}

bool CPlayPort::SetParam(int parameter, const void* value)
{
    // 10 (decode mode) and 11 (decode password) are accepted: every stream here is decoded
    // the same way and none is encrypted.
    return value && (parameter == kParamDecodeMode || parameter == kParamDecodePassword);
}

// ---- decode thread ----

void CPlayPort::Run()
{
    m_threadId = std::this_thread::get_id();
    // The decoder lives as long as this run of the thread, so starting again after a stop begins
    // with a new one.
    CVideoDecoder decoder(!IsPaced(), m_pictureMemory);
    const bool fromFile = m_kind == Kind::File;
    for (;;) {
        // Done here, outside Decode, because a request may reset the decoder.
        HandleRequests(decoder);
        {
            std::unique_lock<std::mutex> lock(m_stateMutex);
            if (m_stopRequested)
                break;
            // Only on a change, since setting the speed also drops the clock's reference.
            if (m_clock.SpeedStep() != m_speedStep)
                m_clock.SetSpeedStep(m_speedStep);
            if ((m_paused && m_stepCredits == 0) || m_atEnd) {
                // The wait is bounded because a request may arrive after HandleRequests and before
                // this sleep; its notification would be missed, and the timeout picks it up.
                m_stateChanged.wait_for(lock, std::chrono::milliseconds(kPauseWait_ms));
                continue;
            }
        }
        NyMediaFrame frame;
        if (!NextFrame(frame)) {
            if (fromFile)
                HandleFileEnd(decoder);
            continue;
        }
        // Stream frames were already recorded in InputData.
        if (fromFile)
            m_recorder.Write(frame);
        if (!frame.IsVideo()) {
            PlayAudio(frame);
            continue;
        }
        m_h265 = frame.IsH265();
        // ShowDecoded waits inside this call until the picture is due, which also holds back the
        // reading of further frames.
        decoder.Decode(frame, [this](const AVFrame* picture) { ShowDecoded(picture); });
    }
}

bool CPlayPort::NextFrame(NyMediaFrame& frame)
{
    if (m_kind == Kind::File)
        return m_file->ReadFrame(frame);
    return m_queue.Pop(frame, kIdleWait_ms);
}

void CPlayPort::HandleRequests(CVideoDecoder& decoder)
{
    bool reset = false;
    bool refresh = false;
    bool stepBack = false;
    float seek = -1.0f;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // The flags are taken and cleared in one hold of the lock, so a request made later is kept
        // for the next round.
        std::swap(reset, m_resetRequested);
        std::swap(refresh, m_refreshRequested);
        std::swap(stepBack, m_stepBackRequested);
        // The seek is only copied: it stays pending until done, so GetPlayPos goes on reporting
        // it.
        seek = m_seekRequest;
    }
    if (reset) {
        decoder.Reset();
        m_clock.Reset();
    }
    if (seek >= 0.0f) {
        // With a start of 10000 and a duration of 20000, position 0.5 becomes 20000.
        SeekTo(decoder, m_file->StartMs() + static_cast<int64_t>(seek * m_file->DurationMs()));
        // Taken only after SeekTo, which locks the same mutex itself.
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // A paused file shows where it now stands.
        if (m_paused)
            m_stepCredits = std::max(m_stepCredits, 1);
        // A different position requested during the seek stays pending and is served in the next
        // round.
        if (m_seekRequest == seek)
            m_seekRequest = -1.0f;
    }
    if (stepBack)
        StepBackFrom(decoder, m_shown_ms);
    if (refresh)
        Deliver();
}

void CPlayPort::SeekTo(CVideoDecoder& decoder, int64_t target_ms)
{
    // For a target of 5000 with a key frame at 4000, pictures stamped up to 4999 are dropped and
    // the one at 5000 is shown.
    m_file->SeekToTime(target_ms);
    decoder.Reset();
    m_clock.Reset();
    // Pictures between the key frame and the target are decoded but not shown.
    m_skipUntil_ms = target_ms - 1;
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_atEnd = false;
}

// Shows the picture just before the one on screen: decode from the key frame before it and keep
// the last picture that is earlier, then continue forward from there.
void CPlayPort::StepBackFrom(CVideoDecoder& decoder, int64_t shown_ms)
{
    // One millisecond less matters when the shown picture is itself a key frame: seeking to its
    // own time would land on it and find nothing earlier.
    m_file->SeekToTime(shown_ms - 1);
    decoder.Reset();
    CI420Picture previous;
    bool found = false;
    bool reached = false;
    const auto keepEarlier = [&](const AVFrame* decoded) {
        // Once the shown picture is reached, whatever the decoder still hands out is ignored.
        if (reached || decoded->pts >= shown_ms) {
            reached = true;
            return;
        }
        // Assign stands on the left so that it runs for each earlier picture; the other way round,
        // the first success would keep later ones from being taken.
        found = previous.Assign(decoded, m_sws) || found;
        previous.pts_ms = decoded->pts;
    };
    NyMediaFrame frame;
    while (!reached && m_file->ReadFrame(frame)) {
        if (!frame.IsVideo())
            continue;
        decoder.Decode(frame, keepEarlier);
    }
    // Threaded decoders hold the last pictures back until drained.
    if (!reached)
        decoder.Drain(keepEarlier);
    // Nothing earlier could be decoded, so the file is put back at the picture on screen.
    if (!found) {
        SeekTo(decoder, shown_ms);
        return;
    }
    // With the previous picture at 960 and the old one at 1000, the target 961 drops everything up
    // to 960, so going forward continues with 1000.
    SeekTo(decoder, previous.pts_ms + 1);
    Present(previous);
}

void CPlayPort::HandleFileEnd(CVideoDecoder& decoder)
{
    decoder.Drain([this](const AVFrame* picture) { ShowDecoded(picture); });
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Draining shows pictures at their pace and can take a while; a request that came in
        // meanwhile takes precedence over the end of the file.
        if (m_atEnd || m_stopRequested || m_seekRequest >= 0.0f || m_stepBackRequested)
            return;
        m_atEnd = true;
    }
    // Called with the lock released, as it takes the same mutex.
    NotifyFileEnd();
}

void CPlayPort::NotifyFileEnd()
{
    PlayApi_FileEndCallBack fileEnd = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        fileEnd = m_fileEnd;
        user = m_fileEndUser;
    }
    if (!fileEnd)
        return;
    const int port = m_port;
    CCallbackNotifier::Instance().Post([fileEnd, user, port] { fileEnd(port, user); });
}

void CPlayPort::PlayAudio(const NyMediaFrame& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // Sound only at normal speed: sped-up or slowed G.711 is noise.
        if (!m_soundOn || m_speedStep != 0)
            return;
    }
    // Paced sound waits on the same clock as the pictures, which keeps the two together; a frame
    // made stale by a stop, seek or reset is dropped.
    if (IsPaced() && !WaitUntilDue(frame.pts_ms))
        return;
    std::vector<int16_t> samples;
    G711Decoder::Decode(frame.payload.data(), frame.payload.size(), frame.codec == NY_CODEC_G711A, samples);
    // This QByteArray constructor copies the samples, so the vector may go when the method
    // returns.
    CSoundOutput::Instance().Write(m_port, QByteArray(reinterpret_cast<const char*>(samples.data()),
                                                      static_cast<qsizetype>(samples.size() * sizeof(int16_t))));
}

void CPlayPort::ShowDecoded(const AVFrame* frame)
{
    const int64_t pts_ms = frame->pts;
    if (pts_ms <= m_skipUntil_ms)
        return;
    // The first picture past the target ends the skipping, so a later step back in the stamps does
    // not hide pictures.
    m_skipUntil_ms = INT64_MIN;
    if (!m_work.Assign(frame, m_sws))
        return;
    m_work.pts_ms = pts_ms;
    m_pictureWaiting = true;
    const bool due = !IsPaced() || WaitUntilDue(pts_ms);
    if (due) {
        // Pause and single steps hold the picture here until it may be shown.
        std::unique_lock<std::mutex> lock(m_stateMutex);
        m_stateChanged.wait(lock, [this] {
            return m_stopRequested || m_resetRequested || m_seekRequest >= 0.0f || m_stepBackRequested || !m_paused ||
                   m_stepCredits > 0;
        });
        const bool interrupted = m_stopRequested || m_resetRequested || m_seekRequest >= 0.0f || m_stepBackRequested;
        // A credit is spent only on a picture that will be shown, and only while paused.
        if (!interrupted && m_paused)
            --m_stepCredits;
        // Present locks m_stateMutex itself, so it must be free by then.
        lock.unlock();
        if (!interrupted)
            Present(m_work);
    }
    // m_work now holds the picture shown before, or one not shown: shared, it would keep a
    // decoder buffer from reuse until the next picture.
    m_work.ReleaseShared();
    m_pictureWaiting = false;
}

// Waits on the play clock; false when a stop, seek or reset makes the frame stale.
bool CPlayPort::WaitUntilDue(int64_t pts_ms)
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    for (;;) {
        if (m_stopRequested || m_resetRequested || m_seekRequest >= 0.0f || m_stepBackRequested)
            return false;
        if (m_paused) {
            // A single step shows the next picture at once; resuming starts the clock afresh.
            if (m_stepCredits > 0)
                return true;
            m_stateChanged.wait_for(lock, std::chrono::milliseconds(kPauseWait_ms));
            m_clock.Reset();
            continue;
        }
        if (m_clock.SpeedStep() != m_speedStep)
            m_clock.SetSpeedStep(m_speedStep);
        const int64_t wait_ms = m_clock.Wait_ms(pts_ms, CPlayClock::Now_ms());
        if (wait_ms <= 0)
            return true;
        // Sleeps in slices and works the wait out again after each: 250 ms become about 100, 100
        // and 50. A change of speed or a pause wakes it sooner.
        m_stateChanged.wait_for(lock, std::chrono::milliseconds(std::min<int64_t>(wait_ms, kPauseWait_ms)));
    }
}

void CPlayPort::Present(CI420Picture& picture)
{
    CColourAdjust colour;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // A copy lets the adjustment run without holding up the control methods.
        colour = m_colour;
    }
    colour.Apply(picture);
    {
        std::lock_guard<std::mutex> lock(m_pictureMutex);
        // The colours are already applied, so a snapshot sees a finished picture. The swap keeps
        // the lock short and hands the former picture back to the caller.
        std::swap(m_last, picture);
    }
    m_shown_ms = m_last.pts_ms;
    m_hasShown = true;
    Deliver();
}

void CPlayPort::Deliver()
{
    PlayApi_DisplayCallBack display = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_deliver)
            return;
        display = m_display;
        user = m_displayUser;
    }
    // m_last changes only on this thread, so it can be handed out without the picture lock;
    // UsePacked writes nothing a snapshot reads.
    if (!display || m_last.IsEmpty())
        return;
    // No port lock is held during the callback, so it may call methods such as Pause. The number
    // counts deliveries since StartPlay, so a refresh gives the same picture a new one.
    m_last.UsePacked([&](const uint8_t* data) {
        display(m_port, reinterpret_cast<char*>(const_cast<uint8_t*>(data)), static_cast<int>(m_last.Size()),
                m_last.width, m_last.height, m_pictureNumber++, kI420Type, user);
    });
}
