/*
 * Opens and closes the demo's X11 window and saves its contents as a PNG. Opening waits until the
 * server reports the window as mapped, so callers can hand it to a player at once. A screenshot
 * reads the pixels back from the server, repacks them as RGB24 and runs a single frame through
 * libavcodec. A null display stands for "no window": opening returns it on failure, and closing
 * accepts it.
 */
#include "CorvDemoWindow.h"

#include <X11/Xutil.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstdio>

CorvDemoWindow OpenDemoWindow(int width, int height, const char* title)
{
    CorvDemoWindow demo;
    demo.display = XOpenDisplay(nullptr);
    if (!demo.display) {
        std::fprintf(stderr, "corvdemo: no X display (try xvfb-run -a)\n");
        return demo;
    }
    demo.window = XCreateSimpleWindow(demo.display, DefaultRootWindow(demo.display), 0, 0,
                                      static_cast<unsigned>(width), static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(demo.display, demo.window, title);
    // Must come before the mapping: without this mask the server sends no MapNotify and the loop
    // below would never end.
    XSelectInput(demo.display, demo.window, StructureNotifyMask);
    XMapWindow(demo.display, demo.window);
    XEvent event{};
    // The same mask also delivers other events, such as ConfigureNotify, which are dropped here.
    do
        XWindowEvent(demo.display, demo.window, StructureNotifyMask, &event);
    while (event.type != MapNotify);
    return demo;
}

void CloseDemoWindow(CorvDemoWindow& demo)
{
    if (!demo.display)
        return;
    XDestroyWindow(demo.display, demo.window);
    XCloseDisplay(demo.display);
    // Makes a second close of the same object do nothing.
    demo.display = nullptr;
}

bool WriteScreenshot(Display* display, Window window, const std::string& path)
{
    // The size is asked from the server, as a window manager may have given the window another one
    // than requested.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool written = false;
    if (context && frame && packet) {
        context->width = attributes.width;
        context->height = attributes.height;
        context->pix_fmt = AV_PIX_FMT_RGB24;
        // The encoder won't open without a time base, though a single picture has no rate.
        context->time_base = AVRational{1, 25};
        frame->width = attributes.width;
        frame->height = attributes.height;
        frame->format = AV_PIX_FMT_RGB24;
        if (avcodec_open2(context, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
            for (int y = 0; y < attributes.height; ++y)
                for (int x = 0; x < attributes.width; ++x) {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    // Rows are stepped by linesize, which can exceed width * 3 because of
                    // alignment.
                    uint8_t* rgb = frame->data[0] + y * frame->linesize[0] + x * 3;
                    // Expects pixels laid out as 0xRRGGBB, and the casts keep the low 8 bits:
                    // 0xFF8040 gives 255, 128 and 64.
                    rgb[0] = static_cast<uint8_t>(pixel >> 16);
                    rgb[1] = static_cast<uint8_t>(pixel >> 8);
                    rgb[2] = static_cast<uint8_t>(pixel);
                }
            // Each PNG stands alone, so one frame in gives one packet out without a flush.
            if (avcodec_send_frame(context, frame) == 0 && avcodec_receive_packet(context, packet) == 0) {
                if (FILE* file = std::fopen(path.c_str(), "wb")) {
                    written = std::fwrite(packet->data, 1, static_cast<size_t>(packet->size), file) ==
                              static_cast<size_t>(packet->size);
                    // fclose comes first in the condition, so the file is closed even after a
                    // short write, and an error while flushing counts as a failure.
                    written = std::fclose(file) == 0 && written;
                }
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
    XDestroyImage(image);
    return written;
}

