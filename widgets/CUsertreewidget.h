#pragma once

#include <QPoint>
#include <QTreeWidget>

// The users page's tree: roles at the top level, their users below. Dragging a user onto a role
// or onto another user of it reports the move through sig_drop; the page decides and rebuilds.
class CUsertreewidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CUsertreewidget(QWidget* parent);

    void StartItemDrag();

    // The built-in administrator, which keeps its role.
    static const QString BUILT_IN_ADMINISTRATOR;

signals:
    void RclickDeviceTree(QTreeWidgetItem* item, int column);
    void sig_drop(QTreeWidgetItem* childpnode, QTreeWidgetItem* fatherpnode);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The tree that started the drag when the payload is a user drag from a CUsertreewidget.
    static CUsertreewidget* UserDragSource(const QDropEvent* event);

    QPoint m_dragStart;
};
