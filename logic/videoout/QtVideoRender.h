#pragma once

#include "CPictureConverter.h"
#include "VideoRender.h"

#include <QObject>
#include <QPointer>

#include <memory>

// Draws a window's video with Qt. Each picture is converted to RGB at the window's size on the
// thread that renders it; the window then paints the latest picture on the GUI thread, where a
// queued request asks it to. The renderer watches the window's paint, resize and visibility
// events through an event filter, so the window itself needs no code for it and no widget is
// touched from a decoding thread. Create, bind and delete it on the GUI thread.
class QtVideoRender : public QObject, public VideoRender
{
    Q_OBJECT
public:
    explicit QtVideoRender(QObject* parent = nullptr);
    ~QtVideoRender() override;

    // -1 without a window, -2 when the window lives on another thread than the renderer.
    int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) override;
    int Release() override;
    // -1 when the renderer is not bound or the picture cannot be converted. A call on the GUI
    // thread converts on the thread pool instead.
    int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
               const VideoRect* source) override;
    int Redraw() override;
    void GetVideoSize(int* width, int* height) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestRepaint();

    std::shared_ptr<CPictureConverter> m_converter;
    // Used on the GUI thread only.
    QPointer<QWidget> m_widget;
    // The size of the last picture.
    int m_nWidth = 352;
    int m_nHeight = 288;
};
