// The playback page: its form, the tabs and the slots that forward to the grid and the handler.

#include "CPlayBackWidget.h"

#include "CDecodeChannel.h"
#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "GuiThread.h"
#include "PopupPlacement.h"
#include "SkinStyleSheet.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDarkSkin = 1;
// kPaused and kRegionEnlarge share the value 2 but are not interchangeable: the first is compared
// with m_nPauseState, the second with m_nFunctionMode.
constexpr int kPaused = 2;
constexpr int kRegionEnlarge = 2;

} // namespace

// Fills each seam with the real Qt call. The page reaches modal dialogs through m_seams.runDialog,
// so a caller that passes other functions to the constructor decides what a box returns without a
// dialog opening.
PlaybackPageSeams PlaybackPageSeams::Desktop()
{
    PlaybackPageSeams seams;
    seams.clock_s = [] { return QDateTime::currentSecsSinceEpoch(); };
    // An operator who cancels the file dialog gives an empty string here, not an error.
    seams.chooseFile = [](QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(parent, title, folder, filter);
    };
    seams.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // exec() spins a nested event loop until the dialog closes, so timers and queued signals keep
    // arriving at the page while the caller waits.
    seams.runDialog = [](QDialog* dialog) { return dialog->exec(); };
    return seams;
}

// The steps depend on each other. The text colours must be set before ApplyTabStyles, which reads
// them through TabStyle; BuildForm must run before anything touches a button, panel or grid; and
// Connect comes after the download dialog exists, because it connects that dialog's signal too.
CPlayBackWidget::CPlayBackWidget(QWidget* parent, CGlobalContext* context, CPlaybackHandle* handle,
                                 CPlaybackData* store, PlaybackPageSeams seams)
    : QWidget(parent)
    , m_context(context)
    , m_pHandle(handle)
    , m_pStore(store)
    , m_seams(std::move(seams))
    , m_timeline(TIMELINE_SECONDS, 0x80808080u)
{
    ASSERT_GUI_THREAD();
    // Qt can carry a custom type through a queued connection only once the type is registered, so
    // both are registered before any signal is connected.
    qRegisterMetaType<VG_Record_Result_Info>("VG_Record_Result_Info");
    qRegisterMetaType<Series_Play_Info_t>("Series_Play_Info_t");
    m_strTextColor = m_context->m_nStyle == kDarkSkin ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    m_strDimColor = QStringLiteral("#7e7e7e");

    BuildForm();
    setStyleSheet(
        ReadSkinStyleSheet(m_context->m_strQssPath + QStringLiteral("/playbacksheet.qss"), m_context->m_strSkinPath));
    m_pBtnDevice->setText(TranslateKey(QStringLiteral("PlayBack.Device")));
    m_pBtnLocal->setText(TranslateKey(QStringLiteral("PlayBack.Local")));
    ApplyTabStyles();

    // Each grid cell is entered in the context under its window number, which is how Wnd() later
    // leads from a number to a cell. winId() makes Qt create the native window at this point if
    // the cell has none yet. A number without a cell is skipped and its context entry stays as it
    // was.
    m_pMosaiq->SetShowWndNo(WINDOW_COUNT);
    for (int wndNo = 0; wndNo < WINDOW_COUNT; ++wndNo) {
        auto* cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(wndNo));
        if (cell)
            m_context->SetPlaybackWnd(cell, cell->winId(), wndNo);
    }
    // Created without a parent, so Qt will not delete it along with the page; the destructor does
    // that explicitly.
    m_pDownloadDlg = new CDownloadDialog(nullptr, m_pHandle);
    m_pDownloadDlg->resize(750, 500);
    m_pMosaiq->ResetWnd(0);
    m_pResultsDlg->SetConditionList(m_pDevicePanel->ConditionList());
    // The results dialog hands its downloads over through this function, which captures the page.
    // It looks up m_pDownloadDlg at the time of the call, so it must not be called after the
    // destructor has deleted that dialog.
    m_pResultsDlg->SetDownloadRoute([this](Download_Info_t* item) { return AddDownload(item); });
    // From here the handler holds a raw pointer to the page and may call it; the destructor takes
    // the pointer back.
    m_pHandle->SetPageCalls(this);
    Connect();
    UpdateViewType();
}

