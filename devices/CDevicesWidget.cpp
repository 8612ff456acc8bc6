/*
 * Shows the stored devices in three tables, local, Danale and Ali, under a toolbar with total and
 * online counters. The constructor builds the widgets, sets up and sizes the tables, fills them
 * from the data center, drops the cloud tabs that the feature mask leaves out, and connects the
 * signals last. updateLocalTableWidgetinfo is the full rebuild: it empties the tables, walks the
 * store once, sorts each device into a table by kind, then writes rows and counters. Rows are
 * found again by the device id kept on the name cell, not by position. The tick boxes in column 0
 * and the header's box follow each other through two slots.
 */
#include "CDevicesWidget.h"

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CIconButton.h"
#include "CInitLanguage.h"
#include "CLoginAli.h"
#include "CLogindanale.h"
#include "CPortTable.h"
#include "ColumnShares.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "FixedText.h"
#include "LoginConnState.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"
#include "TableChecks.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// Zero-based, so it is the ninth column: last but one in the ten-column tables and the very last
// in the nine-column Ali table. Both layouts therefore share this one index.
constexpr int kStatusColumn = 8;

// P2P feature bits of Config.ini that show the cloud tabs.
constexpr int kDanaleTabBit = 0x10;
constexpr int kAliTabBit = 0x20;

// The order here is the column order, and it must match the width fractions and kStatusColumn.
// Operation has to stay last, because the Ali table takes the first kColumns - 1 headers and so
// drops exactly that one.
const char* const kHeaderKeys[CDevicesWidget::kColumns] = {
    LANG_KEY("Device.No."),          LANG_KEY("Device.Name"),        LANG_KEY("Device.IP/Cloud ID"),
    LANG_KEY("Device.Device Model"), LANG_KEY("Device.Device Type"), LANG_KEY("Device.Port"),
    LANG_KEY("Device.MAC/SN"),       LANG_KEY("Device.Group Name"),  LANG_KEY("Device.Online Status"),
    LANG_KEY("Device.Operation"),
};

// Giving the layout its parent in the constructor installs it on the widget, so the widget must
// not have a layout yet.
QVBoxLayout* TightColumn(QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Minimum and maximum size are the same, which fixes the button at width by 23 whatever size
// policy it has.
CIconButton* ToolButton(QWidget* parent, const char* name, int width)
{
    auto* button = new CIconButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(width, 23);
    button->setMaximumSize(width, 23);
    return button;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// `fractions` must hold at least `columns` entries, and `columns` must be greater than
// kStatusColumn, or the write to minimums[8] falls outside the vector. Only the status column gets
// a minimum; the others pass 0 and depend on their fraction alone.
void ResizeTableColumns(QTableWidget* table, const double* fractions, int columns, int areaWidth, int statusWidth)
{
    QVector<int> minimums(columns, 0);
    minimums[kStatusColumn] = statusWidth;
    const QVector<int> widths =
        ColumnShares(QVector<double>(fractions, fractions + columns), minimums, areaWidth);
    for (int column = 0; column < columns; ++column)
        table->setColumnWidth(column, widths[column]);
}

// Adds and removes one row, so the view lays out its rows anew after a rebuild.
void SettleRows(QTableWidget* table)
{
    // With 5 rows, the new row goes in at index 5 and is removed at index 5 again, so no existing
    // row moves and the count ends as it began.
    const int rows = table->rowCount();
    table->insertRow(rows);
    table->removeRow(rows);
}

} // namespace

// One share of the area's width per column, in header order. The largest, 0.15, belongs to MAC/SN
// at index 6.
const double CDevicesWidget::kLocalColumnFractions[kColumns] = {0.10, 0.12, 0.12, 0.07, 0.07,
                                                                0.07, 0.15, 0.09, 0.10, 0.12};
// One entry fewer than the local list, as the Ali table has no Operation column; most of the
// remaining shares are a little larger instead.
const double CDevicesWidget::kAliColumnFractions[kColumns - 1] = {0.11, 0.14, 0.14, 0.09, 0.09, 0.09, 0.15, 0.10, 0.10};

// The order matters. The state icons come first because ResizeColumns measures a status cell with
// one of them, and the tables must exist and have their columns before they are sized or filled.
CDevicesWidget::CDevicesWidget(QWidget* parent)
    : QWidget(parent)
    , m_pContext(CGlobalContext::GetInstance())
{
    ASSERT_GUI_THREAD();
    const QString statePicture = m_pContext->m_strSkinPath + QStringLiteral("/Devices/OnlineState.png");
    for (int half = 0; half < 2; ++half)
        m_stateIcons[half] = QIcon(m_pContext->GetHSlicePixmap(statePicture, 2, half));
    BuildForm();
    SetupTables();
    ResizeColumns();
    setStyleSheet(
        ReadSkinStyleSheet(m_pContext->m_strQssPath + QStringLiteral("/devicessheet.qss"), m_pContext->m_strSkinPath));
    danaSwnd->setCurrentIndex(0);
    AliSwnd->setCurrentIndex(0);
    updateLocalTableWidgetinfo();
    // With a mask of 0x10, the test against 0x20 gives 0 and the Ali tab goes, while the Danale
    // tab stays. removeTab takes the page out of the tab bar without deleting it, so both cloud
    // tables remain valid and a rebuild can still fill them. indexOf finds the page wherever
    // earlier removals have left it.
    if (!(m_pContext->m_nP2PMask & kAliTabBit))
        widgetDevice->removeTab(widgetDevice->indexOf(tab_2));
    if (!(m_pContext->m_nP2PMask & kDanaleTabBit))
        widgetDevice->removeTab(widgetDevice->indexOf(tab));
    btnUpStatus->hide();
    ConnectSignals();
}

CDevicesWidget::~CDevicesWidget() = default;

// `tabwidget` is the plain area around the tab control; ResizeColumns later takes its width as the
// base for the columns of every table.
void CDevicesWidget::BuildForm()
{
    setObjectName(QStringLiteral("CDevicesWidgetClass"));
    resize(905, 572);
    auto* verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));

    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setMinimumSize(75, 23);
    BuildToolbar(centralWidget);
    verticalLayout_2->addWidget(centralWidget);

    tabwidget = new QWidget(this);
    tabwidget->setObjectName(QStringLiteral("tabwidget"));
    BuildTabs(tabwidget);
    verticalLayout_2->addWidget(tabwidget);
}

