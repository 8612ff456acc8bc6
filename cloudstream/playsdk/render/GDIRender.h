#pragma once

#include "VideoRender.h"
#include "XShmSegment.h"

#include <X11/Xlib.h>

#include <vector>

// Mode 2: software output. The picture is converted to BGR24 (I420ToBgr24), stretched to the
// window and put as an XImage, through MIT-SHM when the server offers it. Opening never fails;
// without a window (0), a display or a visible window nothing is drawn. The display is
// connected at the first picture, once.
class GDIRender : public VideoRender
{
public:
    GDIRender() = default;
    ~GDIRender() override;

    int Open(int handle, unsigned long window, int width, int height) override;
    int Close() override;
    int Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height) override;

private:
    // The window-sized image; remade when the window's size or visual changes. False when none.
    bool PrepareImage(int width, int height, Visual* visual, int depth);
    void ReleaseImage();
    // The BGR24 buffer (bottom-up, pictureWidth x pictureHeight) stretched into the image.
    void Stretch();

    int m_handle = 0;
    Window m_window = 0;
    bool m_enabled = true;
    std::vector<uint8_t> m_rgb;
    int m_rgbWidth = 0;
    int m_rgbHeight = 0;

    Display* m_display = nullptr;
    bool m_displayTried = false;
    GC m_gc = nullptr;
    XImage* m_image = nullptr;
    Visual* m_imageVisual = nullptr;
    XShmSegment m_shm;
};
