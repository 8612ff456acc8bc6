/*
 * Lists alarms as table rows and lets the operator mark them handled, keeping the shared counters
 * in step. A key enters through slot_InsertAlarmInfo and goes to m_waitingKeys while the stop box
 * is ticked, otherwise to m_arrivingKeys, which one queued ListArrivingAlarms empties. Both lists
 * end in AddAlarmRows, which looks the keys up, inserts the rows in one go and raises the
 * counters. The row's button and the toolbar button both end in HandleRow. BuildForm has to run
 * before SetUpTable, and both before the signals are connected.
 */
#include "CEventWidget.h"

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleButtonDelegate.h"
#include "CInitLanguage.h"
#include "CRowNumberDelegate.h"
#include "CTurePageWidget.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

// Shares of the page's width less 10 pixels; together a little over the whole.
constexpr double kWidthShares[CEventRowModel::COLUMN_COUNT] = {0.12, 0.15, 0.10, 0.10, 0.09, 0.08, 0.15, 0.12, 0.10};

// The layout that takes the item owns it. Placed between the count label and the stop box, it
// pushes them to opposite ends of the toolbar.
QSpacerItem* Expanding()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CEventWidget::CEventWidget(QWidget* parent, CDataCenter* store, std::function<void()> rowAdded)
    : QWidget(parent)
    , m_pStore(store)
    , m_rowAdded(std::move(rowAdded))
{
    ASSERT_GUI_THREAD();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/logsheet.qss"), context->m_strSkinPath));
    BuildForm();
    m_pBtnHandel->setText(TranslateKey(QStringLiteral("Event.Handel")));
    UpdateCounts();
    m_pPager->SetTableView(m_pTable);
    SetUpTable();
    m_pCkbStopRefresh->setText(TranslateKey(QStringLiteral("Event.Stop Refresh")));

    // Only changes of a row's tick move the header's box.
    connect(m_pRows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                // Qt sends an empty role list when any role may have changed, so it counts as a
                // tick change too.
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    slot_setHeardCheck(topLeft.row(), topLeft.column());
            });
    connect(m_pBtnHandel, &QPushButton::clicked, this, &CEventWidget::slot_btnHandelclick);
    connect(m_pCkbStopRefresh, &QCheckBox::stateChanged, this, &CEventWidget::slot_ckbStopChange);
    connect(m_pHeader, &CCheckBoxHeaderView::sig_HeardCheck, m_pRows, &CEventRowModel::SetAllChecked);
}

// Nothing to release by hand: the widgets and the model are created under Qt parents, and a
// listing still queued is dropped by Qt together with its receiver.
CEventWidget::~CEventWidget() = default;

void CEventWidget::BuildForm()
{
    setObjectName(QStringLiteral("CEventWidgetClass"));
    // The page is still hidden here, so Qt holds the resize event back until it is shown;
    // resizeEvent uses m_pTable, which is made further down.
    resize(800, 600);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* centralWidget = new QWidget(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout->addWidget(centralWidget);

    auto* gridLayout = new QGridLayout(centralWidget);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(9, 9, 9, 9);
    auto* toolbar = new QHBoxLayout;
    toolbar->setObjectName(QStringLiteral("horizontalLayout_7"));
    toolbar->setSpacing(25);
    toolbar->setContentsMargins(10, 10, 10, 10);
    m_pBtnHandel = new QPushButton(centralWidget);
    m_pBtnHandel->setObjectName(QStringLiteral("btnHandel"));
    m_pBtnHandel->setMinimumSize(75, 23);
    toolbar->addWidget(m_pBtnHandel);
    m_pLabHandlenum = new QLabel(centralWidget);
    m_pLabHandlenum->setObjectName(QStringLiteral("labHandlenum"));
    m_pLabHandlenum->setMinimumHeight(23);
    toolbar->addWidget(m_pLabHandlenum);
    toolbar->addItem(Expanding());
    m_pCkbStopRefresh = new QCheckBox(centralWidget);
    m_pCkbStopRefresh->setObjectName(QStringLiteral("ckbStopRefresh"));
    m_pCkbStopRefresh->setMinimumHeight(23);
    toolbar->addWidget(m_pCkbStopRefresh);
    gridLayout->addLayout(toolbar, 0, 0);

    m_pTable = new QTableView(centralWidget);
    m_pTable->setObjectName(QStringLiteral("tableEvent"));
    gridLayout->addWidget(m_pTable, 1, 0);
    m_pPager = new CTurePageWidget(centralWidget);
    m_pPager->setObjectName(QStringLiteral("widget"));
    gridLayout->addWidget(m_pPager, 2, 0);
}

void CEventWidget::SetUpTable()
{
    m_pRows = new CEventRowModel(m_pTable);
    m_pTable->setModel(m_pRows);
    m_pTable->verticalHeader()->hide();
    m_pHeader = new CCheckBoxHeaderView(CEventRowModel::COL_CHECK, Qt::Horizontal, m_pTable);
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tick column shows the row number beside the box.
    m_pTable->setItemDelegateForColumn(CEventRowModel::COL_CHECK, new CRowNumberDelegate(m_pTable));
    auto* handleButtons = new CHandleButtonDelegate(m_pTable, CEventRowModel::COL_OCCUR_TIME,
                                                    CEventRowModel::ROLE_HANDLED, QStringLiteral("btndone"));
    m_pTable->setItemDelegateForColumn(CEventRowModel::COL_STATUS, handleButtons);
    connect(handleButtons, &CHandleButtonDelegate::clicked, this, &CEventWidget::HandleClickedRow);
}

void CEventWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // At a width of 800 the room is 790, so the tick column gets 790 * 0.12 = 94.8, cut to 94
    // pixels.
    const int room = width() - 10;
    for (int column = 0; column < CEventRowModel::COLUMN_COUNT; ++column)
        m_pTable->setColumnWidth(column, static_cast<int>(room * kWidthShares[column]));
}

