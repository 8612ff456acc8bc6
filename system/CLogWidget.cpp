/*
 * Builds the log page's widgets in code, connects them to the class's slots and keeps the filters
 * and the table's columns in step with the chosen log type. The current index of cmbLogType is the
 * state they share: InitTable, SetColumnWidths and slot_cmbLogTypeChanged read it afresh, so
 * headers, widths and visible filters agree. BuildForm must run first, since the later steps use
 * the widgets it creates. A change of log type or a new search empties the table through
 * InitTable, which also sets the widths and updates the pager.
 */
#include "CLogWidget.h"
#include "WheelNeedsFocus.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "DefDateTimeEdit.h"
#include "DeviceRef.h"
#include "DeviceTreeNodes.h"
#include "GuiThread.h"
#include "LogAlarmTypes.h"
#include "SkinStyleSheet.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace {

// A transparent 1 x 24 picture.
QIcon ItemHeightIcon()
{
    QPixmap pixmap(1, 24);
    pixmap.fill(Qt::transparent);
    return QIcon(pixmap);
}

QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(23);
    return label;
}

QComboBox* NewCombo(QWidget* parent, const char* name)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setFixedHeight(23);
    // Has to match the picture from ItemHeightIcon: a smaller icon size would scale it down, and
    // the items would lose the height it gives them.
    combo->setIconSize(QSize(1, 24));
    return combo;
}

QPushButton* NewButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(75, 23);
    return button;
}

