// The pop-up's window: its form, its cells bound to the context's alarm records, the slots the
// main window and the grid reach it through, and the sound.

#include "CAlarmVideoDlg.h"

#include "AlarmWndLock.h"
#include "CAlarmSound.h"
#include "CDecodeChannel.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "GuiThread.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The main window's signals for the pop-up's cells name them with this window type.
constexpr int kAlarmWndType = 1;
constexpr int kLabelHeight = 23;

QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QSpacerItem* Spacer()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// The order matters: BuildForm creates the labels, boxes and grid host the next lines fill,
// BindCells needs the grid's cells, and the timer starts last, so the first tick meets a finished
// dialog.
CAlarmVideoDlg::CAlarmVideoDlg(QWidget* parent)
    : CTitleDialog(parent, false)
    , m_pSound(std::make_unique<CAlarmSound>())
    , m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    ASSERT_GUI_THREAD();
    setObjectName(QStringLiteral("CAlarmVideoDlg"));
    m_pTimer = new QTimer(this);
    QWidget* gridHost = BuildForm(AddContentForm(QStringLiteral("CAlarmVideoDlgClass"), QSize(819, 548)));
    resize(1024, 768);
    SetTitle(TranslateKey(QStringLiteral("EventCfg.Alarm Link Video")));
    // Qt::Window makes this a top-level window although its parent still owns it. Set before
    // BindCells, because changing the flags can recreate native windows and outdate the ids stored
    // there.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_pLabAlarmtime->setText(TranslateKey(QStringLiteral("EventCfg.Occur Time:")));

    m_pGridLayout = new QGridLayout(gridHost);
    m_pGridLayout->setContentsMargins(0, 0, 0, 0);
    m_pGridLayout->setSpacing(2);
    m_pGridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_pMosaiq = new CMosaiq(gridHost, WND_TYPE_ALARM, CELL_COUNT);
    m_pGridLayout->addWidget(m_pMosaiq, 0, 0);
    m_pMosaiq->SetShowWndNo(CELLS_SHOWN_AT_START);

    m_pCbkRefresh->setText(TranslateKey(QStringLiteral("EventCfg.Stop Refresh")));
    m_pCkbPopup->setText(TranslateKey(QStringLiteral("EventCfg.Stop Popup")));
    BindCells();

    connect(m_pTimer, &QTimer::timeout, this, &CAlarmVideoDlg::slot_timerOut);
    ConnectMainWindow();
    connect(m_pMosaiq, &CMosaiq::sig_OnWndBtnClick, this, &CAlarmVideoDlg::slot_OnWndBtnClicked);
    connect(this, &CAlarmVideoDlg::sig_playSound, this, &CAlarmVideoDlg::slot_playSound);
    // Tied to clicked, not toggled: HandleAlarm unticks the box with setChecked, which emits
    // toggled and would otherwise switch the automatic pop-up back on.
    connect(m_pCkbPopup, &QCheckBox::clicked, this, &CAlarmVideoDlg::slot_Popup);
    connect(this, &CAlarmVideoDlg::sig_setShowWndNo, this, &CAlarmVideoDlg::slot_setShowWndNo);
    m_pTimer->start(TICK_MS);
}

// Every loop here needs the grid's cells alive; Qt deletes them only after this body, as children
// of the widget.
CAlarmVideoDlg::~CAlarmVideoDlg()
{
    ASSERT_GUI_THREAD();
    // The dialog may go while its cells play: the decoders let go of the cells now, before the
    // cells are destroyed, rather than when the logic gets to the stops.
    for (int wnd = 0; wnd < CELL_COUNT; ++wnd) {
        if (auto* cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(wnd)))
            CDecodeChannel::DetachEverywhere(cell);
    }
    // Every cell of this dialog that plays stops, counting down its stay or still opening.
    CGlobalContext* context = CGlobalContext::GetInstance();
    // The records are the context's, not the dialog's, so they may have been bound to other cells
    // since; the handle comparison leaves those alone.
    for (int wnd = 0; wnd < CELL_COUNT; ++wnd) {
        bool bound = false;
        {
            // Held only for the comparison: CloseAlarmWnd takes this lock itself, and a std::mutex
            // locked twice by one thread deadlocks.
            const std::unique_lock<std::mutex> lock = LockAlarmWnds();
            const CPlayWndInfo* record = context->GetAlarmWndInfo(wnd);
            bound = record && record->m_pWnd == m_pMosaiq->GetHWND(wnd);
        }
        if (bound)
            CloseAlarmWnd(wnd);
    }
    StopTimer();
    // The context must not hand out the cells that go with the dialog.
    for (int wnd = 0; wnd < CELL_COUNT; ++wnd) {
        const CPlayWndInfo* record = context->GetAlarmWndInfo(wnd);
        if (record && record->m_pWnd == m_pMosaiq->GetHWND(wnd))
            context->SetAlarmWnd(nullptr, 0, wnd);
    }
    m_pSound->Stop();
}

