/*
 * Keeps the records of the live, alarm, playback and map windows and finds them by position or by
 * the device channel they play. CreateWndInfos has to run once before the rest: it builds the
 * tables, and until then the lookups by index find nothing. The setters then attach a widget and
 * its handle to an existing record, on the GUI thread. The records stay owned by the tables, so
 * callers get borrowed pointers. Alarm records are also guarded by a mutex, which the other tables
 * do not have.
 */
#include "CGlobalContext.h"

#include "AlarmWndLock.h"
#include "GuiThread.h"

namespace {

using WndTable = std::vector<std::unique_ptr<CPlayWndInfo>>;

// Null for an index outside the table. The record is a separate heap object, so its address holds
// even when the table grows.
CPlayWndInfo* At(const WndTable& table, int index)
{
    return index >= 0 && index < static_cast<int>(table.size()) ? table[static_cast<size_t>(index)].get() : nullptr;
}

void Fill(WndTable& table, int count)
{
    for (int index = 0; index < count; ++index)
        table.push_back(std::make_unique<CPlayWndInfo>(index));
}

} // namespace

void CGlobalContext::CreateWndInfos()
{
    // Until SetShownLiveWnds says otherwise, a page's windows all count as shown.
    for (auto& shown : m_shownLiveWnds)
        shown.set();
    // GetLiveWndInfo computes positions from this order, page by page, so the two must change
    // together.
    for (int page = 0; page < LIVE_PAGES; ++page) {
        for (int index = 0; index < LIVE_WNDS_PER_PAGE; ++index)
            m_liveWnds.push_back(std::make_unique<CPlayWndInfo>(index, page));
    }
    Fill(m_alarmWnds, ALARM_WNDS);
    Fill(m_playbackWnds, PLAYBACK_WNDS);
    Fill(m_emapWnds, EMAP_WNDS);
}

CPlayWndInfo* CGlobalContext::GetLiveWndInfo(int page, int index)
{
    // Page and index are checked separately, because index LIVE_WNDS_PER_PAGE on page 0 would
    // otherwise land on the first window of page 1.
    if (page < 0 || page >= LIVE_PAGES || index < 0 || index >= LIVE_WNDS_PER_PAGE)
        return nullptr;
    // Page 2, index 3 is entry 2 * LIVE_WNDS_PER_PAGE + 3.
    return At(m_liveWnds, page * LIVE_WNDS_PER_PAGE + index);
}

void CGlobalContext::SetLiveWnd(QWidget* widget, WId handle, int index, int page)
{
    ASSERT_GUI_THREAD();
    if (CPlayWndInfo* wnd = GetLiveWndInfo(page, index))
        wnd->SetWnd(widget, handle);
}

// Returns the window showing the channel live, or null. It reads the records without a null check,
// so CreateWndInfos must have run.
CPlayWndInfo* CGlobalContext::FindLiveWnd(int devId, int channel)
{
    CPlayWndInfo* found = nullptr;
    // A later page's match wins: the pages opened last are the ones the operator looks at.
    for (int page = 0; page < LIVE_PAGES; ++page) {
        for (int index = 0; index < LIVE_WNDS_PER_PAGE; ++index) {
            CPlayWndInfo* wnd = GetLiveWndInfo(page, index);
            if (wnd->m_nPlayState == PLAY_LIVE && wnd->IsChannel(devId, channel)) {
                found = wnd;
                // Leaves the inner loop only: the lowest index wins within a page, while the
                // search goes on with the next page.
                break;
            }
        }
    }
    return found;
}

CPlayWndInfo* CGlobalContext::GetPlaybackWndInfo(int index)
{
    return At(m_playbackWnds, index);
}

// The first match wins here, unlike in FindLiveWnd. A state other than idle or live counts as
// playback, so a paused state, say, would match too.
CPlayWndInfo* CGlobalContext::FindPlaybackWnd(int devId, int channel)
{
    for (const auto& wnd : m_playbackWnds) {
        if (wnd->m_nPlayState != PLAY_IDLE && wnd->m_nPlayState != PLAY_LIVE && wnd->IsChannel(devId, channel))
            return wnd.get();
    }
    return nullptr;
}

void CGlobalContext::SetPlaybackWnd(QWidget* widget, WId handle, int index)
{
    ASSERT_GUI_THREAD();
    if (CPlayWndInfo* wnd = GetPlaybackWndInfo(index))
        wnd->SetWnd(widget, handle);
}

// Takes no lock itself: SetAlarmWnd calls it with the mutex already held, and locking a std::mutex
// twice on one thread is not allowed.
CPlayWndInfo* CGlobalContext::GetAlarmWndInfo(int index)
{
    return At(m_alarmWnds, index);
}

// The lock lasts as long as the returned object, so the caller must keep it in a variable while it
// uses an alarm record.
std::unique_lock<std::mutex> LockAlarmWnds()
{
    // The alarm records live as long as the context, which is one per process, so their lock is too.
    static std::mutex alarmWnds;
    return std::unique_lock<std::mutex>(alarmWnds);
}

void CGlobalContext::SetAlarmWnd(QWidget* widget, WId handle, int index)
{
    ASSERT_GUI_THREAD();
    // Held across both the lookup and the write, so a thread holding LockAlarmWnds does not see a
    // half-set record.
    const std::unique_lock<std::mutex> lock = LockAlarmWnds();
    if (CPlayWndInfo* wnd = GetAlarmWndInfo(index))
        wnd->SetWnd(widget, handle);
}

void CGlobalContext::SetConfigWnd(QWidget* widget, WId handle)
{
    ASSERT_GUI_THREAD();
    m_configWnd.SetWnd(widget, handle);
}

CPlayWndInfo* CGlobalContext::GetEmapWndInfo(int index)
{
    return At(m_emapWnds, index);
}

void CGlobalContext::SetEmapWnd(QWidget* widget, WId handle, int index)
{
    ASSERT_GUI_THREAD();
    if (CPlayWndInfo* wnd = GetEmapWndInfo(index))
        wnd->SetWnd(widget, handle);
}

// Returns the lowest page not marked open, or -1 when all are open. It does not mark the page, so
// a second call gives the same one until the flag is set.
int CGlobalContext::GetFreeLiveViewSlot() const
{
    for (int page = 0; page < LIVE_PAGES; ++page) {
        if (m_bLiveViewPageOpen[page] == 0)
            return page;
    }
    return -1;
}

// Replaces the page's whole set of bits; a page out of range is ignored.
void CGlobalContext::SetShownLiveWnds(int page, const std::bitset<LIVE_WNDS_PER_PAGE>& shown)
{
    ASSERT_GUI_THREAD();
    if (page >= 0 && page < LIVE_PAGES)
        m_shownLiveWnds[page] = shown;
}

bool CGlobalContext::IsLiveWndShown(int page, int index) const
{
    // The index check also keeps bitset::test from throwing.
    if (page < 0 || page >= LIVE_PAGES || index < 0 || index >= LIVE_WNDS_PER_PAGE)
        return false;
    return m_shownLiveWnds[page].test(static_cast<size_t>(index));
}

// Gives -1 when the active window is hidden. A stored index that is out of range gives -1 too,
// since IsLiveWndShown refuses it.
int CGlobalContext::ShownActiveLiveWnd(int page) const
{
    if (page < 0 || page >= LIVE_PAGES)
        return -1;
    const int active = m_nActiveLiveWnd[page];
    return IsLiveWndShown(page, active) ? active : -1;
}
