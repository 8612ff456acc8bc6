/*
 * Holds the alarm events as rows of a Qt table model, the newest on top. Records are appended to a
 * vector and read from its end, so a record's position in the vector, its slot, never changes
 * while its row number grows with each arrival; remarks are kept by slot for that reason. Device
 * and user names are stored once in a shared list, and the records carry indexes into it. Views
 * read through data and edit check marks and remarks through setData, while the owner adds alarms,
 * marks them handled and checks all rows at once. A running count of checked rows must be kept in
 * step by every change of a check mark.
 */
#include "CEventRowModel.h"

#include "CInitLanguage.h"
#include "GuiThread.h"

#include <QDateTime>

#include <iterator>

namespace {

// In the order of the column enumeration, since the constructor and headerData use the column
// number as the index.
const char* const kHeaderKeys[CEventRowModel::COLUMN_COUNT] = {
    LANG_KEY("Event.Check All"),    LANG_KEY("Event.Occur Time"),     LANG_KEY("Event.Event Type"),
    LANG_KEY("Event.Device Name"),  LANG_KEY("Event.Channel Name"),   LANG_KEY("Event.Handing Preson"),
    LANG_KEY("Event.Handing Time"), LANG_KEY("Event.Handing Remake"), LANG_KEY("Event.Handing Status"),
};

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

// The array takes its size from its entries, so adding a type text without raising kTypeCodes, or
// the reverse, stops the build instead of letting Text read past the end.
static_assert(std::size(kTypeKeys) == CEventRowModel::kTypeCodes, "a type text for every type code");

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// The handling time ends with a blank, the occur time does not.
const QString kHandleTimeFormat = kTimeFormat + QLatin1Char(' ');
const QString kNotHandled = QStringLiteral("N/A");

// Takes seconds since the epoch and shows them in the computer's local time zone.
QString LocalTimeText(int64_t time_s, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(time_s).toString(format);
}

} // namespace

// All fixed texts are translated once here, so painting a cell costs no lookup. A language chosen
// later does not change the texts of an existing model.
CEventRowModel::CEventRowModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    ASSERT_GUI_THREAD();
    for (int column = 0; column < COLUMN_COUNT; ++column)
        m_headers[column] = TranslateKey(QLatin1String(kHeaderKeys[column]));
    for (int code = 0; code < kTypeCodes; ++code) {
        // Codes with an empty key keep an empty text and are not sent to the translation.
        if (kTypeKeys[code][0] != '\0')
            m_typeTexts[code] = TranslateKey(QLatin1String(kTypeKeys[code]));
    }
    m_channelWord = TranslateKey(QStringLiteral("Event.Channel"));
}

CEventRowModel::~CEventRowModel() = default;

// A valid parent is a cell of this table, and cells have no children; Qt asks table models to
// answer 0 then.
int CEventRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CEventRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

// Turns a row into a position in m_rows: with 5 records, row 0 is slot 4 and row 4 is slot 0. The
// row must lie in range, as the unsigned subtraction would wrap round otherwise.
size_t CEventRowModel::Slot(int row) const
{
    return m_rows.size() - 1 - static_cast<size_t>(row);
}

const CEventRowModel::Row& CEventRowModel::RowAt(int row) const
{
    return m_rows[Slot(row)];
}

CEventRowModel::Row& CEventRowModel::RowAt(int row)
{
    return m_rows[Slot(row)];
}

// The slot is passed along with the record because remarks are not part of it. Columns without a
// text of their own, such as the check column, end up in the default branch.
QString CEventRowModel::Text(const Row& record, size_t slot, int column) const
{
    switch (column) {
    case COL_OCCUR_TIME:
        return LocalTimeText(record.occur_s, kTimeFormat);
    case COL_TYPE:
        // The code comes from the alarm unchecked, so it is compared with the table's size before
        // it is used as an index.
        return record.type < kTypeCodes ? m_typeTexts[record.type] : QString();
    case COL_DEVICE:
        return m_names[record.device];
    case COL_CHANNEL:
        // The channel byte counts from 0; 255 is shown as channel 256.
        return m_channelWord + QLatin1Char(' ') + QString::number(int(record.channel) + 1);
    case COL_HANDLER:
        return record.handled ? m_names[record.handler] : kNotHandled;
    case COL_HANDLE_TIME:
        return record.handled ? LocalTimeText(record.handled_s, kHandleTimeFormat) : kNotHandled;
    case COL_REMARK:
        // A record without an entry gives an empty string.
        return m_remarks.value(slot);
    default:
        return {};
    }
}

QVariant CEventRowModel::data(const QModelIndex& index, int role) const
{
    // Rejects invalid indexes, those of other models and those out of range, which Slot depends
    // on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const size_t slot = Slot(index.row());
    const Row& record = m_rows[slot];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Text(record, slot, column);
    case Qt::CheckStateRole:
        // Other columns return no value at all, because a view draws a check box wherever it gets
        // a check state.
        if (column == COL_CHECK)
            return record.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (column >= COL_OCCUR_TIME && column <= COL_HANDLE_TIME)
            return int(Qt::AlignCenter);
        return {};
    // This role and the next describe the whole row but are answered only in the occur time
    // column, so callers have to ask with an index of that column.
    case ROLE_HANDLED:
        if (column == COL_OCCUR_TIME)
            return record.handled;
        return {};
    case ROLE_KEY:
        if (column == COL_OCCUR_TIME)
            return qint64(record.key);
        return {};
    default:
        return {};
    }
}