QWidget* CAlarmVideoDlg::BuildForm(QWidget* centralWidget)
{
    auto* verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);

    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    m_pLabAlarmStr = NewLabel(centralWidget, "labAlarmStr");
    m_pLabAlarmStr->setMinimumHeight(kLabelHeight);
    horizontalLayout->addWidget(m_pLabAlarmStr);
    horizontalLayout->addItem(Spacer());
    m_pLabAlarmType = NewLabel(centralWidget, "labAlarmType");
    m_pLabAlarmType->setMinimumHeight(kLabelHeight);
    horizontalLayout->addWidget(m_pLabAlarmType);
    horizontalLayout->addItem(Spacer());
    // Two members differ only in the case of one letter: m_pLabAlarmtime is the fixed caption set
    // in the constructor, m_pLabAlarmTime shows the time HandleAlarm writes for an alarm it
    // accepts.
    m_pLabAlarmtime = NewLabel(centralWidget, "labAlarmtime");
    horizontalLayout->addWidget(m_pLabAlarmtime);
    m_pLabAlarmTime = NewLabel(centralWidget, "labAlarmTime");
    horizontalLayout->addWidget(m_pLabAlarmTime);
    horizontalLayout->addItem(Spacer());
    m_pCbkRefresh = new QCheckBox(centralWidget);
    m_pCbkRefresh->setObjectName(QStringLiteral("cbkRefresh"));
    horizontalLayout->addWidget(m_pCbkRefresh);
    m_pCkbPopup = new QCheckBox(centralWidget);
    m_pCkbPopup->setObjectName(QStringLiteral("ckbpopup"));
    horizontalLayout->addWidget(m_pCkbPopup);
    verticalLayout->addLayout(horizontalLayout);

    auto* widget = new QWidget(centralWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout->addWidget(widget);
    return widget;
}

void CAlarmVideoDlg::BindCells()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (int wnd = 0; wnd < CELL_COUNT; ++wnd) {
        // winId() makes Qt create the cell's native window if there is none yet, so the record
        // gets an id before the dialog is first shown. An index without a cell leaves its record
        // untouched.
        if (auto* cell = static_cast<QWidget*>(m_pMosaiq->GetHWND(wnd)))
            context->SetAlarmWnd(cell, cell->winId(), wnd);
    }
}

void CAlarmVideoDlg::ConnectMainWindow()
{
    // The main window is the parent; named connections keep its folder out of this one's.
    QObject* window = parent();
    if (!window)
        return;
    const QMetaObject* meta = window->metaObject();
    // indexOfSignal wants the normalized signature, without spaces after the commas. A signal the
    // parent lacks is skipped, so the dialog also works under another kind of parent.
    if (meta->indexOfSignal("sig_resetAlarmWnd(int)") >= 0)
        connect(window, SIGNAL(sig_resetAlarmWnd(int)), this, SLOT(slot_resetWnd(int)));
    if (meta->indexOfSignal("sig_SetWndMessage(int,int,QString)") >= 0)
        connect(window, SIGNAL(sig_SetWndMessage(int, int, QString)), this, SLOT(slot_SetMessage(int, int, QString)));
    if (meta->indexOfSignal("sig_SetWndTitle(int,int,QString)") >= 0)
        connect(window, SIGNAL(sig_SetWndTitle(int, int, QString)), this, SLOT(slot_SetWindTitle(int, int, QString)));
}

// After this no cell closes on its stay time and no waiting cell opens again, as slot_timerOut
// does both and only the constructor starts the timer.
void CAlarmVideoDlg::StopTimer()
{
    if (m_pTimer && m_pTimer->isActive())
        m_pTimer->stop();
}

// Start times already stored are not converted, so set the clock before cells open: with a start
// of 1000, a new clock at 5 and a stay of 10 s, the unsigned difference is 4294966301 and the next
// tick closes the cell. The clock must be callable, as every tick calls it.
void CAlarmVideoDlg::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

void CAlarmVideoDlg::slot_resetWnd(int wnd)
{
    m_pMosaiq->ResetWnd(wnd);
}

void CAlarmVideoDlg::slot_OnWndBtnClicked(int wnd, Btn_type_EX button)
{
    // Closing also forgets the cell's last open, so the timer does not bring back what the user
    // stopped; other buttons do nothing here.
    if (button == BTN_STOP_VIDEO)
        CloseAlarmWnd(wnd);
}

void CAlarmVideoDlg::slot_playSound(int alarmType)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // Type 9 and the types without a key have an empty path, which plays nothing.
    const QString path = alarmType >= 0 && alarmType < ALARM_SOUND_COUNT
                             ? context->m_strAlarmSound[static_cast<size_t>(alarmType)]
                             : QString();
    // Called for an empty path too, because Play then still cuts short the tone of an earlier
    // alarm.
    m_pSound->Play(path);
}

void CAlarmVideoDlg::slot_SetMessage(int wnd, int wndType, QString text)
{
    // The signal carries a window type beside the cell number; without this check a text meant for
    // another type's cell would land in this grid.
    if (wndType == kAlarmWndType)
        m_pMosaiq->SetMessage(wnd, text);
}

void CAlarmVideoDlg::slot_SetWindTitle(int wnd, int wndType, QString title)
{
    if (wndType == kAlarmWndType)
        m_pMosaiq->SetTitle(wnd, title);
}

void CAlarmVideoDlg::slot_Popup()
{
    // Ticked means no automatic pop-up; the setting lives in memory only.
    CGlobalContext::GetInstance()->m_bPopDialog = !m_pCkbPopup->isChecked();
}

// HandleAlarm emits the signal on the GUI thread, so this runs inside the emit and the grid has
// its new count before the first linked cell opens.
void CAlarmVideoDlg::slot_setShowWndNo(int count)
{
    m_pMosaiq->SetShowWndNo(count);
}
