#pragma once

#include <QStyledItemDelegate>

// Edits a stream cell with a combo box of main stream (1) and sub stream (2); writes the text
// and, under Qt::UserRole, the stream number.
class CmbStreamDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CmbStreamDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
};
