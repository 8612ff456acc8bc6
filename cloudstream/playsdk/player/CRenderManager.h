#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class CPcmRender;
class VideoRender;

// A player's outputs: the video renderer drawing into its window and the sound output. Open and
// Close run on the caller's threads of open, PlaySound and close; Draw on the thread delivering
// the picture (render thread, or the caller of an immediate frame input) under the manager's
// lock; WriteAudio on the audio thread under the sound lock, so a write waiting for the sound
// server never holds up a picture.
class CRenderManager
{
public:
    static constexpr int kModeOverlay = 0;  // XVideo
    static constexpr int kModeSoftware = 2; // XImage
    // The size a renderer is first opened for; drawing adapts to each picture.
    static constexpr int kOpenWidth = 352;
    static constexpr int kOpenHeight = 288;

    CRenderManager();
    virtual ~CRenderManager();
    CRenderManager(const CRenderManager&) = delete;
    CRenderManager& operator=(const CRenderManager&) = delete;

    // 0 when a renderer of that mode is open, -1 otherwise (and none is kept).
    int OpenVideo(int handle, unsigned long window, int mode);
    // The mode of the open renderer, -1 for none.
    int videoMode() const;
    // Draws when a renderer is open: its result, or 0.
    int Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height);

    // 0 when a sound output exists afterwards (made for 8000 Hz, mono, 8 bits), -1 otherwise.
    int OpenAudio();
    bool SetVolume(int percent);
    // Reopens the output for a changed format first, once the old format's sound has played.
    // -1 without output or when reopening fails, else the write's result.
    int WriteAudio(const uint8_t* data, int size, int bitsPerSample, int samplesPerSec, int channels);
    // The sound output, for looking at in tests; null when none.
    const CPcmRender* soundOutput() const { return m_pcmRender.get(); }

    void Close();

private:
    mutable std::mutex m_lock;
    std::unique_ptr<VideoRender> m_videoRender;
    int m_videoMode = -1;
    std::mutex m_soundLock;
    std::unique_ptr<CPcmRender> m_pcmRender;
};