// The order matters: first the handler forgets the page, then decoders leave the cells, then
// playback stops, and last the context entries are cleared. Clearing the entries before the stops
// would make the cell comparison in the stop loop fail, and the windows would go on playing.
CPlayBackWidget::~CPlayBackWidget()
{
    ASSERT_GUI_THREAD();
    // Done first, so that the stops requested below cannot report to a page that is already being
    // torn down.
    if (m_pHandle)
        m_pHandle->SetPageCalls(nullptr);
    // The page may go while its windows play: the decoders let go of the cells now, before the
    // cells are destroyed, rather than when the logic gets to the stops.
    for (int wndNo = 0; wndNo < WINDOW_COUNT; ++wndNo) {
        if (auto* const cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(wndNo)))
            CDecodeChannel::DetachEverywhere(cell);
    }
    // The windows the handler plays in the page's cells stop; at quit the handler has stopped
    // them all and is already gone.
    for (int wndNo = 0; m_pHandle && wndNo < WINDOW_COUNT; ++wndNo) {
        // The record must still point at this page's own cell. A window number that has since been
        // given another widget is left playing, and the loop below leaves its context entry alone
        // for the same reason.
        if (CPlayWndInfo* wnd = Wnd(wndNo); wnd && wnd->m_pWnd == m_pMosaiq->GetHWND(wndNo))
            m_pHandle->StopWnd(wndNo);
    }
    // The context must not hand out the cells that go with the page.
    for (int wndNo = 0; wndNo < WINDOW_COUNT; ++wndNo) {
        if (CPlayWndInfo* wnd = Wnd(wndNo); wnd && wnd->m_pWnd == m_pMosaiq->GetHWND(wndNo))
            m_context->SetPlaybackWnd(nullptr, 0, wndNo);
    }
    delete m_pDownloadDlg;
}

// Creates the widgets and layouts but connects no signals. The object names are more than labels:
// a Qt style sheet can select a widget by name, as in #btnDevice, so renaming one can silently
// drop its styling. Widgets made here belong to a parent and go with the page.
void CPlayBackWidget::BuildForm()
{
    setObjectName(QStringLiteral("CPlayBackWidgetClass"));
    resize(856, 558);
    auto* horizontalLayout_3 = new QHBoxLayout(this);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->setSpacing(0);
    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_3->addWidget(centralWidget);
    auto* horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->setSpacing(0);

    auto* column = new QWidget(centralWidget);
    column->setObjectName(QStringLiteral("widget"));
    // The column keeps 210 pixels and the grid area, added with stretch 1, takes the rest. With no
    // margins or spacing, the initial page width of 856 leaves 646 for the grid.
    column->setFixedWidth(210);
    auto* verticalLayout = new QVBoxLayout(column);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    verticalLayout->setSpacing(0);
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->setSpacing(0);
    m_pBtnDevice = new CIconButton(column);
    m_pBtnDevice->setObjectName(QStringLiteral("btnDevice"));
    m_pBtnDevice->setFixedHeight(40);
    m_pBtnLocal = new CIconButton(column);
    m_pBtnLocal->setObjectName(QStringLiteral("btnLocal"));
    m_pBtnLocal->setFixedHeight(40);
    horizontalLayout_2->addWidget(m_pBtnDevice);
    horizontalLayout_2->addWidget(m_pBtnLocal);
    verticalLayout->addLayout(horizontalLayout_2);
    m_pStackedWidget = new QStackedWidget(column);
    m_pStackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    verticalLayout->addWidget(m_pStackedWidget);
    // The order of this list fixes the stack indexes: the device page becomes 0 and the local page
    // 1, as ApplyTabStyles expects. The last statement of the loop assigns through a conditional
    // that picks which member pointer receives the panel.
    for (int mode : {int(CPlaybackMenuwnd::DEVICE_PANEL), int(CPlaybackMenuwnd::LOCAL_PANEL)}) {
        auto* page = new QWidget(m_pStackedWidget);
        page->setObjectName(mode == CPlaybackMenuwnd::DEVICE_PANEL ? QStringLiteral("DevicePage")
                                                                   : QStringLiteral("LocalPage"));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* panel = new CPlaybackMenuwnd(this, mode, m_pHandle, m_pStore);
        // Adding the panel to the layout makes the stack page its parent, even though the page
        // widget itself was passed to the constructor.
        pageLayout->addWidget(panel);
        m_pStackedWidget->addWidget(page);
        (mode == CPlaybackMenuwnd::DEVICE_PANEL ? m_pDevicePanel : m_pLocalPanel) = panel;
    }
    horizontalLayout->addWidget(column);

    m_pGridArea = new QWidget(centralWidget);
    m_pGridArea->setObjectName(QStringLiteral("widget_2"));
    auto* gridLayout = new QGridLayout(m_pGridArea);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(2);
    gridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_pMosaiq = new CMosaiq(this, WND_TYPE_PLAYBACK, WINDOW_COUNT);
    gridLayout->addWidget(m_pMosaiq, 0, 0);
    horizontalLayout->addWidget(m_pGridArea, 1);

    m_pResultsDlg = new CSeachResultsDialog(this, m_pStore);
    m_pResultsDlg->resize(600, 400);

    // The tab buttons tell the page when the pointer enters and leaves them.
    m_pBtnDevice->installEventFilter(this);
    m_pBtnLocal->installEventFilter(this);
}

