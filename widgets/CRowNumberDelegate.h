#pragma once

#include <QStyledItemDelegate>

// Shows the one-based row number as the text of the cells it draws, whatever text their items
// hold; check boxes and colours are the items' own. GUI thread.
// Drawn rather than written into the items: rows inserted at the top would renumber every
// row, and a table widget finds each item it is told of by a search through all of them.
class CRowNumberDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CRowNumberDelegate(QObject* parent);

    // The text drawn for the cell at index.
    QString DisplayedText(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
