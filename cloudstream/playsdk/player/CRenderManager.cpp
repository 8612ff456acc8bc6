/*
 * Keeps one video renderer and one sound output, each under its own lock, so that drawing and
 * sound writing do not wait for each other. Both are opened first and stored only on success; Draw
 * and WriteAudio then use whatever is stored and cope with nothing being there. Opening is also
 * serialised across all managers by one shared lock, which is taken before a manager's own.
 */
#include "CRenderManager.h"

#include "CPcmRender.h"
#include "DDOffscreenRender.h"
#include "GDIRender.h"

namespace {

// Renderers of several players are created from different threads; X connections are opened
// one at a time.
std::mutex& RendererLock()
{
    // Made on first use, which the language guards against several threads arriving at once.
    static std::mutex lock;
    return lock;
}

} // namespace

CRenderManager::CRenderManager() = default;

CRenderManager::~CRenderManager()
{
    Close();
}

int CRenderManager::OpenVideo(int handle, unsigned long window, int mode)
{
    std::unique_ptr<VideoRender> render;
    if (mode == kModeOverlay)
        render = std::make_unique<DDOffscreenRender>();
    else if (mode == kModeSoftware)
        render = std::make_unique<GDIRender>();
    else
        return -1;
    {
        std::lock_guard<std::mutex> creation(RendererLock());
        // On failure the new renderer is dropped, while one opened earlier stays in use with its
        // mode.
        if (render->Open(handle, window, kOpenWidth, kOpenHeight) != 0)
            return -1;
    }
    // Taken only for the exchange, so a Draw is not held up while a renderer is being opened.
    std::lock_guard<std::mutex> lock(m_lock);
    m_videoRender = std::move(render);
    m_videoMode = mode;
    return 0;
}

int CRenderManager::videoMode() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_videoMode;
}

int CRenderManager::Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height)
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_videoRender ? m_videoRender->Draw(y, u, v, width, height) : 0;
}

int CRenderManager::OpenAudio()
{
    std::lock_guard<std::mutex> creation(RendererLock());
    std::lock_guard<std::mutex> lock(m_soundLock);
    // An existing output keeps the format it has; only the first successful call makes one.
    if (m_pcmRender)
        return 0;
    auto output = std::make_unique<CPcmRender>();
    if (output->Open(1, 8000, 8) != 0)
        return -1;
    m_pcmRender = std::move(output);
    return 0;
}

bool CRenderManager::SetVolume(int percent)
{
    std::lock_guard<std::mutex> lock(m_soundLock);
    return m_pcmRender && m_pcmRender->SetVolume(percent);
}

int CRenderManager::WriteAudio(const uint8_t* data, int size, int bitsPerSample, int samplesPerSec, int channels)
{
    std::lock_guard<std::mutex> lock(m_soundLock);
    if (!m_pcmRender)
        return -1;
    // OpenAudio starts with 8000 Hz, mono, 8 bits, so a first write of 16-bit sound already
    // reopens the output. A closed output is reopened even when the format matches.
    if (bitsPerSample != m_pcmRender->bitsPerSample() || samplesPerSec != m_pcmRender->samplesPerSec() ||
        channels != m_pcmRender->channels() || !m_pcmRender->isOpen()) {
        // The sound of the old format plays out before the new one starts.
        m_pcmRender->Drain();
        m_pcmRender->Close();
        if (m_pcmRender->Open(channels, samplesPerSec, bitsPerSample) != 0)
            return -1;
    }
    return m_pcmRender->Write(data, size);
}

void CRenderManager::Close()
{
    {
        // The two locks are taken one after the other, never together: Close waits for a running
        // Draw, then for a running write. A repeated Close finds nothing left to free.
        std::lock_guard<std::mutex> lock(m_lock);
        m_videoRender.reset();
        m_videoMode = -1;
    }
    std::lock_guard<std::mutex> lock(m_soundLock);
    m_pcmRender.reset();
}