// Needs every sender to exist already, since connecting a null pointer fails with no more than a
// runtime warning. It is called once; a second call would double the connections and run each slot
// twice per signal.
void CPlayBackWidget::Connect()
{
    connect(m_pBtnDevice, &QPushButton::clicked, this, &CPlayBackWidget::btnDeviceOrbtnLocal_click);
    connect(m_pBtnLocal, &QPushButton::clicked, this, &CPlayBackWidget::btnDeviceOrbtnLocal_click);

    // These signals go from the page to itself. With the default connection type, an emit from the
    // page's own thread runs the slot at once, while an emit from another thread is queued and the
    // slot runs on the page's thread, where widgets may be touched.
    connect(this, &CPlayBackWidget::sig_SetSpeedInfo, this, &CPlayBackWidget::slot_SetSpeedInfo);
    connect(this, &CPlayBackWidget::sig_SetWndBtnStatus, this, &CPlayBackWidget::slot_SetWndBtnStatus);
    // A message box waits for the operator; the replies behind it must not.
    connect(this, &CPlayBackWidget::sig_Messagebox, this, &CPlayBackWidget::slot_Messagebox, Qt::QueuedConnection);
    connect(this, &CPlayBackWidget::sig_ResetWndBtnStatus, this, &CPlayBackWidget::slot_ResetWndBtnStatus);
    connect(this, &CPlayBackWidget::sig_SetWndMessage, this, &CPlayBackWidget::slot_SetWndMessage);
    connect(this, &CPlayBackWidget::sig_FlushDownLoadStatus, this, &CPlayBackWidget::slot_FlushDownLoadStatus);
    connect(this, &CPlayBackWidget::sig_wndPose, this, &CPlayBackWidget::slot_SetWndPose);
    connect(this, &CPlayBackWidget::sig_btnDownload_click, this, &CPlayBackWidget::slo_btnDownload_click);

    connect(m_pMosaiq, &CMosaiq::sig_btnDownload_click, this, &CPlayBackWidget::slo_btnDownload_click);
    connect(m_pResultsDlg, &CSeachResultsDialog::sig_btnDownload_click, this, &CPlayBackWidget::slo_btnDownload_click);
    connect(m_pMosaiq, &CMosaiq::sig_activeWnd, this, &CPlayBackWidget::slot_onActiveWnd);
    connect(m_pMosaiq, &CMosaiq::sig_SliderMoved, this, &CPlayBackWidget::slot_SliderMoved);
    connect(m_pMosaiq, &CMosaiq::sig_VoiceChanged, this, &CPlayBackWidget::slot_VoiceChange);
    connect(m_pMosaiq, &CMosaiq::sig_OnWndBtnClick, this, &CPlayBackWidget::slot_BtnClicked);
    connect(m_pMosaiq, &CMosaiq::sig_OnRightMouseClick, this, &CPlayBackWidget::slot_OnRBtnWnd);
    connect(m_pMosaiq, &CMosaiq::sig_RectanglePoint, this, &CPlayBackWidget::slot_RectanglePoint);
    connect(m_pMosaiq, &CMosaiq::sig_SelectRegion, this, &CPlayBackWidget::slot_PlaybackRange);
    connect(m_pMosaiq, &CMosaiq::sig_TimerSliderdbClicked, this, &CPlayBackWidget::slot_StartTimePlayback);
    connect(m_pMosaiq, &CMosaiq::sig_TimerSliderReleased, this, &CPlayBackWidget::slot_SeekTimePlayback);
    connect(m_pMosaiq, &CMosaiq::sig_DbClickWnd, this, &CPlayBackWidget::slot_DbClickWnd);

    connect(this, &CPlayBackWidget::sig_ClearSearchResult, m_pResultsDlg, &CSeachResultsDialog::slot_ClearResult);
    connect(this, &CPlayBackWidget::sig_ShowDevRecords, m_pResultsDlg, &CSeachResultsDialog::slot_InsertRecords);

    // One search signal has two receivers, and Qt calls them in connection order: the results
    // dialog first, then the page, which switches the grid to the timeline. The local panel's
    // search signal below goes to the results dialog alone and leaves the view as it is.
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_Searched, m_pResultsDlg, &CSeachResultsDialog::slot_onSearched);
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_Searched, this, &CPlayBackWidget::slot_onSearched);
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_MultiChecked, m_pResultsDlg,
            &CSeachResultsDialog::slot_onMultiChecked);
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_ShowSearchResults, this, &CPlayBackWidget::slot_ShowSearchResult);
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_chanelListChange, m_pResultsDlg,
            &CSeachResultsDialog::slot_chanelListChange);
    connect(m_pDevicePanel, &CPlaybackMenuwnd::sig_chanelListChange, this, &CPlayBackWidget::slot_chanelListChange);

    connect(m_pLocalPanel, &CPlaybackMenuwnd::sig_ShowSearchResults, this, &CPlayBackWidget::slot_ShowSearchResult);
    connect(m_pLocalPanel, &CPlaybackMenuwnd::sig_setWndPose, this, &CPlayBackWidget::slot_SetWndPose);
    // A signal chained to a signal: the local panel's request is emitted again as
    // sig_ClearSearchResult, which ends in the results dialog's slot_ClearResult.
    connect(m_pLocalPanel, &CPlaybackMenuwnd::sig_ClearResult, this, &CPlayBackWidget::sig_ClearSearchResult);
    connect(m_pLocalPanel, &CPlaybackMenuwnd::sig_Searched, m_pResultsDlg, &CSeachResultsDialog::slot_onSearched);
    connect(m_pLocalPanel, &CPlaybackMenuwnd::sig_InsertRecords, m_pResultsDlg,
            &CSeachResultsDialog::slot_InsertRecords);

    connect(m_pResultsDlg, &CSeachResultsDialog::sig_startfilePlayback, this, &CPlayBackWidget::slot_StartFilePlayback);
    connect(m_pResultsDlg, &CSeachResultsDialog::sig_ShowDevQueryResult, m_pDevicePanel,
            &CPlaybackMenuwnd::slot_ShowLastQueryResult);
    connect(m_pDownloadDlg, &CDownloadDialog::sig_OpenDownFile, this, &CPlayBackWidget::slot_OpenDownFile);
}

