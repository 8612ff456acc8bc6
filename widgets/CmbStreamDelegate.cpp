#include "CmbStreamDelegate.h"

#include "CInitLanguage.h"
#include "ComboDelegateEditor.h"

#include <QComboBox>

CmbStreamDelegate::CmbStreamDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

QWidget* CmbStreamDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    QComboBox* editor = ComboDelegateEditor::Create(parent);
    ComboDelegateEditor::AddEntry(editor, TranslateKey("EventCfg.Main Stream"), 1);
    ComboDelegateEditor::AddEntry(editor, TranslateKey("EventCfg.Sub Stream"), 2);
    return editor;
}

void CmbStreamDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    ComboDelegateEditor::SelectCellText(static_cast<QComboBox*>(editor), index);
}

void CmbStreamDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    model->setData(index, combo->currentText(), Qt::EditRole);
    model->setData(index, combo->currentData(), Qt::UserRole);
}

void CmbStreamDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
