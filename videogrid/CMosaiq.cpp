/*
 * Builds a grid's cells, tool bar and title bar, then passes calls and signals between them and
 * the program. The program's calls come in with a window index, which GetVideoWidget turns into a
 * cell or null. Calls meant for the playback bar take effect only on a playback grid, and those
 * that name a window only while it is the active one. In the other direction, the bars' buttons
 * and sliders do not say which window they mean, so the slots at the end add the active window or
 * use the one under the title bar.
 */
#include "CMosaiq.h"

#include "CAlarmWidget.h"
#include "CMonitorToolBar.h"
#include "CMonitorWidget.h"
#include "CMosaiqResource.h"
#include "CMosaiqSkin.h"
#include "CPlaybackToolBar.h"
#include "CPlaybackWidget.h"
#include "CTourWidget.h"
#include "CVideoTitleWidget.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "TranslateText.h"

namespace {

// The grid becomes the cell's parent and so deletes it. A type outside these four gives null, at
// which CreateCells stops.
CVideoWidget* CreateCell(_WND_TYPE type, int wnd, QWidget* grid)
{
    switch (type) {
    case WND_TYPE_LIVEVIEW:
        return new CMonitorWidget(wnd, grid);
    case WND_TYPE_ALARM:
        return new CAlarmWidget(wnd, grid);
    case WND_TYPE_PLAYBACK:
        return new CPlaybackWidget(wnd, grid);
    case WND_TYPE_TOUR:
        return new CTourWidget(wnd, grid);
    }
    return nullptr;
}

// These two types share CMonitorToolBar and the dragging of windows. A playback grid has a bar of
// its own, an alarm grid none.
bool IsLiveOrTour(_WND_TYPE type)
{
    return type == WND_TYPE_LIVEVIEW || type == WND_TYPE_TOUR;
}

} // namespace

CMosaiq::CMosaiq(QWidget* parent, _WND_TYPE type, int wndCount)
    : QWidget(parent)
    , m_nWndCount(wndCount)
    , m_nWndType(type)
{
    // Every new grid reads SplitInfo.xml again, so it sees the editor's latest custom splits.
    CMosaiqSkin::GetInstance()->LoadSplits();
    setAcceptDrops(false);

    // Made first, so the cells and bars created later stack above it. The cells are its siblings,
    // not its children: the layout only reads its geometry as the area they may fill.
    m_disPlayRect = new QWidget(this);
    m_disPlayRect->setObjectName(QStringLiteral("m_disPlayRect"));
    setMouseTracking(true);

    CreateCells();
    CreateToolBar();

    // Made for every grid type, because ChangeFull hides the title bar whatever the type. It comes
    // after the cells and is raised so that it floats above them.
    m_pTitleWidget = new CVideoTitleWidget(this);
    m_pTitleWidget->raise();
    m_pTitleWidget->hide();
    if (m_nWndType == WND_TYPE_ALARM)
        m_pTitleWidget->SetAlarmMode();
    else if (m_nWndType == WND_TYPE_PLAYBACK)
        m_pTitleWidget->SetPlaybackMode();

    ApplyStyleSheet();
}

CMosaiq::~CMosaiq()
{
    // The cells and bars still exist at this point; QWidget's destructor deletes them after this
    // body has run.
    CMosaiqResource::Release();
}

void CMosaiq::SetLanguageFile(QString path)
{
    SetGridLanguageFile(path);
}

// A cell's place in m_listWidget is its window index, so the cells are appended in order with none
// left out.
void CMosaiq::CreateCells()
{
    for (int wnd = 0; wnd < m_nWndCount; ++wnd) {
        CVideoWidget* cell = CreateCell(m_nWndType, wnd, this);
        if (!cell)
            return;
        cell->SetWndType(m_nWndType);
        // Hidden explicitly, a cell does not appear when the grid itself is shown; it waits until
        // a layout places it.
        cell->hide();
        if (IsLiveOrTour(m_nWndType)) {
            // The filter brings the cell's mouse events to OnExchangeMouse. The 1 lets the window
            // be dragged until SetFunctionParam gives it a function.
            cell->installEventFilter(this);
            m_mapExchange.insert(wnd, 1);
        }
        m_listWidget.append(cell);
    }
}

