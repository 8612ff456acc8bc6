/*
 * Keeps the table of video windows and turns calls on them into work for the CWndInfo behind each.
 * Requests to add, remove, play, pause or set a drawing callback go out as signals whose slots run
 * on the player's thread, whereas pictures, stops, rectangles and regions act on the window within
 * the calling thread. m_mutex guards the table and the settings for new windows; lookups copy the
 * shared pointer out under it and use the window after letting go. A window has to be added before
 * the other calls can reach it.
 */
#include "NewPlayer.h"

#include "CWndInfo.h"
#include "GuiThread.h"
#include "WndEntry_t.h"

#include <QDebug>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

// The last holder of a window may be a decoding thread; the window's timers belong to the GUI
// thread, so there it is handed back to that thread to be deleted.
void DeleteWndInfo(CWndInfo* window)
{
    if (window->thread() == QThread::currentThread())
        delete window;
    else
        window->deleteLater();
}

} // namespace

NewPlayer* NewPlayer::GetInstance()
{
    // Lives until the process ends, like the windows it draws.
    static NewPlayer* const s_pPlayer = new NewPlayer();
    return s_pPlayer;
}

NewPlayer::NewPlayer()
{
    // A QObject belongs to the thread that creates it and its queued slots run there, so the first
    // GetInstance call decides where windows are made.
    ASSERT_GUI_THREAD();
    // These four use the default connection: emitted on the player's own thread the slot runs
    // before emit returns, from another thread it is queued.
    connect(this, &NewPlayer::sig_addWindow, this, &NewPlayer::slot_AddWindow);
    connect(this, &NewPlayer::sig_RemovWindow, this, &NewPlayer::slot_RemWindow);
    connect(this, &NewPlayer::sig_PlayWnd, this, &NewPlayer::slot_PlayWnd);
    connect(this, &NewPlayer::sig_PauseWnd, this, &NewPlayer::slot_PauseWnd);
    // Queued even from this thread: a window added from a stream's thread reaches the player
    // through the queue, and a callback for it must not overtake its add and be dropped.
    connect(this, &NewPlayer::sig_setDrawBack, this, &NewPlayer::slot_setDrawBack, Qt::QueuedConnection);
}

void NewPlayer::SetPeriods(int pauseRedraw_ms, int renderRetry_ms)
{
    // slot_AddWindow reads both periods under this lock, so it cannot pair a new value with an old
    // one.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nPauseRedraw_ms = pauseRedraw_ms;
    m_nRenderRetry_ms = renderRetry_ms;
}

void NewPlayer::SetRendererChoice(RendererChoice choice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rendererChoice = choice;
}

bool NewPlayer::HasWindow(WndEntry_t* entry) const
{
    return Find(entry) != nullptr;
}

std::shared_ptr<CWndInfo> NewPlayer::Find(void* key) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_windows.find(key);
    // The shared pointer is copied before the lock is released, so a removal running meanwhile
    // cannot delete the window under the caller.
    return it == m_windows.end() ? nullptr : it->second;
}

std::shared_ptr<CWndInfo> NewPlayer::FindActive(void* key) const
{
    std::shared_ptr<CWndInfo> window = Find(key);
    return window && window->State() != CWndInfo::STATE_STOPPED ? window : nullptr;
}

int NewPlayer::AddWindow(WndEntry_t* entry)
{
    emit sig_addWindow(WndEntryRef(entry));
    return 0;
}

int NewPlayer::RemoveWindow(WndEntry_t* entry)
{
    emit sig_RemovWindow(WndEntryRef(entry));
    return 0;
}

int NewPlayer::PlayWindow(WndEntry_t* entry)
{
    emit sig_PlayWnd(WndEntryRef(entry));
    return 0;
}

int NewPlayer::PauseWindow(WndEntry_t* entry, bool toggle)
{
    if (toggle)
        emit sig_PauseWnd(entry);
    return 0;
}

int NewPlayer::SetDrawBack(WndEntry_t* entry, VideoDrawCallback drawback, long lUser)
{
    // A function pointer does not convert to void* implicitly; slot_setDrawBack casts it back to
    // the same type before use.
    emit sig_setDrawBack(entry, reinterpret_cast<void*>(drawback), lUser);
    return 0;
}

void NewPlayer::slot_AddWindow(const WndEntryRef& added)
{
    WndEntry_t* const entry = added.get();
    if (!entry->detached) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A second add for the same entry keeps the window already there, with its state. The
        // constructor runs with m_mutex held, so it must not call back into a method that locks
        // it.
        if (m_windows.find(entry) == m_windows.end())
            m_windows.emplace(entry, std::shared_ptr<CWndInfo>(new CWndInfo(entry, m_nPauseRedraw_ms, m_nRenderRetry_ms,
                                                                            m_rendererChoice, nullptr, &m_repaintBatch),
                                                               DeleteWndInfo));
    }
}