DefDateTimeEdit* NewDateTimeEdit(QWidget* parent, const char* name)
{
    auto* edit = new DefDateTimeEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

CLogWidget::CLogWidget(QWidget* parent, CDataCenter* store, const CDeviceBroadcasts* broadcasts)
    : QWidget(parent)
    , m_pStore(store)
    , m_itemIcon(ItemHeightIcon())
{
    ASSERT_GUI_THREAD();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/logsheet.qss"), context->m_strSkinPath));
    BuildForm();
    SetTexts();
    // The range ends with the last second of today, so a search made at 10:00 still covers entries
    // written at 15:00 without touching the field.
    dteLastTime->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    FillCombos();
    // The page opens on the operation log, index 0, which is searched by neither alarm type nor
    // device; slot_cmbLogTypeChanged shows those four widgets once the alarm log is chosen.
    for (QWidget* hidden : std::initializer_list<QWidget*>{cmbAlarm, labAlarm, labDevice, cmbDevice, labDeviceType,
                                                          cmbDeviceType, tabWidget})
        hidden->hide();
    m_nTab = 1;

    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns share the table's width, so a scroll bar would only show when a column's text
    // cannot shrink further; always shown, it sat there with nothing to scroll.
    tableWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableWidget->viewport()->installEventFilter(this);
    TurePageWnd->SetTableView(tableWidget);
    tableWidget->EnableRowNumber();
    InitTable();

    m_exportThread.SetThreadFunc(&CLogWidget::ExportThreadProc, this);
    // Adding the first item moves a combo box from index -1 to 0 and emits this signal, so the
    // connection comes after FillCombos, and InitTable is called directly above.
    connect(cmbLogType, qOverload<int>(&QComboBox::currentIndexChanged), this, &CLogWidget::slot_cmbLogTypeChanged);
    connect(btnSearch, &QPushButton::clicked, this, &CLogWidget::slot_btnSearchClick);
    connect(btnBackup, &QPushButton::clicked, this, &CLogWidget::slot_btnBackup);
    connect(btnClient, &QPushButton::clicked, this, &CLogWidget::slot_tabClick);
    connect(btnDevice, &QPushButton::clicked, this, &CLogWidget::slot_tabClick);
    connect(broadcasts, &CDeviceBroadcasts::sig_AddDevice, this, &CLogWidget::slot_addDevice);
    connect(broadcasts, &CDeviceBroadcasts::sig_DelDevice, this, &CLogWidget::slot_delDevice);
    connect(broadcasts, &CDeviceBroadcasts::sig_UpdateDevice, this, &CLogWidget::slot_UpDateDevice);
    connect(this, &CLogWidget::sig_results, this, &CLogWidget::slot_results, Qt::QueuedConnection);
    WheelNeedsFocus(this);
}

// The body has to wait itself: members are destroyed in reverse order of declaration, so
// m_exportCopy and m_strFile would go before m_exportThread, while the worker still needs them.
CLogWidget::~CLogWidget()
{
    // The worker reads the page's copy of the table and signals the page.
    m_exportThread.wait();
}

void CLogWidget::BuildForm()
{
    setObjectName(QStringLiteral("CLogWidget"));
    // Qt holds back the resize event of a widget that has not been shown, so resizeEvent does not
    // reach SetColumnWidths while tableWidget is still null.
    resize(1000, 600);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    pageLayout->addWidget(centralWidget);

    auto* centralLayout = new QHBoxLayout(centralWidget);
    centralLayout->setSpacing(0);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->addWidget(BuildTabStrip(centralWidget));

    auto* widget_2 = new QWidget(centralWidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto* rightLayout = new QVBoxLayout(widget_2);
    rightLayout->setSpacing(6);
    rightLayout->setContentsMargins(11, 11, 11, 11);
    rightLayout->addWidget(BuildSearchBar(widget_2));
    tableWidget = new CPortTable(widget_2);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    rightLayout->addWidget(tableWidget);
    TurePageWnd = new CTurePageWidget(widget_2);
    TurePageWnd->setObjectName(QStringLiteral("TurePageWnd"));
    rightLayout->addWidget(TurePageWnd);
    centralLayout->addWidget(widget_2);
}

QWidget* CLogWidget::BuildTabStrip(QWidget* parent)
{
    tabWidget = new QWidget(parent);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto* layout = new QVBoxLayout(tabWidget);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    btnClient = new QPushButton(tabWidget);
    btnClient->setObjectName(QStringLiteral("btnClient"));
    btnClient->setCheckable(true);
    btnClient->setChecked(true);
    btnDevice = new QPushButton(tabWidget);
    btnDevice->setObjectName(QStringLiteral("btnDevice"));
    btnDevice->setCheckable(true);
    layout->addWidget(btnClient);
    layout->addWidget(btnDevice);
    layout->addStretch();
    return tabWidget;
}

QWidget* CLogWidget::BuildSearchBar(QWidget* parent)
{
    auto* widget_4 = new QWidget(parent);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    auto* grid = new QGridLayout(widget_4);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    labStartTime = NewLabel(widget_4, "labStartTime");
    dteStartTime = NewDateTimeEdit(widget_4, "dteStartTime");
    labLogType = NewLabel(widget_4, "labLogType");
    cmbLogType = NewCombo(widget_4, "cmbLogType");
    labDeviceType = NewLabel(widget_4, "labDeviceType");
    cmbDeviceType = NewCombo(widget_4, "cmbDeviceType");
    labDevice = NewLabel(widget_4, "labDevice");
    cmbDevice = NewCombo(widget_4, "cmbDevice");
    cmbDevice->setMinimumWidth(100);
    btnSearch = NewButton(widget_4, "btnSearch");
    labLastTime = NewLabel(widget_4, "labLastTime");
    dteLastTime = NewDateTimeEdit(widget_4, "dteLastTime");
    labAlarm = NewLabel(widget_4, "labAlarm");
    cmbAlarm = NewCombo(widget_4, "cmbAlarm");
    btnBackup = NewButton(widget_4, "btnBackup");

    // The eight upper widgets take columns 0 to 7 and the four lower ones 0 to 3, which leaves
    // column 8 free to stretch and 9 for the buttons. A ninth upper widget would land in the
    // stretching column.
    int column = 0;
    for (QWidget* upper : std::initializer_list<QWidget*>{labStartTime, dteStartTime, labLogType, cmbLogType,
                                                         labDeviceType, cmbDeviceType, labDevice, cmbDevice})
        grid->addWidget(upper, 0, column++);
    column = 0;
    for (QWidget* lower : std::initializer_list<QWidget*>{labLastTime, dteLastTime, labAlarm, cmbAlarm})
        grid->addWidget(lower, 1, column++);
    // The buttons keep to the right end, however wide the page.
    grid->setColumnStretch(8, 1);
    grid->addWidget(btnSearch, 0, 9);
    grid->addWidget(btnBackup, 1, 9);
    return widget_4;
}

void CLogWidget::SetTexts()
{
    labStartTime->setText(TranslateKey(QStringLiteral("Log.Start Time:")));
    labLastTime->setText(TranslateKey(QStringLiteral("Log.End Time:")));
    labLogType->setText(TranslateKey(QStringLiteral("Log.Log Type:")));
    labAlarm->setText(TranslateKey(QStringLiteral("Log.Alarm Type:")));
    labDevice->setText(TranslateKey(QStringLiteral("Log.Device:")));
    labDeviceType->setText(TranslateKey(QStringLiteral("Log.Log Type:")));
    btnSearch->setText(TranslateKey(QStringLiteral("Log.Search")));
    btnBackup->setText(TranslateKey(QStringLiteral("Log.Backup")));
}

// Items have to be added through here to get the icon that sets their height. Without data an item
// holds an invalid QVariant, which suits cmbLogType, as that is read by index.
void CLogWidget::AddComboItem(QComboBox* combo, const QString& text, const QVariant& data)
{
    combo->addItem(m_itemIcon, text, data);
}

void CLogWidget::FillCombos()
{
    // The order of these two items is that of LogKind, 0 for OPERATION_LOG and 1 for ALARM_LOG;
    // swapping them would run the wrong search.
    AddComboItem(cmbLogType, TranslateKey(QStringLiteral("Log.Operation Type")));
    AddComboItem(cmbLogType, TranslateKey(QStringLiteral("Log.Alarm Type")));
    for (const LogAlarmType& type : kLogAlarmTypes)
        AddComboItem(cmbAlarm, TranslateKey(QLatin1String(type.key)), type.code);
    for (const char* key : {LANG_KEY("LogInfo.All"), LANG_KEY("LogInfo.SystemManager"),
                            LANG_KEY("LogInfo.ConfigOperation"), LANG_KEY("LogInfo.StorageManager"),
                            LANG_KEY("LogInfo.AlarmEvent"), LANG_KEY("LogInfo.RecordOperation"),
                            LANG_KEY("LogInfo.UserManager"), LANG_KEY("LogInfo.FileAccess")})
        AddComboItem(cmbDeviceType, TranslateKey(QLatin1String(key)));

    // Added first, so it is the entry selected at the start; SearchAlarmLog then passes its 0 as
    // the device id.
    AddComboItem(cmbDevice, TranslateKey(QStringLiteral("Log.All")), 0);
    for (DEVICEINFO* device = m_pStore->GetFirstDevice(); device; device = m_pStore->GetNextDevice()) {
        const DeviceRef held(device);
        AddComboItem(cmbDevice, DeviceText(*held), held->ID);
    }
}

// Compares the ids stored as item data, not the texts, so a renamed device is still found. With
// the first entry holding 0 and devices 7 and 9 after it, id 9 gives index 2 and id 8 gives -1.
int CLogWidget::FindDeviceIndex(long id) const
{
    for (int i = 0; i < cmbDevice->count(); ++i) {
        if (cmbDevice->itemData(i).toLongLong() == id)
            return i;
    }
    return -1;
}

void CLogWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    SetColumnWidths();
}

// Hands the event on in either case, so the viewport still handles its own resize; returning true
// here would swallow it.
bool CLogWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tableWidget->viewport() && event->type() == QEvent::Resize)
        SetColumnWidths();
    return QWidget::eventFilter(watched, event);
}