void CMosaiq::CreateToolBar()
{
    if (IsLiveOrTour(m_nWndType)) {
        m_pMonitorToolBar = new CMonitorToolBar(this);
        // Qt calls slots in the order of their connection, so the grid has dealt with the new
        // count before the next connection reports it to the program.
        connect(m_pMonitorToolBar, &CMonitorToolBar::changePageNum, this, qOverload<int>(&CMosaiq::slot_changePageNo));
        connect(m_pMonitorToolBar, &CMonitorToolBar::changePageNum, this, &CMosaiq::sig_wndNumberChanged);
        connect(m_pMonitorToolBar, &CMonitorToolBar::sig_btnWndSwidch, this,
                qOverload<int, int>(&CMosaiq::slot_changePageNo));
        if (m_nWndType == WND_TYPE_TOUR) {
            m_pMonitorToolBar->AttachCountMenu();
            m_pMonitorToolBar->SetTourMode();
            // The tour bar hides paging, full screen and save view, so the connections below are
            // for a live grid alone.
            return;
        }
        connect(m_pMonitorToolBar, &CMonitorToolBar::wndfullScreen, this, &CMosaiq::slot_wndfullScreen);
        connect(m_pMonitorToolBar, &CMonitorToolBar::wndBtnClicked, this,
                qOverload<Btn_type_EX>(&CMosaiq::slot_OnWndBtnClicked));
    } else if (m_nWndType == WND_TYPE_PLAYBACK) {
        m_pPlaybackToolBar = new CPlaybackToolBar(this);
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::wndBtnClicked, this,
                qOverload<Btn_type_EX>(&CMosaiq::slot_OnWndBtnClicked));
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::voiceChanged, this, &CMosaiq::slot_VoiceChanged);
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::wndfullScreen, this, &CMosaiq::slot_wndfullScreen);
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::playposeChanged, this, &CMosaiq::slot_SliderMoved);
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::sig_TimerSliderMoved, this, &CMosaiq::slot_TimerSliderMoved);
        connect(m_pPlaybackToolBar, &CPlaybackToolBar::sig_TimerSliderDbClicked, this,
                &CMosaiq::slot_TimerSliderDbClick);
    }
}

void CMosaiq::ApplyStyleSheet()
{
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    const QString background = skin->m_nStyle == 1 ? QStringLiteral("#191c20") : QStringLiteral("#5c6576");
    // The background rule comes last, so it wins over an equally specific QFrame rule in the file.
    // Style 1 takes the darker colour, any other value the lighter one.
    setStyleSheet(skin->ReadStyleSheet(QStringLiteral("liveviewsheet.qss")) +
                  QStringLiteral("QFrame{background-color:") + background + QStringLiteral(";}"));
}

// The one place where an index is checked. Since -1 gives null, m_nActiveWnd, m_nTitleWnd and
// m_nMouseMsgWnd can be passed in while unset. The list's size is tested too, because it stays
// shorter than m_nWndCount when CreateCell returned null.
CVideoWidget* CMosaiq::GetVideoWidget(int wnd)
{
    if (wnd < 0 || wnd >= m_nWndCount || wnd >= m_listWidget.size())
        return nullptr;
    return m_listWidget.at(wnd);
}

void* CMosaiq::GetHWND(int wnd)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    // A void pointer loses its type, so the label is turned into a QWidget pointer first; only
    // then may the caller cast it back to QWidget.
    return cell ? static_cast<QWidget*>(cell->SubWidget()->Label()) : nullptr;
}

void CMosaiq::ResetWnd(int wnd)
{
    // The playback bar shows the active window's state, so its play and audio buttons go off only
    // when that window is reset.
    if (wnd == m_nActiveWnd)
        SetToolBtnEnable(false, false);
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        emit cell->sig_resetWnd();
}

void CMosaiq::SetTitle(int wnd, QString title)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        emit cell->sig_wndMesInfo(WND_MESSAGE_TITLE, 0, title);
}

void CMosaiq::SetMessage(int wnd, QString text)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        emit cell->sig_wndMesInfo(WND_MESSAGE_TEXT, 0, text);
}

void CMosaiq::SetSpeedInfo(int wnd, int speed)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        emit cell->sig_wndMesInfo(WND_MESSAGE_SPEED, speed, QString());
}

void CMosaiq::setAlarm(int wnd, QString text)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->SetMessage(text);
}

void CMosaiq::setTour(int wnd, int count)
{
    // A count of 4 gives "4 channels", with the word translated.
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->SetMessage(QString::number(count) + QLatin1Char(' ') + TranslateText(QStringLiteral("channels")));
}

void CMosaiq::clearText()
{
    // as_const keeps the loop from detaching, and so copying, the implicitly shared list.
    for (CVideoWidget* cell : std::as_const(m_listWidget))
        cell->SetMessage(QString());
}

