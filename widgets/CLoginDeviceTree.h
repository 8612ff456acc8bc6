#pragma once

#include <QWidget>

class CDeviceTreeWidget;
class CSearchEdit;
class QTreeWidgetItem;
struct DEVICEINFO;
struct ORGINFO;

// A search box over a tree of the organisations, the logged-in devices and, by mode, their
// channels and alarm inputs. It fills itself from the data store, follows the main window's
// device and organisation broadcasts, and reports the current node. Its items are dragged with
// the tag "2"; it takes no drops.
class CLoginDeviceTree : public QWidget
{
    Q_OBJECT
public:
    // Mode 0 (and any value but 1 and 2): devices with their video channels, kept in line with
    // the channel count. 1: video channels then alarm inputs, built once. 2: devices only.
    CLoginDeviceTree(QWidget* parent, int mode);
    ~CLoginDeviceTree() override;

    void SetDragEnable(bool enable);
    void SetCurrentDevice(long devId);
    // On: a device that logs out stays, shown offline, and shows online again when it logs back
    // in; only its deletion takes it out. Off (the default): it goes when it logs out.
    void KeepLoggedOutDevices(bool keep) { m_bKeepLoggedOut = keep; }
    // Whether the device's item shows it offline; false for a device not in the tree.
    bool ShowsOffline(long devId) const;

    CDeviceTreeWidget* TreeWidget() const { return m_treeWidget; }
    CSearchEdit* SearchEdit() const { return m_lineSearch; }

public slots:
    void slot_refreshChannel(QTreeWidgetItem* item);
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long orgId);
    void slot_LogoutDevice(long devId, long orgId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long newOrgId);
    void slot_DelGroup(long orgId);
    void slot_UpDateGroup(long orgId);
    void slot_AddGroupOrg(long orgId);
    void slot_DropGroup(long nchildID, long nfatherID);
    void slot_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void slot_itemDoubleClicked(QTreeWidgetItem* item, int column);

signals:
    // (device, channel, 0) for a video channel, (device, alarm input, 1), (device, 0, 2).
    void sig_currentCHNNL(int devId, int index, int nodeType);
    void sig_ChannelDouble(int devId, int channel);
    // The current node is an organisation, or there is none.
    void sig_disable();

private:
    void BuildForm();
    void ConnectBroadcasts();
    QTreeWidgetItem* FindOrgItem(long orgId) const;
    QTreeWidgetItem* FindDeviceItem(long devId, long orgId) const;
    QTreeWidgetItem* AddOrg(const ORGINFO& org);
    void AddDevice(QTreeWidgetItem* orgItem, const DEVICEINFO& device);
    void AddChannelNodes(QTreeWidgetItem* deviceItem, const DEVICEINFO& device, int firstChannel);
    void AddAlarmNodes(QTreeWidgetItem* deviceItem, const DEVICEINFO& device);
    void RemoveItem(QTreeWidgetItem* item);
    void ShowOnline(QTreeWidgetItem* item, const DEVICEINFO& device, bool online);

    int m_mode = 0;
    bool m_bKeepLoggedOut = false;
    QTreeWidgetItem* m_rootItem = nullptr;
    CSearchEdit* m_lineSearch = nullptr;
    CDeviceTreeWidget* m_treeWidget = nullptr;
};
