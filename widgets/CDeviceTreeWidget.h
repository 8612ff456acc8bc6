#pragma once

#include <QPoint>
#include <QString>
#include <QTreeWidget>

// The client's device tree: it starts drags of its items itself (payload MyMimeData with the
// tree's tag) and accepts drops only from trees of its own class carrying its own tag. It never
// moves items itself: a drop is reported through sig_drop and the receiver changes the data.
// The grid library compiles the same source.
class CDeviceTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CDeviceTreeWidget(QWidget* parent);

    void SetDragEnable(bool enable);
    // Refuses every drop from now on; there is no way back.
    void DisableDrop();
    void StartItemDrag();

    // Written into payloads and required of drops; set by the owner right after construction.
    QString m_strTag;

signals:
    void rightClicked(QModelIndex index);
    void sig_drop(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode);
    void sig_RclickAddGroup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool IsAcceptedPayload(const QDropEvent* event) const;
    void AcceptDragOver(QDragMoveEvent* event);

    QPoint m_dragStart;
    bool m_dragAllowed = true;
    bool m_dropsOff = false;
};