void NewPlayer::slot_RemWindow(const WndEntryRef& entry)
{
    void* const hwnd = entry.get();
    std::shared_ptr<CWndInfo> removed;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_windows.find(hwnd);
        if (it != m_windows.end()) {
            // Moved out so that the window's destructor runs after m_mutex is released, not inside
            // the erase.
            removed = std::move(it->second);
            m_windows.erase(it);
        }
    }
    // Deleted here unless a decoding thread is still drawing into it; then when it is done.
    removed.reset();
}

void NewPlayer::slot_PlayWnd(const WndEntryRef& entry)
{
    const std::shared_ptr<CWndInfo> window = Find(entry.get());
    if (window && window->State() != CWndInfo::STATE_PLAYING)
        window->Play();
}

void NewPlayer::slot_PauseWnd(void* hwnd)
{
    // No reference travels with this request, so hwnd serves only as a key to look up and is never
    // dereferenced here.
    const std::shared_ptr<CWndInfo> window = Find(hwnd);
    if (!window)
        return;
    // Two toggles bring a window back to playing; in any state other than playing or paused the
    // request changes nothing.
    if (window->State() == CWndInfo::STATE_PLAYING) {
        window->SetState(CWndInfo::STATE_PAUSED);
        emit window->sig_StartTimer();
    } else if (window->State() == CWndInfo::STATE_PAUSED) {
        emit window->sig_StopTimer();
        window->SetState(CWndInfo::STATE_PLAYING);
    }
}

void NewPlayer::slot_setDrawBack(void* hwnd, void* drawback, long lUser)
{
    if (const std::shared_ptr<CWndInfo> window = FindActive(hwnd))
        window->SetDrawBack(reinterpret_cast<VideoDrawCallback>(drawback), lUser);
}

int NewPlayer::CheckFrameSize(WndEntry_t* entry, int width, int height)
{
    const std::shared_ptr<CWndInfo> window = Find(entry);
    // An unknown window also gives 0; InputData then turns its picture down with 1. A paused or
    // stopped window keeps its present geometry.
    if (!window || window->HasFrameSize(width, height) || window->State() != CWndInfo::STATE_PLAYING)
        return 0;
    return window->Resize(width, height);
}

int NewPlayer::InputData(WndEntry_t* entry, const uchar* data, int length)
{
    const std::shared_ptr<CWndInfo> window = Find(entry);
    if (!window || !data)
        return 1;
    return window->InputFrame(data, length) ? 0 : 1;
}

int NewPlayer::StopWindow(WndEntry_t* entry)
{
    const std::shared_ptr<CWndInfo> window = Find(entry);
    if (!window)
        return -1;
    // The window stays in the table as stopped, so Find still returns it while FindActive does
    // not, until slot_RemWindow takes it out.
    emit window->sig_StopTimer();
    window->SetState(CWndInfo::STATE_STOPPED);
    return 0;
}

void NewPlayer::StopDrawingInto(const QWidget* widget)
{
    ASSERT_GUI_THREAD();
    // Matches are gathered under the lock and stopped after it, so other threads can look up
    // windows while StopDrawing runs.
    std::vector<std::shared_ptr<CWndInfo>> drawing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [key, window] : m_windows) {
            if (static_cast<WndEntry_t*>(key)->window == widget)
                drawing.push_back(window);
        }
    }
    for (const std::shared_ptr<CWndInfo>& window : drawing)
        window->StopDrawing();
}

void NewPlayer::DrawRect(WndEntry_t* entry, QPoint p1, QPoint p2)
{
    const std::shared_ptr<CWndInfo> window = FindActive(entry);
    if (!window)
        return;
    // A click without a drag, such as (10,10) to (10,10), gives false and clears the outline.
    const bool bDraw = p1 != p2;
    qDebug("1bDraw: %d", bDraw);
    window->DrawRect(bDraw, p1.x(), p1.y(), p2.x(), p2.y());
}

void NewPlayer::SetDisplayRegion(WndEntry_t* entry, QPoint p1, QPoint p2, bool enable)
{
    const std::shared_ptr<CWndInfo> window = FindActive(entry);
    if (!window)
        return;
    // Only the second point is raised to zero: (-5,40) becomes (0,40), while the first is passed
    // on as given.
    if (enable)
        window->SetRegion(p1.x(), p1.y(), std::max(p2.x(), 0), std::max(p2.y(), 0));
    else
        window->ClearRegion();
}
