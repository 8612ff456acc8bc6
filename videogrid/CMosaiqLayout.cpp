// The geometry of the grid: splits, pages, the active window, enlarging one window, full screen,
// how the tool bars and the display area share the grid, and exchanging windows by dragging.
#include "CMosaiq.h"

#include "CMonitorToolBar.h"
#include "CMosaiqSkin.h"
#include "CPlaybackToolBar.h"
#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"
#include "QSubWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace {

// Pixels taken from the bottom of a live or tour grid, except in full screen.
constexpr int LIVE_TOOL_BAR_HEIGHT = 50;
// Asked for by older views; the nearest square split holds it.
constexpr int REQUESTED_32 = 32;
// Must be one of the counts below, or NormalSplitIndex would not find a split for it.
constexpr int SPLIT_OF_32 = 36;

// Windows a page of the normal splits, by split index.
constexpr int NORMAL_SPLIT_COUNTS[SPLIT_TABLE_SIZE] = {1, 4, 6, 8, 9, 16, 25, 36, 49, 64};

// Gives 4 for a count of 9, and -1 for a count such as 10 that no normal split has.
int NormalSplitIndex(int count)
{
    const int* end = std::end(NORMAL_SPLIT_COUNTS);
    const int* found = std::find(std::begin(NORMAL_SPLIT_COUNTS), end, count);
    return found == end ? -1 : static_cast<int>(found - std::begin(NORMAL_SPLIT_COUNTS));
}

bool IsSplitIndex(int index)
{
    return index >= 0 && index < SPLIT_TABLE_SIZE;
}

} // namespace

// The split tables belong to the shared skin and are read again whenever a grid is constructed, so
// the result can change between calls and should not be kept. The index needs no check here,
// because slot_changePageNo stores only valid ones.
const Split_Info_t& CMosaiq::CurrentSplit() const
{
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    return m_nSplitType == 0 ? skin->m_normalSplits[m_nSplitIndex] : skin->m_customSplits[m_nSplitIndex];
}

void CMosaiq::GetSplit(int& kind, int& index) const
{
    kind = m_nSplitType;
    index = m_nSplitIndex;
}

// A page of 10 over a split with 9 rectangles gives 9. The outer max keeps a negative page count
// from giving a negative result.
int CMosaiq::LaidOutPositions()
{
    const int positions = std::min(m_nPageWndCount, static_cast<int>(CurrentSplit().wnds.size()));
    return std::max(0, positions);
}

// Only full pages count: 64 windows at 9 a page make 7 pages, which hold windows 0 to 62. The
// result is 0 before the first split is chosen, and also when a page is larger than the grid.
int CMosaiq::GetTotalPages()
{
    return m_nPageWndCount > 0 ? m_nWndCount / m_nPageWndCount : 0;
}

// Finds the cells from the current page and page size, so it must run before either changes;
// afterwards the old page's cells would stay on screen.
void CMosaiq::HidePageCells()
{
    const int first = m_nCurPage * m_nPageWndCount;
    for (int position = 0; position < m_nPageWndCount; ++position) {
        if (CVideoWidget* cell = GetVideoWidget(first + position))
            cell->hide();
    }
}

// True only if choosing the count again would change nothing: same page size, first page, same
// mode, an active window that SetPageWndCount would keep, and the same split. A custom split with
// as many windows as a normal one does not match. After that each cell's place is compared with
// the one updatePages would give it.
bool CMosaiq::ShowsFirstPageOf(int count)
{
    const int normalIndex = NormalSplitIndex(count);
    const __WND_SHOW_MODE mode = count == 1 ? WND_SHOW_SINGLE : WND_SHOW_SPLIT;
    if (count != m_nPageWndCount || m_nCurPage != 0 || m_nShowMode != mode || m_nActiveWnd < 0 ||
        m_nActiveWnd >= count || (normalIndex >= 0 && (m_nSplitType != 0 || m_nSplitIndex != normalIndex)))
        return false;
    const QRect area = m_disPlayRect->geometry();
    if (mode == WND_SHOW_SINGLE) {
        const CVideoWidget* cell = GetVideoWidget(0);
        return cell && !cell->isHidden() && cell->geometry() == area;
    }
    const int laidOut = LaidOutPositions();
    for (int position = 0; position < count; ++position) {
        const CVideoWidget* cell = GetVideoWidget(position);
        // A page may be larger than the grid; as in updatePages, the first missing cell ends it.
        if (!cell)
            break;
        QRect rect;
        if (position < laidOut)
            CalcPageRect(rect, position, area);
        // Positions with a rectangle must be shown exactly there, and the rest must be hidden.
        // isHidden is used because isVisible would also be false whenever the grid itself is not
        // on screen.
        if (cell->isHidden() != (position >= laidOut) || (position < laidOut && cell->geometry() != rect))
            return false;
    }
    return true;
}

