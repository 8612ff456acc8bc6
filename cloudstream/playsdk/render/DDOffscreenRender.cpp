/*
 * Shows pictures through an XVideo port, leaving colour conversion and scaling to the X server.
 * Open connects to the display and grabs a port, which also fixes the pixel format and its
 * converter; Draw then fills one reusable image and puts it to the window. A change of picture
 * size, or a missing display, makes Draw close everything and open again with the remembered
 * handle and window. The image lives in shared memory when that can be attached, otherwise in heap
 * memory, and m_shm.attached() decides how it is put and released.
 */
#include "DDOffscreenRender.h"

#include "XErrorTrap.h"
#include "XWindowState.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

struct FourCcChoice
{
    int fourCc;
    ColorConvertFn convert;
};

// In the order they are preferred.
constexpr FourCcChoice kChoices[] = {{DDOffscreenRender::kFourCcUyvy, I420ToUYVY},
                                     {DDOffscreenRender::kFourCcYuy2, I420ToYUY2},
                                     {DDOffscreenRender::kFourCcYv12, I420ToYV12}};

// The first preferred FourCC the port offers, or null.
const FourCcChoice* OfferedChoice(Display* display, XvPortID port)
{
    int count = 0;
    XvImageFormatValues* formats = XvListImageFormats(display, port, &count);
    const FourCcChoice* found = nullptr;
    // The outer loop runs over our preferences, not the port's list: a port listing YV12 before
    // YUY2 still gets YUY2. A null list leaves count at 0 and nothing is found.
    for (const FourCcChoice& choice : kChoices) {
        for (int i = 0; i < count && !found; ++i)
            if (formats[i].id == choice.fourCc)
                found = &choice;
        if (found)
            break;
    }
    if (formats)
        XFree(formats);
    return found;
}

} // namespace

DDOffscreenRender::~DDOffscreenRender()
{
    Close();
}

// The arguments are stored before anything can fail, so a later Draw can retry with the same
// window. On failure Close leaves m_display null, which is what triggers that retry.
int DDOffscreenRender::Open(int handle, unsigned long window, int width, int height)
{
    m_handle = handle;
    m_window = window;
    m_width = width;
    m_height = height;
    if (!m_display)
        m_display = XOpenDisplay(nullptr);
    if (!m_display)
        return -1;
    unsigned version = 0, release = 0, requestBase = 0, eventBase = 0, errorBase = 0;
    if (XvQueryExtension(m_display, &version, &release, &requestBase, &eventBase, &errorBase) != Success) {
        Close();
        return -1;
    }
    const int result = FindPort();
    if (result != 0)
        Close();
    return result;
}

int DDOffscreenRender::FindPort()
{
    unsigned adaptorCount = 0;
    XvAdaptorInfo* adaptors = nullptr;
    if (XvQueryAdaptors(m_display, DefaultRootWindow(m_display), &adaptorCount, &adaptors) != Success)
        return -1;
    for (unsigned a = 0; a < adaptorCount && !m_portGrabbed; ++a) {
        const XvAdaptorInfo& adaptor = adaptors[a];
        // The adaptor must both accept data for a drawable and support XvImages.
        if (!(adaptor.type & XvInputMask) || !(adaptor.type & XvImageMask))
            continue;
        for (unsigned long p = 0; p < adaptor.num_ports && !m_portGrabbed; ++p) {
            const XvPortID port = adaptor.base_id + p;
            const FourCcChoice* choice = OfferedChoice(m_display, port);
            if (!choice)
                break; // the ports of one adaptor offer the same formats
            // A port held by another client is skipped; when all of an adaptor's ports are taken,
            // the search goes on to the next adaptor.
            if (XvGrabPort(m_display, port, CurrentTime) != Success)
                continue;
            m_port = port;
            m_portGrabbed = true;
            m_fourCc = choice->fourCc;
            m_colorConvert = choice->convert;
        }
    }
    if (adaptors)
        XvFreeAdaptorInfo(adaptors);
    return m_portGrabbed ? 0 : -4;
}

int DDOffscreenRender::Close()
{
    if (!m_display)
        return 0;
    // Image, GC and port are released through the connection, so it is closed last.
    ReleaseImage();
    if (m_gc)
        XFreeGC(m_display, m_gc);
    m_gc = nullptr;
    if (m_portGrabbed)
        XvUngrabPort(m_display, m_port, CurrentTime);
    m_portGrabbed = false;
    XCloseDisplay(m_display);
    m_display = nullptr;
    return 0;
}

void DDOffscreenRender::ReleaseImage()
{
    if (!m_image)
        return;
    // The pixels must be released before the XvImage, which holds the pointer to them; XFree frees
    // only the structure.
    if (m_shm.attached())
        m_shm.Detach();
    else
        std::free(m_image->data);
    XFree(m_image);
    m_image = nullptr;
}

bool DDOffscreenRender::PrepareImage()
{
    // No size check is needed, because Draw goes through Close when the size changes.
    if (m_image)
        return true;
    m_image = XvShmCreateImage(m_display, m_port, m_fourCc, nullptr, m_width, m_height, m_shm.info());
    // The segment can be made only now, since data_size is known once the image structure exists.
    if (m_image && m_shm.Attach(m_display, static_cast<size_t>(m_image->data_size))) {
        m_image->data = m_shm.data();
        return true;
    }
    if (m_image)
        XFree(m_image);
    m_image = XvCreateImage(m_display, m_port, m_fourCc, nullptr, m_width, m_height);
    if (!m_image)
        return false;
    m_image->data = static_cast<char*>(std::calloc(static_cast<size_t>(m_image->data_size), 1));
    if (!m_image->data) {
        XFree(m_image);
        m_image = nullptr;
    }
    return m_image != nullptr;
}

OverlayPlanes DDOffscreenRender::ImagePlanes(const XvImage& image)
{
    OverlayPlanes planes;
    const int count = std::min(image.num_planes, static_cast<int>(std::size(planes.planes)));
    // A packed format has one plane, so entries 1 and 2 stay null with pitch 0.
    for (int i = 0; i < count; ++i) {
        planes.planes[i] = reinterpret_cast<uint8_t*>(image.data) + image.offsets[i];
        planes.pitches[i] = image.pitches[i];
    }
    return planes;
}

int DDOffscreenRender::Draw(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int height)
{
    if (!m_enabled || !y || !u || !v || width <= 0 || height <= 0)
        return 0;
    if (width != m_width || height != m_height || !m_display) {
        Close();
        if (Open(m_handle, m_window, width, height) != 0)
            return -1;
    }
    // Read before converting, so a hidden window costs no repacking.
    const XWindowState window = XWindowState::Read(m_display, m_window);
    if (!window.drawable)
        return 0;
    if (!PrepareImage())
        return -1;
    m_colorConvert(y, u, v, ImagePlanes(*m_image), width, height);
    XErrorTrap trap(m_display);
    // Created under the trap, since the window may have been destroyed since its state was read.
    if (!m_gc)
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
    if (m_shm.attached())
        XvShmPutImage(m_display, m_port, m_window, m_gc, m_image, 0, 0, static_cast<unsigned>(width),
                      static_cast<unsigned>(height), 0, 0, static_cast<unsigned>(window.width),
                      static_cast<unsigned>(window.height), False);
    else
        XvPutImage(m_display, m_port, m_window, m_gc, m_image, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), 0, 0, static_cast<unsigned>(window.width),
                   static_cast<unsigned>(window.height));
    // Check syncs, so the server has handled the put before the next picture overwrites the image.
    // A failure is returned as the positive X error code, unlike the -1 above.
    return trap.Check();
}
