#pragma once

#include "ColorConvert.h"
#include "VideoRender.h"
#include "XShmSegment.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xvlib.h>

// Mode 0: the hardware overlay, on XVideo. The picture is repacked into an XvImage in the first
// FourCC the adaptor offers of UYVY, YUY2 and YV12, and the server converts and scales it into
// the window. Open fails with -4 when no adaptor offers one of them; the player then uses
// GDIRender.
class DDOffscreenRender : public VideoRender
{
public:
    static constexpr int kFourCcUyvy = 0x59565955;
    static constexpr int kFourCcYuy2 = 0x32595559;
    static constexpr int kFourCcYv12 = 0x32315659;

    DDOffscreenRender() = default;
    ~DDOffscreenRender() override;

    // -1 no display or no XVideo, -4 no adaptor with one of the FourCCs (or none free).
    int Open(int handle, unsigned long window, int width, int height) override;
    int Close() override;
    int Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height) override;

    // Where the converter writes into an image: each plane where the server placed it.
    static OverlayPlanes ImagePlanes(const XvImage& image);

private:
    // Grabs the first free port of the first adaptor that offers one of the FourCCs.
    int FindPort();
    bool PrepareImage();
    void ReleaseImage();

    int m_handle = 0;
    Window m_window = 0;
    bool m_enabled = true;
    int m_width = 352;
    int m_height = 288;

    Display* m_display = nullptr;
    XvPortID m_port = 0;
    bool m_portGrabbed = false;
    int m_fourCc = 0;
    ColorConvertFn m_colorConvert = nullptr;
    GC m_gc = nullptr;
    XvImage* m_image = nullptr;
    XShmSegment m_shm;
};
