#pragma once

#include "StaySecondsValidator.h"

#include <QStyledItemDelegate>

// Edits a stay time in seconds (5 to a maximum, by default 43200); a value below 5, or no value,
// is written as 5.
class TimeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit TimeDelegate(QObject* parent, int maxSeconds = StaySecondsValidator::kMaxSeconds);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    int m_maxSeconds = StaySecondsValidator::kMaxSeconds;
};
