// The grid's floating title bar: it follows the mouse over the cells and shows the state of the
// cell under it.
#include "CMosaiq.h"

#include "CVideoTitleWidget.h"
#include "CVideoWidget.h"

#include <QCursor>

namespace {
constexpr int TITLE_BAR_HEIGHT = 20;
}

// One bar serves all cells, so each piece of state it shows is copied from the new cell here;
// otherwise it would keep showing the previous cell's.
void CMosaiq::showTitle(int wnd)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    if (!cell)
        return;
    m_nTitleWnd = wnd;
    m_pTitleWidget->SetTitleText(cell->TitleText());
    m_pTitleWidget->ShowRemoteControl(cell->IsRemoteControl());
    for (Btn_type_EX kind : {BTN_DIGITAL_ZOOM, BTN_LOCAL_RECORD, BTN_AUDIO})
        m_pTitleWidget->SetBtnChecked(kind, cell->GetBtnCheck(kind));
    m_pTitleWidget->SetBtnChecked(BTN_INSTANT_PLAYBACK, cell->IsInstantPlaybackOpen());
    const QRect cellRect = cell->geometry();
    // The minimum must change first, since setGeometry cannot go below it and a bar coming from a
    // wider cell would stay too wide.
    m_pTitleWidget->setMinimumWidth(cellRect.width() - 2);
    m_pTitleWidget->setGeometry(cellRect.x() + 1, cellRect.y() + 1, cellRect.width() - 2, TITLE_BAR_HEIGHT);
    m_pTitleWidget->show();
    m_pTitleWidget->raise();
}

// A late hide for a cell the bar has already left is ignored.
void CMosaiq::hideTitle(int wnd)
{
    if (wnd != m_nTitleWnd)
        return;
    m_nTitleWnd = -1;
    m_pTitleWidget->hide();
}

// m_nTitleWnd is kept, so updates from that cell still reach the bar while it is hidden.
void CMosaiq::setTitleShow(bool show)
{
    if (show) {
        m_pTitleWidget->show();
        m_pTitleWidget->raise();
    } else {
        m_pTitleWidget->hide();
    }
    m_pTitleWidget->update();
}

void CMosaiq::hideTit()
{
    // Tests the cursor's position against the cell's area, so moving from the cell onto the bar
    // above it does not hide the bar.
    const CVideoWidget* cell = GetVideoWidget(m_nTitleWnd);
    if (cell && !cell->geometry().contains(mapFromGlobal(QCursor::pos())))
        hideTitle(m_nTitleWnd);
}

void CMosaiq::setText(QString text, int wnd)
{
    if (wnd == m_nTitleWnd)
        m_pTitleWidget->SetTitleText(text);
}

void CMosaiq::setChecked(Btn_type_EX kind, bool checked, int wnd)
{
    if (wnd == m_nTitleWnd)
        m_pTitleWidget->SetBtnChecked(kind, checked);
}

void CMosaiq::setTitleMousMsg(bool show, int wnd)
{
    if (wnd == m_nTitleWnd)
        m_pTitleWidget->ShowRemoteControl(show);
}
