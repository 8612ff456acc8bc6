/*
 * Builds the alarm linkage page: a source tree, the list of alarm kinds, and a column with the
 * notify, link video and defence time tabs above a save button. The constructor creates all
 * widgets first, fills in a starting state and connects the signals last, so none of this set-up
 * reaches a slot through a signal. The Build functions nest, each returning a widget that its
 * caller places in a layout or tab. The kind list is filled from a slice of kAlarmKindTexts, and
 * each row carries its kind number.
 */
#include "CEventCfg.h"
#include "WheelNeedsFocus.h"

#include "AlarmKindTexts.h"
#include "CAlarmLinkDevice.h"
#include "CDefenceTimeWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CMosaiq.h"
#include "CmbStreamDelegate.h"
#include "ComboboxDelegate.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"
#include "TimeDelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

constexpr int kGridWindows = 75;
constexpr int kFirstShownWindows = 4;
constexpr int kColumnWidth = 210;
constexpr int kHeaderHeight = 45;
const int kRecordSeconds[] = {20, 40, 60, 80, 100, 120};

// The header is a translation key, looked up when the table is built; the width is in pixels.
struct ColumnForm
{
    const char* header;
    int width;
};

// An entry's position is its column index, so the order must agree with the COL_ constants by
// which BuildLinkTable assigns the delegates.
const ColumnForm kLinkColumns[CEventCfg::LINK_COLUMNS] = {
    {LANG_KEY("EventCfg.WindowID"), 100},     {LANG_KEY("EventCfg.Device Name"), 150},
    {LANG_KEY("EventCfg.Channel No"), 100},   {LANG_KEY("EventCfg.Preset point"), 100},
    {LANG_KEY("EventCfg.Stream Type"), 150},  {LANG_KEY("EventCfg.Duration"), 100},
    {LANG_KEY("EventCfg.Opreation"), 100},
};

// Constructing the layout with `on` installs it there, and a widget takes only one layout, so call
// this once per widget. The same margin goes on all four sides; a caller that needs others sets
// them afterwards, as BuildLinkTab does.
template <class Layout>
Layout* NewLayout(QWidget* on, const char* name, int spacing, int margins)
{
    auto* layout = new Layout(on);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins, margins, margins, margins);
    return layout;
}

// The parent may be null for a widget that is handed over later, as the tab pages and the kind
// cells are.
QWidget* NewWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A checkable push button without text, drawn by the page's style sheet.
QPushButton* NewToggle(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(36, 18);
    button->setCheckable(true);
    return button;
}

