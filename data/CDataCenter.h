#pragma once

#include "CAlarmLinkManager.h"
#include "CDeviceStateStore.h"
#include "CLanSearchStore.h"
#include "CProcessInfoDb.h"
#include "CPtzPresetStore.h"
#include "CSdkFactoryStore.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "DEVICEINFO.h"
#include "ORGINFO.h"
#include "PerThreadCursor.h"
#include "StoreRecords.h"
#include "XMLDeviceInfo.h"
#include "XMLDrivesInfo.h"
#include "XMLMonitorScheme.h"
#include "XMLUserInfo.h"
#include "XMLUserList.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>

#include <atomic>
#include <mutex>

// The client's one in-memory model of organisations, devices, channel assignments and
// everything kept per device or channel, used from every thread. Device records are handed out
// by pointer with a reference added (give it back with DEVICEINFO::Release); everything else is
// copied in and out. Changes of organisations and devices are written through to data.xml.
//
// Lock order: the recursive device mutex comes before the assignment mutex, every state
// collection's mutex and the data file's document mutex, never after them.
class CDataCenter : public CDeviceStateStore, public CPtzPresetStore, public CLanSearchStore, public CSdkFactoryStore
{
public:
    // Created on the first call, which must come before any other thread uses the store. The
    // data folder is the context's organisation folder.
    static CDataCenter* GetInstance();
    // Stops the save thread (writing what is pending) and destroys the store.
    static void ReleaseInstance();

    // Loads data.xml (organisations, devices, channel assignments) and starts the save thread.
    void LoadAll();
    // Drops the run-time cloud organisations from the data file and saves it at once.
    int SaveOnExit();
    // Saves the data file at once.
    int SaveDeviceFile();
    // The name data.xml was kept under when LoadAll found it unreadable, else empty.
    QString DeviceFileSetAside() const;
    // How many devices LoadAll took from data.xml (from the part still readable when it was set
    // aside).
    int LoadedDeviceCount() const { return m_nLoadedDevices; }
    // The name ProcessInfo.db was kept under when LoadAll found it damaged, else empty.
    QString LogDatabaseSetAside() const { return m_processInfoDb.FileSetAside(); }

    // Device records handed out by pointer, each with one reference added; null when none.
    DEVICEINFO* GetDevice(int deviceId);
    DEVICEINFO* GetDeviceByIpPort(const char* addressAndPort);
    DEVICEINFO* GetDeviceByLoginHandle(int handle);
    DEVICEINFO* GetDeviceByHandle2(int handle);
    DEVICEINFO* GetDeviceByCloudId(const char* cloudId);
    DEVICEINFO* GetDeviceByAddress32(const char* address);
    // Walk in id order, per calling thread.
    DEVICEINFO* GetFirstDevice();
    DEVICEINFO* GetNextDevice();
    int AddDeviceRef(DEVICEINFO* device);

    // -1 when its organisation is not stored, 0 when an equal device is in the data file, else
    // the new device id (also written into the record).
    int AddDevice(DEVICEINFO* device);
    // -1 when another device has the same identity or the id is not stored; else copies the
    // record into the stored one and rewrites data.xml at once.
    int ModifyDevice(int deviceId, const DEVICEINFO* device);
    // 2 when the SDK factory differs, 1 when the connection data differ, else 0.
    static int CompareDevice(const DEVICEINFO& oldDevice, const DEVICEINFO& newDevice);
    void DeleteDevice(int deviceId);
    void SaveDevice(int deviceId);
    // The device id stored under the address, 0 when none.
    int GetDeviceIdByAddress(const QString& address);
    // A copy of the stored device's address text; empty when the device is not stored. A copy,
    // as the record may go with its last reference at any time.
    QByteArray GetDeviceAddress(int deviceId);
    bool IsDeviceChannelCount(int deviceId, int count);
    // The connection-type code of an address kind for the network SDK's login.
    static int GetDeviceKindCode(int bIp);

