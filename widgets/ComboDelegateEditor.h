#pragma once

#include <QString>
#include <QVariant>

class QComboBox;
class QModelIndex;
class QWidget;

// The combo-box editors of the table delegates: entries 24 pixels high through a transparent
// 1 x 24 icon, opened on the entry that matches the cell's text.
namespace ComboDelegateEditor {

QComboBox* Create(QWidget* parent);
void AddEntry(QComboBox* editor, const QString& text, const QVariant& data = QVariant());
// Selects the entry whose text equals the cell's display text exactly; none when none does.
void SelectCellText(QComboBox* editor, const QModelIndex& index);

} // namespace ComboDelegateEditor
