/*
 * Builds the playback side panel and keeps its condition form consistent while the operator works
 * with it. The constructor creates the widgets, sets their first state, loads the tree and
 * connects the panel's own controls near the end, so that the filling does not set off their
 * slots. The panel mode decides which devices, record types, stream controls and device broadcasts
 * are used. The type combo and the two radio buttons together maintain one record type code, which
 * the search later puts into its conditions. A timer reports the position of a local play in the
 * active window once a second.
 */
#include "CPlaybackMenuwnd.h"

#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CSearchEdit.h"
#include "DefDateTimeEdit.h"
#include "GuiThread.h"
#include "WheelNeedsFocus.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTimerPeriod_ms = 1000;
// Added to a record type code when pictures are searched. The codes run from 0 to 5, so pictures
// use 10 to 15; a code of 10 or more in the table would break the tests in the radio slots.
constexpr int kPictureOffset = 10;
// A combo index, not item data. The local panel leaves out the first and last type, so index 1
// there is Manual Record, with data 2 and code 4.
constexpr int kLocalDefaultType = 1;
constexpr int kHeaderHeight = 40;
constexpr int kTypeIconSize = 24;
// Times are 32-bit counts of seconds: the last day they can name.
const QDate kLastDate(2038, 1, 18);

// The combo box items: language key, icon below the skin folder, item data, record type code,
// shown in the local panel too.
struct RecordTypeItem
{
    const char* key;
    const char* icon;
    int data;
    int code;
    bool local;
};

// Item data and record type code are different numbers: Time Records has data 1 but code 3. The
// combo stores the data, and CodeOfData turns it into the code.
constexpr RecordTypeItem kRecordTypes[] = {
    {"PlayBack.All Records", nullptr, 0, 0, false},
    {"PlayBack.Time Records", "/Playback/Normal.png", 1, 3, true},
    {"PlayBack.Manual Record", "/Playback/Manual.png", 2, 4, true},
    {"PlayBack.Alarm Sensor", "/Playback/Alarm.png", 3, 1, true},
    {"PlayBack.Montion Record", "/Playback/MotionDetect.png", 4, 2, true},
    {"PlayBack.Intelligent Record", "/Playback/Intelligent.png", 5, 5, false},
};

// Data 3 gives code 1. Unknown data gives 0, which is also the code of All Records.
int CodeOfData(int data)
{
    for (const RecordTypeItem& item : kRecordTypes) {
        if (item.data == data)
            return item.code;
    }
    return 0;
}

QString Tr(const char* key)
{
    return TranslateKey(QString::fromLatin1(key));
}

// The size equals that of the spacer label in BuildForm, which takes up a button's room in the
// local panel. The parent owns the button.
QPushButton* FixedButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Tr(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 23);
    return button;
}

} // namespace