void CEventWidget::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == CEventRowModel::COL_CHECK)
        m_pHeader->SetChecked(m_pRows->CheckAllState());
}

void CEventWidget::slot_InsertAlarmInfo(long key)
{
    ASSERT_GUI_THREAD();
    switch (m_pCkbStopRefresh->checkState()) {
    case Qt::Checked:
        m_waitingKeys.append(key);
        break;
    case Qt::Unchecked:
        // Listed on the event loop's next turn, together with every alarm queued behind this
        // one: a burst costs the table one insertion and one layout, not one per alarm.
        m_arrivingKeys.append(key);
        // One queued call serves the whole burst: with three keys in the same turn, the first
        // queues the listing and the other two only join m_arrivingKeys.
        if (!m_listingQueued) {
            m_listingQueued = true;
            QMetaObject::invokeMethod(this, &CEventWidget::ListArrivingAlarms, Qt::QueuedConnection);
        }
        break;
    default:
        break;
    }
}

void CEventWidget::ListArrivingAlarms()
{
    // Cleared before the rows are added, so that a key arriving while AddAlarmRows runs queues a
    // listing of its own instead of relying on the one already under way.
    m_listingQueued = false;
    const QList<long> keys = std::exchange(m_arrivingKeys, {});
    AddAlarmRows(keys);
}

void CEventWidget::slot_ckbStopChange(int state)
{
    if (state != Qt::Unchecked)
        return;
    // The member is emptied before the rows are made, so a later tick and untick cannot list the
    // same keys twice. They go in at once, not queued, so alarms that arrive from now on end up
    // above them.
    AddAlarmRows(std::exchange(m_waitingKeys, {}));
}

void CEventWidget::AddAlarmRows(const QList<long>& keys)
{
    std::vector<CEventRowModel::Alarm> alarms;
    alarms.reserve(static_cast<size_t>(keys.size()));
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (long key : keys) {
        Alarm_Log_Entry_t entry{};
        if (!context->FindAlarmLogEntry(static_cast<int>(key), entry))
            continue;
        const DeviceRef device(m_pStore->GetDevice(entry.nDevId));
        if (!device)
            continue;
        // The row takes copies of the entry's values. Entries of the alarm list are recycled under
        // the same key, so reading them again later could show another alarm in this row.
        CEventRowModel::Alarm alarm;
        alarm.key = entry.nKey;
        alarm.channel = entry.nChannel;
        alarm.type = entry.nAlarmType;
        alarm.occur_s = entry.nAlarmTime;
        alarm.deviceName = device->DevName[0] ? tr(FixedText(device->DevName).constData())
                                              : QString::fromUtf8(FixedText(device->Adress));
        alarms.push_back(std::move(alarm));
    }
    // When no key could be resolved, the table, the counters and the callback are all left alone.
    if (alarms.empty())
        return;

    m_pRows->AddOnTop(alarms);
    // New rows are unticked: the header is worked out once for all of them.
    m_pHeader->SetChecked(m_pRows->CheckAllState());

    // Counts the listed alarms, not the keys: four keys of which one is unknown raise both
    // counters by 3.
    const int count = static_cast<int>(alarms.size());
    context->m_nAlarmUnhandled += count;
    context->m_nAlarmTotal += count;
    UpdateCounts();
    m_pPager->UpdatePageInfo();
    // Runs once for the batch, after rows and counters are in place, so the callback finds the new
    // numbers.
    if (m_rowAdded)
        m_rowAdded();
}

void CEventWidget::HandleClickedRow(int row)
{
    m_pTable->selectRow(row);
    HandleRow(row);
}

void CEventWidget::slot_btnHandelclick()
{
    for (int row = 0; row < m_pRows->rowCount(); ++row) {
        if (m_pRows->IsChecked(row))
            HandleRow(row);
    }
}

void CEventWidget::HandleRow(int row)
{
    // The counters move only when the model says the row was still unhandled, so a second click
    // cannot count an alarm twice. With 5 alarms, 2 handled and 3 unhandled, one success gives 3
    // and 2, and the total stays 5.
    if (!m_pRows->Handle(row, m_pStore->m_strUserName, QDateTime::currentSecsSinceEpoch()))
        return;
    CGlobalContext* context = CGlobalContext::GetInstance();
    ++context->m_nAlarmHandled;
    --context->m_nAlarmUnhandled;
    UpdateCounts();
}

void CEventWidget::UpdateCounts()
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    m_pLabHandlenum->setText(
        TranslateKey(QStringLiteral("Event.Total")) + QLatin1Char(' ') + QString::number(context->m_nAlarmTotal) +
        QLatin1Char(' ') + TranslateKey(QStringLiteral("Event.records.")) + QLatin1Char(' ') +
        TranslateKey(QStringLiteral("Event.Handled:")) + QLatin1Char(' ') + QString::number(context->m_nAlarmHandled) +
        QStringLiteral(", ") + TranslateKey(QStringLiteral("Event.Unhandled:")) + QLatin1Char(' ') +
        QString::number(context->m_nAlarmUnhandled));
}
