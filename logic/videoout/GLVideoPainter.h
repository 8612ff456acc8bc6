#pragma once

#include "I420Picture.h"
#include "VideoOverlay.h"
#include "VideoRect.h"

#include <QSize>

#include <memory>

class QOpenGLContext;
class QOpenGLShaderProgram;
class QThread;
class QWindow;

// The graphics-hardware side of the hardware renderer: an OpenGL context on one window, the
// program that turns YUV into RGB (BT.601, limited range, as the software path) and the three
// plane textures. Each picture is uploaded, converted and stretched by the hardware, the overlays
// are painted over it with Qt's OpenGL paint engine, and the buffers are swapped straight into
// the window. Made and checked on the GUI thread, then used only on the thread it was moved to.
// Contexts are made and destroyed only while no other window's context draws.
class GLVideoPainter
{
public:
    // Failure codes of Create and Draw.
    static constexpr int kNoContext = -1;
    static constexpr int kNoSurface = -3;
    static constexpr int kNoResources = -4;
    static constexpr int kMissingCapabilities = -5;

    explicit GLVideoPainter(QWindow* window);
    ~GLVideoPainter();
    GLVideoPainter(const GLVideoPainter&) = delete;
    GLVideoPainter& operator=(const GLVideoPainter&) = delete;

    // Makes the context and its resources on the calling thread; 0 or a failure code.
    int Create();
    // Hands the context to the drawing thread; called on the thread that made it.
    void MoveToThread(QThread* thread);
    // Draws the source part of the picture over the whole output, then the overlay, and shows
    // it. A context that was lost or cannot be made current is made again first; a picture of
    // another size gets new textures. 0, or a failure code when the context cannot be remade.
    int Draw(const I420Picture& picture, const VideoRect* source, const VideoOverlay& overlay, QSize output);

private:
    int CreateResources();
    void Upload(const I420Picture& picture);
    void Release();

    QWindow* const m_pWindow;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    unsigned m_textures[3] = {0, 0, 0};
    QSize m_textureSize;
};
