/*
 * Draws pictures without an overlay: each one is converted to BGR, stretched by nearest neighbour
 * to the window's current size and put as an XImage. Open only records its arguments; the
 * connection, GC and buffers are made by Draw when first needed. The BGR buffer follows the
 * picture's size while the XImage follows the window's size and visual, so either can change
 * without remaking the other. Pixels lie in shared memory or, failing that, on the heap, and
 * release must match.
 */
#include "GDIRender.h"

#include "ColorConvert.h"
#include "XErrorTrap.h"
#include "XWindowState.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Shift and width of one colour mask of a TrueColor visual.
struct MaskShape
{
    // Mask 0xF800 gives shift 11 and bits 5. A zero mask gives 0 and 0; without the test for it
    // the first loop would not end.
    explicit MaskShape(unsigned long mask)
    {
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++bits;
        }
    }
    // Keeps the channel's top bits: with mask 0xF800, 255 becomes 31 << 11 = 0xF800. A 10-bit
    // channel at shift 20 takes the value shifted by 22, filling its upper 8 bits.
    unsigned long Place(uint8_t value) const
    {
        return bits >= 8 ? static_cast<unsigned long>(value) << (shift + bits - 8)
                         : static_cast<unsigned long>(value >> (8 - bits)) << shift;
    }
    int shift = 0;
    int bits = 0;
};

} // namespace

GDIRender::~GDIRender()
{
    Close();
}

int GDIRender::Open(int handle, unsigned long window, int, int)
{
    m_handle = handle;
    m_window = window;
    return 0;
}

int GDIRender::Close()
{
    if (!m_display)
        return 0;
    ReleaseImage();
    if (m_gc)
        XFreeGC(m_display, m_gc);
    m_gc = nullptr;
    XCloseDisplay(m_display);
    m_display = nullptr;
    return 0;
}

void GDIRender::ReleaseImage()
{
    if (!m_image)
        return;
    if (m_shm.attached())
        m_shm.Detach(); // the image's data was the segment
    else
        std::free(m_image->data);
    // For an image from XCreateImage, XDestroyImage also frees data, which was already released
    // above.
    m_image->data = nullptr;
    XDestroyImage(m_image);
    m_image = nullptr;
}

bool GDIRender::PrepareImage(int width, int height, Visual* visual, int depth)
{
    // Depth is not compared because a visual belongs to one depth.
    if (m_image && m_image->width == width && m_image->height == height && m_imageVisual == visual)
        return true;
    ReleaseImage();
    m_imageVisual = visual;
    // Stays null unless the segment was attached, and so selects the heap fallback below.
    XShmSegmentInfo* shm = nullptr;
    m_image = XShmQueryExtension(m_display)
                  ? XShmCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, m_shm.info(),
                                    static_cast<unsigned>(width), static_cast<unsigned>(height))
                  : nullptr;
    if (m_image) {
        if (m_shm.Attach(m_display, static_cast<size_t>(m_image->bytes_per_line) * height)) {
            m_image->data = m_shm.data();
            shm = m_shm.info();
        } else {
            XDestroyImage(m_image);
            m_image = nullptr;
        }
    }
    if (!shm) {
        m_image = XCreateImage(m_display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
        if (!m_image)
            return false;
        // Allocated after the image is created, because Xlib works out bytes_per_line, including
        // the padding to 32 bits.
        m_image->data = static_cast<char*>(std::calloc(static_cast<size_t>(m_image->bytes_per_line), height));
        if (!m_image->data) {
            XDestroyImage(m_image);
            m_image = nullptr;
            return false;
        }
    }
    return true;
}

void GDIRender::Stretch()
{
    const int outWidth = m_image->width;
    const int outHeight = m_image->height;
    std::vector<int> sourceColumn(static_cast<size_t>(outWidth));
    // Byte offsets are computed once for all rows. From 352 to 704 columns, x = 703 maps to 703 x
    // 352 / 704 = 351, so the result stays inside the row; 64-bit arithmetic keeps the product
    // from overflowing.
    for (int x = 0; x < outWidth; ++x)
        sourceColumn[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * m_rgbWidth / outWidth) * 3;
    const MaskShape red(m_image->red_mask);
    const MaskShape green(m_image->green_mask);
    const MaskShape blue(m_image->blue_mask);
    // Only this layout can be stored as whole 32-bit words on a little-endian machine; XPutPixel
    // handles other depths and byte orders.
    const bool packed32 = m_image->bits_per_pixel == 32 && m_image->byte_order == LSBFirst;
    const size_t stride = static_cast<size_t>(m_rgbWidth) * 3;
    for (int y = 0; y < outHeight; ++y) {
        const int pictureRow = static_cast<int>(static_cast<int64_t>(y) * m_rgbHeight / outHeight);
        // The buffer is bottom-up: the picture's first row is its last.
        const uint8_t* source = m_rgb.data() + static_cast<size_t>(m_rgbHeight - 1 - pictureRow) * stride;
        if (packed32) {
            auto* out =
                reinterpret_cast<uint32_t*>(m_image->data + static_cast<ptrdiff_t>(y) * m_image->bytes_per_line);
            for (int x = 0; x < outWidth; ++x) {
                const uint8_t* bgr = source + sourceColumn[static_cast<size_t>(x)];
                out[x] = static_cast<uint32_t>(red.Place(bgr[2]) | green.Place(bgr[1]) | blue.Place(bgr[0]));
            }
        } else {
            for (int x = 0; x < outWidth; ++x) {
                const uint8_t* bgr = source + sourceColumn[static_cast<size_t>(x)];
                XPutPixel(m_image, x, y, red.Place(bgr[2]) | green.Place(bgr[1]) | blue.Place(bgr[0]));
            }
        }
    }
}

int GDIRender::Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height)
{
    if (!m_enabled || m_window == 0)
        return 0;
    if (!y || !u || !v || width <= 0 || height <= 0)
        return 0;
    // One attempt per object, so a missing display does not cost a connection attempt for each
    // picture.
    if (!m_display && !m_displayTried) {
        m_displayTried = true;
        m_display = XOpenDisplay(nullptr);
    }
    if (!m_display)
        return -1;
    // The window first: a hidden one costs no conversion.
    const XWindowState window = XWindowState::Read(m_display, m_window);
    if (!window.exists)
        return -1;
    if (!window.drawable)
        return 0;
    // Other visual classes hold colormap indexes instead of colour masks, so MaskShape could not
    // build their pixels.
    if (window.visual->c_class != TrueColor && window.visual->c_class != DirectColor)
        return -1;
    // The buffer is reallocated only when the picture size changes, as I420ToBgr24 overwrites
    // every pixel.
    if (width != m_rgbWidth || height != m_rgbHeight) {
        m_rgb.assign(static_cast<size_t>(width) * height * 3, 0);
        m_rgbWidth = width;
        m_rgbHeight = height;
    }
    I420ToBgr24(y, u, v, m_rgb.data(), width, height);
    if (!PrepareImage(window.width, window.height, window.visual, window.depth))
        return -1;
    Stretch();
    XErrorTrap trap(m_display);
    if (!m_gc)
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
    // The image was prepared with these same window dimensions, so it is put whole.
    if (m_shm.attached())
        XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, static_cast<unsigned>(window.width),
                     static_cast<unsigned>(window.height), False);
    else
        XPutImage(m_display, m_window, m_gc, m_image, 0, 0, 0, 0, static_cast<unsigned>(window.width),
                  static_cast<unsigned>(window.height));
    // Synced before the image is written again; an error means the window went meanwhile.
    return trap.Check() == 0 ? 0 : -1;
}