// Builds the sheet for one tab button; the conditional covers both the image and the normal
// colour. In the dark skin an unchecked tab gets unchecktab.png and #7e7e7e, turning #ebebeb under
// the pointer. A checked tab has the same colour in both states.
QString CPlayBackWidget::TabStyle(bool checked) const
{
    const QString skin = m_context->m_strSkinPath;
    return QStringLiteral("QPushButton{border-image: url(") + skin +
           (checked ? QStringLiteral("/Playback/checktab.png);color:") + m_strTextColor
                    : QStringLiteral("/Playback/unchecktab.png);color:") + m_strDimColor) +
           QStringLiteral(";}QPushButton:hover{color:") + m_strTextColor + QStringLiteral(";}");
}

// Derives both icons, both sheets and the visible stack page from m_bDeviceTab, so a change to
// that flag shows once this has been called. The selected tab takes the _n icon and the other the
// _d icon.
void CPlayBackWidget::ApplyTabStyles()
{
    const QString skin = m_context->m_strSkinPath;
    m_pBtnDevice->setIcon(QIcon(skin + (m_bDeviceTab ? QStringLiteral("/Playback/TreeDevice_n.png")
                                                     : QStringLiteral("/Playback/TreeDevice_d.png"))));
    m_pBtnDevice->setStyleSheet(TabStyle(m_bDeviceTab));
    m_pBtnLocal->setIcon(QIcon(skin + (m_bDeviceTab ? QStringLiteral("/Playback/TreeLocal_d.png")
                                                    : QStringLiteral("/Playback/TreeLocal_n.png"))));
    m_pBtnLocal->setStyleSheet(TabStyle(!m_bDeviceTab));
    m_pStackedWidget->setCurrentIndex(m_bDeviceTab ? 0 : 1);
}