void CMosaiq::SetFunctionParam(int wnd, int mode)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    if (!cell)
        return;
    cell->SubWidget()->SetFunctionMode(mode);
    // Only the cells of live and tour grids can be dragged at all.
    if (m_mapExchange.contains(wnd))
        m_mapExchange[wnd] = mode == 0 ? 1 : 0;
}

// Sets the button to the given state, whereas setBtnCheck, which differs only in its first letter,
// toggles it.
void CMosaiq::SetBtnCheck(int wnd, Btn_type_EX kind, bool on)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        emit cell->sig_setBtnCheck(kind, on);
}

void CMosaiq::setBtnCheck(int wnd, Btn_type_EX kind)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->ToggleBtnCheck(kind);
}

bool CMosaiq::btncheck(int wnd, Btn_type_EX kind)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    return cell && cell->GetBtnCheck(kind);
}

// The state goes to two places: the playback bar if the window is active, and the window's own
// cell for the three kinds named below. The cell knows only on and off, so a state of 2 checks its
// button just as 1 does, while the bar receives the number itself.
void CMosaiq::SetWndBtnState(int wnd, Btn_type_EX kind, int state)
{
    if (m_pPlaybackToolBar && wnd == m_nActiveWnd)
        m_pPlaybackToolBar->SetBtnState(kind, state);
    // With no active window, -1 matches m_nActiveWnd above, so the bar alone is updated.
    if (wnd == -1)
        return;
    CVideoWidget* cell = GetVideoWidget(wnd);
    if (cell && (kind == BTN_LOCAL_RECORD || kind == BTN_AUDIO || kind == BTN_PLAY_PAUSE))
        emit cell->sig_setBtnCheck(kind, state != 0);
}

void CMosaiq::EnableRefresh(int wnd, bool on)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->SubWidget()->SetRefreshEnabled(on);
}

bool CMosaiq::UpdateEnable(int wnd)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    return cell && cell->SubWidget()->IsRefreshEnabled();
}

WndScase CMosaiq::getScaseType(int wnd)
{
    CVideoWidget* cell = GetVideoWidget(wnd);
    return cell ? cell->SubWidget()->GetScaseType() : SCASE_FILL;
}

void CMosaiq::setScaseType(WndScase mode, int wnd)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->SubWidget()->SetScaseType(mode);
}

void CMosaiq::ExchangeDisplay(int a, int b)
{
    CVideoWidget* first = GetVideoWidget(a);
    CVideoWidget* second = GetVideoWidget(b);
    if (!first || !second)
        return;
    // Both windows' values are read before either is written. If A had 1920 by 1080 and B 640 by
    // 480, A ends with 640 by 480 and B with 1920 by 1080.
    QSubWidget* surfaceA = first->SubWidget();
    QSubWidget* surfaceB = second->SubWidget();
    const WndScase scaseA = surfaceA->GetScaseType();
    int widthA = 0;
    int heightA = 0;
    surfaceA->GetVideoSize(widthA, heightA);
    int widthB = 0;
    int heightB = 0;
    surfaceB->GetVideoSize(widthB, heightB);
    // The aspect first, so a video-size aspect takes the size that comes with it.
    surfaceA->SetScaseType(surfaceB->GetScaseType());
    surfaceA->SetVideoSize(widthB, heightB);
    surfaceB->SetScaseType(scaseA);
    surfaceB->SetVideoSize(widthA, heightA);
}

// Without a cell both arguments keep the caller's values, so they should be set beforehand. A
// hidden cell reports the size it last had.
void CMosaiq::GetWindowRect(int wnd, int& width, int& height)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd)) {
        width = cell->width();
        height = cell->height();
    }
}

void CMosaiq::OpenPlayBackSlider(int wnd)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->OpenPlayBackSlider();
}

void CMosaiq::ClosePlayBackSlider(int wnd)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->ClosePlayBackSlider();
}

// Moves the slider in the cell itself, so it works for a window that is not active, unlike
// SetProgressValue, which moves the one in the bar.
void CMosaiq::SetPlayBackSliderPos(int wnd, int position, long time)
{
    if (CVideoWidget* cell = GetVideoWidget(wnd))
        cell->SetPlayBackSliderPos(position, time);
}

// An alarm or playback grid has no such bar and leaves the widget untouched, so it stays with the
// caller.
void CMosaiq::addWidget(QWidget* widget)
{
    if (m_pMonitorToolBar)
        m_pMonitorToolBar->AddBarWidget(widget);
}

