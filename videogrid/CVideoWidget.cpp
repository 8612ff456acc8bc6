/*
 * Connects one video surface with the grid around it. Surface and strip signals arrive at small
 * slots that add the window index and pass them on, while title-bar clicks come in through
 * slot_wndBtnClick, which updates the kept button state before it reports the click. State set
 * from outside enters through the cell's own signals, such as sig_setBtnCheck and sig_resetWnd,
 * which drive its virtual slots. Calls to the grid host are skipped when there is none. The mouse
 * handlers at the end decide when the shared title bar shows over this cell.
 */
#include "CVideoWidget.h"

#include "CGridHost.h"
#include "CTimePlayBackWidget.h"
#include "QMyLabel.h"
#include "QSubWidget.h"
#include "TranslateText.h"
#include "VideoSurfaceProperty.h"

#include <QCursor>
#include <QDynamicPropertyChangeEvent>
#include <QLabel>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {
constexpr int kRecordMarkMargin_px = 4;
} // namespace

CVideoWidget::CVideoWidget(int nWndIndex, QWidget* parent)
    : QFrame(parent)
    , m_pHost(CGridHost::Of(parent))
    , m_nWndIndex(nWndIndex)
{
    setObjectName(QStringLiteral("CVideoWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pLayout = new QVBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pSubWidget = new QSubWidget(nWndIndex, this);
    m_pSubWidget->setObjectName(QStringLiteral("SubWidget"));
    m_pLayout->addWidget(m_pSubWidget);
    // A sibling above the video label, not its child: a hardware renderer's surface covers
    // everything inside the label.
    m_pRecordMark = new QLabel(QStringLiteral("\u25CF"), m_pSubWidget);
    m_pRecordMark->setObjectName(QStringLiteral("recordMark"));
    m_pRecordMark->setStyleSheet(QStringLiteral("QLabel#recordMark{color:#ff2020;background:rgba(0,0,0,150);"
                                                "font-size:14px;padding:0px 3px;border-radius:3px;}"));
    m_pRecordMark->setToolTip(TranslateText(QStringLiteral("Mosaiq.Record")));
    // Clicks and drags that start on the mark reach the widgets beneath it.
    m_pRecordMark->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pRecordMark->hide();
    m_pSubWidget->Label()->installEventFilter(this);

    // The cell listens to its own signals, so emitting one runs the matching slot, or its override
    // in a subclass. With Qt's automatic connection type an emission from another thread is queued
    // to the cell's thread, where widgets may be touched.
    connect(this, &CVideoWidget::sig_setBtnCheck, this, &CVideoWidget::slot_setBtnCheck);
    connect(this, &CVideoWidget::sig_resetWnd, this, &CVideoWidget::slot_resetWnd);
    connect(this, &CVideoWidget::sig_wndMesInfo, this, &CVideoWidget::slot_wndMesInfo);
    connect(this, &CVideoWidget::sig_hideTit, this, &CVideoWidget::slot_hideTit);

    connect(m_pSubWidget, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_pSubWidget, &QSubWidget::sig_sendPtzCommand, this, &CVideoWidget::slot_sendPtzCommand);
    connect(m_pSubWidget, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_pSubWidget, &QSubWidget::sig_DragEvent, this, &CVideoWidget::sig_DragEvent);
    connect(m_pSubWidget, &QSubWidget::DoubleClickVideoWidget, this, &CVideoWidget::slot_dbVideoWidget);
    connect(m_pSubWidget->Label(), &QMyLabel::sig_sendClose, this, &CVideoWidget::slot_SendClose);
    if (m_pHost)
        ConnectToGrid(parent);
}

CVideoWidget::~CVideoWidget() = default;

// Called whenever the record flag or the label's position, native window or hardware property may
// have changed. While the mark is hidden its place is not kept up to date, since the next call
// that shows it works it out again.
void CVideoWidget::UpdateRecordMark()
{
    m_pRecordMark->setVisible(m_bRecord);
    if (!m_bRecord)
        return;
    const QWidget* label = m_pSubWidget->Label();
    // Over hardware-drawn video only a native window of its own stacks above the label's surface.
    if (label->property(kHardwareVideoProperty).toBool())
        m_pRecordMark->setAttribute(Qt::WA_NativeWindow);
    // The mark belongs to no layout, so it has to be sized and placed by hand.
    m_pRecordMark->adjustSize();
    // The label and the mark share a parent, so the label's position can be used directly: a label
    // at (10, 20) puts the mark at (14, 24).
    m_pRecordMark->move(label->pos() + QPoint(kRecordMarkMargin_px, kRecordMarkMargin_px));
    m_pRecordMark->raise();
}

bool CVideoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pSubWidget->Label()) {
        switch (event->type()) {
        case QEvent::Move:
        // A label that gets a new native window can end up above the mark, so the stacking is done
        // again.
        case QEvent::WinIdChange:
            UpdateRecordMark();
            break;
        case QEvent::DynamicPropertyChange:
            if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kHardwareVideoProperty)
                UpdateRecordMark();
            break;
        default:
            break;
        }
    }
    // The events are only observed; the base class does not consume them, so the label still
    // handles them itself.
    return QFrame::eventFilter(watched, event);
}

