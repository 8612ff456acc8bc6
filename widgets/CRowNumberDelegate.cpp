/*
 * Puts the row number into the style option in initStyleOption, which painting and DisplayedText
 * share.
 */
#include "CRowNumberDelegate.h"

CRowNumberDelegate::CRowNumberDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QString CRowNumberDelegate::DisplayedText(const QModelIndex& index) const
{
    QStyleOptionViewItem option;
    initStyleOption(&option, index);
    return option.text;
}

void CRowNumberDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The base sets this flag only for items with display data; without it no number is drawn.
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = QString::number(index.row() + 1);
}