void CDevicesWidget::BuildToolbar(QWidget* bar)
{
    auto* horizontalLayout = new QHBoxLayout(bar);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Wide enough for the English text beside its icon.
    btnAutoSearch = ToolButton(bar, "btnAutoSearch", 120);
    btnAutoSearch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnAdd = ToolButton(bar, "btnAdd", 75);
    btnDelete = ToolButton(bar, "btnDelete", 75);
    btnImport = ToolButton(bar, "btnImport", 75);
    btnBackup = ToolButton(bar, "btnBackup", 75);
    btnUpStatus = new QPushButton(bar);
    btnUpStatus->setObjectName(QStringLiteral("btnUpStatus"));
    btnUpStatus->setMinimumSize(75, 23);
    btnUpStatus->setMaximumSize(75, 23);
    btnUpStatus->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);

    const struct
    {
        CIconButton* button;
        const char* key;
        const char* picture;
    } tools[] = {
        {btnAutoSearch, LANG_KEY("Device.AutoSearch"), "/Devices/Search.png"},
        {btnAdd, LANG_KEY("Device.Add"), "/Devices/Add.png"},
        {btnDelete, LANG_KEY("Device.Delete"), "/Devices/Delete.png"},
        {btnImport, LANG_KEY("Device.Import"), "/Devices/Import.png"},
        {btnBackup, LANG_KEY("Device.Backup"), "/Devices/export.png"},
    };
    // The array order is the order of the buttons from left to right.
    for (const auto& tool : tools) {
        tool.button->setText(TranslateKey(QLatin1String(tool.key)));
        // The button shows its strip's slice for the skin, and the lit slices under the pointer.
        tool.button->SetImage(m_pContext->m_strSkinPath + QLatin1String(tool.picture));
        horizontalLayout->addWidget(tool.button);
    }
    btnUpStatus->setText(TranslateKey(QStringLiteral("Device.Refresh")));
    // A plain QPushButton does not switch strip slices as CIconButton does, so one resting slice
    // that suits the skin is cut out here and kept as its icon.
    const int slice = m_pContext->m_nStyle == 1 ? CIconButton::RestDark : CIconButton::RestLight;
    btnUpStatus->setIcon(QIcon(m_pContext->GetHSlicePixmap(
        m_pContext->m_strSkinPath + QStringLiteral("/Devices/Refresh.png"), CIconButton::StripParts, slice)));
    horizontalLayout->addWidget(btnUpStatus);
    // The expanding spacer takes up the spare width, which keeps the buttons at the left and the
    // counters at the right edge.
    horizontalLayout->addSpacerItem(new QSpacerItem(418, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    AllCDevices = NamedLabel(bar, "AllCDevices", TranslateKey(QStringLiteral("Device.All CDevices:")));
    numAllCDevices = NamedLabel(bar, "numAllCDevices", QStringLiteral("0"));
    OnlineCDevices = NamedLabel(bar, "OnlineCDevices", TranslateKey(QStringLiteral("Device.Online CDevices:")));
    numOnlineCDevices = NamedLabel(bar, "numOnlineCDevices", QStringLiteral("0"));
    for (QLabel* label : {AllCDevices, numAllCDevices, OnlineCDevices, numOnlineCDevices})
        horizontalLayout->addWidget(label);
}

void CDevicesWidget::BuildTabs(QWidget* area)
{
    auto* gridLayout_2 = new QGridLayout(area);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(0);
    gridLayout_2->setContentsMargins(0, 0, 0, 0);
    widgetDevice = new QTabWidget(area);
    widgetDevice->setObjectName(QStringLiteral("widgetDevice"));
    widgetDevice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    gridLayout_2->addWidget(widgetDevice, 0, 0);

    // Created without a parent; addTab below hands the page to the tab control, which then owns
    // it.
    AllDevice = new QWidget;
    AllDevice->setObjectName(QStringLiteral("AllDevice"));
    tableAll = new CPortTable(AllDevice);
    tableAll->setObjectName(QStringLiteral("tableAll"));
    tableAll->setColumnCount(kColumns);
    TightColumn(AllDevice)->addWidget(tableAll);

    // The login panels also start without a parent and get one when BuildCloudTab puts them into
    // the login page's layout.
    LoginDanale = new CLogindanale;
    // The call fills danaSwnd and tableDana through the pointers it is given, so neither member
    // may be used before it returns.
    tab = BuildCloudTab("tab", &danaSwnd, LoginDanale, &tableDana, "tableDana", kColumns);
    danaSwnd->setObjectName(QStringLiteral("danaSwnd"));
    LoginAli = new CLoginAli;
    tab_2 = BuildCloudTab("tab_2", &AliSwnd, LoginAli, &tableAli, "tableAli", kColumns - 1);
    AliSwnd->setObjectName(QStringLiteral("AliSwnd"));

    widgetDevice->addTab(AllDevice, TranslateKey(QStringLiteral("Device.All Device")));
    widgetDevice->addTab(tab, TranslateKey(QStringLiteral("Device.Danale")));
    widgetDevice->addTab(tab_2, TranslateKey(QStringLiteral("Device.Ali Cloud")));
    widgetDevice->setCurrentIndex(0);
}

// Builds one cloud tab as a stack of two pages and returns the page without a parent, for the
// caller to add to the tab control. `stack` and `table` are outputs and must not be null. The page
// order is a rule: index 0 is the login, which the constructor selects at the start, and index 1
// the table.
QWidget* CDevicesWidget::BuildCloudTab(const char* name, QStackedWidget** stack, QWidget* panel, CPortTable** table,
                                       const char* tableName, int columns)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    *stack = new QStackedWidget(page);
    TightColumn(page)->addWidget(*stack);

    // Page 0: the account's login panel in the middle.
    auto* loginPage = new QWidget;
    auto* loginColumn = new QVBoxLayout(loginPage);
    loginColumn->addSpacerItem(new QSpacerItem(20, 57, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* loginRow = new QHBoxLayout;
    loginRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    loginRow->addWidget(panel);
    loginRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    loginColumn->addLayout(loginRow);
    loginColumn->addSpacerItem(new QSpacerItem(20, 56, QSizePolicy::Minimum, QSizePolicy::Expanding));
    (*stack)->addWidget(loginPage);

    // Page 1: the account's devices.
    auto* tablePage = new QWidget;
    *table = new CPortTable(tablePage);
    (*table)->setObjectName(QLatin1String(tableName));
    (*table)->setColumnCount(columns);
    TightColumn(tablePage)->addWidget(*table);
    (*stack)->addWidget(tablePage);
    return page;
}

// The tables need their column counts from BuildTabs before this runs, since
// setHorizontalHeaderLabels labels only columns that exist.
void CDevicesWidget::SetupTables()
{
    QStringList headers;
    for (const char* key : kHeaderKeys)
        headers << TranslateKey(QLatin1String(key));
    tableAll->setHorizontalHeaderLabels(headers);
    tableDana->setHorizontalHeaderLabels(headers);
    tableAli->setHorizontalHeaderLabels(headers.mid(0, kColumns - 1));
    for (CPortTable* table : {tableAll, tableDana, tableAli}) {
        table->setAlternatingRowColors(true);
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->setSelectionMode(QAbstractItemView::SingleSelection);
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table->horizontalHeader()->setHighlightSections(false);
    }

    // The loop above set up the table's default header, which setHorizontalHeader replaces. That
    // is why setHighlightSections is repeated for this one.
    m_pHeader = new CCheckBoxHeaderView(0, Qt::Horizontal, tableAll);
    m_pHeader->setSortIndicator(0, Qt::AscendingOrder);
    m_pHeader->setSortIndicatorShown(true);
    m_pHeader->setSectionsClickable(true);
    m_pHeader->setHighlightSections(false);
    // Column 0, which holds the tick boxes, and column 9, Operation, are left out.
    m_pHeader->m_sortColumns = {1, 2, 3, 4, 5, 6, 7, 8};
    connect(m_pHeader, &CCheckBoxHeaderView::sig_HeardCheck, this, &CDevicesWidget::slot_HeardCheck);
    connect(m_pHeader, &QHeaderView::sectionClicked, tableAll, qOverload<int>(&CPortTable::sortByColumn));
    tableAll->setHorizontalHeader(m_pHeader);
    tableAll->EnableRowNumber();
}

void CDevicesWidget::ConnectSignals()
{
    connect(btnAutoSearch, &QPushButton::clicked, this, &CDevicesWidget::btnAutoSearch_click);
    connect(btnAdd, &QPushButton::clicked, this, &CDevicesWidget::btnAdd_click);
    connect(btnDelete, &QPushButton::clicked, this, &CDevicesWidget::btnCheckDelete_click);
    connect(btnBackup, &QPushButton::clicked, this, &CDevicesWidget::btnBackup_click);
    connect(btnImport, &QPushButton::clicked, this, &CDevicesWidget::btnImport_click);
    connect(btnUpStatus, &QPushButton::clicked, this, &CDevicesWidget::btnUpStatus_click);
    connect(m_pHeader, &CCheckBoxHeaderView::sig_HeardCheck, tableAll, &CPortTable::slot_setAllChecked);
    // Reports changes in any column; the slot itself ignores all but column 0.
    connect(tableAll, &QTableWidget::cellChanged, this, &CDevicesWidget::slot_setHeardCheck);
    // Without a main window these connections are left out, and the page then changes only through
    // its own buttons, login panels and direct calls.
    if (FatherTabWidget* window = FatherTabWidget::Instance()) {
        connect(window, &FatherTabWidget::sig_AddDevice, this, &CDevicesWidget::slot_AddDevice);
        connect(window, &FatherTabWidget::sig_DelDevice, this, &CDevicesWidget::slot_DelDevice);
        connect(window, &FatherTabWidget::sig_UpdateDevice, this, &CDevicesWidget::slot_UpdateDevice);
        // A removed group calls for a full rebuild, because the rebuild drops the devices whose
        // group the store can no longer find.
        connect(window, &FatherTabWidget::sig_DelGroupOrg, this, &CDevicesWidget::updateLocalTableWidgetinfo);
        connect(window, &FatherTabWidget::sig_LoginDevice, this, &CDevicesWidget::slot_LonginDevice);
        connect(window, &FatherTabWidget::sig_LogoutDevice, this, &CDevicesWidget::slot_LongoutDevice);
        connect(window, &FatherTabWidget::sig_EditGroupOrg, this, &CDevicesWidget::slot_EditGroupOrg);
        connect(window, &FatherTabWidget::sig_DevStutasResult, this, &CDevicesWidget::slot_DevStutasResult);
    }
    connect(LoginDanale, &CLogindanale::sig_LoginSuccess, this, &CDevicesWidget::slot_LoginSuccess);
    connect(LoginDanale, &CLogindanale::sig_updataTable, this, &CDevicesWidget::updateLocalTableWidgetinfo);
    connect(LoginAli, &CLoginAli::sig_LoginSuccess, this, &CDevicesWidget::slot_LoginAliSuccess);
}

void CDevicesWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ResizeColumns();
}

// The width comes from the area shared by the tabs, not from each table, since a table on a hidden
// page may not have been laid out yet. The constructor's call works with a provisional width, and
// resizeEvent corrects it.
void CDevicesWidget::ResizeColumns()
{
    const int areaWidth = tabwidget->width();
    const int statusWidth = StatusColumnWidth();
    ResizeTableColumns(tableAll, kLocalColumnFractions, kColumns, areaWidth, statusWidth);
    ResizeTableColumns(tableDana, kLocalColumnFractions, kColumns, areaWidth, statusWidth);
    ResizeTableColumns(tableAli, kAliColumnFractions, kColumns - 1, areaWidth, statusWidth);
}

// Measures every state up to and including kConnCountsOutOfRange, each with login handle 0 and 1,
// and returns the widest result. The column then fits each local status text, and a change of
// state never needs a new width. A state numbered above that bound would not be measured.
int CDevicesWidget::StatusColumnWidth() const
{
    // As the table's delegate measures a status cell: its picture and text with the margins.
    QStyleOptionViewItem option;
    option.initFrom(tableAll);
    option.widget = tableAll;
    option.font = tableAll->font();
    option.fontMetrics = tableAll->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasDecoration;
    option.icon = m_stateIcons[0];
    const int small = tableAll->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tableAll);
    // actualSize never returns more than the size asked for, so a large picture counts as a small
    // icon, while a smaller one keeps its own size.
    option.decorationSize = option.icon.actualSize(QSize(small, small));
    option.displayAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
    int widest = 0;
    for (int state = 0; state <= kConnCountsOutOfRange; ++state) {
        for (int loginHandle : {0, 1}) {
            option.text = TranslateKey(QLatin1String(DeviceRowStatus(DeviceTableKind::Local, state, loginHandle).textKey));
            widest = qMax(widest,
                          tableAll->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), tableAll).width());
        }
    }
    return widest;
}