    int GetFirstOrg(ORGINFO* org);
    int GetNextOrg(ORGINFO* org);
    int GetOrg(int orgId, ORGINFO* org);
    // The first organisation (id order) with exactly that name; 0 when none.
    int GetOrgIdByName(const char* name);
    // The new id, -1 when the data file refused it.
    int AddOrg(ORGINFO* org);
    // Takes a new name and a new parent (the organisation moves with its subtree, in memory and
    // in the file; a parent that is not stored or lies below it is refused) and the tree item.
    int ModifyOrg(ORGINFO org);
    // Deletes the organisation with its descendants, their devices and channel assignments.
    // The root (0) stays, without children.
    int DeleteOrg(int orgId, bool alsoInFile);
    int GetOrgDeviceIds(int orgId, QList<int>& deviceIds);
    int GetOrgTreeDevices(int orgId, QList<DEVSTATUSINFO>& devices);
    // True with the id filled in when an organisation of type 1 has the record's name.
    bool FindTypedOrg(ORGINFO& org);

    // -1 when its organisation is not stored or the assignment is in the file already.
    int AddOrgChannel(const ORGCHANNELINFO& channel);
    // As AddOrgChannel, placed right after the neighbour (in the file and in its organisation's
    // list); first when the neighbour's device id is -1 or it is not stored.
    int InsertOrgChannel(const ORGCHANNELINFO& channel, const ORGCHANNELINFO& neighbour);
    void DeleteOrgChannel(int deviceId, int orgId, int channel);
    void DeleteOrgChannels(int orgId);
    // Every assignment of the device, in every organisation.
    void DeleteDeviceOrgChannels(int deviceId);
    // The assignments of an organisation, in load or insertion order.
    QList<ORGCHANNELINFO> GetOrgChannels(int orgId);
    // Walk over the organisations that have assignments, in id order, per calling thread: 0 with
    // the organisation and a copy of its list, -1 at the end.
    int GetFirstOrgChannels(int* orgId, QList<ORGCHANNELINFO>& channels);
    int GetNextOrgChannels(int* orgId, QList<ORGCHANNELINFO>& channels);

    // "<device name or address>:<channel name>", empty when the device is not stored.
    QString GetChannelDisplayName(int deviceId, int channel);

    // The monitor schemes of MonitorScheme.xml, edited and saved by the tour pages. The tour
    // scheduler's thread holds the scheme lock while it reads plans; the GUI thread holds it
    // while it changes them (MonitorSchemeLock).
    XMLMonitorScheme* GetMonitorScheme() { return &m_monitorScheme; }
    void LockMonitorScheme() { m_monitorSchemeMutex.lock(); }
    void UnlockMonitorScheme() { m_monitorSchemeMutex.unlock(); }
    // The alarm linkage of alarmlink.xml. Threads other than the GUI thread hold the
    // alarm-linkage lock while they read it; the GUI thread holds it while it changes it.
    CAlarmLinkManager* GetAlarmLinkManager() { return &m_alarmLinks; }
    void LockAlarmLinks() { m_alarmLinkMutex.lock(); }
    void UnlockAlarmLinks() { m_alarmLinkMutex.unlock(); }
    bool HasAlarmLinkDevice(int devId, int channel, int channelType);
    // Writes the whole alarm linkage to alarmlink.xml: 0, or the writer's negative result.
    int SaveAlarmLink();
    // The log database, opened by LoadAll for the current user.
    CProcessInfoDb& GetProcessInfoDb() { return m_processInfoDb; }

