/*
 * Carries the choice through the cell's text alone: createEditor fills the list, setEditorData
 * selects the entry equal to that text, and setModelData writes the chosen text back.
 */
#include "ComboboxDelegate.h"

#include "CInitLanguage.h"
#include "ComboDelegateEditor.h"

#include <QComboBox>

namespace {

constexpr int kLastNumber = 128;

} // namespace

ComboboxDelegate::ComboboxDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* ComboboxDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    QComboBox* editor = ComboDelegateEditor::Create(parent);
    // The flag is read as each editor is created, so a change shows from the next editor on.
    if (m_bNone)
        ComboDelegateEditor::AddEntry(editor, TranslateKey("EventCfg.None"));
    // The entries are plain digits and matched exactly, so a cell reading "7" finds its entry and
    // "07" does not.
    for (int number = 1; number <= kLastNumber; ++number)
        ComboDelegateEditor::AddEntry(editor, QString::number(number));
    return editor;
}

void ComboboxDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    ComboDelegateEditor::SelectCellText(static_cast<QComboBox*>(editor), index);
}

void ComboboxDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
}

void ComboboxDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
