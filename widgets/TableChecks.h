#pragma once

class QTableWidget;

// The state a check-all header box shows for the boxes in column 0 of a table: Qt::Checked
// when every row's box is checked, Qt::PartiallyChecked when some are, else Qt::Unchecked.
// A row without a column-0 item counts as unchecked. GUI thread.
int ColumnZeroCheckState(const QTableWidget* table);