void CPlayBackWidget::btnDeviceOrbtnLocal_click()
{
    // A click selects the tab of the button that sent it, so clicking the current tab changes
    // nothing. With any other sender, or when called directly and sender() is null, the tab flips:
    // from device to local, or back.
    m_bDeviceTab = sender() == m_pBtnLocal ? false : sender() == m_pBtnDevice ? true : !m_bDeviceTab;
    ApplyTabStyles();
    UpdateViewType();
}

// Watches the two tab buttons without consuming anything: the base class result is returned, so
// the buttons still receive their enter and leave events.
bool CPlayBackWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool enter = event->type() == QEvent::Enter;
    const bool leave = event->type() == QEvent::Leave;
    if (enter || leave) {
        if (watched == m_pBtnDevice)
            enter ? slo_btnDevice_enter() : slo_btnDevice_leave();
        else if (watched == m_pBtnLocal)
            enter ? slo_btnLocal_enter() : slo_btnLocal_leave();
    }
    return QWidget::eventFilter(watched, event);
}

// Hovering changes the icon but not m_bDeviceTab. Entering shows the selected-tab icon in either
// case; leaving puts the _d icon back if the tab is not the selected one.
void CPlayBackWidget::slo_btnDevice_enter()
{
    m_pBtnDevice->setIcon(QIcon(m_context->m_strSkinPath + QStringLiteral("/Playback/TreeDevice_n.png")));
}

void CPlayBackWidget::slo_btnDevice_leave()
{
    if (!m_bDeviceTab)
        m_pBtnDevice->setIcon(QIcon(m_context->m_strSkinPath + QStringLiteral("/Playback/TreeDevice_d.png")));
}

void CPlayBackWidget::slo_btnLocal_enter()
{
    m_pBtnLocal->setIcon(QIcon(m_context->m_strSkinPath + QStringLiteral("/Playback/TreeLocal_n.png")));
}

// The test is the reverse of the device button's, because the local tab is the unselected one
// while m_bDeviceTab is true.
void CPlayBackWidget::slo_btnLocal_leave()
{
    if (m_bDeviceTab)
        m_pBtnLocal->setIcon(QIcon(m_context->m_strSkinPath + QStringLiteral("/Playback/TreeLocal_d.png")));
}

void CPlayBackWidget::slo_btnDownload_click()
{
    // show() does nothing for a dialog that is already visible, so raise() and activateWindow()
    // are needed to bring it out from behind other windows.
    m_pDownloadDlg->show();
    m_pDownloadDlg->raise();
    m_pDownloadDlg->activateWindow();
}

