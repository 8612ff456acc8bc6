#pragma once

#include "VideoRender.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class GLVideoPainter;
class QThread;
class QWindow;

// Draws a window's video with the graphics hardware (OpenGL through Qt): each picture's planes
// go to the renderer's own drawing thread, which uploads them as textures, lets the hardware
// convert and stretch them into a native child window covering the window, paints the overlays
// over them and swaps them onto the screen. The decoding thread only copies the planes, so a
// picture never waits for the drawing of another window, nor for its own.
// Init, Release and the destructor run on the GUI thread; Render, Redraw, GetVideoSize and the
// overlay calls on any thread, serialised by the owner.
class GLVideoRender : public QObject, public VideoRender
{
    Q_OBJECT
public:
    // Init's failure codes beyond the painter's (GLVideoPainter): no window to draw into.
    static constexpr int kNoWindow = -2;

    GLVideoRender();
    ~GLVideoRender() override;

    // 0, or negative when no context can be made for the window (see GLVideoPainter).
    int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) override;
    int Release() override;
    // 0 when the picture was handed to the drawing thread or need not be drawn (the window is
    // hidden), -1 when not bound or the last drawing could not remake its context.
    int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height, const VideoRect* source) override;
    int Redraw() override;
    void GetVideoSize(int* width, int* height) override;

    // Pictures drawn and shown so far.
    quint64 DrawnPictures() const { return m_nDrawn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Picture
    {
        QByteArray planes;
        int width = 0;
        int height = 0;
        std::optional<VideoRect> source;
        VideoOverlay overlay;
    };

    // Makes the drawing window over the window's native window, its context and the drawing
    // thread; 0 or the painter's failure code.
    int Bind(QWidget* window);
    // Stops the drawing thread and drops the drawing window; the window stays watched.
    void Unbind();
    void DrawLoop();
    void SetOutputSize(const QSize& size);
    void SetVisible(bool visible);

    // GUI thread only.
    QPointer<QWidget> m_widget;
    // The window's native window as Qt sees it, owned here so the child outlives nothing of Qt's.
    std::unique_ptr<QWindow> m_nativeParent;
    std::unique_ptr<QWindow> m_glWindow;
    QThread* m_pThread = nullptr;

    // Shared with the drawing thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    GLVideoPainter* m_pPainter = nullptr; // handed to the drawing thread as it starts
    Picture m_pending;
    bool m_bPending = false;
    bool m_bRedraw = false;
    bool m_bBound = false;
    bool m_bStop = false;
    bool m_bVisible = true;
    bool m_bExposed = false;   // the drawing window is mapped and can be seen: it is drawn into
    bool m_bShowAsked = false; // the drawing window's mapping was asked for, with the first picture
    QSize m_outputSize;
    std::atomic<int> m_nLastResult{0};
    std::atomic<quint64> m_nDrawn{0};
};
