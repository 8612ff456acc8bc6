#pragma once

#include "InnerMsg.h"

#include <QModelIndex>
#include <QWidget>

#include <memory>

class CChannelNameWidget;
class CDeviceTreeWidget;
class CSearchEdit;
class QAction;
class QFrame;
class QMenu;
class QTreeWidgetItem;
struct DEVICEINFO;
struct ORGINFO;
struct ORGTREENODE;
struct VG_CHANNELNAME_CFG;

// The organisation tree of a live-view page: groups, devices under their groups and, while a
// device is logged in, its channels and alarm outputs, filtered by the operator's rights. It
// follows the main window's device and group broadcasts. The tree of page 0 is the primary one:
// it publishes its group and device items in the store's records; the other pages look theirs
// up. Its right-click menu opens channels in the page's active window; items dropped on the grid
// or double-clicked open there too, and devices and groups move by drag and drop. GUI thread only.
class COrganizationswnd : public QWidget
{
    Q_OBJECT
public:
    // Menu action codes (QAction data).
    enum MenuCode {
        MENU_REMOTE_CONFIG = 300,
        MENU_SYNC_TIME = 301,
        MENU_TALK = 302,
        MENU_REFRESH_NAMES = 303,
        MENU_MAIN_STREAM = 305,
        MENU_EXTERN_STREAM = 306,
        MENU_OPEN_ALL = 307,
        MENU_OPEN_ALL_MAIN = 308,
        MENU_OPEN_ALL_SUB = 309,
        MENU_CLOSE_ALL = 310,
        MENU_DELETE_GROUP = 319,
        MENU_ADD_GROUP = 320,
        MENU_EDIT_GROUP = 321,
        MENU_LOGIN = 328,
        MENU_LOGOUT = 329,
    };

    COrganizationswnd(int nPage, QWidget* parent);
    ~COrganizationswnd() override;

    CDeviceTreeWidget* Tree() const { return Devicetree; }
    int Page() const { return m_nPage; }
    // This tree's item of a group or device; null when it has none.
    QTreeWidgetItem* GroupItem(int orgId) const;
    QTreeWidgetItem* DeviceItem(int devId) const;
    // The entries of the menu of an item, built without showing it; the caller owns the menu.
    // Null when the item gets no menu.
    QMenu* BuildMenu(QTreeWidgetItem* item);
    // Runs a menu action on the tree's current item.
    void RunMenuAction(int code);

    // The channel-name editor, made by the first use of the menu's channel-name entry.
    CChannelNameWidget* ChannelNameEditor() const { return m_pChannelNameWidget.get(); }

    // The group search from a start item (kind-0 items only, as the other pages' trees look
    // their groups up), the device search under its group, and whether one item lies above
    // another.
    static QTreeWidgetItem* FindOrgItem(QTreeWidgetItem* start, int orgId);
    QTreeWidgetItem* FindDeviceItem(int devId, int orgId) const;
    static bool IsAncestorItem(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* item);

signals:
    void OnCreateDevChannelItem(QTreeWidgetItem* pItem, long lDevID, int nChannelNo, int nAlarmChannel, bool bIpc);
    void OnSetDevImage(long lID, int nImage, bool bIpc);
    void OnDeleteDevTreeItem(long lDevID, bool bDeleteItem);
    // A window count the live grid must be able to show.
    void sig_ChangeWndNum(int num);

public slots:
    void slot_AddDevice(long lDevID);
    void slot_UpdateDevice(long lDevID);
    void slot_DropDevice(long lDevID, long lOrgID);
    void slot_AddGroupOrg(long lOrgID);
    void slot_EditGroup(long lID);
    void slot_DropGroup(long nchildID, long nfatherID);
    void slot_OnLogicMsgNotify(Inner_Msg_t& msg);
    // pParent is not used: it may be an item that has gone since the pump thread sent it.
    void slot_CreateDevChannelItem(QTreeWidgetItem* pParent, long lDevID, int nChannelNo, int nAlarmChannel, bool bIpc);
    void slot_DeleteDevTreeItem(long lID, bool bDeleteItem);
    void slot_DeleteOrgItem(long id, bool bDelete);
    void slot_DeleteDevTreeItem(QTreeWidgetItem* pCurNode, bool bDeleteItem);
    void slot_SetDevImage(long lID, int nImage, bool bIpc);
    void slot_SetChannelImage(long lID, int nChannel, int nImage, bool bIpc, bool bAlarm);
    void slot_rightclick(QModelIndex index);
    void Onmenutriggered(QAction* action);
    void slot_DelGroup_click();
    void slot_EditGroup_click();
    // A tree item dropped on window nWnd (0-74) of the page's grid.
    void slot_DragEvent(QTreeWidgetItem* item, int nWnd);
    // A double-click opens the item in the page's active window.
    void OnNMDblclkTree1(const QModelIndex& index);
    // A device or group dragged onto a group of this tree.
    void slot_drag(QTreeWidgetItem* source, QTreeWidgetItem* target);
    // Groups and channel names.
    void slot_RClickAddGroup();
    void slot_AddGroup_click();
    // The tree offers no sorting: an empty slot that nothing connects.
    void slot_sort_click();
    void slot_RefreshChannelName(long lDevID);
    void slot_GetChannelNameRes(long lDevID, int nResult);
    void slot_SetChannelResult(long lDevID, int nResult);

private:
    void BuildForm();
    void ConnectMainWindow();
    void InitTree();
    void CreateAllGroupItems();
    int CreateGroupItem(ORGINFO& org);
    void CreateDevItem(QTreeWidgetItem* parent, long devId);
    void InitOnlineDevices();
    bool HasRight(const QString& key, bool device) const;
    void SetGroupChannelImage(long devId, long orgId, int channel, int status);
    bool IsPrimary() const { return m_nPage == 0; }
    // The alarm outputs a logged-in device shows.
    static int AlarmCount(const DEVICEINFO& device);
    static QString DeviceText(const DEVICEINFO& device);
    // A channel item's text: its name from the device's name block (null when none is stored),
    // else a numbered default; channels from total on are the remote-control channel.
    static QString ChannelText(const VG_CHANNELNAME_CFG* names, int channel, int total);
    void SetIcon(QTreeWidgetItem* item, int kind, int state) const;

    // Menu actions.
    void OpenStream(const ORGTREENODE& node, int streamType);
    void OpenAll(int devId, int code);
    void SwitchTalk(int devId);
    bool Ask(const QString& key) const;
    void Tell(const char* key) const;
    // Opens the channel-name editor for a device and waits for the device's names.
    void EditChannelNames(int devId, int count);

    // Drops, double-clicks and moves.
    void OpenNode(const ORGTREENODE* node, int nWnd);
    void MoveDevice(int devId, int orgId);
    void MoveGroup(QTreeWidgetItem* source, QTreeWidgetItem* target, int orgId, int parentId);

    QFrame* frameTree = nullptr;
    CSearchEdit* lineSearch = nullptr;
    CDeviceTreeWidget* Devicetree = nullptr;
    QTreeWidgetItem* m_pRootItem = nullptr;
    int m_nPage = 0;
    std::unique_ptr<CChannelNameWidget> m_pChannelNameWidget;
    // The device whose names this tree's editor sent last, until the device answers.
    long m_nNamesSentDev = 0;
};
