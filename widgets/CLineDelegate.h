#pragma once

#include <QStyledItemDelegate>

// Edits a name cell with a line edit of at most 16 characters; an emptied text keeps the old
// value. The editor leaves the cell's first 30 pixels free (for its icon).
class CLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CLineDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
