#include "CDataCenter.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CInstanceSlot.h"
#include "CMapDocument.h"
#include "FixedText.h"
#include "MapFile.h"
#include "XMLRoleInfo.h"
#include "XMLViewInfo.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
CInstanceSlot<CDataCenter> g_dataCenter;
} // namespace

CDataCenter* CDataCenter::GetInstance()
{
    return g_dataCenter.Get([] { return new CDataCenter(); });
}

void CDataCenter::ReleaseInstance()
{
    delete g_dataCenter.Replace(nullptr);
}

CDataCenter::CDataCenter()
    : m_strDataPath(CGlobalContext::GetInstance()->m_strOrgPath)
{
}

CDataCenter::~CDataCenter()
{
    m_xmlDevices.Stop();
    FreeAllPresets();
    FreeAllTours();
    m_processInfoDb.StopDeferredWriter();
    m_processInfoDb.StopCleanup();
    m_processInfoDb.Close();
    for (DEVICEINFO* device : std::as_const(m_devices))
        device->Release();
}

// The full order: organisations, devices, alarm linkage, channel assignments, the save thread,
// monitor schemes, cloud account list, record plan, log database. The stores after these steps
// take their places as they join the store. Every step runs whatever the one before gave.
void CDataCenter::LoadAll()
{
    LoadOrgs();
    LoadDevices();
    LoadAlarmLinks();
    LoadOrgChannels();
    m_xmlDevices.Start();
    m_monitorScheme.Load(DataFilePath("/MonitorScheme.xml").constData());
    m_userList.Load(QString::fromUtf8(DataFilePath("/userlist.xml")));
    m_backupManager.Load(QString::fromUtf8(DataFilePath("/backup.xml")));
    m_backupPeriodManager.Load(QString::fromUtf8(DataFilePath("/backupPeriod.xml")));
    m_xmlDevices.KeepNextIdAbove(HighestReferencedDeviceId());
    // The log tables are named after the user, which the login set before this call.
    m_processInfoDb.SetCurrentUser(m_strUserName);
    m_processInfoDb.Open();
    m_processInfoDb.CreateTables();
}

int CDataCenter::HighestReferencedDeviceId()
{
    int alarmLinks = 0;
    {
        QMutexLocker locker(&m_alarmLinkMutex);
        alarmLinks = m_alarmLinks.HighestDeviceId();
    }
    int maps = 0;
    if (!m_strDataPath.isEmpty()) {
        CMapDocument document(MapsFolder());
        document.Load();
        maps = document.HighestDeviceId();
    }
    return std::max({m_xmlDevices.HighestId(), alarmLinks, maps, XMLUserInfo::HighestDeviceId(),
                     XMLRoleInfo::HighestDeviceId(), XMLViewInfo::HighestDeviceId(),
                     m_monitorScheme.HighestDeviceId(), m_backupManager.HighestDeviceId()});
}

QByteArray CDataCenter::DataFilePath(const char* fileName) const
{
    // Without a data folder there is no path, so nothing is read from or written to "/".
    return m_strDataPath.isEmpty() ? QByteArray() : (m_strDataPath + QLatin1String(fileName)).toUtf8();
}

// The alarm handler may already read the model on its own thread.
void CDataCenter::LoadAlarmLinks()
{
    QMutexLocker locker(&m_alarmLinkMutex);
    m_alarmLinks.Load(DataFilePath("/alarmlink.xml").constData());
}

bool CDataCenter::HasAlarmLinkDevice(int devId, int channel, int channelType)
{
    QMutexLocker locker(&m_alarmLinkMutex);
    return m_alarmLinks.HasAlarmDevice(devId, channel, channelType);
}

// Runs on the GUI thread, the only one that changes the model, so reading it needs no lock.
int CDataCenter::SaveAlarmLink()
{
    return m_alarmLinks.Save(DataFilePath("/alarmlink.xml").constData());
}

int CDataCenter::SaveUserList()
{
    m_userList.Save(QString::fromUtf8(DataFilePath("/userlist.xml")));
    return 0;
}