void CPlayBackWidget::slot_ShowSearchResult()
{
    const QPoint corner = mapToGlobal(QPoint(0, 0));
    // The dialog's left edge starts at the page's middle, and its top lies 200 above the middle,
    // half the 400-pixel height set in BuildForm. For an 856 by 558 page at screen position 100,
    // 100 that is x = 100 + 428 = 528 and y = 100 + 279 - 200 = 179, so the 600-pixel width would
    // end at 1128.
    const QRect wanted(QPoint(corner.x() + width() / 2, corner.y() + height() / 2 - 200), m_pResultsDlg->size());
    // From the page's middle a 600-pixel dialog reaches past a 1024-pixel window and off such a
    // screen: it is moved in as far as needed, keeping its left edge, and so its tick column, in
    // view.
    m_pResultsDlg->move(PopupPlacement::NearestInside(PopupPlacement::WindowArea(window()), wanted).topLeft());
    m_pResultsDlg->show();
    m_pResultsDlg->raise();
    m_pResultsDlg->activateWindow();
}

void CPlayBackWidget::slot_onSearched(long, int, QString, int)
{
    m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
}

// A paused window ignores the request whether it enables or disables refreshing. A window number
// without a record is not treated as paused and is passed on to the grid.
void CPlayBackWidget::slot_OnRefreshWnd(int wndNo, bool enable)
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    if (wnd && wnd->m_nPauseState == kPaused)
        return;
    m_pMosaiq->EnableRefresh(wndNo, enable);
}

void CPlayBackWidget::slot_SetToolBtnEnable(bool play, bool audio)
{
    m_pMosaiq->SetToolBtnEnable(play, audio);
    // Enabling the play button says nothing about which face it should show, so the play or pause
    // state is set again from the active window's record.
    if (play)
        ShowPlayState(m_context->m_nActivePlaybackWnd);
}

void CPlayBackWidget::slot_SetSpeedInfo(int wndNo, int speed)
{
    m_pMosaiq->SetSpeedInfo(wndNo, speed);
}

void CPlayBackWidget::slot_SetWndBtnStatus(int wndNo, Btn_type_EX type, int state)
{
    m_pMosaiq->SetWndBtnState(wndNo, type, state);
}

void CPlayBackWidget::slot_ResetWndBtnStatus(int wndNo)
{
    m_pMosaiq->ResetWnd(wndNo);
}

void CPlayBackWidget::slot_SetWndMessage(int wndNo, QString text)
{
    m_pMosaiq->SetMessage(wndNo, text);
}

// The meaning of value depends on byTime. When false, it is the progress position of window wndNo.
// When true, it is seconds since the epoch, reduced to the local time of day, and wndNo is not
// used because the time slider is set for the grid as a whole. For example, 3661 in a UTC zone
// gives 1, 1, 1; the date is dropped.
void CPlayBackWidget::slot_SetWndPose(int wndNo, ulong value, bool byTime)
{
    if (!byTime) {
        m_pMosaiq->SetProgressValue(wndNo, int(value));
        return;
    }
    const QTime time = QDateTime::fromSecsSinceEpoch(qint64(value)).time();
    short hour = short(time.hour());
    short minute = short(time.minute());
    short second = short(time.second());
    m_pMosaiq->SetTimerSliderPose(hour, minute, second);
}

// Arrives through the queued connection, so the emitter has already moved on when the box opens. A
// result of 1, which is QDialog::Accepted, brings the page back to the front; any other result
// leaves the window order alone.
void CPlayBackWidget::slot_Messagebox(QString text)
{
    CInformation box(this);
    box.SetText(text);
    if (m_seams.runDialog(&box) == 1) {
        activateWindow();
        raise();
    }
}

// Unlike slot_Messagebox, this is a direct call: the caller waits until the box is closed, and the
// result is ignored.
void CPlayBackWidget::ShowInformation(const QString& text)
{
    CInformation box(this);
    box.SetText(text);
    m_seams.runDialog(&box);
}

void CPlayBackWidget::ShowHint(const QString& text, int type)
{
    // Allocated on the heap because the hint may stay up after this method returns; a local object
    // would be destroyed at once. It is given the page as its parent and does not go through the
    // runDialog seam.
    auto* hint = new CHintDialog(this);
    hint->SetHint(text, type);
    hint->ShowHint();
}

void CPlayBackWidget::slot_FlushDownLoadStatus(ulong serial, int status, QString text)
{
    m_pDownloadDlg->SetDownloadStatus(serial, status, text);
}