void CLogWidget::SetColumnWidths()
{
    // The shares are of the room the rows are drawn in: the page's width less its margins, the
    // table's frame and a vertical scroll bar when one shows. Shares of more than that (the page's
    // width less a fixed 18) overran it by a few pixels, and the table scrolled a whole column.
    const int width = tableWidget->viewport()->width();
    if (cmbLogType->currentIndex() == ALARM_LOG) {
        // The cast rounds down, so the columns cannot add up to more than the viewport: at a width
        // of 1003 each gets 200, 1000 in all. The three columns of the other branch get 200, 401
        // and 401.
        for (int column = 0; column < 5; ++column)
            tableWidget->setColumnWidth(column, static_cast<int>(0.2 * width));
    } else {
        tableWidget->setColumnWidth(0, static_cast<int>(0.2 * width));
        tableWidget->setColumnWidth(1, static_cast<int>(0.4 * width));
        tableWidget->setColumnWidth(2, static_cast<int>(0.4 * width));
    }
}

// Leaves an empty table with the headers of the current log type. The constructor, a change of log
// type and each search go through it, so rows of one type do not stay under the headers of the
// other.
void CLogWidget::InitTable()
{
    if (tableWidget->rowCount() > 0) {
        tableWidget->clearContents();
        tableWidget->setRowCount(0);
    }
    // The headers after the first follow the order in which SearchAlarmLog and SearchOperateLog
    // append a row's cells; a change on one side needs the same change on the other.
    QStringList headers;
    if (cmbLogType->currentIndex() == ALARM_LOG)
        headers << TranslateKey(QStringLiteral("Log.No.")) << TranslateKey(QStringLiteral("Log.Device Name"))
                << TranslateKey(QStringLiteral("Log.Channel No")) << TranslateKey(QStringLiteral("Log.Time"))
                << TranslateKey(QStringLiteral("Log.Event Type"));
    else
        headers << TranslateKey(QStringLiteral("Log.No.")) << TranslateKey(QStringLiteral("Log.Time"))
                << TranslateKey(QStringLiteral("Log.Event Type"));
    // The columns must exist first: labels are set only for columns the table has, and
    // SetColumnWidths sizes these same columns.
    tableWidget->setColumnCount(static_cast<int>(headers.size()));
    tableWidget->setHorizontalHeaderLabels(headers);
    SetColumnWidths();
    TurePageWnd->UpdatePageInfo();
}

void CLogWidget::slot_cmbLogTypeChanged(int)
{
    const bool alarms = cmbLogType->currentIndex() == ALARM_LOG;
    for (QWidget* filter : std::initializer_list<QWidget*>{labAlarm, cmbAlarm, labDevice, cmbDevice})
        filter->setVisible(alarms);
    InitTable();
}

void CLogWidget::slot_tabClick()
{
    const int tab = sender() == btnDevice ? 0 : 1;
    if (tab == m_nTab)
        return;
    // Qt has already checked the clicked button, so only the other needs unchecking. From tab 1, a
    // click on btnDevice gives tab 0 and unchecks btnClient; setChecked emits no clicked signal,
    // so the slot does not run again.
    m_nTab = tab;
    (tab == 1 ? btnDevice : btnClient)->setChecked(false);
}
