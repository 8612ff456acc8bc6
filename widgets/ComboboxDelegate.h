#pragma once

#include <QStyledItemDelegate>

// Edits a number cell with a combo box of 1 to 128, led by a "none" entry when m_bNone is set.
class ComboboxDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ComboboxDelegate(QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    bool m_bNone = false;
};