// The order matters: BuildForm must come first because everything after it uses the widgets. The
// handler and the store are kept as plain pointers and not owned.
CPlaybackMenuwnd::CPlaybackMenuwnd(QWidget* parent, int mode, CPlaybackHandle* handle, CPlaybackData* store)
    : QWidget(parent)
    , m_nMode(mode)
    , m_pHandle(handle)
    , m_pStore(store)
{
    ASSERT_GUI_THREAD();
    BuildForm();
    m_pSpacebtn->hide();
    m_pLineSearch->SetTreeWidget(m_pBacktree);
    m_pBacktree->header()->hide();
    m_pBacktree->setMouseTracking(true);

    m_bConditionShown = true;
    // Style 1 gets light text, any other style black. The colours and m_bConditionShown must be
    // set before SetConditionHeaderStyle, which builds the style sheet from them.
    m_strTextColor = CGlobalContext::GetInstance()->m_nStyle == 1 ? QStringLiteral("#ebebeb") : QStringLiteral("#000000");
    m_strDimColor = QStringLiteral("#7e7e7e");
    SetConditionHeaderStyle();

    m_pRdoRecord->setChecked(true);
    // setChecked does not emit clicked, and nothing is connected yet, so the slot is called by
    // hand to set the picture flag and the stream row.
    rdoRecord_click();
    FillRecordTypes();
    m_pDateTimeEditStart->setMaximumDateTime(QDateTime(kLastDate, QTime(23, 59, 59)));
    m_pDateTimeEditFinish->setMaximumDateTime(QDateTime(kLastDate, QTime(23, 59, 59)));
    // The finish starts at the last second of today, so a search can reach the end of the day
    // without breaking the same-day rule in CheckTimes.
    m_pDateTimeEditFinish->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));

    LoadOrgTree();
    m_nTimerID = startTimer(kTimerPeriod_ms);
    // The local index search offers neither a stream choice nor a Results button, so these are
    // hidden and the spacer is shown instead.
    if (m_nMode == LOCAL_PANEL) {
        m_pCmbRecordType->setCurrentIndex(kLocalDefaultType);
        m_pBtnSearchResults->hide();
        m_pSpacebtn->show();
        m_pLabStreamType->hide();
        m_pCmbStreamType->hide();
        LoadAllDevices();
        m_pBacktree->expandAll();
    } else {
        LoadLoggedInDevices();
    }
    ConnectBroadcasts();
    // The combo's signal is connected further down, so the choice made above has not reached
    // m_nRecordType. In the local panel, index 1 becomes code 4 here.
    slot_OnChangeType(m_pCmbRecordType->currentIndex());

    // Queued because the signal may be emitted from another thread, while the button may be
    // touched only on the GUI thread. On the GUI thread it also means that the button changes
    // after the running slot has returned.
    connect(this, &CPlaybackMenuwnd::sig_EnableSearch, this, &CPlaybackMenuwnd::slot_EnableSearch,
            Qt::QueuedConnection);
    connect(m_pRdoRecord, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoRecord_click);
    connect(m_pRdoPicture, &QRadioButton::clicked, this, &CPlaybackMenuwnd::rdoPicture_click);
    connect(m_pBtnQueryCondition, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnQueryCondition_click);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &CPlaybackMenuwnd::slot_btnSearch);
    connect(m_pBtnSearchResults, &QPushButton::clicked, this, &CPlaybackMenuwnd::btnSearchResults_click);
    connect(m_pBacktree, &QTreeWidget::itemClicked, this, &CPlaybackMenuwnd::slot_itemClick);
    // Connected after the tree is loaded: QTreeWidget emits itemChanged whenever item data is set,
    // so loading would otherwise run the slot for the new items.
    connect(m_pBacktree, &QTreeWidget::itemChanged, this, &CPlaybackMenuwnd::slot_itemChange);
    connect(m_pCmbRecordType, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CPlaybackMenuwnd::slot_OnChangeType);
    connect(m_pDateTimeEditStart, &QDateTimeEdit::dateChanged, this, &CPlaybackMenuwnd::slot_DataChange);
    connect(m_pDateTimeEditFinish, &QDateTimeEdit::dateChanged, this, &CPlaybackMenuwnd::slot_DataChange);
    WheelNeedsFocus(this);
}

CPlaybackMenuwnd::~CPlaybackMenuwnd()
{
    // The tree's items go with the tree; the list must not outlive them in use.
    m_checkedItems.clear();
}

