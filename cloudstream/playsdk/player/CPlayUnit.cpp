/*
 * Joins one decode graph to its outputs and to the caller's callbacks. Frames enter through
 * InputFrame, where video arrivals are noted for the statistics before the graph takes them.
 * Results come back through the listener methods: onPictureDecoded applies the colour settings in
 * place, onVideoFrame offers the picture to the display callback and then draws it, onAudioData
 * feeds either the audio callback or the sound output. The threads share the settings as atomics,
 * while the statistics and the held picture have a lock each. Start has to run before frames are
 * put in, and Stop shuts the callback gate before it ends the graph.
 */
#include "CPlayUnit.h"

#include "CDecGraph.h"
#include "CPlayMdl.h"
#include "ColorAdjust.h"
#include "PlaySdkLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <algorithm>

CPlayUnit::CPlayUnit(int handle, int transmode, unsigned long window, CPlayMdl& playMdl)
    : m_handle(handle)
    , m_transmode(transmode)
    , m_window(window)
    , m_playMdl(playMdl)
    , m_graph(std::make_unique<CDecGraph>(playMdl.decoderType(), playMdl.displayBuffer_ms()))
{
}

void CPlayUnit::Start()
{
    // The graph gets this object as its listener here rather than in the constructor, so it can
    // call back only into a finished object. Every transmode other than 0 gets the live queue
    // capacity.
    m_graph->Init(m_handle, this, m_transmode != 0 ? CDecGraph::kQueueCapacityLive : CDecGraph::kQueueCapacityRecorded,
                  m_transmode);
    m_graph->Resume();
    m_graph->StartRenderThread();
    // The overlay renderer is tried first and the software one only when that fails. If both fail
    // the player still runs: Draw then does nothing and the display callback goes on getting
    // pictures.
    if (m_renderManager.OpenVideo(m_handle, m_window, CRenderManager::kModeOverlay) != 0)
        m_renderManager.OpenVideo(m_handle, m_window, CRenderManager::kModeSoftware);
}

CPlayUnit::~CPlayUnit()
{
    // After an explicit Stop this runs the whole sequence a second time, so each step in Stop has
    // to bear being repeated.
    Stop();
}

void CPlayUnit::Stop()
{
    // The order matters: with the gate closed no new callback begins, then the running ones are
    // awaited, and only then is the graph stopped. The outputs go last because the graph's threads
    // may draw and write sound until they have ended.
    m_callbacks.Close();
    m_callbacks.AwaitRunning();
    m_graph->Stop();
    m_graph->StopConvMp4();
    m_renderManager.Close();
}

int CPlayUnit::InputFrame(const Corv_Play_Frame& frame, bool immediate)
{
    // Audio takes no part in the statistics, and immediate has no effect on it.
    if (!frame.isVideo)
        return m_graph->decodeAudio(frame);
    if (frame.size > 0) { // not the end of the stream
        std::lock_guard<std::mutex> lock(m_statisticsLock);
        // Noted before the graph decides, so a frame it refuses is counted by GetPlayInfo as well.
        // The tick is read under the lock, which keeps the entries in time order.
        m_arrivals.push_back({SdkGetTickMs(), frame.size});
        // The oldest entry goes when a 201st arrives, so GetPlayInfo reports at most 200 frames
        // even if more came within the second.
        if (m_arrivals.size() > kStatisticsEntries)
            m_arrivals.pop_front();
    }
    return m_graph->InputFrame(frame, immediate);
}

void CPlayUnit::OpenSound()
{
    // OpenAudio also answers 0 when the output already exists, so each call sets the volume again.
    if (m_renderManager.OpenAudio() == 0)
        m_renderManager.SetVolume(m_volume_percent);
}

void CPlayUnit::Pause(bool pause)
{
    if (pause) {
        m_graph->Pause();
        return;
    }
    m_graph->Resume();
    m_graph->StartRenderThread();
}

void CPlayUnit::GetPlayInfo(int info[2]) const
{
    const uint64_t now = SdkGetTickMs();
    int frames = 0;
    int64_t bits = 0;
    std::lock_guard<std::mutex> lock(m_statisticsLock);
    // Goes from the newest entry back, so the first one that is too old ends the search.
    for (auto it = m_arrivals.rbegin(); it != m_arrivals.rend(); ++it) {
        // The window is added to the tick instead of subtracting the tick from now: now is read
        // before the lock, an entry may be later, and the unsigned difference would wrap. A frame
        // exactly 1000 ms old still counts.
        if (it->tick_ms + kStatisticsWindowMs < now)
            break;
        ++frames;
        bits += static_cast<int64_t>(it->size_bytes) * 8;
    }
    info[0] = frames;
    // Summed in 64 bits and capped, so a very high rate reads as INT32_MAX instead of turning
    // negative.
    info[1] = static_cast<int>(std::min<int64_t>(bits, INT32_MAX));
}

