#pragma once

#include "RendererChoice.h"
#include "VideoRect.h"
#include "VideoRender.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

struct WndEntry_t;

// One window of the frame player: the copy of its last picture, its picture geometry, its play
// state, the part of the picture to show, and the renderer that draws it. Lives on the GUI
// thread; pictures arrive on decoding threads. The mutex serialises every use of the buffer,
// geometry, region and renderer, whichever thread it comes from.
class CRepaintBatch;

class CWndInfo : public QObject
{
    Q_OBJECT
public:
    enum PlayState {
        STATE_STOPPED = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
    };

    // pauseRedraw_ms: how often a paused window draws its kept picture again; renderRetry_ms:
    // how long to wait before another try when the renderer cannot bind to the window; choice:
    // which renderer draws it; repaintBatch, when given (it outlives the window), gathers the
    // software renderer's repaints with those of other windows.
    CWndInfo(WndEntry_t* key, int pauseRedraw_ms, int renderRetry_ms, RendererChoice choice = RendererChoice::Software,
             QObject* parent = nullptr, CRepaintBatch* repaintBatch = nullptr);
    ~CWndInfo() override;

    // Creates the renderer on the first play (retried on a timer while it fails), then plays.
    void Play();
    int State() const { return m_nState; }
    void SetState(int state) { m_nState = state; }
    bool HasFrameSize(int width, int height) const;
    // GUI thread: stopped for good; the renderer lets go of the window, which shows its own
    // content again.
    void StopDrawing();

    // Keeps a copy of the picture (up to the buffer's size) and draws it.
    bool InputFrame(const uchar* data, int length);
    // A new geometry and a buffer for it; 0, or -1 when the buffer cannot be had.
    int Resize(int width, int height);
    // Points in window pixels; a second call with a region in force returns to the whole picture.
    void SetRegion(int x1, int y1, int x2, int y2);
    void ClearRegion();
    void DrawRect(bool bDraw, int x1, int y1, int x2, int y2);
    void SetDrawBack(VideoDrawCallback drawback, long lUser);

signals:
    void sig_StartTimer();
    void sig_StopTimer();

private slots:
    void Slot_StartTimer();
    void Slot_StopTimer();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    bool RenderLocked(const uchar* data, int length);
    bool RegionInForce() const { return m_region.right != 0 && m_region.bottom != 0; }
    // One attempt; a failure schedules the next one.
    void CreateRender();
    // The hardware renderer bound to the window, or null and why when it cannot be made.
    std::unique_ptr<VideoRender> CreateHardwareRender(QString* whyNot);

    WndEntry_t* const m_pKey;
    const int m_nPauseRedraw_ms;
    const RendererChoice m_rendererChoice;
    CRepaintBatch* const m_repaintBatch;
    std::atomic<int> m_nState{STATE_STOPPED};

    mutable std::mutex m_mutex;
    int m_nWidth = 352;
    int m_nHeight = 288;
    int m_nFrameSize = 0;
    // Null when a resize could not allocate; later pictures are then drawn but not kept.
    std::unique_ptr<uchar[]> m_pFrameBuffer;
    std::unique_ptr<VideoRender> m_videoRender;
    VideoRect m_region;
    int m_nTimerId = 0;
    QTimer m_renderRetry;
};
