/*
 * Edits a cell in a line edit: the validator limits what can be typed, and setModelData replaces
 * an unfinished value on commit. The casts to QLineEdit rely on createEditor making that type.
 */
#include "TimeDelegate.h"

#include "StaySecondsValidator.h"

#include <QLineEdit>

TimeDelegate::TimeDelegate(QObject* parent, int maxSeconds)
    : QStyledItemDelegate(parent)
    , m_maxSeconds(maxSeconds)
{
}

QWidget* TimeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    // Owned by the editor, so it goes when the editor does.
    editor->setValidator(new StaySecondsValidator(editor, m_maxSeconds));
    return editor;
}

void TimeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    static_cast<QLineEdit*>(editor)->setText(index.data(Qt::DisplayRole).toString());
}

void TimeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const QString text = static_cast<QLineEdit*>(editor)->text();
    bool isNumber = false;
    const int seconds = text.toInt(&isNumber);
    // An empty text or "3" is stored as "5". The upper limit is not checked here; only the
    // validator applies it.
    const bool tooShort = !isNumber || seconds < StaySecondsValidator::kMinSeconds;
    model->setData(index, tooShort ? QString::number(StaySecondsValidator::kMinSeconds) : text, Qt::EditRole);
}

void TimeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}
