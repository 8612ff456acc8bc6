#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class CSearchEdit;
class QTreeWidget;
class QTreeWidgetItem;
struct DEVICEINFO;
struct ORGINFO;

// One channel-rights kind of a role or user on the users page: the organisations, devices and
// channels of the store, each channel shown when the allowed map grants the tree's kind and,
// in an editable tree, checked when the checked map grants it. Between loads it follows the
// main window's device and organisation broadcasts. Everything runs on the GUI thread.
class CUserDeviceTree : public QWidget
{
    Q_OBJECT
public:
    explicit CUserDeviceTree(QWidget* parent);

    // Rebuilds the whole tree from the store. Kind 0 to 4 (Preview, Playback, Backup, PTZ,
    // E_focus); the bit of kind k is 1 << k.
    void LoadRights(int kind, int editable, QMap<QString, QString> allowed, QMap<QString, QString> checked);
    // Sets out["device:channel"] to this tree's bit for every checked channel, replacing what
    // the key held; other keys stay.
    void CollectRights(QMap<QString, QString>& out) const;
    // which 1 asks the allowed map, anything else the checked map.
    bool HasRight(const QString& channelKey, int which) const;

    QTreeWidget* TreeWidget() const { return m_treeWidget; }

public slots:
    void onTreeItemCheckChange(QTreeWidgetItem* item, int column);
    void slot_refreshChannel(QTreeWidgetItem* item);
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long orgId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long newOrgId);
    void slot_DelGroup(long orgId);
    void slot_UpDateGroup(long orgId);
    void slot_AddGroupOrg(long orgId);
    void slot_DropGroup(long childId, long parentId);

private:
    void BuildForm();
    void AddAllOrgs();
    QTreeWidgetItem* AddOrgItem(const ORGINFO& org);
    void AddDeviceItem(QTreeWidgetItem* orgItem, const DEVICEINFO& device);
    QTreeWidgetItem* FindOrgItem(QTreeWidgetItem* start, long orgId) const;
    QTreeWidgetItem* FindDeviceItem(long devId, long orgId) const;
    int HasDeviceInOrg(long devId, long orgId) const;
    static void SetChildrenCheck(QTreeWidgetItem* item);
    static void SetParentCheck(QTreeWidgetItem* item);
    void DeleteItem(QTreeWidgetItem* item, bool deleteItself);
    QTreeWidgetItem* NewItem(const QString& text, int kind) const;
    // Takes an organisation item out of the tree or its parent.
    void Detach(QTreeWidgetItem* item);

    CSearchEdit* m_lineSearch = nullptr;
    QTreeWidget* m_treeWidget = nullptr;
    int m_nKind = 0;
    int m_bEditable = 0;
    QTreeWidgetItem* m_pRootItem = nullptr;
    QMap<QString, QString> m_mapAllowed;
    QMap<QString, QString> m_mapChecked;
};
