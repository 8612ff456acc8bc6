/*
 * Stores the outline and the drawing callback in m_overlay for derived renderers to use; neither
 * setter asks for a repaint.
 */
#include "VideoRender.h"

VideoRender::~VideoRender() = default;

void VideoRender::SetDrawRect(bool bDraw, int x1, int y1, int x2, int y2)
{
    m_overlay.bDraw = bDraw;
    m_overlay.start = QPoint(x1, y1);
    m_overlay.end = QPoint(x2, y2);
}

void VideoRender::SetDrawCallback(VideoDrawCallback callback, long user)
{
    m_overlay.callback = callback;
    m_overlay.user = user;
}