// Leaves m_nShowMode alone, so a caller that enlarges a window has to set it as well. Without
// that, the next resize would lay the page out as a split again.
void CMosaiq::ShowEnlarged(int wnd)
{
    HidePageCells();
    if (CVideoWidget* cell = GetVideoWidget(wnd)) {
        cell->setGeometry(m_disPlayRect->geometry());
        cell->show();
    }
    emit sig_shownWndsChanged();
}

bool CMosaiq::IsWndShown(int wnd)
{
    // Every cell is hidden when made; a layout shows only the cells it places.
    const CVideoWidget* cell = GetVideoWidget(wnd);
    return cell && !cell->isHidden();
}

// In a split's rectangles x counts rows and y counts columns. In an area of 800 by 600 with 2 rows
// and 2 columns, x 0 to 1 and y 1 to 2 give the edges 400, 0, 800 and 300, stored as 401, 1, 799
// and 299. Only the area's size is used, so the result starts from the grid's corner. A position
// without a rectangle leaves out unchanged.
void CMosaiq::CalcPageRect(QRect& out, int position, QRect area)
{
    const Split_Info_t split = CurrentSplit();
    if (position < 0 || position >= split.wnds.size() || split.row <= 0 || split.col <= 0)
        return;
    const double columnWidth = static_cast<double>(area.width()) / split.col;
    const double rowHeight = static_cast<double>(area.height()) / split.row;
    const Split_Wnd_t& rect = split.wnds.at(position);
    // Each edge is rounded down from its own product, so neighbours agree on their common edge and
    // no error builds up: 1000 pixels in 3 columns put the inner edges at 333 and 666.
    const int left = static_cast<int>(rect.y1 * columnWidth);
    const int right = static_cast<int>(rect.y2 * columnWidth);
    const int top = static_cast<int>(rect.x1 * rowHeight);
    const int bottom = static_cast<int>(rect.x2 * rowHeight);
    // One pixel in from every side: the grid's background shows between neighbours.
    out.setCoords(left + 1, top + 1, right - 1, bottom - 1);
}

// Places and shows the current page according to m_nShowMode. It does not hide the cells of a page
// left behind, so HidePageCells has to come first when the page or its size changes.
void CMosaiq::updatePages()
{
    const int first = m_nCurPage * m_nPageWndCount;
    switch (m_nShowMode) {
    case WND_SHOW_SPLIT: {
        // A page can hold more windows than the split has rectangles (a count no split has, or a
        // custom split cut down in the editor): those windows stay hidden.
        const int laidOut = LaidOutPositions();
        for (int position = 0; position < m_nPageWndCount; ++position) {
            CVideoWidget* cell = GetVideoWidget(first + position);
            if (!cell)
                break;
            if (position >= laidOut) {
                cell->hide();
                continue;
            }
            QRect rect;
            CalcPageRect(rect, position, m_disPlayRect->geometry());
            cell->setGeometry(rect);
            cell->show();
        }
        break;
    }
    case WND_SHOW_SINGLE:
        // With one window a page, the page number is also the window index.
        if (CVideoWidget* cell = GetVideoWidget(m_nCurPage)) {
            cell->setGeometry(m_disPlayRect->geometry());
            cell->show();
        }
        break;
    case WND_SHOW_ENLARGED:
        // The enlarged window is taken to be the active one. If that is not on this page, the
        // cells stay as they are.
        if (m_nActiveWnd >= first && m_nActiveWnd < first + m_nPageWndCount)
            ShowEnlarged(m_nActiveWnd);
        break;
    }
    emit sig_shownWndsChanged();
}

