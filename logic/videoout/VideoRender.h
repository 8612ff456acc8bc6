#pragma once

#include "VideoOverlay.h"
#include "VideoRect.h"

#include <QWidget>

// Draws decoded I420 pictures into one video window. Every call on one renderer is serialised
// by its owner (CWndInfo), so a renderer keeps no lock for these members.
class VideoRender
{
public:
    virtual ~VideoRender();

    // Binds the renderer to its window: the widget itself when isWidget is true, otherwise the
    // widget whose native window is handle. 0 on success, negative when it cannot draw there.
    virtual int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) = 0;
    // Unbinds from the window and drops the picture; always 0.
    virtual int Release() = 0;
    // Draws one picture (chroma rows of ceil(width / 2) bytes); source is the part to show,
    // stretched over the whole output, or null for the whole picture. 0 when drawn or nothing
    // had to be drawn, negative when the picture could not be drawn.
    virtual int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
                       const VideoRect* source) = 0;
    // Shows the last picture again; 0, or -1 when there is nothing to draw into.
    virtual int Redraw() = 0;
    // The rectangle outline between two points in output pixels, drawn over every later picture.
    virtual void SetDrawRect(bool bDraw, int x1, int y1, int x2, int y2);
    // The size of the output area in pixels.
    virtual void GetVideoSize(int* width, int* height) = 0;
    virtual void SetDrawCallback(VideoDrawCallback callback, long user);

protected:
    VideoOverlay m_overlay;
};
