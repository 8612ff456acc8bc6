/*
 * Gives an item view its editor for renaming a cell: the view has it created, filled from the
 * display text, placed beside the icon and written back to the model.
 */
#include "CLineDelegate.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

constexpr int kMaxCharacters = 16;
constexpr int kIconWidth = 30;

} // namespace

CLineDelegate::CLineDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* CLineDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // The editor is the validator's parent, so both go together.
    editor->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^.{0,16}$")), editor));
    return editor;
}

void CLineDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void CLineDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    // setText bypasses the validator, so an old name over 16 characters can still be in the
    // editor; it is not written back.
    if (!text.isEmpty() && text.size() <= kMaxCharacters)
        model->setData(index, text, Qt::EditRole);
}

void CLineDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect.adjusted(kIconWidth, 0, 0, 0));
}