void CPlayUnit::SetColor(int brightness, int contrast, int saturation, int hue)
{
    brightness = std::clamp(brightness, 0, kColourMax);
    contrast = std::clamp(contrast, 0, kColourMax);
    saturation = std::clamp(saturation, 0, kColourMax);
    hue = std::clamp(hue, 0, kColourMax);
    // Setting 64 becomes the neutral working value: brightness 4 * 64 - 256 = 0, contrast gain 2 *
    // 64 = 128 (a factor of 1 in AdjustLuma), hue 64 * 45 / 16 - 180 = 0 degrees. The ends 0 and
    // 128 give offsets of -256 and 256 and hues of -180 and 180 degrees.
    m_brightnessOffset.store(4 * brightness - 256);
    m_contrastGain.store(2 * contrast);
    m_saturation.store(saturation);
    m_hueDegrees.store(hue * 45 / 16 - 180);
}

void CPlayUnit::GetColor(int& brightness, int& contrast, int& saturation, int& hue) const
{
    // Brightness and contrast come back exactly, since they were stored as multiples of 4 and 2.
    brightness = (m_brightnessOffset.load() + 256) / 4;
    contrast = m_contrastGain.load() / 2;
    saturation = m_saturation.load();
    hue = ((m_hueDegrees.load() + 180) * 16) / 45;
}

uint8_t* CPlayUnit::LockAndGetBuffer(int& width, int& height)
{
    // The lock stays taken on a null result too, so ReleaseBuffer is due in that case as well;
    // width and height are then left as they were. The mutex is not recursive: a thread must
    // release before it locks again.
    m_bufferLock.lock();
    m_bufferLocked.store(true);
    m_heldPicture = m_graph->pictures().Current();
    if (!m_heldPicture)
        return nullptr;
    width = m_heldPicture->width;
    height = m_heldPicture->height;
    return m_heldPicture->data.data();
}

void CPlayUnit::ReleaseBuffer()
{
    // Only a lock that LockAndGetBuffer took is let go: a stray release must not unlock what
    // another caller holds.
    if (m_bufferLocked.exchange(false)) {
        // Let go while the lock is still held, because the next holder writes the same member.
        m_heldPicture.reset();
        m_bufferLock.unlock();
    }
}

void CPlayUnit::onPictureDecoded(uint8_t* picture, int width, int height)
{
    const int offset = m_brightnessOffset.load();
    const int gain = m_contrastGain.load();
    const int saturation = m_saturation.load();
    const int hue = m_hueDegrees.load();
    // At offset 0 and gain 128 every luma value maps to itself, so the pass over the picture is
    // skipped; the chroma test below does the same for saturation 64 and hue 0.
    if (offset != 0 || gain != 128)
        AdjustLuma(picture, width * height, gain, offset);
    if (saturation != kColourNeutral || hue != 0) {
        // The planes lie one after another: for 352 x 288, U starts at byte 101376 and V 176 * 144
        // = 25344 bytes later, at 126720.
        uint8_t* u = picture + static_cast<size_t>(width) * height;
        uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
        AdjustChroma(u, v, width / 2, width / 2, height / 2, hue, saturation);
    }
}

void CPlayUnit::onVideoFrame(uint8_t* picture, int time, int width, int height)
{
    if (!picture) {
        SdkLog(3, kPlaySdkLogTag, "_playMdl->_displayCB, data == NULL");
        return;
    }
    // Only the callback depends on the gate; the drawing below goes on after the gate has closed.
    // The size for 352 x 288 is 152064 bytes.
    m_callbacks.Pass([&] { m_playMdl.CallDisplay(m_handle, picture, width * height * 3 / 2, width, height, time); });
    const uint8_t* u = picture + static_cast<size_t>(width) * height;
    const uint8_t* v = u + static_cast<size_t>(width / 2) * (height / 2);
    m_renderManager.Draw(picture, u, v, width, height);
}

bool CPlayUnit::onAudioData(const uint8_t* data, int size, int time, int bitsPerSample, int samplesPerSec, int channels)
{
    // With an audio callback set, sound goes there alone and is not written to the output,
    // whatever soundOn says.
    if (m_playMdl.hasAudioCallback()) {
        // Sound of a closed player is taken: nobody is to be offered it again.
        bool taken = true;
        m_callbacks.Pass([&] {
            // The remembered format starts as zeros, so the first PCM is preceded by an
            // announcement. It is updated before the data is offered, so PCM that was refused and
            // comes again is not announced twice.
            if (bitsPerSample != m_lastBits || samplesPerSec != m_lastRate || channels != m_lastChannels) {
                m_lastBits = bitsPerSample;
                m_lastRate = samplesPerSec;
                m_lastChannels = channels;
                const int32_t format[4] = {bitsPerSample, samplesPerSec, channels, 0};
                m_playMdl.CallAudio(m_handle, format, sizeof format, 0, 2);
                SdkLog(2, kPlaySdkLogTag, "CPlayUnit::onAudioData, bit_per_sample=%d, sample_per_sec=%d",
                       bitsPerSample, samplesPerSec);
            }
            taken = m_playMdl.CallAudio(m_handle, data, size, time, 1);
        });
        return taken;
    }
    // A failed write drops the data: offering it again would only stall the audio thread.
    if (m_soundOn.load())
        m_renderManager.WriteAudio(data, size, bitsPerSample, samplesPerSec, channels);
    // Sound that is switched off counts as taken too.
    return true;
}

void CPlayUnit::onEvent(int type, const char* text, int value)
{
    m_callbacks.Pass([&] { m_playMdl.CallEvent(m_handle, type, text, value); });
}
