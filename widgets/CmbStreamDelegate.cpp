/*
 * Edits a cell that holds its stream both as text and as a number. createEditor attaches the
 * number to each entry as data, setEditorData picks the entry by that number or else by the cell's
 * text, and setModelData writes both back together.
 */
#include "CmbStreamDelegate.h"

#include "CInitLanguage.h"
#include "ComboDelegateEditor.h"

#include <QComboBox>

namespace {

constexpr int kMainStream = 1;
constexpr int kSubStream = 2;

} // namespace

CmbStreamDelegate::CmbStreamDelegate(QObject* parent)
    : CmbStreamDelegate(parent, LANG_KEY("EventCfg.Main Stream"), LANG_KEY("EventCfg.Sub Stream"))
{
}

// Only the pointers are kept, so the key strings must outlive the delegate, as literals do. They
// are translated anew for each editor.
CmbStreamDelegate::CmbStreamDelegate(QObject* parent, const char* mainKey, const char* subKey)
    : QStyledItemDelegate(parent)
    , m_mainKey(mainKey)
    , m_subKey(subKey)
{
}

QWidget* CmbStreamDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    QComboBox* editor = ComboDelegateEditor::Create(parent);
    ComboDelegateEditor::AddEntry(editor, TranslateKey(QLatin1String(m_mainKey)), kMainStream);
    ComboDelegateEditor::AddEntry(editor, TranslateKey(QLatin1String(m_subKey)), kSubStream);
    return editor;
}

void CmbStreamDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = static_cast<QComboBox*>(editor);
    // The number, not the text: a table may word its streams otherwise than the entries do.
    const int stream = index.data(Qt::UserRole).toInt();
    // A cell with no number under the role reads as 0 and so falls through to the text match.
    if (stream == kMainStream || stream == kSubStream)
        combo->setCurrentIndex(combo->findData(stream));
    else
        ComboDelegateEditor::SelectCellText(combo, index);
}

void CmbStreamDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const auto* combo = static_cast<QComboBox*>(editor);
    // The index is -1 when SelectCellText found no matching entry and the user picked none.
    if (combo->currentIndex() < 0)
        return;
    // Both taken first: the view gives the open editor the cell's data again as it changes.
    const QString text = combo->currentText();
    const QVariant stream = combo->currentData();
    model->setData(index, text, Qt::EditRole);
    model->setData(index, stream, Qt::UserRole);
}

void CmbStreamDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                             const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
