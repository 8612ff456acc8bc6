#include "CDecodeChannel.h"

#include "NewPlayer.h"
#include "WndEntry_t.h"

#include "CHandleRegistry.h"
#include "GuiThread.h"

#include <QMutexLocker>

#include <map>
#include <mutex>
#include <set>

namespace {

// Every channel of the process, for DetachEverywhere. Taken before a channel's window lock,
// never while one is held.
std::mutex g_channelsMutex;
std::set<CDecodeChannel*> g_channels;
// Windows let go of everywhere, each with the newest registry key at that moment: a key up to
// it may name the dead window. An address leaves when a window there is attached by a newer
// key. Keys wrap only after 2^31 - 1 registrations. Guarded by g_channelsMutex.
std::map<const QWidget*, int32_t> g_released;

} // namespace

CDecodeChannel::CDecodeChannel(int port, QObject* parent)
    : QObject(parent)
    , m_nPort(port)
{
    std::lock_guard<std::mutex> lock(g_channelsMutex);
    g_channels.insert(this);
}

void CDecodeChannel::DetachEverywhere(QWidget* window)
{
    ASSERT_GUI_THREAD();
    std::lock_guard<std::mutex> lock(g_channelsMutex);
    g_released[window] = CHandleRegistry::NewestKey();
    for (CDecodeChannel* channel : g_channels)
        channel->RemoveWindow(window, 0);
}

QWidget* CDecodeChannel::AddWindowByKey(int32_t windowKey, WId handle, int kind)
{
    // Resolved and attached under the lock DetachEverywhere holds: the GUI thread cannot let go
    // of the window in between.
    std::lock_guard<std::mutex> lock(g_channelsMutex);
    QWidget* const window = CHandleRegistry::Resolve<QWidget>(windowKey);
    if (!window)
        return nullptr;
    if (const auto released = g_released.find(window); released != g_released.end()) {
        if (windowKey <= released->second)
            return nullptr;
        g_released.erase(released);
    }
    AddWindow(window, handle, kind);
    return window;
}

CDecodeChannel::~CDecodeChannel()
{
    {
        std::lock_guard<std::mutex> lock(g_channelsMutex);
        g_channels.erase(this);
    }
    // The pool goes at quit, when the windows may be gone already: the frame player lets go of
    // them, but no window is told anything.
    QMutexLocker locker(&m_windowMutex);
    if (m_windows.isEmpty())
        return;
    NewPlayer* const player = NewPlayer::GetInstance();
    for (WndEntry_t* entry : std::as_const(m_windows)) {
        player->StopWindow(entry);
        player->RemoveWindow(entry);
        WndEntryRelease(entry);
    }
    m_windows.clear();
}

WndEntry_t* CDecodeChannel::FindEntryLocked(QWidget* window) const
{
    return m_windows.value(window, nullptr);
}

void CDecodeChannel::AddWindow(QWidget* window, WId /*handle*/, int kind)
{
    if (!window)
        return;
    QMutexLocker locker(&m_windowMutex);
    if (m_windows.contains(window))
        return;
    WndEntry_t* const entry = new WndEntry_t(window, kind);
    m_windows.insert(window, entry);
    m_nLastWidth = 0;
    m_nLastHeight = 0;
    NewPlayer* const player = NewPlayer::GetInstance();
    player->AddWindow(entry);
    player->PlayWindow(entry);
}

int CDecodeChannel::RemoveWindow(QWidget* window, int /*reserved*/)
{
    QMutexLocker locker(&m_windowMutex);
    if (WndEntry_t* const entry = m_windows.take(window))
        DetachLocked(window, entry);
    return static_cast<int>(m_windows.size());
}

void CDecodeChannel::RemoveAllWindows()
{
    QMutexLocker locker(&m_windowMutex);
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        DetachLocked(it.key(), it.value());
    m_windows.clear();
}

