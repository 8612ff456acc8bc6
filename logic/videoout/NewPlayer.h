#pragma once

#include "CRepaintBatch.h"
#include "RendererChoice.h"
#include "VideoOverlay.h"
#include "WndEntry_t.h"

#include <QObject>
#include <QPoint>

#include <map>
#include <memory>
#include <mutex>

class CWndInfo;
class QWidget;

// The process-wide frame player between the decode channels and the renderers: one CWndInfo per
// window, keyed by the decode channel's window entry. Window management travels as signals to
// the player's thread (the GUI thread, which makes the first GetInstance call); pictures are
// drawn directly on the decoding thread that hands them in. A window is held by shared
// ownership, so one removed while a decoding thread draws into it goes only when that call ends.
class NewPlayer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kPauseRedraw_ms = 1000;
    static constexpr int kRenderRetry_ms = 5000;

    static NewPlayer* GetInstance();

    // Each queues its request with a reference on the entry; 0.
    int AddWindow(WndEntry_t* entry);
    int RemoveWindow(WndEntry_t* entry);
    int PlayWindow(WndEntry_t* entry);
    // Queues a pause toggle only when toggle is true (the player draws this channel); 0.
    int PauseWindow(WndEntry_t* entry, bool toggle);
    int SetDrawBack(WndEntry_t* entry, VideoDrawCallback drawback, long lUser);

    // Called on the decoding thread before each picture: a playing window of another picture
    // size gets a new geometry and buffer. 0 when the picture may be handed in, -1 when not.
    int CheckFrameSize(WndEntry_t* entry, int width, int height);
    // 0 when the window took the picture, 1 when it has no renderer or is unknown.
    int InputData(WndEntry_t* entry, const uchar* data, int length);
    // Stops drawing at once; -1 for an unknown window.
    int StopWindow(WndEntry_t* entry);
    // GUI thread. The program closes the stream shown in the widget: its windows stop drawing
    // and let go of it now, not once the decoder has the stop, so that a layout changed
    // meanwhile (a tour's next split) does not draw the last picture again at the widget's new
    // size and place. Only the address is compared.
    void StopDrawingInto(const QWidget* widget);
    // Points in window pixels; equal points switch the rectangle off.
    void DrawRect(WndEntry_t* entry, QPoint p1, QPoint p2);
    void SetDisplayRegion(WndEntry_t* entry, QPoint p1, QPoint p2, bool enable);

    // Periods of the windows created from now on; the defaults above unless a test shortens them.
    void SetPeriods(int pauseRedraw_ms, int renderRetry_ms);
    // The renderer of the windows created from now on; the software one until start-up reads
    // the setting, so the tests draw without graphics hardware unless they ask for it.
    void SetRendererChoice(RendererChoice choice);
    bool HasWindow(WndEntry_t* entry) const;

signals:
    void sig_addWindow(const WndEntryRef& entry);
    void sig_RemovWindow(const WndEntryRef& entry);
    void sig_PlayWnd(const WndEntryRef& entry);
    void sig_PauseWnd(void* hwnd);
    void sig_setDrawBack(void* hwnd, void* drawback, long lUser);

private slots:
    void slot_AddWindow(const WndEntryRef& entry);
    void slot_RemWindow(const WndEntryRef& entry);
    void slot_PlayWnd(const WndEntryRef& entry);
    void slot_PauseWnd(void* hwnd);
    void slot_setDrawBack(void* hwnd, void* drawback, long lUser);

private:
    NewPlayer();
    std::shared_ptr<CWndInfo> Find(void* key) const;
    // A window still playing or paused; stopped windows ignore drawing requests.
    std::shared_ptr<CWndInfo> FindActive(void* key) const;

    mutable std::mutex m_mutex;
    std::map<void*, std::shared_ptr<CWndInfo>> m_windows;
    int m_nPauseRedraw_ms = kPauseRedraw_ms;
    int m_nRenderRetry_ms = kRenderRetry_ms;
    RendererChoice m_rendererChoice = RendererChoice::Software;
    // The software renderers' repaints, gathered: 64 playing windows would otherwise wake the
    // GUI thread once for every picture of each.
    CRepaintBatch m_repaintBatch;
};
