/*
 * Builds a cell item that the caller owns until a table takes it; read-only clears just the
 * editable flag.
 */
#include "CentredTableItem.h"

#include <QTableWidgetItem>

QTableWidgetItem* CentredTableItem(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}