int CDataCenter::DeleteCloudAccount(int accountId)
{
    USERLISTINFO account;
    if (m_userList.GetById(accountId, account) != 0)
        return -1;
    // The tables carry the name as the language shows it.
    m_processInfoDb.DropTables(TranslateKey(QString::fromUtf8(FixedText(account.UserName))));
    return m_userList.DeleteById(accountId);
}

bool CDataCenter::IsSuperUser() const
{
    return m_strUserName.toLower() == QLatin1String("admin");
}

void CDataCenter::LoadOrgs()
{
    if (m_xmlDevices.Load(m_strDataPath + QStringLiteral("/data.xml")) != 0)
        return;
    ORGINFO root;
    if (m_xmlDevices.GetRootOrg(root) != 0)
        return;
    const DeviceLock locker(m_deviceMutex);
    QList<int> path{root.ID};
    LoadChildOrgs(root, path);
    m_orgs.insert(root.ID, root);
}

// Each child's own subtree is loaded before the child is stored and named in its parent's
// children. The path guards against a file that nests an organisation inside itself.
void CDataCenter::LoadChildOrgs(ORGINFO& parent, QList<int>& path)
{
    QList<ORGINFO> children;
    m_xmlDevices.GetChildOrgs(parent.ID, children, false);
    for (ORGINFO& child : children) {
        if (path.contains(child.ID) || m_orgs.contains(child.ID))
            continue;
        path.append(child.ID);
        LoadChildOrgs(child, path);
        path.removeLast();
        m_orgs.insert(child.ID, child);
        parent.Children.append(child.ID);
    }
}

// The document is already parsed by LoadOrgs; reading it a second time would change nothing.
void CDataCenter::LoadDevices()
{
    DEVICEINFO read;
    const DeviceLock locker(m_deviceMutex);
    for (int result = m_xmlDevices.GetFirstDevice(read); result != XMLDeviceInfo::kNotFound;
         result = m_xmlDevices.GetNextDevice(read)) {
        // A record without an id is not a device; a second record with a stored id is dropped.
        if (read.ID == 0 || m_devices.contains(read.ID))
            continue;
        auto* device = new DEVICEINFO(read);
        device->RefCount.store(1);
        m_devices.insert(device->ID, device);
        ++m_nLoadedDevices;
        const QString address = QString::fromUtf8(FixedText(device->Adress));
        if (!m_addressIndex.contains(address))
            m_addressIndex.insert(address, device->ID);
    }
    int nextId = 0;
    m_xmlDevices.ReadGlobalId(nextId);
}

void CDataCenter::LoadOrgChannels()
{
    const DeviceLock deviceLocker(m_deviceMutex);
    QMutexLocker channelLocker(&m_orgChannelMutex);
    ORGCHANNELINFO channel;
    for (int result = m_xmlDevices.GetFirstVideo(channel); result != XMLDeviceInfo::kNotFound;
         result = m_xmlDevices.GetNextVideo(channel)) {
        if (result == 0 && m_orgs.contains(channel.OrgID) && m_devices.contains(channel.ID))
            m_orgChannels[channel.OrgID].append(channel);
    }
}

int CDataCenter::SaveOnExit()
{
    if (m_nDanaleOrgId > 0)
        m_xmlDevices.DeleteCloudOrg(m_nDanaleOrgId);
    if (m_nAliOrgId > 0)
        m_xmlDevices.DeleteCloudOrg(m_nAliOrgId);
    return m_xmlDevices.Save();
}

int CDataCenter::SaveDeviceFile()
{
    return m_xmlDevices.Save();
}

QString CDataCenter::DeviceFileSetAside() const
{
    return m_xmlDevices.GetSetAsideFile();
}

int CDataCenter::AddOrgChannel(const ORGCHANNELINFO& channel)
{
    return AddOrgChannelAfter(channel, nullptr);
}

int CDataCenter::InsertOrgChannel(const ORGCHANNELINFO& channel, const ORGCHANNELINFO& neighbour)
{
    return AddOrgChannelAfter(channel, &neighbour);
}

