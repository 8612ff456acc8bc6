#pragma once

#include <QStyledItemDelegate>

// Edits a stream cell with a combo box of main stream (1) and sub stream (2); writes the text
// and, under Qt::UserRole, the stream number. GUI thread.
class CmbStreamDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The entries read "EventCfg.Main Stream" and "EventCfg.Sub Stream".
    explicit CmbStreamDelegate(QObject* parent);
    // The entries read the texts of these keys, those the table's own cells show.
    CmbStreamDelegate(QObject* parent, const char* mainKey, const char* subKey);

    // The editor opens on the cell's stream number; a cell without one, on the entry whose text
    // is the cell's.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // An editor left without a choice leaves the cell as it was.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const char* m_mainKey;
    const char* m_subKey;
};