// The grid is known only as a QObject, so the connections are matched by text at run time. A
// signal or slot that is renamed, or whose parameter types are changed, still compiles here but
// then fails to connect with only a runtime warning. Where the target is a signal, the grid
// re-emits what the cell sent.
void CVideoWidget::ConnectToGrid(QObject* grid)
{
    connect(this, SIGNAL(sig_activWnd(int)), grid, SLOT(slot_setActiveWnd(int)));
    connect(this, SIGNAL(sig_OnMouseRightBtnClick(int)), grid, SLOT(slot_OnRightMouseClick(int)));
    connect(this, SIGNAL(sig_OnBtnClick(int, Btn_type_EX)), grid, SLOT(slot_OnWndBtnClicked(int, Btn_type_EX)));
    connect(this, SIGNAL(sig_dbWndclick(int, int)), grid, SLOT(slot_dbWndClick(int, int)));
    connect(this, SIGNAL(sig_sendPtzCommand(int, int, int)), grid, SIGNAL(sig_SendPtzCommand(int, int, int)));
    connect(this, SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)), grid,
            SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)));
    connect(this, SIGNAL(sig_DragEvent(QTreeWidgetItem*, int)), grid, SIGNAL(sig_DragEvent(QTreeWidgetItem*, int)));
    connect(this, SIGNAL(sig_btnStopClick(int, bool)), grid, SIGNAL(sig_btnStopClick(int, bool)));
    connect(this, SIGNAL(sig_btnCloseClick(int)), grid, SIGNAL(sig_btnCloseClick(int)));
    connect(this, SIGNAL(sig_ReplaySeek(int, int)), grid, SIGNAL(sig_ReplaySeek(int, int)));
    // These three signals already carry a window index, so they go from the surface to the grid
    // without passing through a slot of the cell.
    connect(m_pSubWidget, SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)), grid,
            SIGNAL(sig_RectanglePoint(int, QPoint, QPoint)));
    connect(m_pSubWidget, SIGNAL(sig_selectRegion(int, QPoint, QPoint)), grid,
            SIGNAL(sig_SelectRegion(int, QPoint, QPoint)));
    connect(m_pSubWidget, SIGNAL(sig_sendMouseMsg(int, int, QPoint)), grid, SIGNAL(sig_sendMouseMsg(int, int, QPoint)));
}

bool CVideoWidget::GetBtnCheck(Btn_type_EX kind) const
{
    switch (kind) {
    case BTN_LOCAL_RECORD:
        return m_bRecord;
    case BTN_AUDIO:
        return m_bSound;
    case BTN_DIGITAL_ZOOM:
        return m_bZoom;
    case BTN_INSTANT_PLAYBACK:
        // The replay button is checked while the strip is open.
        return m_bInstantOpen;
    default:
        return false;
    }
}

// Only the three kinds with a kept flag get past the switch. Instant playback is left out because
// its state follows the strip, not the click.
void CVideoWidget::ToggleBtnCheck(Btn_type_EX kind)
{
    bool* state = nullptr;
    switch (kind) {
    case BTN_LOCAL_RECORD:
        state = &m_bRecord;
        break;
    case BTN_AUDIO:
        state = &m_bSound;
        break;
    case BTN_DIGITAL_ZOOM:
        state = &m_bZoom;
        break;
    default:
        return;
    }
    *state = !*state;
    UpdateRecordMark();
    // The title bar is given the kept state, so its button and the flag agree even if the button
    // had drifted from it.
    if (m_pHost)
        m_pHost->setChecked(kind, *state, m_nWndIndex);
}

void CVideoWidget::SetMessage(const QString& text)
{
    m_pSubWidget->SetMessage(text);
}

void CVideoWidget::SetRemoteControl(bool on)
{
    m_pSubWidget->SetRemoteControl(on);
    if (m_pHost)
        m_pHost->setTitleMousMsg(on, m_nWndIndex);
}

bool CVideoWidget::IsRemoteControl() const
{
    return m_pSubWidget->IsRemoteControl();
}

