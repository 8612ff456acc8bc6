#pragma once

#include <QString>

class QTableWidgetItem;

// A table cell whose text is centred both ways; read-only unless `editable`.
QTableWidgetItem* CentredTableItem(const QString& text, bool editable);
