/*
 * Gives table delegates one way to create, fill and open a combo box; Create sets the icon size
 * that AddEntry's spacer icons are drawn for.
 */
#include "ComboDelegateEditor.h"

#include <QComboBox>
#include <QModelIndex>
#include <QPixmap>

namespace ComboDelegateEditor {

namespace {

const QSize kIconSize(1, 24);

QIcon SpacerIcon()
{
    QPixmap spacer(kIconSize);
    spacer.fill(Qt::transparent);
    return QIcon(spacer);
}

} // namespace

QComboBox* Create(QWidget* parent)
{
    auto* editor = new QComboBox(parent);
    editor->setIconSize(kIconSize);
    return editor;
}

void AddEntry(QComboBox* editor, const QString& text, const QVariant& data)
{
    editor->addItem(SpacerIcon(), text, data);
}

void SelectCellText(QComboBox* editor, const QModelIndex& index)
{
    const QString text = index.data(Qt::DisplayRole).toString();
    // Without a match findText returns -1, which clears the selection the combo box made when its
    // first entry was added.
    editor->setCurrentIndex(editor->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace ComboDelegateEditor
