/*
 * Adds column sorting, bulk checking of column 0 and drawn row numbers to a table widget.
 */
#include "CPortTable.h"

#include "CCheckBoxHeaderView.h"
#include "CRowNumberDelegate.h"

#include <QHeaderView>

CPortTable::CPortTable(QWidget* parent)
    : QTableWidget(parent)
{
    verticalHeader()->hide();
}

CPortTable::~CPortTable() = default;

void CPortTable::EnableRowNumber()
{
    // The view does not own its delegate; the parent passed here frees it.
    setItemDelegateForColumn(0, new CRowNumberDelegate(this));
}

CCheckBoxHeaderView* CPortTable::CheckHeader() const
{
    return qobject_cast<CCheckBoxHeaderView*>(horizontalHeader());
}

// Does nothing without a CCheckBoxHeaderView or for a column its list lacks.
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
    // Rows without an item in column 0 are skipped, and none is created for them.
    for (int row = 0; row < rowCount(); ++row) {
        if (QTableWidgetItem* first = item(row, 0))
            first->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}