    // The data file's store; tests shorten its save clock.
    XMLDeviceInfo& DeviceFile() { return m_xmlDevices; }
    // The record plan (backup.xml and backupPeriod.xml), edited and saved by the record-plan page.
    CXmlBackUpManager& GetBackupManager() { return m_backupManager; }
    CXmlBackupPeriodTimeManager& GetBackupPeriodManager() { return m_backupPeriodManager; }
    XMLUserList& GetUserList() { return m_userList; }
    XMLDrivesInfo& GetDrivesInfo() { return m_drivesInfo; }
    // Writes the user list to the data folder's userlist.xml; 0.
    int SaveUserList();
    // Drops the log tables of the listed account and erases it from the user list; the list's
    // result (-1 when it has no such account).
    int DeleteCloudAccount(int accountId);
    // Whether the operator is the account the first-run set-up creates.
    bool IsSuperUser() const;
    QString GetDataFolder() const { return m_strDataPath; }

    // The logged-in operator, set by the login before LoadAll.
    QString m_strUserName;
    // Organisations of the Danale and Ali cloud accounts, set by the device-login module.
    std::atomic<int> m_nDanaleOrgId{0};
    std::atomic<int> m_nAliOrgId{0};

private:
    CDataCenter();
    ~CDataCenter();
    CDataCenter(const CDataCenter&) = delete;
    CDataCenter& operator=(const CDataCenter&) = delete;

    void LoadOrgs();
    void LoadChildOrgs(ORGINFO& parent, QList<int>& path);
    void LoadDevices();
    void LoadOrgChannels();
    void LoadAlarmLinks();
    // The highest device id that any file of the organisation folder still refers to: the data
    // file (what could be read of it), the alarm linkage, the e-maps, the users' and roles'
    // channel rights, the saved views, the monitor schemes and the record plan. A new device
    // gets an id above it, so it never takes over what was set up for a device that is gone.
    int HighestReferencedDeviceId();
    // Adds an assignment to the file and its organisation's list: at the end without a
    // neighbour, else after it (first when it is not found).
    int AddOrgChannelAfter(const ORGCHANNELINFO& channel, const ORGCHANNELINFO* neighbour);
    // The path of a file in the data folder ("/name"), UTF-8; empty when there is no data folder.
    QByteArray DataFilePath(const char* fileName) const;

    template <typename Match>
    DEVICEINFO* FindDevice(const Match& match);
    bool HasIdentityClash(int deviceId, const DEVICEINFO& device);
    // Takes a device out of the map and the address index; the caller releases the record.
    DEVICEINFO* TakeDevice(int deviceId);
    void IndexAddress(const QByteArray& address, int deviceId);
    void UnindexAddress(const QByteArray& address, int deviceId);
    void DeleteOrgDevices(int orgId);
    void MoveOrgBetweenParents(int orgId, int oldParentId, int newParentId);
    // True when the organisation is the subtree's root or below it.
    bool IsInSubtree(int orgId, int subtreeRootId) const;

    QMutex m_orgChannelMutex;
    QMap<int, QList<ORGCHANNELINFO>> m_orgChannels;
    PerThreadCursor<int> m_orgChannelCursor;
    // A plain std mutex, which thread checkers see through, unlike Qt's out-of-line recursive one.
    std::recursive_mutex m_deviceMutex;
    using DeviceLock = std::lock_guard<std::recursive_mutex>;
    QMap<int, DEVICEINFO*> m_devices;
    int m_nLoadedDevices = 0;
    QHash<QString, int> m_addressIndex;
    PerThreadCursor<int> m_deviceCursor;
    PerThreadCursor<int> m_orgCursor;
    QMap<int, ORGINFO> m_orgs;
    XMLDeviceInfo m_xmlDevices;
    XMLMonitorScheme m_monitorScheme;
    std::mutex m_monitorSchemeMutex;
    CAlarmLinkManager m_alarmLinks;
    QMutex m_alarmLinkMutex;
    CXmlBackUpManager m_backupManager;
    CXmlBackupPeriodTimeManager m_backupPeriodManager;
    XMLUserList m_userList;
    // Constructed for its effect: a loadable user file exists from then on.
    XMLUserInfo m_userInfo;
    QString m_strDataPath;
    XMLDrivesInfo m_drivesInfo;
    CProcessInfoDb m_processInfoDb;
};