void CPlayBackWidget::FlushDownLoadStatus(int serial, int status, const QString& text)
{
    // The step through uint32_t keeps the number the same on every platform. Converting -1
    // straight to a 64-bit ulong would give a 64-bit value with all bits set, whereas this way it
    // is 4294967295 for both 32-bit and 64-bit ulong.
    emit sig_FlushDownLoadStatus(ulong(uint32_t(serial)), status, text);
}

// The end of the route given to the results dialog in the constructor; the download dialog's
// answer goes back to the caller unchanged.
bool CPlayBackWidget::AddDownload(Download_Info_t* item)
{
    return m_pDownloadDlg->AddDownload(item);
}

// Numbers outside 0 to WINDOW_COUNT - 1 are dropped silently. The grid is called directly, not
// through sig_SetWndBtnStatus, so this has to run on the GUI thread.
void CPlayBackWidget::SetWndBtnState(int wndNo, Btn_type_EX type, int state)
{
    if (wndNo >= 0 && wndNo < WINDOW_COUNT)
        m_pMosaiq->SetWndBtnState(wndNo, type, state);
}

void CPlayBackWidget::ShowPlayState(int wndNo)
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    // IsBusy is true only if the record exists, so the short-circuit protects the read of
    // m_nPauseState from a null pointer; swapping the two operands would lose that. A window in
    // PLAY_LOCAL with pause state 2 gives 0, the same as an idle one.
    SetWndBtnState(wndNo, BTN_PLAY_PAUSE, IsBusy(wndNo) && wnd->m_nPauseState != kPaused ? 1 : 0);
}

// Checks the range and then emits rather than calling the grid, so a caller on another thread has
// the reset queued to the page's thread.
void CPlayBackWidget::ResetWndBtnStatus(int wndNo)
{
    if (wndNo >= 0 && wndNo < WINDOW_COUNT)
        emit sig_ResetWndBtnStatus(wndNo);
}

// While several windows play by time, moving one slider seeks all of them to the same value,
// including numbers that may have nothing playing. Otherwise the seek goes to the slider's own
// window.
void CPlayBackWidget::slot_SliderMoved(int wndNo, int value)
{
    if (!IsMultiTimePlay()) {
        m_pHandle->SeekFilePlayback(wndNo, value);
        return;
    }
    for (int each = 0; each < WINDOW_COUNT; ++each)
        m_pHandle->SeekFilePlayback(each, value);
}

void CPlayBackWidget::slot_VoiceChange(int wndNo, int value)
{
    m_pHandle->SetVolume(wndNo, value);
}

void CPlayBackWidget::slot_RectanglePoint(int wndNo, QPoint start, QPoint end)
{
    m_pHandle->DrawRect(wndNo, start.x(), start.y(), end.x(), end.y());
}

void CPlayBackWidget::slot_PlaybackRange(int wndNo, QPoint start, QPoint end)
{
    m_pHandle->SetDisplayRegion(wndNo, start.x(), start.y(), end.x(), end.y());
}

void CPlayBackWidget::slot_DbClickWnd(int wndNo)
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    // A double click has an effect here only when the window is in region-enlarge mode; in other
    // modes, or without a record, it is ignored.
    if (wnd && wnd->m_nFunctionMode == kRegionEnlarge)
        ToggleRegionEnlarge(wndNo, true);
}

// The result can be null, so callers test it before use. It points at the context's own record,
// not at a copy, and later changes to the window show through it.
CPlayWndInfo* CPlayBackWidget::Wnd(int wndNo) const
{
    return m_context->GetPlaybackWndInfo(wndNo);
}

// Busy means playing from a device or from a local file, and a paused window still counts as busy.
// A missing record gives false, which ShowPlayState relies on.
bool CPlayBackWidget::IsBusy(int wndNo) const
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    return wnd && (wnd->m_nPlayState == PLAY_REMOTE || wnd->m_nPlayState == PLAY_LOCAL);
}

bool CPlayBackWidget::IsMultiTimePlay() const
{
    return m_pHandle->IsMultiTimePlay();
}