void CDecodeChannel::DetachLocked(QWidget* window, WndEntry_t* entry)
{
    entry->detached = true;
    NewPlayer* const player = NewPlayer::GetInstance();
    player->StopWindow(entry);
    player->RemoveWindow(entry);
    if (entry->kind != WND_KIND_CONFIG_PREVIEW)
        SendSizeNoticeLocked(window, 0, 0);
    WndEntryRelease(entry);
}

bool CDecodeChannel::HasWindow(QWidget* window) const
{
    QMutexLocker locker(&m_windowMutex);
    return m_windows.contains(window);
}

int CDecodeChannel::GetWindowCount() const
{
    QMutexLocker locker(&m_windowMutex);
    return static_cast<int>(m_windows.size());
}

void CDecodeChannel::DrawRect(QWidget* window, int x1, int y1, int x2, int y2)
{
    QMutexLocker locker(&m_windowMutex);
    if (WndEntry_t* const entry = FindEntryLocked(window))
        NewPlayer::GetInstance()->DrawRect(entry, QPoint(x1, y1), QPoint(x2, y2));
}

void CDecodeChannel::SetDrawBack(QWidget* window, std::unique_ptr<DrawBackPair> drawBack)
{
    if (!drawBack)
        return;
    QMutexLocker locker(&m_windowMutex);
    if (WndEntry_t* const entry = FindEntryLocked(window))
        NewPlayer::GetInstance()->SetDrawBack(entry, drawBack->callback, drawBack->user);
}

void CDecodeChannel::SetDisplayRegion(QWidget* window, int x1, int y1, int x2, int y2, bool enable)
{
    QMutexLocker locker(&m_windowMutex);
    if (WndEntry_t* const entry = FindEntryLocked(window))
        NewPlayer::GetInstance()->SetDisplayRegion(entry, QPoint(x1, y1), QPoint(x2, y2), enable);
}

void CDecodeChannel::ResetPictureSize()
{
    QMutexLocker locker(&m_windowMutex);
    m_nLastWidth = 0;
    m_nLastHeight = 0;
}

void CDecodeChannel::PlayAllWindows()
{
    QMutexLocker locker(&m_windowMutex);
    NewPlayer* const player = NewPlayer::GetInstance();
    for (WndEntry_t* entry : std::as_const(m_windows))
        player->PlayWindow(entry);
}

void CDecodeChannel::PauseAllWindows(bool toggle)
{
    QMutexLocker locker(&m_windowMutex);
    NewPlayer* const player = NewPlayer::GetInstance();
    for (WndEntry_t* entry : std::as_const(m_windows))
        player->PauseWindow(entry, toggle);
}

void CDecodeChannel::SendSizeNoticeLocked(QWidget* window, int width, int height)
{
    disconnect(this, SIGNAL(sig_VideoResize(int, int)), nullptr, nullptr);
    connect(this, SIGNAL(sig_VideoResize(int, int)), window, SIGNAL(sig_VideoResize(int, int)));
    emit sig_VideoResize(width, height);
}

void CDecodeChannel::DisplayCallBack(int /*port*/, char* data, int length, int width, int height, int /*stamp*/,
                                     int /*type*/, void* user)
{
    if (auto* const channel = static_cast<CDecodeChannel*>(user))
        channel->InputPicture(reinterpret_cast<const unsigned char*>(data), length, width, height);
}

void CDecodeChannel::InputPicture(const unsigned char* data, int length, int width, int height)
{
    QMutexLocker locker(&m_windowMutex);
    // Every window is told a new size, not only the first one served: a window attached later
    // would otherwise never learn the size of the picture it shows.
    const bool sizeChanged = width != m_nLastWidth || height != m_nLastHeight;
    m_nLastWidth = width;
    m_nLastHeight = height;
    NewPlayer* const player = NewPlayer::GetInstance();
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
        WndEntry_t* const entry = it.value();
        const int resized = player->CheckFrameSize(entry, width, height);
        if (sizeChanged && entry->kind != WND_KIND_CONFIG_PREVIEW)
            SendSizeNoticeLocked(it.key(), width, height);
        if (resized == 0)
            player->InputData(entry, data, length);
    }
}
