/*
 * Folds the check boxes of column 0 into one state for the whole table.
 */
#include "TableChecks.h"

#include <QTableWidget>

int ColumnZeroCheckState(const QTableWidget* table)
{
    bool anyChecked = false;
    bool anyUnchecked = false;
    // Stops once both kinds are seen, since later rows cannot change the result.
    for (int row = 0; row < table->rowCount() && !(anyChecked && anyUnchecked); ++row) {
        const QTableWidgetItem* first = table->item(row, 0);
        if (first && first->checkState() == Qt::Checked)
            anyChecked = true;
        else
            anyUnchecked = true;
    }
    if (anyChecked && anyUnchecked)
        return Qt::PartiallyChecked;
    // A table without rows ends here as unchecked.
    return anyChecked ? Qt::Checked : Qt::Unchecked;
}