// Expects the old page to be hidden already, because it replaces the values HidePageCells works
// from. Going from 16 to 9 windows, an active window 12 falls off the first page and window 0
// takes over, while window 5 would stay active.
void CMosaiq::SetPageWndCount(int count)
{
    m_nPageWndCount = count;
    m_nCurPage = 0;
    if (m_nActiveWnd == -1 || m_nActiveWnd >= count)
        slot_setActiveWnd(0);
    m_nShowMode = count == 1 ? WND_SHOW_SINGLE : WND_SHOW_SPLIT;
}

void CMosaiq::SetShowWndNo(int count)
{
    if (m_nWndType == WND_TYPE_LIVEVIEW && m_pMonitorToolBar)
        m_pMonitorToolBar->SetShowWndNo(count);
    slot_changePageNo(count);
}

void CMosaiq::slot_changePageNo(int nNum)
{
    // Tests the count as asked for, before 32 becomes 36. A grid of 32 windows therefore accepts
    // 32 and gets the split of 36 with its last four places empty.
    if (nNum > m_nWndCount)
        return;
    const int count = nNum == REQUESTED_32 ? SPLIT_OF_32 : nNum;
    // The alarm pop-up asks for its linkage's count with every alarm: hiding and showing the
    // cells again would remap their video windows each time, for the same page.
    if (ShowsFirstPageOf(count))
        return;
    HidePageCells();
    // A count that no normal split has keeps the split in force and changes only the page size.
    const int normalIndex = NormalSplitIndex(count);
    if (normalIndex >= 0) {
        m_nSplitType = 0;
        m_nSplitIndex = normalIndex;
    }
    SetPageWndCount(count);
    updatePages();
}

void CMosaiq::slot_changePageNo(int type, int no)
{
    if (!IsSplitIndex(no))
        return;
    // A normal split goes through its count and ends in the other overload. Any other type is
    // looked up in the custom table, whose count sets the page size.
    if (type == 0) {
        const int count = CMosaiqSkin::GetInstance()->m_normalSplits[no].count;
        emit sig_wndNumberChanged(count);
        // A split chosen from outside the tool bar (a restored page) is marked on it as well.
        SetShowWndNo(count);
        return;
    }
    HidePageCells();
    m_nSplitType = type;
    m_nSplitIndex = no;
    const int count = CMosaiqSkin::GetInstance()->m_customSplits[no].count;
    SetPageWndCount(count);
    emit sig_wndNumberChanged(count);
    updatePages();
}

// The page number may change only after the old cells are hidden. An enlarged window gives way to
// the split, while a grid with one window a page stays in single mode.
void CMosaiq::TurnPage(int page)
{
    HidePageCells();
    m_nCurPage = page;
    if (m_nPageWndCount != 1)
        m_nShowMode = WND_SHOW_SPLIT;
    updatePages();
}

void CMosaiq::OnNextPage()
{
    // Compares as page + 1, so a total of 0 also stops here.
    if (m_nCurPage + 1 >= GetTotalPages())
        return;
    TurnPage(m_nCurPage + 1);
}

void CMosaiq::OnPreviePage()
{
    if (m_nCurPage == 0)
        return;
    TurnPage(m_nCurPage - 1);
}

void CMosaiq::GetShowMode(__WND_SHOW_MODE& mode)
{
    mode = m_nShowMode;
}

void CMosaiq::SetActiveWnd(int wnd)
{
    slot_setActiveWnd(wnd);
}

// The first signal carries the old index and goes out even if nothing changes; sig_activeWnd
// follows only a real change. While the two SetActive calls run, m_nActiveWnd still holds the old
// window. An index without a cell is stored too, so -1 leaves no window active.
void CMosaiq::slot_setActiveWnd(int nWndIndex)
{
    emit sig_Activechangebefor(m_nActiveWnd);
    if (nWndIndex == m_nActiveWnd)
        return;
    if (CVideoWidget* cell = GetVideoWidget(nWndIndex))
        cell->SetActive(true);
    if (CVideoWidget* previous = GetVideoWidget(m_nActiveWnd))
        previous->SetActive(false);
    m_nActiveWnd = nWndIndex;
    emit sig_activeWnd(nWndIndex);
}