int CDataCenter::AddOrgChannelAfter(const ORGCHANNELINFO& channel, const ORGCHANNELINFO* neighbour)
{
    const DeviceLock deviceLocker(m_deviceMutex);
    if (!m_orgs.contains(channel.OrgID) || m_xmlDevices.HasVideo(channel.ID, channel.OrgID, channel.ChannelNo))
        return -1;
    QMutexLocker channelLocker(&m_orgChannelMutex);
    m_xmlDevices.AddVideo(channel, neighbour, neighbour != nullptr);
    QList<ORGCHANNELINFO>& list = m_orgChannels[channel.OrgID];
    if (!neighbour) {
        list.append(channel);
    } else {
        // The same place the file gives it, so the list reads as the next load will.
        const qsizetype at = neighbour->ID == -1 ? -1 : list.indexOf(*neighbour);
        list.insert(at + 1, channel);
    }
    m_xmlDevices.RequestSave();
    return 0;
}

void CDataCenter::DeleteOrgChannel(int deviceId, int orgId, int channel)
{
    QMutexLocker locker(&m_orgChannelMutex);
    const auto list = m_orgChannels.find(orgId);
    if (list != m_orgChannels.end())
        list->removeOne(ORGCHANNELINFO{deviceId, orgId, channel});
    m_xmlDevices.DeleteVideo(deviceId, orgId, channel);
}

void CDataCenter::DeleteOrgChannels(int orgId)
{
    QList<ORGCHANNELINFO> channels;
    {
        QMutexLocker locker(&m_orgChannelMutex);
        channels = m_orgChannels.take(orgId);
    }
    for (const ORGCHANNELINFO& channel : std::as_const(channels))
        m_xmlDevices.DeleteVideo(channel.ID, channel.OrgID, channel.ChannelNo);
}

void CDataCenter::DeleteDeviceOrgChannels(int deviceId)
{
    QList<ORGCHANNELINFO> channels;
    {
        QMutexLocker locker(&m_orgChannelMutex);
        for (const QList<ORGCHANNELINFO>& list : std::as_const(m_orgChannels)) {
            for (const ORGCHANNELINFO& channel : list) {
                if (channel.ID == deviceId)
                    channels.append(channel);
            }
        }
    }
    for (const ORGCHANNELINFO& channel : std::as_const(channels))
        DeleteOrgChannel(channel.ID, channel.OrgID, channel.ChannelNo);
}

QList<ORGCHANNELINFO> CDataCenter::GetOrgChannels(int orgId)
{
    QMutexLocker locker(&m_orgChannelMutex);
    return m_orgChannels.value(orgId);
}

int CDataCenter::GetFirstOrgChannels(int* orgId, QList<ORGCHANNELINFO>& channels)
{
    QMutexLocker locker(&m_orgChannelMutex);
    const auto first = m_orgChannelCursor.First(m_orgChannels);
    if (first == m_orgChannels.constEnd())
        return -1;
    *orgId = first.key();
    channels = first.value();
    return 0;
}

int CDataCenter::GetNextOrgChannels(int* orgId, QList<ORGCHANNELINFO>& channels)
{
    QMutexLocker locker(&m_orgChannelMutex);
    const auto next = m_orgChannelCursor.Next(m_orgChannels);
    if (next == m_orgChannels.constEnd())
        return -1;
    *orgId = next.key();
    channels = next.value();
    return 0;
}

QString CDataCenter::GetChannelDisplayName(int deviceId, int channel)
{
    QByteArray name;
    {
        // Read under the device mutex, so a concurrent ModifyDevice never shows half a name.
        const DeviceLock locker(m_deviceMutex);
        const DEVICEINFO* device = m_devices.value(deviceId, nullptr);
        if (!device)
            return QString();
        name = device->DevName[0] ? FixedText(device->DevName) : FixedText(device->Adress);
    }
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(name), GetChannelName(deviceId, channel));
}