// Resets the total but not the online counter; updateLocalTableWidgetinfo brings both up to date
// with WriteCounters at its end.
void CDevicesWidget::ClearTables()
{
    for (CPortTable* table : {tableAll, tableDana, tableAli}) {
        if (table->rowCount() > 0) {
            table->clearContents();
            table->setRowCount(0);
        }
    }
    numAllCDevices->setText(QString::number(tableAll->rowCount()));
}

// Works in two passes: the store is walked into three lists first, then the rows are written,
// because the row counts have to be known before any row is filled. Ticks and the current
// selection do not survive, as all rows are made anew.
void CDevicesWidget::updateLocalTableWidgetinfo()
{
    ASSERT_GUI_THREAD();
    ClearTables();
    struct ListedDevice
    {
        DeviceRef device;
        QString groupName;
    };
    // The lists hold each DeviceRef until the function returns, so the device pointers passed to
    // the row writers below stay covered by a live reference object.
    std::vector<ListedDevice> local;
    std::vector<ListedDevice> dana;
    std::vector<ListedDevice> ali;
    CDataCenter* store = CDataCenter::GetInstance();
    // The store's walk is per thread, so the device-login module's own walk does not move ours.
    for (DEVICEINFO* next = store->GetFirstDevice(); next; next = store->GetNextDevice()) {
        DeviceRef device(next);
        ORGINFO org;
        // A device whose group cannot be read is left out of every list. It gets no row and is
        // missing from the total, which counts rows.
        if (store->GetOrg(device->OrgID, &org) != 0)
            continue;
        const DeviceTableKind kind = TableKindOf(device->bIp);
        // Any kind other than Danale or Ali falls through to the local list, so no device is lost
        // for having an unexpected kind.
        std::vector<ListedDevice>& list =
            kind == DeviceTableKind::Danale ? dana : kind == DeviceTableKind::Ali ? ali : local;
        // `device` is moved from here and must not be used afterwards in this round of the loop.
        list.push_back({std::move(device), QString::fromUtf8(FixedText(org.OrgName))});
    }
    // The header's state follows from the rows once they all stand, instead of after each one.
    const bool blocked = tableAll->blockSignals(true);
    // Each added row makes the view place every row's buttons again: the rows come in one go.
    tableAll->setRowCount(static_cast<int>(local.size()));
    // With 3 local, 2 Danale and 1 Ali device, the tables get 3, 2 and 1 rows, and the loops below
    // fill rows 0 to 2, 0 to 1 and 0.
    tableDana->setRowCount(static_cast<int>(dana.size()));
    tableAli->setRowCount(static_cast<int>(ali.size()));
    for (size_t row = 0; row < local.size(); ++row)
        InsertLocalDeviceRow(static_cast<int>(row), local[row].device.get(), local[row].groupName);
    for (size_t row = 0; row < dana.size(); ++row)
        InsertDanaDeviceRow(static_cast<int>(row), dana[row].device.get(), dana[row].groupName);
    for (size_t row = 0; row < ali.size(); ++row)
        InsertAliDeviceRow(static_cast<int>(row), ali[row].device.get(), ali[row].groupName);
    // Puts back the earlier state rather than plain false, so signals that a caller had already
    // blocked stay blocked.
    tableAll->blockSignals(blocked);
    // The blocked signals kept cellChanged from reaching this slot, so it is called once by hand.
    // Column 0 passes its check, and the row is ignored.
    slot_setHeardCheck(0, 0);
    for (CPortTable* table : {tableAll, tableDana, tableAli})
        SettleRows(table);
    WriteCounters();
}

