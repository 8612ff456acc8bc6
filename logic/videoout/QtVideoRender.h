#pragma once

#include "CConvertingRender.h"

#include <QPointer>

#include <atomic>

class CRepaintBatch;

// Draws a window's video with Qt. Each picture is converted to RGB at the window's size on the
// thread that renders it; the window then paints the latest picture on the GUI thread, where a
// queued request asks it to. The renderer watches the window's paint, resize and visibility
// events through an event filter, so the window itself needs no code for it and no widget is
// touched from a decoding thread. With a repaint batch, the requests of many renderers share the
// queued events. Create, bind and delete it on the GUI thread.
class QtVideoRender : public CConvertingRender
{
    Q_OBJECT
public:
    // The batch, when given, outlives the renderer.
    explicit QtVideoRender(CRepaintBatch* repaintBatch = nullptr);
    ~QtVideoRender() override;

    // -1 without a window, -2 when the window lives on another thread than the renderer.
    int Init(WId handle, QWidget* widget, int width, int height, bool isWidget) override;
    int Release() override;
    int Redraw() override;
    // GUI thread: the batch serves a repaint asked for.
    void RepaintNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestRepaint();
    // While a picture covers the whole window, Qt need not fill the window's background (nor,
    // for a child window, repaint its parent beneath it) before every picture; the window's own
    // setting comes back with Release.
    void SetOpaque(bool opaque);

    CRepaintBatch* const m_repaintBatch;
    // Used on the GUI thread only.
    QPointer<QWidget> m_widget;
    // A repaint request is posted and not yet run.
    std::atomic<bool> m_repaintPending{false};
    // The window's own WA_OpaquePaintEvent, and whether this renderer set it.
    bool m_bWindowOpaque = false;
    bool m_bOpaqueSet = false;
};
