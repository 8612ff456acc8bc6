#include "CNetSdkAdapter.h"

#include "CopyFixedText.h"

#include <QDebug>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex g_instanceMutex;
CNetSdkAdapter* g_instance = nullptr;

constexpr int kConnectWait_ms = 5000;
constexpr int kConnectTries = 1;

// The alarm kind reported to the client and the row of the alarm-state table, by the library's
// message type.
struct AlarmMapping
{
    int messageType;
    int alarmType;
    int row;
};

const AlarmMapping kAlarmMappings[] = {
    {1, 0, 1},  {2, 0, 1},  {4, 1, 0},  {5, 3, 2},  {6, 2, 3},   {12, 4, 4},
    {11, 5, 5}, {15, 5, 5}, {16, 5, 5}, {25, 8, 6}, {29, 11, 7}, {30, 12, 8},
};

const AlarmMapping* FindAlarmMapping(int message_type)
{
    for (const AlarmMapping& mapping : kAlarmMappings) {
        if (mapping.messageType == message_type)
            return &mapping;
    }
    return nullptr;
}

// The program's folder; the library may be loaded before any QCoreApplication exists.
QByteArray ApplicationDirUtf8()
{
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(program).absolutePath().toUtf8();
}

} // namespace

CNetSdkAdapter* CNetSdkAdapter::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance)
        g_instance = new CNetSdkAdapter();
    return g_instance;
}

void CNetSdkAdapter::ReleaseInstance()
{
    CNetSdkAdapter* adapter = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        adapter = g_instance ? g_instance : new CNetSdkAdapter();
        g_instance = nullptr;
    }
    NET_SDK_ExitAli();
    delete adapter;
}

CNetSdkAdapter::~CNetSdkAdapter()
{
    m_queryWorker.wait();
    // The library keeps calling back with this object as its user value: take every relay
    // back first (each removal waits for a call in progress), so none runs on freed memory.
    QList<int> realPlays;
    {
        QMutexLocker lock(&m_tableMutex);
        realPlays = m_realPlays.keys();
    }
    for (int realPlay : std::as_const(realPlays))
        NetSdk_Ord20(realPlay, &CNetSdkAdapter::OnRealData, this);
    if (m_relaysRegistered) {
        NetSdk_Ord7(nullptr, nullptr);
        NetSdk_Ord1(nullptr, nullptr);
    }
}

bool CNetSdkAdapter::InitSDK(int sdk_index)
{
    m_sdkIndex = sdk_index;
    bool result = false;
    if (NetSdk_Ord1(&CNetSdkAdapter::OnConnectionEvent, this) > 0) {
        m_relaysRegistered = true;
        if (NetSdk_Ord7(&CNetSdkAdapter::OnMessage, this))
            result = NetSdk_Ord4(kConnectWait_ms, kConnectTries) != 0;
    }
    NET_SDK_InitTUTK();
    NET_SDK_InitWPLX();
    NET_SDK_InitDana(ApplicationDirUtf8().constData());
    NET_SDK_InitAli();
    return result;
}

void CNetSdkAdapter::SetMessageCallback(int kind, void* callback, void* user)
{
    QMutexLocker lock(&m_tableMutex);
    if (kind == 0) {
        m_messageCallback = reinterpret_cast<BravMessageCallback>(callback);
        m_messageUser = user;
    } else if (kind == 3) {
        m_disconnectCallback = reinterpret_cast<BravDisconnectCallback>(callback);
        m_disconnectUser = user;
    }
}

bool CNetSdkAdapter::InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password,
                                          int kind)
{
    if (kind == 2) {
        if (address && *address) {
            CopyFixedText(m_kind2Address, address);
            m_kind2Port = port;
            CopyFixedText(m_kind2Text, password);
        }
        return true;
    }
    if (kind == 3) {
        CopyFixedText(m_portServerAddress, address);
        // The port server's port is the installation's (8888), whatever the client gives.
        (void)port;
        m_portServerPort = m_settings.port_server_port;
        CopyFixedText(m_portServerLoginName, login_name);
        CopyFixedText(m_portServerPassword, password);
        // Stored all the same; the answer tells the caller its port was not taken.
        return false;
    }
    return true;
}

int CNetSdkAdapter::SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user)
{
    m_devStatusCallback = callback;
    m_devStatusUser = user;
    NetSdk_Ord61(callback, user);
    return 0;
}

void CNetSdkAdapter::OnConnectionEvent(int login, int event, int detail, void* adapter)
{
    auto* self = static_cast<CNetSdkAdapter*>(adapter);
    BravDisconnectCallback callback = nullptr;
    void* user = nullptr;
    {
        QMutexLocker lock(&self->m_tableMutex);
        callback = self->m_disconnectCallback;
        user = self->m_disconnectUser;
    }
    if (callback)
        callback(login, event, detail, user);
}

void CNetSdkAdapter::OnMessage(int login, NetSdkAlarmMessage* message, void* adapter)
{
    auto* self = static_cast<CNetSdkAdapter*>(adapter);
    BravMessageCallback callback = nullptr;
    void* user = nullptr;
    int alarmType = 0;
    std::array<unsigned char, kAlarmChannels> row{};
    {
        QMutexLocker lock(&self->m_tableMutex);
        if (!self->m_messageCallback)
            return;
        // The library reports 0 for an active alarm; the client counts 1 as active.
        message->state = message->state == 0 ? 1 : 0;
        const AlarmMapping* mapping = FindAlarmMapping(message->type);
        // A row has room for channels 0-31 only.
        if (!mapping || message->channel < 0 || message->channel >= kAlarmChannels)
            return;
        AlarmRows& rows = self->m_alarmStates[login];
        rows[mapping->row][message->channel] = static_cast<unsigned char>(message->state);
        row = rows[mapping->row];
        alarmType = mapping->alarmType;
        callback = self->m_messageCallback;
        user = self->m_messageUser;
    }
    callback(login, alarmType, row.data(), kAlarmChannels, user);
}