void CMosaiq::insertWidget(int index, QWidget* widget)
{
    if (m_pMonitorToolBar)
        m_pMonitorToolBar->InsertBarWidget(index, widget);
}

void CMosaiq::SetToolBtnEnable(bool play, bool audio)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetToolBtnEnable(play, audio);
}

void CMosaiq::SetProgressValue(int wnd, int value)
{
    if (m_pPlaybackToolBar && wnd == m_nActiveWnd)
        m_pPlaybackToolBar->SetProgressValue(value);
}

void CMosaiq::SetVoiceValue(int wnd, int value)
{
    if (m_pPlaybackToolBar && wnd == m_nActiveWnd)
        m_pPlaybackToolBar->SetVoiceValue(value);
}

void CMosaiq::ChangePlaybackViewType(PlaybackViewType type)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->ChangePlaybackViewType(type);
}

// The six values stay as the caller set them when the grid has no playback bar.
void CMosaiq::GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->GetSelectedTime(h1, m1, s1, h2, m2, s2);
}

void CMosaiq::SetTimerSliderPose(short& h, short& m, short& s)
{
    if (m_pPlaybackToolBar)
        m_pPlaybackToolBar->SetTimerSliderPose(h, m, s);
}

bool CMosaiq::SetTimerPeriod(const QList<unsigned int>& colours)
{
    // Also false on a grid without a playback bar.
    return m_pPlaybackToolBar && m_pPlaybackToolBar->SetTimerPeriod(colours);
}

QString CMosaiq::GetSpeedInfo()
{
    CVideoWidget* cell = GetVideoWidget(m_nActiveWnd);
    return cell ? cell->GetSpeedText() : QString();
}

void CMosaiq::slot_wndBtnClick(Btn_type_EX btnType)
{
    // The bar floats over the window the mouse is on, which need not be the active one, so
    // m_nTitleWnd decides.
    CVideoWidget* cell = GetVideoWidget(m_nTitleWnd);
    if (!cell)
        return;
    if (btnType != BTN_STOP_ALARM_VIDEO) {
        cell->slot_wndBtnClick(btnType);
        return;
    }
    // Only an alarm cell can stop its video; for another cell the cast gives null and the click
    // has no effect.
    if (auto* alarmCell = qobject_cast<CAlarmWidget*>(cell))
        alarmCell->slot_onStopClick();
}

void CMosaiq::slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType)
{
    emit sig_OnWndBtnClick(nWndIndex, btnType);
}

// Paging is done here and download needs no window. The other buttons act on the active window and
// are dropped while there is none.
void CMosaiq::slot_OnWndBtnClicked(Btn_type_EX btnType)
{
    switch (btnType) {
    case BTN_PREVIOUS_PAGE:
        OnPreviePage();
        return;
    case BTN_NEXT_PAGE:
        OnNextPage();
        return;
    case BTN_DOWNLOAD:
        emit sig_btnDownload_click();
        return;
    case BTN_SAVE_VIEW:
        if (m_nActiveWnd != -1)
            emit sig_OnWndBtnClick(m_nActiveWnd, btnType);
        return;
    default:
        // Turning a page leaves the active window as it is, so it can lie beyond the page shown.
        // With 4 windows a page and window 5 active, back on page 0 the test 5 < 4 fails and the
        // click is dropped.
        if (m_nActiveWnd != -1 && m_nActiveWnd < (m_nCurPage + 1) * m_nPageWndCount)
            emit sig_OnWndBtnClick(m_nActiveWnd, btnType);
        return;
    }
}

void CMosaiq::slot_OnRightMouseClick(int nWndIndex)
{
    CVideoWidget* cell = GetVideoWidget(nWndIndex);
    // Under remote control the cell's mouse input is meant for the remote side, so no right click
    // is reported.
    if (cell && cell->IsRemoteControl())
        return;
    emit sig_OnRightMouseClick(nWndIndex);
}

// This slot and the three after it pass on -1 when no window is active, so receivers must expect
// it.
void CMosaiq::slot_SliderMoved(int nValue)
{
    emit sig_SliderMoved(m_nActiveWnd, nValue);
}

void CMosaiq::slot_VoiceChanged(int nValue)
{
    emit sig_VoiceChanged(m_nActiveWnd, nValue);
}

void CMosaiq::slot_TimerSliderMoved()
{
    emit sig_TimerSliderReleased(m_nActiveWnd);
}

void CMosaiq::slot_TimerSliderDbClick()
{
    emit sig_TimerSliderdbClicked(m_nActiveWnd);
}
