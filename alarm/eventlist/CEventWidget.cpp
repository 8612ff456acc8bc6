#include "CEventWidget.h"

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleButtonDelegate.h"
#include "CInitLanguage.h"
#include "CPortTable.h"
#include "CTurePageWidget.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "GuiThread.h"
#include "SkinStyleSheet.h"
#include "TableChecks.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>
#include <utility>
#include <vector>

namespace {

const char* const kHeaderKeys[CEventWidget::COLUMN_COUNT] = {
    LANG_KEY("Event.Check All"),    LANG_KEY("Event.Occur Time"),     LANG_KEY("Event.Event Type"),
    LANG_KEY("Event.Device Name"),  LANG_KEY("Event.Channel Name"),   LANG_KEY("Event.Handing Preson"),
    LANG_KEY("Event.Handing Time"), LANG_KEY("Event.Handing Remake"), LANG_KEY("Event.Handing Status"),
};

// Shares of the page's width less 10 pixels; together a little over the whole.
constexpr double kWidthShares[CEventWidget::COLUMN_COUNT] = {0.12, 0.15, 0.10, 0.10, 0.09, 0.08, 0.15, 0.12, 0.10};

// The type text of each alarm code from 0; codes past the end and empty entries have none.
const char* const kTypeKeys[] = {
    LANG_KEY("Event.AlarmSensor"),
    LANG_KEY("Event.Motion"),
    LANG_KEY("Event.Shelter"),
    LANG_KEY("Event.Lost"),
    LANG_KEY("Event.DiskFul"),
    LANG_KEY("Event.DiskError"),
    LANG_KEY("Event.SoundDetect"),
    LANG_KEY("Event.Disconnect"),
    LANG_KEY("Event.Analyze"),
    "",
    "",
    LANG_KEY("Event.Face"),
    LANG_KEY("Event.Human"),
};

static_assert(std::size(kTypeKeys) == CEventWidget::kTypeCodes, "a type text for every type code");

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// A shown cell, its text centred. The page keeps every row for the program's life, so a cell
// answers its alignment instead of storing it: each stored role is one more entry in every
// cell's data.
class CentredItem : public QTableWidgetItem
{
public:
    explicit CentredItem(const QString& text)
        : QTableWidgetItem(text)
    {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    QVariant data(int role) const override
    {
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return QTableWidgetItem::data(role);
    }
    QTableWidgetItem* clone() const override { return new CentredItem(*this); }
};

// The occur-time cell, which also answers the row's hidden data from its own members.
class OccurItem : public CentredItem
{
public:
    OccurItem(const QString& text, qint64 key)
        : CentredItem(text)
        , m_key(key)
    {
    }
    QVariant data(int role) const override
    {
        if (role == CEventWidget::ROLE_HANDLED)
            return m_handled;
        if (role == CEventWidget::ROLE_KEY)
            return m_key;
        return CentredItem::data(role);
    }
    void setData(int role, const QVariant& value) override
    {
        if (role == CEventWidget::ROLE_HANDLED || role == CEventWidget::ROLE_KEY) {
            if (role == CEventWidget::ROLE_HANDLED)
                m_handled = value.toBool();
            else
                m_key = value.toLongLong();
            // As a stored role would tell the table's views.
            if (QTableWidget* table = tableWidget()) {
                const QModelIndex index = table->model()->index(row(), column());
                emit table->model()->dataChanged(index, index, {role});
            }
            return;
        }
        CentredItem::setData(role, value);
    }
    QTableWidgetItem* clone() const override { return new OccurItem(*this); }

private:
    bool m_handled = false;
    qint64 m_key = 0;
};

// The text, sharing the storage of the equal text before it: alarms come in bursts from one
// device within one second.
const QString& SharedWithLast(const QString& text, QString& last)
{
    if (text != last)
        last = text;
    return last;
}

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

    // Only changes of a row's tick move the header's box. The table writes the row numbers into
    // the same column on every paint: reacting to those would count every tick again for every
    // row, which stalls a page of thousands of alarms.
    connect(m_pTable->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole))
                    slot_setHeardCheck(topLeft.row(), topLeft.column());
            });
    connect(m_pBtnHandel, &QPushButton::clicked, this, &CEventWidget::slot_btnHandelclick);
    connect(m_pCkbStopRefresh, &QCheckBox::stateChanged, this, &CEventWidget::slot_ckbStopChange);
    connect(m_pHeader, &CCheckBoxHeaderView::sig_HeardCheck, m_pTable, &CPortTable::slot_setAllChecked);
}

CEventWidget::~CEventWidget() = default;

void CEventWidget::BuildForm()
{
    setObjectName(QStringLiteral("CEventWidgetClass"));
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

    m_pTable = new CPortTable(centralWidget);
    m_pTable->setObjectName(QStringLiteral("tableEvent"));
    gridLayout->addWidget(m_pTable, 1, 0);
    m_pPager = new CTurePageWidget(centralWidget);
    m_pPager->setObjectName(QStringLiteral("widget"));
    gridLayout->addWidget(m_pPager, 2, 0);
}

void CEventWidget::SetUpTable()
{
    m_pTable->setColumnCount(COLUMN_COUNT);
    QStringList headers;
    for (const char* key : kHeaderKeys)
        headers << TranslateKey(QLatin1String(key));
    m_pTable->setHorizontalHeaderLabels(headers);
    m_pHeader = new CCheckBoxHeaderView(COL_CHECK, Qt::Horizontal, m_pTable);
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pTable->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTable->EnableRowNumber();
    auto* handleButtons = new CHandleButtonDelegate(m_pTable, COL_OCCUR_TIME, ROLE_HANDLED, QStringLiteral("btndone"));
    m_pTable->setItemDelegateForColumn(COL_STATUS, handleButtons);
    connect(handleButtons, &CHandleButtonDelegate::clicked, this, &CEventWidget::HandleClickedRow);
}

void CEventWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int room = width() - 10;
    for (int column = 0; column < COLUMN_COUNT; ++column)
        m_pTable->setColumnWidth(column, static_cast<int>(room * kWidthShares[column]));
}

void CEventWidget::slot_setHeardCheck(int /*row*/, int column)
{
    if (column == COL_CHECK && !m_fillingRows)
        m_pHeader->SetChecked(ColumnZeroCheckState(m_pTable));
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
    m_listingQueued = false;
    const QList<long> keys = std::exchange(m_arrivingKeys, {});
    AddAlarmRows(keys);
}

void CEventWidget::slot_ckbStopChange(int state)
{
    if (state != Qt::Unchecked)
        return;
    AddAlarmRows(std::exchange(m_waitingKeys, {}));
}

void CEventWidget::AddAlarmRows(const QList<long>& keys)
{
    struct Row
    {
        Alarm_Log_Entry_t entry;
        QString deviceName;
    };
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(keys.size()));
    CGlobalContext* context = CGlobalContext::GetInstance();
    for (long key : keys) {
        Row row{};
        if (!context->FindAlarmLogEntry(static_cast<int>(key), row.entry))
            continue;
        const DeviceRef device(m_pStore->GetDevice(row.entry.nDevId));
        if (!device)
            continue;
        row.deviceName = device->DevName[0] ? tr(FixedText(device->DevName).constData())
                                            : QString::fromUtf8(FixedText(device->Adress));
        rows.push_back(std::move(row));
    }
    if (rows.empty())
        return;

    const int count = static_cast<int>(rows.size());
    m_pTable->model()->insertRows(0, count);
    // Oldest first in `keys`, so the newest alarm ends up on top.
    m_fillingRows = true;
    for (int index = 0; index < count; ++index)
        FillRow(count - 1 - index, rows[static_cast<size_t>(index)].entry, rows[static_cast<size_t>(index)].deviceName);
    m_fillingRows = false;
    // New rows are unticked: the header is worked out once for all of them.
    m_pHeader->SetChecked(ColumnZeroCheckState(m_pTable));

    context->m_nAlarmUnhandled += count;
    context->m_nAlarmTotal += count;
    UpdateCounts();
    m_pPager->UpdatePageInfo();
    if (m_rowAdded)
        m_rowAdded();
}

void CEventWidget::FillRow(int row, const Alarm_Log_Entry_t& entry, const QString& deviceName)
{
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    m_pTable->setItem(row, COL_CHECK, check);
    const QString occurTime = QDateTime::fromSecsSinceEpoch(entry.nAlarmTime).toString(kTimeFormat);
    m_pTable->setItem(row, COL_OCCUR_TIME,
                      new OccurItem(SharedWithLast(occurTime, m_lastOccurTime), static_cast<qint64>(entry.nKey)));
    m_pTable->setItem(row, COL_TYPE, new CentredItem(TypeText(entry.nAlarmType)));
    m_pTable->setItem(row, COL_DEVICE, new CentredItem(SharedWithLast(deviceName, m_lastDeviceName)));
    m_pTable->setItem(row, COL_CHANNEL, new CentredItem(ChannelText(entry.nChannel)));
    m_pTable->setItem(row, COL_HANDLER, new CentredItem(QStringLiteral("N/A")));
    m_pTable->setItem(row, COL_HANDLE_TIME, new CentredItem(QStringLiteral("N/A")));
    auto* remark = new QTableWidgetItem;
    remark->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable);
    m_pTable->setItem(row, COL_REMARK, remark);
}

const QString& CEventWidget::TypeText(int code)
{
    static const QString none;
    if (code >= kTypeCodes || kTypeKeys[code][0] == '\0')
        return none;
    QString& text = m_typeTexts[code];
    if (text.isNull())
        text = TranslateKey(QLatin1String(kTypeKeys[code]));
    return text;
}

const QString& CEventWidget::ChannelText(uint8_t channel)
{
    QString& text = m_channelTexts[channel];
    // The channel byte counts from 0; 255 is shown as channel 256.
    if (text.isNull())
        text = TranslateKey(QStringLiteral("Event.Channel")) + QLatin1Char(' ') + QString::number(int(channel) + 1);
    return text;
}

void CEventWidget::HandleClickedRow(int row)
{
    m_pTable->selectRow(row);
    HandleRow(row);
}

void CEventWidget::slot_btnHandelclick()
{
    for (int row = 0; row < m_pTable->rowCount(); ++row) {
        const QTableWidgetItem* check = m_pTable->item(row, COL_CHECK);
        if (check && check->checkState() == Qt::Checked && m_pTable->item(row, COL_OCCUR_TIME))
            HandleRow(row);
    }
}

void CEventWidget::HandleRow(int row)
{
    QTableWidgetItem* occur = m_pTable->item(row, COL_OCCUR_TIME);
    if (!occur || occur->data(ROLE_HANDLED).toBool())
        return;
    occur->setData(ROLE_HANDLED, true);
    // The row's button is painted from the handled role, on another column.
    m_pTable->update(m_pTable->model()->index(row, COL_STATUS));
    m_pTable->item(row, COL_HANDLER)->setText(m_pStore->m_strUserName);
    m_pTable->item(row, COL_HANDLE_TIME)
        ->setText(QDateTime::currentDateTime().toString(kTimeFormat + QLatin1Char(' ')));
    QTableWidgetItem* remark = m_pTable->item(row, COL_REMARK);
    remark->setFlags(remark->flags() & ~Qt::ItemIsEditable);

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