// Copies the header's box to each row. Every box that really changes emits cellChanged, which
// leads back to slot_setHeardCheck and works out the header's state again from the rows. Rows
// without an item in column 0 are skipped.
void CDevicesWidget::slot_HeardCheck(bool checked)
{
    for (int row = 0; row < tableAll->rowCount(); ++row) {
        if (QTableWidgetItem* first = tableAll->item(row, 0))
            first->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

// The opposite direction: the header's state is derived from all the rows, not just the changed
// one. Text written to other columns returns early and costs no scan.
void CDevicesWidget::slot_setHeardCheck(int /*row*/, int column)
{
    if (column != 0)
        return;
    m_pHeader->SetChecked(ColumnZeroCheckState(tableAll));
}

// The id sits on the name cell, column 1, under Qt::WhatsThisRole, so it moves with the row when
// the table is sorted. A row out of range or without a name item gives 0, as does an item that
// carries no id; callers should read 0 as no device.
long CDevicesWidget::RowDeviceId(const QTableWidget* table, int row)
{
    const QTableWidgetItem* nameItem = table->item(row, 1);
    return nameItem ? static_cast<long>(nameItem->data(Qt::WhatsThisRole).toLongLong()) : 0;
}

// Scans from the top and returns the first match, or -1 if there is none. Row numbers change with
// sorting and rebuilds, so look the row up again instead of keeping the result. An id of 0 would
// match a name cell that carries no id.
int CDevicesWidget::FindRow(const QTableWidget* table, long devId)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* nameItem = table->item(row, 1);
        if (nameItem && nameItem->data(Qt::WhatsThisRole).toLongLong() == devId)
            return row;
    }
    return -1;
}

int CDevicesWidget::FindLocalRow(long devId) const
{
    return FindRow(tableAll, devId);
}

int CDevicesWidget::FindDanaRow(long devId) const
{
    return FindRow(tableDana, devId);
}

int CDevicesWidget::FindAliRow(long devId) const
{
    return FindRow(tableAli, devId);
}

// The total is the number of rows in the local table alone, so Danale and Ali devices do not raise
// it. Call this after the rows have been added or removed.
void CDevicesWidget::WriteCounters()
{
    numAllCDevices->setText(QString::number(tableAll->rowCount()));
    WriteOnlineCounter();
}

// Counts afresh on each call instead of adding or subtracting one, so a repeated or lost state
// report cannot make the number drift.
void CDevicesWidget::WriteOnlineCounter()
{
    numOnlineCDevices->setText(QString::number(CountOnlineDevices()));
}

// The button is disabled once the refresh has been asked for, so further clicks cannot start
// another one while it stays that way.
void CDevicesWidget::btnUpStatus_click()
{
    CDeviceHandle::GetInstance()->RefreshCloudDeviceState(false);
    btnUpStatus->setEnabled(false);
}
