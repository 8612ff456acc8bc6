#pragma once

#include "CConvertingRender.h"
#include "CI420Scaler.h"

#include <QPointer>

#include <atomic>
#include <mutex>
#include <vector>

class CRepaintBatch;
class QPaintEvent;

// Draws a window's video with Qt. The thread that renders a picture keeps a copy of the part to
// show, already halved towards the window's size; the window's paint on the GUI thread converts
// the latest one to RGB straight into the window's backing store (or, where it cannot write there,
// into a picture it then draws), so no RGB picture is made and copied again for each paint, and a
// picture replaced before the paint is never converted. The outline is painted over it with the
// window's painter. While a drawing callback is set, which must see every picture once, each
// picture is instead converted with its overlays as it is rendered, and the paint draws the latest
// of those. A queued request asks for the paint; with a repaint batch, the requests of many
// renderers share the queued events. The renderer watches the window's paint, resize and
// visibility events through an event filter, so the window itself needs no code for it and no
// widget is touched from a decoding thread. Create, bind and delete it on the GUI thread; Render
// may come from any thread.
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
    // -1 when not bound or the part of the picture to show is empty.
    int Render(const uchar* y, const uchar* u, const uchar* v, int width, int height,
               const VideoRect* source) override;
    int Redraw() override;
    void GetVideoSize(int* width, int* height) override;
    // GUI thread: the batch serves a repaint asked for.
    void RepaintNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestRepaint();
    // GUI thread: draws the latest picture and its overlays; false when there is none yet.
    bool Paint(const QPaintEvent& event);
    // GUI thread: draws the latest picture converted as it was rendered; false when there is none.
    bool PaintConverted();
    // While a picture covers the whole window, Qt need not fill the window's background (nor,
    // for a child window, repaint its parent beneath it) before every picture; the window's own
    // setting comes back with Release.
    void SetOpaque(bool opaque);

    CRepaintBatch* const m_repaintBatch;
    // Used on the GUI thread only.
    QPointer<QWidget> m_widget;
    CI420Scaler m_paintScaler;
    // Where a paint that cannot write into the backing store converts to first.
    QImage m_paintFallback;
    // A repaint request is posted and not yet run.
    std::atomic<bool> m_repaintPending{false};
    // The latest picture is the converter's, rendered while a drawing callback was set.
    std::atomic<bool> m_bConvertedLatest{false};
    // The window's own WA_OpaquePaintEvent, and whether this renderer set it.
    bool m_bWindowOpaque = false;
    bool m_bOpaqueSet = false;

    // Serialises the copies of rendered pictures; guards the scaler that halves them and the
    // buffer they are copied into, swapped with the latest one when done.
    std::mutex m_renderMutex;
    CI420Scaler m_reduceScaler;
    std::vector<uchar> m_spare;

    // Guards what follows; held by the paint while it converts the latest picture.
    std::mutex m_pictureMutex;
    std::vector<uchar> m_latest;
    int m_nLatestWidth = 0;
    int m_nLatestHeight = 0;
    VideoOverlay m_latestOverlay;
    bool m_bBound = false;
    bool m_bVisible = true;
    QSize m_outputSize;
};