void CVideoWidget::SetActive(bool active)
{
    m_bActive = active;
    m_pSubWidget->SetActive(active);
    m_pSubWidget->update();
}

QString CVideoWidget::GetSpeedText()
{
    return m_strSpeed;
}

// Calling it again while the strip is open keeps the same strip and its connections.
void CVideoWidget::OpenPlayBackSlider()
{
    if (!m_pTimePlayBack) {
        // slot_setBtnCheck keeps no flag for this kind and only passes it to the grid, so
        // m_bInstantOpen is set separately.
        emit sig_setBtnCheck(BTN_INSTANT_PLAYBACK, true);
        m_bInstantOpen = true;
        m_pTimePlayBack = new CTimePlayBackWidget(this);
        connect(m_pTimePlayBack, &CTimePlayBackWidget::sig_btnStopClick, this, &CVideoWidget::slot_btnStopClick);
        connect(m_pTimePlayBack, &CTimePlayBackWidget::sig_btnCloseClick, this, &CVideoWidget::slot_btnCloseClick);
        connect(m_pTimePlayBack, &CTimePlayBackWidget::sig_ReplaySeek, this, &CVideoWidget::slot_ReplaySeek);
    }
    // Adding a widget that is already in the layout moves it to the end: still one strip.
    m_pLayout->addWidget(m_pTimePlayBack);
}

void CVideoWidget::ClosePlayBackSlider()
{
    if (!m_pTimePlayBack)
        return;
    m_pLayout->removeWidget(m_pTimePlayBack);
    m_bInstantOpen = false;
    emit sig_setBtnCheck(BTN_INSTANT_PLAYBACK, false);
    // The strip is deleted at once. Clearing the pointer is what lets OpenPlayBackSlider build a
    // new one and makes SetPlayBackSliderPos do nothing.
    delete m_pTimePlayBack;
    m_pTimePlayBack = nullptr;
}

void CVideoWidget::SetPlayBackSliderPos(int position, long time)
{
    if (!m_pTimePlayBack)
        return;
    // Each position report checks the replay button again, so it stays checked as long as the
    // replay advances.
    emit sig_setBtnCheck(BTN_INSTANT_PLAYBACK, true);
    m_pTimePlayBack->SetPlayPos(position, static_cast<int>(time));
}

void CVideoWidget::slot_setBtnCheck(Btn_type_EX btnType, bool bCheck)
{
    switch (btnType) {
    case BTN_LOCAL_RECORD:
        m_bRecord = bCheck;
        UpdateRecordMark();
        break;
    case BTN_AUDIO:
        m_bSound = bCheck;
        break;
    case BTN_DIGITAL_ZOOM:
        m_bZoom = bCheck;
        break;
    default:
        break;
    }
    // Every kind is passed on, also those without a flag here; opening and closing the strip
    // depend on that for the replay button.
    if (m_pHost)
        m_pHost->setChecked(btnType, bCheck, m_nWndIndex);
}

// Returns the cell to its empty state. The flags are cleared directly, without a setChecked call
// for each; closing the strip does tell the grid, and the title bar is hidden last. With
// refreshing enabled again, ShowsTitleBar is false for a cell that is not an alarm window, so the
// bar does not come back on the next enter.
void CVideoWidget::slot_resetWnd()
{
    m_pSubWidget->SetRefreshEnabled(true);
    m_pSubWidget->Reset();
    m_strSpeed.clear();
    m_strTitle.clear();
    m_strTitleText.clear();
    m_bZoom = false;
    m_bRecord = false;
    UpdateRecordMark();
    m_bSound = false;
    ClosePlayBackSlider();
    if (m_pHost)
        m_pHost->hideTitle(m_nWndIndex);
}

// A title goes to the shared title bar and is kept for TitleText; a text goes to the surface.
// Other message types are ignored.
void CVideoWidget::slot_wndMesInfo(WndMessage_type type, int /*nParam1*/, QString strParam2)
{
    if (type == WND_MESSAGE_TITLE) {
        m_strTitle = strParam2;
        m_strTitleText = strParam2;
        if (m_pHost)
            m_pHost->setText(m_strTitleText, m_nWndIndex);
    } else if (type == WND_MESSAGE_TEXT) {
        m_pSubWidget->SetMessage(strParam2);
    }
}