// Accepts a check state in the check column and text in the remark column of an unhandled row.
// Everything else returns false and changes nothing.
bool CEventRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const size_t slot = Slot(index.row());
    Row& record = m_rows[slot];
    if (index.column() == COL_CHECK && role == Qt::CheckStateRole) {
        const bool checked = value.toInt() == Qt::Checked;
        // The count moves only on a real change. Setting a checked row to checked again would
        // otherwise count it twice and falsify CheckAllState.
        if (checked != record.checked) {
            record.checked = checked;
            m_checkedRows += checked ? 1 : -1;
        }
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    // Handled is tested here too, since flags only tells views what to offer and does not stop a
    // direct call.
    if (index.column() == COL_REMARK && role == Qt::EditRole && !record.handled) {
        const QString remark = value.toString();
        // Only remarks with text take up an entry; clearing one removes it, and reading it then
        // gives an empty string again.
        if (remark.isEmpty())
            m_remarks.remove(slot);
        else
            m_remarks.insert(slot, remark);
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    return false;
}

Qt::ItemFlags CEventRowModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    switch (index.column()) {
    case COL_CHECK:
        return shown | Qt::ItemIsUserCheckable;
    case COL_REMARK:
        // The remark is frozen once the row is handled.
        return RowAt(index.row()).handled ? shown : shown | Qt::ItemIsEditable;
    default:
        return shown;
    }
}

QVariant CEventRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < COLUMN_COUNT)
        return m_headers[section];
    // Leaves the vertical header and the other roles to Qt, which numbers the rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Returns the index of a name and adds it on first use: with only "Gate" stored, "Yard" gets index
// 1 and "Gate" keeps 0. Names are never removed here, so indexes held by records stay valid.
// Devices and users share the list.
uint32_t CEventRowModel::NameIndex(const QString& name)
{
    const auto found = m_nameIndexes.constFind(name);
    if (found != m_nameIndexes.constEnd())
        return found.value();
    const auto index = static_cast<uint32_t>(m_names.size());
    m_names.push_back(name);
    m_nameIndexes.insert(name, index);
    return index;
}

// Expects the alarms with the oldest first, as the last one ends up in row 0. With 3 rows present,
// adding A and B puts B in row 0 and A in row 1, and the former row 0 becomes row 2.
void CEventRowModel::AddOnTop(const std::vector<Alarm>& alarms)
{
    // An empty batch would announce the row range 0 to -1, which Qt does not accept.
    if (alarms.empty())
        return;
    beginInsertRows({}, 0, static_cast<int>(alarms.size()) - 1);
    for (const Alarm& alarm : alarms) {
        // Value-initialised, so a new row is neither checked nor handled and the count of checked
        // rows stays right.
        Row record{};
        record.occur_s = alarm.occur_s;
        record.key = alarm.key;
        record.device = NameIndex(alarm.deviceName);
        record.channel = alarm.channel;
        record.type = alarm.type;
        m_rows.push_back(record);
    }
    endInsertRows();
}

// Like the other calls that take a row number, this does not check it: the row must be from 0 to
// rowCount() - 1.
int32_t CEventRowModel::Key(int row) const
{
    return RowAt(row).key;
}

bool CEventRowModel::IsHandled(int row) const
{
    return RowAt(row).handled;
}

bool CEventRowModel::IsChecked(int row) const
{
    return RowAt(row).checked;
}

// The first handling stands: a second call returns false and keeps the user and time already
// stored.
bool CEventRowModel::Handle(int row, const QString& user, int64_t handled_s)
{
    Row& record = RowAt(row);
    if (record.handled)
        return false;
    record.handled = true;
    record.handled_s = handled_s;
    record.handler = NameIndex(user);
    // The range starts at the occur time because ROLE_HANDLED is answered there, and reaches the
    // status column. No roles are named, so views refresh them all.
    emit dataChanged(index(row, COL_OCCUR_TIME), index(row, COL_STATUS));
    return true;
}

void CEventRowModel::SetAllChecked(bool checked)
{
    if (m_rows.empty())
        return;
    for (Row& record : m_rows)
        record.checked = checked;
    m_checkedRows = checked ? static_cast<int>(m_rows.size()) : 0;
    // One signal covers the whole column instead of one for each row.
    emit dataChanged(index(0, COL_CHECK), index(rowCount() - 1, COL_CHECK), {Qt::CheckStateRole});
}

// Zero is tested first, so an empty table reports unchecked rather than all checked. With 5 rows,
// 2 checked ones give the partial state and 5 the full one.
int CEventRowModel::CheckAllState() const
{
    if (m_checkedRows == 0)
        return Qt::Unchecked;
    return m_checkedRows == rowCount() ? Qt::Checked : Qt::PartiallyChecked;
}