int CMosaiq::activeWndNo()
{
    return m_nActiveWnd;
}

int CMosaiq::GetCurrentWnd()
{
    return m_nActiveWnd;
}

// Switches between the split and one enlarged window. Single mode has nothing to enlarge, so there
// the double click is only reported.
void CMosaiq::slot_dbWndClick(int nWndIndex, int nParam)
{
    CVideoWidget* cell = GetVideoWidget(nWndIndex);
    if ((cell && cell->IsRemoteControl()) || m_nWndType == WND_TYPE_TOUR)
        return;
    // A double click that finishes a rectangle leaves the layout alone.
    if (nParam != 1) {
        if (m_nShowMode == WND_SHOW_SPLIT) {
            ShowEnlarged(nWndIndex);
            m_nShowMode = WND_SHOW_ENLARGED;
        } else if (m_nShowMode == WND_SHOW_ENLARGED) {
            // Set before updatePages, which chooses the layout by the mode.
            m_nShowMode = WND_SHOW_SPLIT;
            updatePages();
        }
    }
    emit sig_DbClickWnd(nWndIndex);
}

void CMosaiq::setMousMsg(int wnd, bool on)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    if (!cell)
        return;
    if (on) {
        ShowEnlarged(wnd);
        // The mode has to be set before ChangeFull: the resize it causes runs updatePages, which
        // in split mode would bring the whole page back.
        m_nShowMode = WND_SHOW_ENLARGED;
        ChangeFull(true);
        m_nMouseMsgWnd = wnd;
        cell->SetRemoteControl(true);
        return;
    }
    // Cleared before the window changes size, because resizeEvent reads it to decide whether the
    // tool bar gets its place back.
    m_bFullScreen = 0;
    ShowInPage();
    m_nShowMode = WND_SHOW_SPLIT;
    updatePages();
    m_nMouseMsgWnd = -1;
    cell->SetRemoteControl(false);
}

bool CMosaiq::mousMsg(int wnd)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    return cell && cell->IsRemoteControl();
}

void CMosaiq::ShowInPage()
{
    // Changing the flags turns the full-screen window back into a child of its parent. Qt hides a
    // widget whose flags change, so it has to be shown again.
    setWindowFlags(Qt::SubWindow);
    showNormal();
}

void CMosaiq::slot_wndfullScreen()
{
    ChangeFull(true);
}

void CMosaiq::ChangeFull(bool full)
{
    m_pTitleWidget->hide();
    if (full) {
        // Set before showFullScreen, so that the resize it causes already gives the tool bar's
        // space to the display area.
        m_bFullScreen = 1;
        // Only a top-level window can fill the screen; the dialog flag makes the grid one although
        // it keeps its parent.
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        showFullScreen();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            resize(screen->geometry().size());
        return;
    }
    m_bFullScreen = 0;
    ShowInPage();
    // Non-null only during remote control, which ends together with full screen. Otherwise the
    // mode stays, so a window enlarged by a double click remains enlarged.
    CVideoWidget* enlarged = GetVideoWidget(m_nMouseMsgWnd);
    if (!enlarged)
        return;
    m_nShowMode = WND_SHOW_SPLIT;
    updatePages();
    m_nMouseMsgWnd = -1;
    enlarged->SetRemoteControl(false);
}

// Escape ends remote control as well, through ChangeFull. Other keys stop here, because the base
// handler that would offer them to the parent is not called.
void CMosaiq::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        ChangeFull(false);
}

