#include "CPortTable.h"

#include "CCheckBoxHeaderView.h"

#include <QHeaderView>
#include <QSignalBlocker>

CPortTable::CPortTable(QWidget* parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
    QAbstractItemModel* const rows = model();
    connect(rows, &QAbstractItemModel::rowsInserted, this, &CPortTable::MarkRowNumbersStale);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &CPortTable::MarkRowNumbersStale);
    connect(rows, &QAbstractItemModel::rowsMoved, this, &CPortTable::MarkRowNumbersStale);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &CPortTable::MarkRowNumbersStale);
    connect(rows, &QAbstractItemModel::modelReset, this, &CPortTable::MarkRowNumbersStale);
    connect(rows, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&, const QList<int>& roles) {
                OnDataChanged(topLeft, roles);
            });
}

CPortTable::~CPortTable() = default;

void CPortTable::EnableRowNumber()
{
    m_rowNumbers = true;
}

CCheckBoxHeaderView* CPortTable::CheckHeader() const
{
    return qobject_cast<CCheckBoxHeaderView*>(horizontalHeader());
}

void CPortTable::sortByColumn(int column, Qt::SortOrder order)
{
    const CCheckBoxHeaderView* header = CheckHeader();
    if (!header)
        return;
    for (int sortColumn : header->m_sortColumns) {
        if (sortColumn == column)
            QTableWidget::sortByColumn(column, order);
    }
}

void CPortTable::sortByColumn(int column)
{
    QTableWidget::sortByColumn(column, horizontalHeader()->sortIndicatorOrder());
}

void CPortTable::slot_setAllChecked(bool checked)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* first = item(row, 0))
            first->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void CPortTable::MarkRowNumbersStale()
{
    m_rowNumbersStale = true;
}

void CPortTable::OnDataChanged(const QModelIndex& topLeft, const QList<int>& roles)
{
    // A tick or a colour leaves the numbers alone; a text the page writes into column 0 does not.
    if (m_writingRowNumbers || topLeft.column() != 0)
        return;
    if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
        m_rowNumbersStale = true;
}

void CPortTable::WriteRowNumbers()
{
    // The numbers are no one's edit: the pages that follow the table's changes do not see them.
    const QSignalBlocker quiet(this);
    m_writingRowNumbers = true;
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* first = item(row, 0))
            first->setText(QString::number(row + 1));
    }
    m_writingRowNumbers = false;
    m_rowNumbersStale = false;
}

void CPortTable::paintEvent(QPaintEvent* event)
{
    if (m_rowNumbers && m_rowNumbersStale)
        WriteRowNumbers();
    QTableWidget::paintEvent(event);
}