void CVideoWidget::slot_wndBtnClick(Btn_type_EX btnType)
{
    // Leaving remote control is settled with the grid alone: no flag changes and sig_OnBtnClick is
    // not emitted.
    if (btnType == BTN_LEAVE_REMOTE_CONTROL) {
        if (m_pHost)
            m_pHost->setMousMsg(m_nWndIndex, false);
        return;
    }
    // The flag flips before the signal goes out, so a directly connected receiver reads the new
    // state. With recording off, a click on record sets m_bRecord to true, and GetBtnCheck already
    // returns true when sig_OnBtnClick arrives.
    ToggleBtnCheck(btnType);
    // Closing the video also ends the mouse mode, which would otherwise outlast the picture it
    // belongs to.
    if (btnType == BTN_CLOSE_VIDEO && m_pHost)
        m_pHost->setMousMsg(m_nWndIndex, false);
    emit sig_OnBtnClick(m_nWndIndex, btnType);
    // The click only asks for the replay or its end; the title bar's button, which checked or
    // unchecked itself, shows the strip until the report of either opens or closes it. A replay
    // that found no recording so left it checked over a live picture.
    if (btnType == BTN_INSTANT_PLAYBACK && m_pHost)
        m_pHost->setChecked(BTN_INSTANT_PLAYBACK, m_bInstantOpen, m_nWndIndex);
}

void CVideoWidget::slot_onMousePress(QSubWidget* /*pWidget*/)
{
    emit sig_activWnd(m_nWndIndex);
}

void CVideoWidget::slot_OnMouseRightClick()
{
    // Activation goes first, so with direct connections the grid has made this cell active before
    // it handles the right click.
    emit sig_activWnd(m_nWndIndex);
    emit sig_OnMouseRightBtnClick(m_nWndIndex);
}

void CVideoWidget::slot_dbVideoWidget(int /*nWndIndex*/, int nParam)
{
    emit sig_dbWndclick(m_nWndIndex, nParam);
}

void CVideoWidget::slot_sendPtzCommand(int nCommand, int nType)
{
    emit sig_sendPtzCommand(m_nWndIndex, nCommand, nType);
}

void CVideoWidget::slot_SendClose()
{
    // Emitted directly, not through slot_wndBtnClick, so no button state is touched.
    emit sig_OnBtnClick(m_nWndIndex, BTN_STOP_VIDEO);
}

void CVideoWidget::slot_hideTit()
{
    // The bar is shared by the cells. When the pointer moves from cell 2 to cell 3 and the bar is
    // already on 3, a late request from 2 must not hide it.
    if (m_pHost && m_pHost->TitleWnd() == m_nWndIndex)
        m_pHost->hideTitle(m_nWndIndex);
}

// The strip does not know its window; this slot and the two below add the index.
void CVideoWidget::slot_btnStopClick(bool bPause)
{
    emit sig_btnStopClick(m_nWndIndex, bPause);
}

void CVideoWidget::slot_btnCloseClick()
{
    emit sig_btnCloseClick(m_nWndIndex);
}

void CVideoWidget::slot_ReplaySeek(int position)
{
    emit sig_ReplaySeek(m_nWndIndex, position);
}

// geometry() is in the parent's coordinates, so the pointer is mapped there too. A cell at (100,
// 50) sized 200 x 100 covers x 100 to 299 and y 50 to 149, so a pointer at (110, 60) is inside.
// Testing the rectangle rather than the widget under the pointer makes a title bar lying over the
// cell count as inside.
bool CVideoWidget::IsMouseInside() const
{
    const QWidget* grid = parentWidget();
    const QPoint mouse = grid ? grid->mapFromGlobal(QCursor::pos()) : mapFromGlobal(QCursor::pos()) + pos();
    return geometry().contains(mouse);
}

bool CVideoWidget::ShowsTitleBar() const
{
    // Refreshing is off while video is shown. An alarm cell qualifies without video, but a cell
    // whose title is not allowed does not qualify in either case.
    return m_bTitleAllowed && (!m_pSubWidget->IsRefreshEnabled() || m_nWndType == WND_TYPE_ALARM);
}

void CVideoWidget::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    // Coming back from the bar onto the same cell also causes an enter event; the index test
    // avoids showing the bar again.
    if (ShowsTitleBar() && m_pHost && m_pHost->TitleWnd() != m_nWndIndex)
        m_pHost->showTitle(m_nWndIndex);
}

void CVideoWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Unlike in enterEvent, the bar is requested even if it is already here, because the cell's
    // rectangle has changed under it. The pointer test matters because a layout change resizes
    // many cells, and only the one under the pointer may claim the bar.
    if (ShowsTitleBar() && m_pHost && IsMouseInside())
        m_pHost->showTitle(m_nWndIndex);
}

void CVideoWidget::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    // Moving onto the title bar or another widget above the cell also sends a leave event. The bar
    // is given up only when the pointer is really outside the rectangle, and then through
    // slot_hideTit, which checks that it still belongs to this cell.
    if (!IsMouseInside())
        emit sig_hideTit();
}