void CMosaiq::resizeEvent(QResizeEvent* event)
{
    const int width = this->width();
    const int height = this->height();
    const bool full = m_bFullScreen != 0;
    if (m_pMonitorToolBar) {
        // In a grid 600 high the bar starts at 550 and the display area takes the 550 rows above
        // it. In full screen the bar gets an empty rectangle and the area the whole height.
        m_pMonitorToolBar->setGeometry(full ? QRect()
                                            : QRect(0, height - LIVE_TOOL_BAR_HEIGHT, width, LIVE_TOOL_BAR_HEIGHT));
        m_disPlayRect->setGeometry(0, 0, width, full ? height : height - LIVE_TOOL_BAR_HEIGHT);
    } else if (m_pPlaybackToolBar) {
        // Read before the bar is moved, since the height left for the display area depends on it.
        const int barHeight = m_pPlaybackToolBar->height();
        // The bar's fixed height keeps it at barHeight: its last row lies just below the grid.
        m_pPlaybackToolBar->setGeometry(full ? QRect() : QRect(0, height - barHeight + 1, width, height));
        const int origin = m_nShowMode == WND_SHOW_ENLARGED ? 1 : 0;
        m_disPlayRect->setGeometry(origin, origin, width, full ? height : height - barHeight);
    } else {
        m_disPlayRect->setGeometry(0, 0, width, height);
    }
    // Comes after the display area is set, because the cells are placed from its geometry.
    updatePages();
    QWidget::resizeEvent(event);
}

// Returns a position on the page, not a window index; the caller adds the page's first window.
// Outside split mode it is -1, so nothing can be dragged there, and the gap between two cells
// gives -1 as well.
int CMosaiq::PointAtTheWind(QEvent* event)
{
    if (m_nShowMode != WND_SHOW_SPLIT)
        return -1;
    // A mouse event brings its own position, which is still right if the pointer has moved on
    // since; the cursor serves for other events.
    QPoint cursor = QCursor::pos();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        event->type() == QEvent::MouseMove)
        cursor = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    // The cells' geometry is relative to the grid, and this works because the display area of a
    // live or tour grid starts at the grid's corner.
    const QPoint origin = m_disPlayRect->mapToGlobal(QPoint(0, 0));
    const int first = m_nCurPage * m_nPageWndCount;
    for (int position = 0; position < m_nPageWndCount; ++position) {
        const CVideoWidget* cell = GetVideoWidget(first + position);
        if (cell && cell->geometry().translated(origin).contains(cursor))
            return position;
    }
    return -1;
}

// Follows one drag from press to release. While a button is down, Qt sends moves and the release
// to the cell that was pressed, so the target has to be found from the pointer's position. The
// grid only reports the pair by sig_ChangeWnd; swapping the videos is up to the program, which
// then calls ExchangeDisplay.
void CMosaiq::OnExchangeMouse(QEvent* event)
{
    const int first = m_nCurPage * m_nPageWndCount;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const int position = PointAtTheWind(event);
        if (position == -1) {
            m_bDrag = false;
            return;
        }
        m_nDragSrcWnd = first + position;
        // value gives 0 for a window not in the map, so only a window marked 1 starts a drag.
        m_bDrag = m_mapExchange.value(m_nDragSrcWnd) == 1;
        break;
    }
    case QEvent::MouseMove:
        if (CVideoWidget* source = m_bDrag ? GetVideoWidget(m_nDragSrcWnd) : nullptr)
            source->SubWidget()->ShowCursor(QSubWidget::CURSOR_EXCHANGE_DRAG);
        break;
    case QEvent::MouseButtonRelease: {
        if (!m_bDrag)
            return;
        const int position = PointAtTheWind(event);
        // On a page that starts at window 4, position 2 is window 6. With position -1 the sum
        // means nothing, so each use tests the position first.
        const int target = first + position;
        if (position != -1 && target != m_nDragSrcWnd)
            emit sig_ChangeWnd(m_nDragSrcWnd, target);
        // The cell under the pointer gets the final cursor, or the source cell if the drop missed
        // the page. A drop on the source itself changes the cursor but reports no exchange.
        CVideoWidget* pointed = position != -1 ? GetVideoWidget(target) : nullptr;
        if (CVideoWidget* cell = pointed ? pointed : GetVideoWidget(m_nDragSrcWnd))
            cell->SubWidget()->ShowCursor(QSubWidget::CURSOR_EXCHANGE_DONE);
        m_bDrag = false;
        break;
    }
    default:
        break;
    }
}

// Runs before the cell's own mouse handling, and for the cells of live and tour grids alone, since
// CreateCells installs it only there.
bool CMosaiq::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool mouse =
        type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    // Only this grid's cells have it as their filter; exchanging never consumes the event.
    if (mouse && watched->parent() == this && qobject_cast<CVideoWidget*>(watched))
        OnExchangeMouse(event);
    return QWidget::eventFilter(watched, event);
}
