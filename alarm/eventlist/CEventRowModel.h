#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

// The rows of the events page, newest on top. The page keeps every listed alarm for the
// program's life, so a row is a small record of numbers; its texts are made when a view asks
// for them, and the names it shows (device, handling user) are kept once for all rows that
// show them. A remark is kept only for the rows that have one.
//
// GUI thread only, as the view that shows it.
class CEventRowModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column {
        COL_CHECK,
        COL_OCCUR_TIME,
        COL_TYPE,
        COL_DEVICE,
        COL_CHANNEL,
        COL_HANDLER,
        COL_HANDLE_TIME,
        COL_REMARK,
        COL_STATUS,
        COLUMN_COUNT
    };
    // The row's hidden data, on its occur-time cell.
    enum Role { ROLE_HANDLED = Qt::UserRole, ROLE_KEY = Qt::UserRole + 1 };
    // Alarm type codes with a place in the type texts; codes from here on have no text.
    static constexpr int kTypeCodes = 13;

    // One alarm to list.
    struct Alarm
    {
        int32_t key = 0;
        uint8_t channel = 0;
        uint8_t type = 0;
        int64_t occur_s = 0;
        QString deviceName;
    };

    // Translates the header, type and channel texts once.
    explicit CEventRowModel(QObject* parent);
    ~CEventRowModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The tick of column 0 and the remark of an unhandled row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Puts the alarms, oldest first, on top in one insertion: the newest ends up in row 0.
    void AddOnTop(const std::vector<Alarm>& alarms);
    int32_t Key(int row) const;
    bool IsHandled(int row) const;
    bool IsChecked(int row) const;
    // Marks the row handled by the user at the time; false, and nothing changes, when it already
    // was.
    bool Handle(int row, const QString& user, int64_t handled_s);
    void SetAllChecked(bool checked);
    // The check-all box's state for the rows' ticks (a Qt::CheckState value): checked when every
    // row is ticked, partly when some are, unchecked when none are or there are no rows.
    int CheckAllState() const;

private:
    struct Row
    {
        int64_t occur_s;
        int64_t handled_s;
        int32_t key;
        // Indexes into m_names.
        uint32_t device;
        uint32_t handler;
        uint8_t channel;
        uint8_t type;
        bool checked;
        bool handled;
    };
    const Row& RowAt(int row) const;
    Row& RowAt(int row);
    // The place of the row in m_rows, which never changes: rows are only ever added on top.
    size_t Slot(int row) const;
    QString Text(const Row& record, size_t slot, int column) const;
    uint32_t NameIndex(const QString& name);

    // Oldest first: the view's row 0 is the last record.
    std::deque<Row> m_rows;
    std::vector<QString> m_names;
    QHash<QString, uint32_t> m_nameIndexes;
    QHash<size_t, QString> m_remarks;
    int m_checkedRows = 0;

    std::array<QString, COLUMN_COUNT> m_headers;
    std::array<QString, kTypeCodes> m_typeTexts;
    QString m_channelWord;
};