// The text is translated once, at creation.
QLabel* NewNotifyLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(TranslateKey(QLatin1String(key)), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(23);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Returns a new item each time because the layout it is added to owns and deletes it.
QSpacerItem* Expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CEventCfg::CEventCfg(QWidget* parent, CDataCenter* store)
    : QWidget(parent)
    , m_pStore(store)
{
    ASSERT_GUI_THREAD();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // Set on the page, the sheet also applies to the child widgets created below.
    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/Alarmsheet.qss"), context->m_strSkinPath));
    m_pWorkDevice = std::make_unique<CAlarmLinkDevice>(0, 0, 0);
    BuildForm();
    // A placeholder list until the first source is chosen; nothing is connected yet.
    FillKinds(0, kAlarmKindTextCount);
    // Called directly because the tree's sig_disable, which leads to the same slot, is not
    // connected yet.
    slot_disable();
    m_pTabWidget->setCurrentIndex(0);
    Connect();
    WheelNeedsFocus(this);
}

// Defined here, where CAlarmLinkDevice is a complete type, as a std::unique_ptr to it needs for
// the deletion.
CEventCfg::~CEventCfg() = default;

// Three columns from left to right: the tree and the kind list have a fixed width of 210, and the
// event column takes the rest. At the initial width of 846, less 4 for margins, 4 for spacing and
// 420 for the fixed columns, that leaves 418.
void CEventCfg::BuildForm()
{
    setObjectName(QStringLiteral("CEventCfg"));
    resize(846, 493);
    auto* pageLayout = NewLayout<QHBoxLayout>(this, "horizontalLayout_3", 0, 0);
    QWidget* centralWidget = NewWidget(this, "centralWidget");
    pageLayout->addWidget(centralWidget);
    auto* columns = NewLayout<QHBoxLayout>(centralWidget, "horizontalLayout", 2, 2);

    QWidget* treeColumn = NewWidget(centralWidget, "treewidget");
    treeColumn->setFixedWidth(kColumnWidth);
    auto* treeLayout = NewLayout<QVBoxLayout>(treeColumn, "verticalLayout_5", 0, 0);
    m_pSourceTree = new CLoginDeviceTree(treeColumn, 1);
    m_pSourceTree->setObjectName(QStringLiteral("treeWnd"));
    // Dragging is switched off for this tree alone; the link tab's channel tree keeps its default.
    m_pSourceTree->SetDragEnable(false);
    treeLayout->addWidget(m_pSourceTree);
    columns->addWidget(treeColumn);

    columns->addWidget(BuildListColumn(centralWidget));
    columns->addWidget(BuildEventColumn(centralWidget));
}

// Creates the list empty; the constructor calls FillKinds once the whole form stands.
QWidget* CEventCfg::BuildListColumn(QWidget* parent)
{
    m_pListWnd = NewWidget(parent, "listWnd");
    m_pListWnd->setFixedWidth(kColumnWidth);
    auto* layout = NewLayout<QVBoxLayout>(m_pListWnd, "verticalLayout_2", 0, 0);
    auto* title = new QLabel(TranslateKey("EventCfg.Alarm Event"), m_pListWnd);
    title->setObjectName(QStringLiteral("labAlarmEvent"));
    title->setFixedHeight(kHeaderHeight);
    layout->addWidget(title);
    m_pListWidget = new QListWidget(m_pListWnd);
    m_pListWidget->setObjectName(QStringLiteral("listWidget"));
    layout->addWidget(m_pListWidget);
    return m_pListWnd;
}

// The header and footer have fixed heights of 45 and 50, so a change of the page's height goes to
// the tabs between them.
QWidget* CEventCfg::BuildEventColumn(QWidget* parent)
{
    m_pEventWnd = NewWidget(parent, "eventWnd");
    m_pEventWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = NewLayout<QVBoxLayout>(m_pEventWnd, "verticalLayout_3", 0, 0);

    QWidget* header = NewWidget(m_pEventWnd, "widget_2");
    header->setFixedHeight(kHeaderHeight);
    auto* headerLayout = NewLayout<QHBoxLayout>(header, "horizontalLayout_6", 20, 0);
    // Starts without text; the heading is not set while the form is built.
    m_pLabAlarmType = new QLabel(header);
    m_pLabAlarmType->setObjectName(QStringLiteral("labAlarmType"));
    m_pLabAlarmType->setFixedHeight(kHeaderHeight);
    headerLayout->addWidget(m_pLabAlarmType);
    m_pBtnOpen = NewToggle(header, "btnOpen");
    headerLayout->addWidget(m_pBtnOpen);
    headerLayout->addItem(Expanding());
    layout->addWidget(header);

    m_pTabWidget = new QTabWidget(m_pEventWnd);
    m_pTabWidget->setObjectName(QStringLiteral("tabWidget"));
    // The order of the addTab calls fixes the tab indexes: notify is 0, the one the constructor
    // selects, link video 1 and defence time 2.
    m_pTabWidget->addTab(BuildNotifyTab(), TranslateKey("EventCfg.Notify"));
    m_pTabWidget->addTab(BuildLinkTab(), TranslateKey("EventCfg.Link Video"));
    m_pTabTime = new CDefenceTimeWidget(m_pTabWidget);
    m_pTabTime->setObjectName(QStringLiteral("tabTime"));
    m_pTabWidget->addTab(m_pTabTime, TranslateKey("EventCfg.Defence Time"));
    layout->addWidget(m_pTabWidget);

    QWidget* footer = NewWidget(m_pEventWnd, "widget_7");
    footer->setFixedHeight(50);
    auto* footerLayout = NewLayout<QHBoxLayout>(footer, "horizontalLayout_5", 6, 11);
    footerLayout->addItem(Expanding());
    m_pBtnSave = new QPushButton(TranslateKey("EventCfg.Save"), footer);
    m_pBtnSave->setObjectName(QStringLiteral("btnSave"));
    m_pBtnSave->setFixedSize(75, 23);
    footerLayout->addWidget(m_pBtnSave);
    layout->addWidget(footer);
    return m_pEventWnd;
}

QWidget* CEventCfg::BuildNotifyTab()
{
    // Created without a parent: addTab makes the tab widget its owner.
    QWidget* tab = NewWidget(nullptr, "tabNotify");
    auto* tabLayout = NewLayout<QHBoxLayout>(tab, "horizontalLayout_2", 0, 0);
    QWidget* body = NewWidget(tab, "widget");
    tabLayout->addWidget(body);
    auto* grid = NewLayout<QGridLayout>(body, "gridLayout", 6, 11);
    grid->addWidget(NewNotifyLabel(body, "labEmap", LANG_KEY("EventCfg.Locition Emap:")), 0, 0);
    m_pBtnEmap = NewToggle(body, "btnEmap");
    grid->addWidget(m_pBtnEmap, 0, 1);
    grid->addWidget(NewNotifyLabel(body, "labPicture", LANG_KEY("EventCfg.Capture Picture:")), 1, 0);
    m_pBtnPicture = NewToggle(body, "btnPicture");
    grid->addWidget(m_pBtnPicture, 1, 1);
    grid->addItem(Expanding(), 1, 2);
    grid->addWidget(NewNotifyLabel(body, "labSound", LANG_KEY("EventCfg.Sound:")), 2, 0);
    m_pBtnSound = NewToggle(body, "btnSound");
    grid->addWidget(m_pBtnSound, 2, 1);
    // Takes the spare height below the three rows, which keeps them together at the top, as the
    // spacer in column 2 keeps them to the left.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);
    return tab;
}

// The order of the steps counts: BuildRecordControls adds its widgets to m_pMosaiq and
// BuildLinkTable sets up m_pTable, so each must exist before the call.
QWidget* CEventCfg::BuildLinkTab()
{
    QWidget* tab = NewWidget(nullptr, "tabLinkVideo");
    auto* tabLayout = NewLayout<QVBoxLayout>(tab, "verticalLayout", 0, 0);
    QWidget* body = NewWidget(tab, "widget_4");
    tabLayout->addWidget(body);
    auto* bodyLayout = NewLayout<QHBoxLayout>(body, "horizontalLayout_4", 0, 0);
    // Replaces the even margins from NewLayout with a gap of 9 at the top only.
    bodyLayout->setContentsMargins(0, 9, 0, 0);

    m_pChannelTree = new CLoginDeviceTree(body, 0);
    m_pChannelTree->setObjectName(QStringLiteral("widget_5"));
    m_pChannelTree->setFixedWidth(kColumnWidth);
    bodyLayout->addWidget(m_pChannelTree);

    auto* right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_4"));
    right->setSpacing(6);
    bodyLayout->addLayout(right);
    m_pGridHost = NewWidget(body, "widget_6");
    m_pGridHost->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The stretch of 1 gives spare height to the window grid; the table below stays at 200.
    right->addWidget(m_pGridHost, 1);
    auto* gridLayout = NewLayout<QGridLayout>(m_pGridHost, "gridLayout_2", 2, 0);
    gridLayout->setSizeConstraint(QLayout::SetMaximumSize);
    m_pMosaiq = new CMosaiq(m_pGridHost, WND_TYPE_TOUR, kGridWindows);
    gridLayout->addWidget(m_pMosaiq, 0, 0);
    // The grid is constructed with 75 windows and starts by showing 4. sig_wndNumberChanged is not
    // connected yet, so slot_wndNumberChanged does not run for this.
    m_pMosaiq->SetShowWndNo(kFirstShownWindows);
    BuildRecordControls();

    m_pTable = new QTableWidget(body);
    m_pTable->setObjectName(QStringLiteral("tableWidget"));
    m_pTable->setFixedHeight(200);
    right->addWidget(m_pTable);
    BuildLinkTable();
    return tab;
}

// Sets up columns and delegates only and adds no rows. The column count comes first because header
// labels and widths have no effect on columns that do not exist.
void CEventCfg::BuildLinkTable()
{
    m_pTable->setColumnCount(LINK_COLUMNS);
    QStringList headers;
    for (const ColumnForm& column : kLinkColumns)
        headers << TranslateKey(QLatin1String(column.header));
    m_pTable->setHorizontalHeaderLabels(headers);
    for (int column = 0; column < LINK_COLUMNS; ++column)
        m_pTable->setColumnWidth(column, kLinkColumns[column].width);
    m_pTable->verticalHeader()->hide();
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The delegates get the page as parent because a view does not take ownership of its
    // delegates.
    auto* presets = new ComboboxDelegate(this);
    presets->m_bNone = true;
    m_pTable->setItemDelegateForColumn(COL_PRESET, presets);
    m_pTable->setItemDelegateForColumn(COL_STREAM, new CmbStreamDelegate(this));
    m_pTable->setItemDelegateForColumn(COL_DURATION, new TimeDelegate(this));
}

// Needs m_pMosaiq. Both controls are created as children of the page and then handed to the grid's
// own addWidget.
void CEventCfg::BuildRecordControls()
{
    m_pRecordCheck = new QCheckBox(TranslateKey("EventCfg.Start recording in(S):"), this);
    m_pRecordCheck->setObjectName(QStringLiteral("cbkRecord"));
    m_pRecordTimeCombo = new QComboBox(this);
    m_pRecordTimeCombo->setObjectName(QStringLiteral("cmbRecordTime"));
    // A transparent 1 x 24 icon gives the combo's rows their height.
    QPixmap rowHeight(1, 24);
    // A new pixmap's content is undefined until it is filled.
    rowHeight.fill(Qt::transparent);
    m_pRecordTimeCombo->setIconSize(QSize(1, 24));
    // The seconds are stored as item data as well as text, so the value can be read without
    // parsing. Adding the first entry makes it current, so the combo box starts at 20 before its
    // signal is connected.
    for (int seconds : kRecordSeconds)
        m_pRecordTimeCombo->addItem(QIcon(rowHeight), QString::number(seconds), seconds);
    // Each added widget goes before the earlier ones: the check box stands before the combo box.
    m_pMosaiq->addWidget(m_pRecordTimeCombo);
    m_pMosaiq->addWidget(m_pRecordCheck);
}

// Runs once, after the widgets exist and have their first state; a second call would make each
// slot run twice per signal.
void CEventCfg::Connect()
{
    connect(m_pSourceTree, &CLoginDeviceTree::sig_disable, this, &CEventCfg::slot_disable);
    connect(m_pSourceTree, &CLoginDeviceTree::sig_currentCHNNL, this, &CEventCfg::slot_currentCHNNL);
    connect(m_pListWidget, &QListWidget::currentRowChanged, this, &CEventCfg::slot_currentRowChanged);
    // clicked comes from the user's action and not from setChecked, so code can set the four
    // toggles without running their slots.
    connect(m_pBtnOpen, &QPushButton::clicked, this, &CEventCfg::slot_btnOpenclick);
    connect(m_pBtnEmap, &QPushButton::clicked, this, &CEventCfg::slot_btnEmapclick);
    connect(m_pBtnPicture, &QPushButton::clicked, this, &CEventCfg::slot_btnPictureclick);
    connect(m_pBtnSound, &QPushButton::clicked, this, &CEventCfg::slot_btnSoundclick);
    // Unlike clicked, this signal, the combo box's currentIndexChanged and the table's itemChanged
    // also fire when code changes the value. Code that loads these controls must block their
    // signals if the slots are not meant to run.
    connect(m_pRecordCheck, &QCheckBox::stateChanged, this, &CEventCfg::slot_cbkStatechange);
    connect(m_pRecordTimeCombo, &QComboBox::currentIndexChanged, this, &CEventCfg::slot_cmbcurrentChanged);
    connect(m_pMosaiq, &CMosaiq::sig_wndNumberChanged, this, &CEventCfg::slot_wndNumberChanged);
    connect(m_pBtnSave, &QPushButton::clicked, this, &CEventCfg::slot_btnSaveclick);
    connect(m_pMosaiq, &CMosaiq::sig_DragEvent, this, &CEventCfg::slot_DragEvent);
    connect(m_pMosaiq, &CMosaiq::sig_ChangeWnd, this, &CEventCfg::slot_ChangeWnd);
    connect(m_pTable, &QTableWidget::itemChanged, this, &CEventCfg::slot_itemChange);
    connect(m_pTable, &QTableWidget::currentItemChanged, this, &CEventCfg::slot_currentItemChanged);
}

// Replaces the list with the kinds from index first on; first 6 and count 1 lists ALARM_INPUT
// alone. The range must lie within kAlarmKindTexts, as the ones from AlarmKindsOfChannelType do.
void CEventCfg::FillKinds(int first, int count)
{
    // clear and setCurrentRow would otherwise emit currentRowChanged and run
    // slot_currentRowChanged on a half-filled list. The blocker lasts to the end of the function,
    // so a caller that needs the new row's settings shown must see to it itself.
    const QSignalBlocker quiet(m_pListWidget);
    m_pListWidget->clear();
    for (int index = first; index < first + count; ++index) {
        const AlarmKindText& kind = kAlarmKindTexts[index];
        auto* item = new QListWidgetItem(TranslateKey(QLatin1String(kind.key)), m_pListWidget);
        // The row number does not identify a kind, because the list may start anywhere in the
        // table: row 0 is ALARM_MOTION for a video channel but ALARM_INPUT for an alarm input.
        item->setData(Qt::UserRole, kind.kind);
        // The row's mark that the kind's linkage is on.
        QWidget* cell = NewWidget(nullptr, "kindCell");
        auto* layout = new QHBoxLayout(cell);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 10, 0);
        // Pushes the mark to the right edge of the row, 10 pixels in.
        layout->addItem(Expanding());
        auto* mark = new QPushButton(cell);
        mark->setObjectName(QStringLiteral("btnChoose"));
        mark->setFixedSize(18, 18);
        // Hidden explicitly, so it stays hidden when the list shows the cell around it.
        mark->hide();
        layout->addWidget(mark);
        // The item must already be in the list, which its constructor saw to. The list takes over
        // the cell and deletes it with its row at the next clear.
        m_pListWidget->setItemWidget(item, cell);
    }
    // Selects the first kind while signals are still blocked, so slot_currentRowChanged does not
    // run for it.
    m_pListWidget->setCurrentRow(0);
}
