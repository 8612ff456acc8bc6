#pragma once

#include <QModelIndex>
#include <QWidget>

class CDeviceTreeWidget;
class QAction;
class QMenu;
class QTreeWidgetItem;

// The saved views of a live-view page: the view groups of the view file with their views, a
// menu to add, rename and delete them, and a double-click that reopens a view in the page's
// windows (they open through the pages' reconnect timers as their devices log in). Every view
// tree rebuilds on the main window's sig_updateView(). GUI thread only.
class CViewTreeWidget : public QWidget
{
    Q_OBJECT
public:
    // Menu action codes (QAction data).
    enum MenuCode {
        MENU_DELETE_GROUP = 322,
        MENU_NEW_GROUP = 323,
        MENU_EDIT_GROUP = 324,
        MENU_DELETE_VIEW = 325,
        MENU_EDIT_VIEW = 326,
    };
    // Item kinds (role 34).
    enum ItemKind { ITEM_GROUP = 1, ITEM_VIEW = 2 };
    enum Role { ID_ROLE = Qt::UserRole + 1, KIND_ROLE = Qt::UserRole + 2 };

    CViewTreeWidget(int nPage, QWidget* parent);

    int Page() const { return m_nPage; }
    CDeviceTreeWidget* Tree() const { return treeWidget; }
    // The menu for an item, or for the empty area when item is null; the caller owns it.
    QMenu* BuildMenu(QTreeWidgetItem* item) const;
    // Runs a menu entry on the tree's current item.
    void RunMenuAction(int code);
    // Whether the operator may view the channel "device id:channel".
    static bool HasViewRight(const QString& key);

signals:
    void sig_closeAllWnd();
    void sig_setPageNum(int num);

public slots:
    void slot_updatetree();
    void slot_RClickAddGroup();
    void slot_rightClicked(QModelIndex index);
    void Onmenutriggered(QAction* action);
    void slot_NewGroup_click();
    void slot_EditGroup_click();
    void slot_DelGroup_click();
    void slot_EditView_click();
    void slot_DelView_click();
    void OnNMDblclkTree(QModelIndex index);

private:
    void RunMenu(QMenu* menu);
    // Runs the name dialog for a group type in add mode (id < 0) or rename mode.
    void RunNameDialog(int groupType, int id);
    int CurrentId() const;
    int CurrentKind() const;
    // Prepares the windows of a view; whether any was.
    bool OpenView(const QString& viewId);

    CDeviceTreeWidget* treeWidget = nullptr;
    int m_nPage = 0;
};