// Stacks two header buttons, each above its section: the tree, then the query condition. It only
// creates and lays out; contents and connections come later in the constructor. Qt parents own all
// the widgets.
void CPlaybackMenuwnd::BuildForm()
{
    setObjectName(QStringLiteral("CPlaybackMenuwndClass"));
    resize(281, 594);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    m_pBtnDevicetree = new QPushButton(Tr("PlayBack.Device Tree"), this);
    m_pBtnDevicetree->setObjectName(QStringLiteral("btnDevicetree"));
    m_pBtnDevicetree->setFixedHeight(kHeaderHeight);
    layout->addWidget(m_pBtnDevicetree);

    m_pFrameDevicetree = new QFrame(this);
    m_pFrameDevicetree->setObjectName(QStringLiteral("frameDevicetree"));
    m_pFrameDevicetree->setFrameShape(QFrame::StyledPanel);
    m_pFrameDevicetree->setFrameShadow(QFrame::Raised);
    // The tree section takes the height left over, so it grows when the condition section is
    // folded away.
    m_pFrameDevicetree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* treeLayout = new QVBoxLayout(m_pFrameDevicetree);
    treeLayout->setSpacing(6);
    treeLayout->setContentsMargins(11, 11, 11, 11);
    m_pLineSearch = new CSearchEdit(m_pFrameDevicetree);
    m_pLineSearch->setObjectName(QStringLiteral("lineSearch"));
    m_pLineSearch->setMinimumHeight(23);
    treeLayout->addWidget(m_pLineSearch);
    m_pBacktree = new QTreeWidget(m_pFrameDevicetree);
    m_pBacktree->setObjectName(QStringLiteral("Backtree"));
    m_pBacktree->setStyleSheet(QString());
    treeLayout->addWidget(m_pBacktree);
    layout->addWidget(m_pFrameDevicetree);

    m_pBtnQueryCondition = new QPushButton(Tr("PlayBack.Query Condition"), this);
    m_pBtnQueryCondition->setObjectName(QStringLiteral("btnQueryCondition"));
    m_pBtnQueryCondition->setFixedHeight(kHeaderHeight);
    layout->addWidget(m_pBtnQueryCondition);

    m_pFrameQueryCondition = new QFrame(this);
    m_pFrameQueryCondition->setObjectName(QStringLiteral("frameQueryCondition"));
    m_pFrameQueryCondition->setFrameShape(QFrame::StyledPanel);
    m_pFrameQueryCondition->setFrameShadow(QFrame::Raised);
    // The cap keeps the condition section from taking height from the tree. Rows added here must
    // fit into 260 together with margins and spacing.
    m_pFrameQueryCondition->setMaximumHeight(260);
    auto* conditionLayout = new QVBoxLayout(m_pFrameQueryCondition);
    conditionLayout->setSpacing(3);
    // Narrow side margins: the panel is 210 wide and the date-time edits need their whole text.
    conditionLayout->setContentsMargins(6, 11, 6, 2);

    auto* picWnd = new QWidget(m_pFrameQueryCondition);
    picWnd->setObjectName(QStringLiteral("PICWnd"));
    auto* picLayout = new QHBoxLayout(picWnd);
    picLayout->setSpacing(15);
    // No vertical margins: the section's height is capped, and they squeezed the radios.
    picLayout->setContentsMargins(11, 0, 11, 0);
    m_pRdoRecord = new QRadioButton(Tr("PlayBack.Record"), picWnd);
    m_pRdoRecord->setObjectName(QStringLiteral("rdoRecord"));
    m_pRdoPicture = new QRadioButton(Tr("PlayBack.Picture"), picWnd);
    m_pRdoPicture->setObjectName(QStringLiteral("rdoPicture"));
    // The stretches on both sides keep the two radio buttons centred.
    picLayout->addStretch();
    picLayout->addWidget(m_pRdoRecord);
    picLayout->addWidget(m_pRdoPicture);
    picLayout->addStretch();
    conditionLayout->addWidget(picWnd);

    // Puts a label above its field. The label comes in as a reference to the member pointer, so
    // the call also sets the member that the mode and radio code later hides or shows.
    const auto addRow = [&](QLabel*& label, const char* labelName, const char* key, QWidget* field) {
        label = new QLabel(Tr(key), m_pFrameQueryCondition);
        label->setObjectName(QString::fromLatin1(labelName));
        conditionLayout->addWidget(label);
        conditionLayout->addWidget(field);
    };
    m_pCmbRecordType = new QComboBox(m_pFrameQueryCondition);
    m_pCmbRecordType->setObjectName(QStringLiteral("cmbRecordType"));
    m_pCmbRecordType->setIconSize(QSize(kTypeIconSize, kTypeIconSize));
    addRow(m_pLabRecordType, "labRecordType", "PlayBack.Record Type:", m_pCmbRecordType);
    m_pCmbStreamType = new QComboBox(m_pFrameQueryCondition);
    m_pCmbStreamType->setObjectName(QStringLiteral("cmbStreamType"));
    m_pCmbStreamType->setIconSize(QSize(kTypeIconSize, kTypeIconSize));
    addRow(m_pLabStreamType, "labStreamType", "PlayBack.Stream Type:", m_pCmbStreamType);
    m_pDateTimeEditStart = new DefDateTimeEdit(m_pFrameQueryCondition);
    m_pDateTimeEditStart->setObjectName(QStringLiteral("dateTimeEditStart"));
    addRow(m_pLabStartTime, "labStartTime", "PlayBack.Start Time:", m_pDateTimeEditStart);
    m_pDateTimeEditFinish = new DefDateTimeEdit(m_pFrameQueryCondition);
    m_pDateTimeEditFinish->setObjectName(QStringLiteral("dateTimeEditFinish"));
    addRow(m_pLabFinishTime, "labFinishTime", "PlayBack.Finish Time:", m_pDateTimeEditFinish);

    auto* buttons = new QFrame(m_pFrameQueryCondition);
    buttons->setObjectName(QStringLiteral("frame"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setSpacing(0);
    buttonLayout->setContentsMargins(11, 7, 11, 9);
    // Stands left of Search and has a button's size. When it is shown and Results is hidden,
    // Search moves to the right-hand place and the row keeps its width.
    m_pSpacebtn = new QLabel(buttons);
    m_pSpacebtn->setObjectName(QStringLiteral("spacebtn"));
    m_pSpacebtn->setFixedSize(75, 23);
    m_pBtnSearch = FixedButton(buttons, "btnSearch", "PlayBack.Search");
    m_pBtnSearchResults = FixedButton(buttons, "btnSearchResults", "PlayBack.Results");
    buttonLayout->addWidget(m_pSpacebtn);
    buttonLayout->addWidget(m_pBtnSearch);
    buttonLayout->addWidget(m_pBtnSearchResults);
    conditionLayout->addWidget(buttons);
    layout->addWidget(m_pFrameQueryCondition);
}

// Fills both combos for the panel's mode. As the local panel skips some types, an index does not
// name the same type in both modes; slot_OnChangeType therefore goes by the item data.
void CPlaybackMenuwnd::FillRecordTypes()
{
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    QPixmap transparent(kTypeIconSize, kTypeIconSize);
    transparent.fill(Qt::transparent);
    for (const RecordTypeItem& item : kRecordTypes) {
        if (m_nMode == LOCAL_PANEL && !item.local)
            continue;
        // A type without an icon gets a transparent one of the same size, so that its text lines
        // up with the others.
        const QIcon icon = item.icon ? QIcon(skin + QLatin1String(item.icon)) : QIcon(transparent);
        m_pCmbRecordType->addItem(icon, Tr(item.key), item.data);
    }
    // The order counts: slot_btnSearch stores the combo index as the stream type, so main is 0 and
    // sub is 1.
    m_pCmbStreamType->addItem(Tr("PlayBack.Main Stream"));
    m_pCmbStreamType->addItem(Tr("PlayBack.Sub Stream"));
}

// The local panel shows every device, so it inserts on an add and takes a login as an update. The
// device panel shows logged-in devices, so login inserts and logout removes. The remaining
// connections are the same for both, and Qt drops them all when the panel is destroyed.
void CPlaybackMenuwnd::ConnectBroadcasts()
{
    CDeviceBroadcasts* const broadcasts = CDeviceBroadcasts::GetInstance();
    if (m_nMode == LOCAL_PANEL) {
        connect(broadcasts, &CDeviceBroadcasts::sig_AddDevice, this, &CPlaybackMenuwnd::slot_InsertDevice);
        connect(broadcasts, &CDeviceBroadcasts::sig_LoginDevice, this, &CPlaybackMenuwnd::slot_UpDateDevice);
    } else {
        connect(broadcasts, &CDeviceBroadcasts::sig_LoginDevice, this,
                &CPlaybackMenuwnd::slot_insertDeviceToPlaybackDlg);
        connect(broadcasts, &CDeviceBroadcasts::sig_LogoutDevice, this, &CPlaybackMenuwnd::slot_delDeviceToPlaybackDlg);
    }
    connect(broadcasts, &CDeviceBroadcasts::sig_DelDevice, this, &CPlaybackMenuwnd::slot_DelDevice);
    connect(broadcasts, &CDeviceBroadcasts::sig_UpdateDevice, this, &CPlaybackMenuwnd::slot_UpDateDevice);
    connect(broadcasts, &CDeviceBroadcasts::sig_DropDevice, this, &CPlaybackMenuwnd::slot_DropDevice);
    connect(broadcasts, &CDeviceBroadcasts::sig_DelGroupOrg, this, &CPlaybackMenuwnd::slot_DelGroup);
    connect(broadcasts, &CDeviceBroadcasts::sig_EditGroupOrg, this, &CPlaybackMenuwnd::slot_UpDateGroup);
    connect(broadcasts, &CDeviceBroadcasts::sig_AddGroupOrg, this, &CPlaybackMenuwnd::slot_AddGroupOrg);
    connect(broadcasts, &CDeviceBroadcasts::sig_DropGroup, this, &CPlaybackMenuwnd::slot_DropGroup);
}

// Rebuilds the header's style sheet from the folded state. Must be called after each change of
// m_bConditionShown.
void CPlaybackMenuwnd::SetConditionHeaderStyle()
{
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    // Each piece closes the url( that is opened below and ends with a colour or just before one.
    // With the section open this yields url(<skin>/Playback/checkitem.png);color:#ebebeb under
    // style 1. A folded header is dim, but its hover rule still uses the full text colour.
    const QString normal = m_bConditionShown ? QStringLiteral("/Playback/checkitem.png);color:") + m_strTextColor
                                             : QStringLiteral("/Playback/uncheckitem.png);color:") + m_strDimColor;
    const QString hover = m_bConditionShown ? QStringLiteral("/Playback/checkitem_hover.png);color:")
                                            : QStringLiteral("/Playback/uncheckitem_hover.png);color:");
    m_pBtnQueryCondition->setStyleSheet(QStringLiteral("QPushButton{border-image: url(") + skin + normal +
                                        QStringLiteral(";}QPushButton:hover{border-image: url(") + skin + hover +
                                        m_strTextColor + QStringLiteral(";}"));
}

void CPlaybackMenuwnd::rdoRecord_click()
{
    // The stream row comes back only in the device panel; the local panel keeps it hidden.
    if (m_nMode == DEVICE_PANEL) {
        m_pLabStreamType->show();
        m_pCmbStreamType->show();
    }
    m_bPicture = 0;
    // The test makes a repeated click harmless to the code: 14 becomes 4, and a second click
    // leaves 4.
    if (m_nRecordType >= kPictureOffset)
        m_nRecordType -= kPictureOffset;
}

// Counterpart of rdoRecord_click: hides the stream row in both modes and raises the code once, for
// example from 4 to 14.
void CPlaybackMenuwnd::rdoPicture_click()
{
    m_pLabStreamType->hide();
    m_pCmbStreamType->hide();
    m_bPicture = 1;
    if (m_nRecordType < kPictureOffset)
        m_nRecordType += kPictureOffset;
}

// Computes the code afresh from the item and the picture flag: Montion Record has code 2 and gives
// 12 while pictures are selected. An index without an item yields invalid data, which reads as 0
// and ends as All Records.
void CPlaybackMenuwnd::slot_OnChangeType(int index)
{
    m_nRecordType = CodeOfData(m_pCmbRecordType->itemData(index).toInt()) + (m_bPicture ? kPictureOffset : 0);
}

void CPlaybackMenuwnd::btnQueryCondition_click()
{
    // The flag is flipped first, since both the visibility and the header style are taken from it.
    m_bConditionShown = !m_bConditionShown;
    m_pFrameQueryCondition->setVisible(m_bConditionShown);
    SetConditionHeaderStyle();
}

// Serves the date signal of either edit, so changing one day moves the other along. This keeps the
// form within the same-day rule that CheckTimes enforces.
void CPlaybackMenuwnd::slot_DataChange(QDate date)
{
    // Both edits always name the same day; setting an equal date changes nothing and ends here.
    m_pDateTimeEditStart->setDate(date);
    m_pDateTimeEditFinish->setDate(date);
}

void CPlaybackMenuwnd::btnSearchResults_click()
{
    emit sig_ShowSearchResults();
}

// Reached through the queued sig_EnableSearch, so the button is changed on the GUI thread even
// when the request came from another one.
void CPlaybackMenuwnd::slot_EnableSearch(bool enable)
{
    m_pBtnSearch->setEnabled(enable);
}

// Reports progress for the active window while it plays a local file. Other timers of the widget
// and other play states are ignored.
void CPlaybackMenuwnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_nTimerID)
        return;
    CGlobalContext* const context = CGlobalContext::GetInstance();
    const int wndNo = context->m_nActivePlaybackWnd;
    const CPlayWndInfo* const wnd = context->GetPlaybackWndInfo(wndNo);
    if (!wnd || wnd->m_nPlayState != PLAY_LOCAL)
        return;
    // The position is a fraction and is sent in thousandths: 0.25 gives 250. Anything outside 0 to
    // 1000 is sent as 0; a negative value cast to ulong would otherwise become a huge one.
    const int value = int(m_pHandle->GetPlayPos(wndNo) * 1000.0f);
    emit sig_setWndPose(wndNo, ulong(value >= 0 && value <= 1000 ? value : 0), false);
}
