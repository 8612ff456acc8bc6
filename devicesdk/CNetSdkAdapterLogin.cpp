// Device login, logout and the ZQ P2P port mapping.

#include "CNetSdkAdapter.h"
#include "CopyFixedText.h"
#include "LoginInfoMapping.h"
#include "NpcMpiMonTsp.h"

#include <QDebug>
#include <cstring>

namespace {

// The values of the low four bits of the client's connection kind. A value not listed is treated
// as a direct connection to the given address.
enum ConnectionKind {
    kPreLinked = 1,
    kZqP2P = 3,
    kTutkP2P = 5,
    kTutkP2PAlt = 6,
    kDanaCloud = 7,
    kAliCloud = 8,
};

constexpr int kPreLinkLogin_ms = 20000;
constexpr int kZqLogin_ms = 10000;
constexpr int kMapPort_ms = 20000;
constexpr int kMapChannel = 1;
constexpr int kPortServerConnected = 2;
constexpr int kPortServerFlag = 1;
// Positive, as LoginDevice takes a positive answer as failure. It is not among the answers
// LoginErrorOfMapping knows, so the caller's error value stays untouched.
constexpr int kMappingFailed = 1;

// Port-server answers the client tells apart, and the error values they become.
int LoginErrorOfMapping(int answer, bool* known)
{
    *known = true;
    switch (answer) {
    case 63101:
        return -11302;
    case 63102:
        return -11301;
    case 63112:
        return -11307;
    default:
        *known = false;
        return 0;
    }
}

// These kinds keep an entry in the P2P link table, which is how Logout and StartRealPlay recognise
// their logins later.
bool KeepsP2PRecord(int kind)
{
    return kind == kZqP2P || kind == kTutkP2P || kind == kTutkP2PAlt;
}

} // namespace

// Logs in by the route the connection kind selects. The switch settles the address, port, mode and
// timeout, then one common library call does the login. Returns the login handle, or 0 on failure;
// the error value is not written on each failing path, so callers should preset it.
int CNetSdkAdapter::LoginDevice(const char* address, int port, const char* user_name, const char* password,
                                DEVLOGININFO* info, int* error, int connection_kind)
{
    // The address buffer holds 63 characters; a longer address could only be cut into another.
    if (!address || std::strlen(address) > static_cast<size_t>(kMaxAddressLength) || !info) {
        qDebug("Brav_LoginDevice: address missing or longer than %d characters", kMaxAddressLength);
        return 0;
    }
    char loginAddress[kMaxAddressLength + 1] = {};
    CopyFixedText(loginAddress, address);
    const QByteArray deviceId(address);
    // The kind packs two values: 0x13 splits into route 3 and mode bits 0x10. The prelink, TUTK,
    // Dana and Ali routes replace those mode bits with their own.
    const int kind = connection_kind & 0x0F;
    int mode = connection_kind & 0xF0;
    int loginPort = port & 0xFFFF;
    int timeout_ms = 0;
    int p2pFlag = 0;
    P2PLinkRecord record;

    switch (kind) {
    case kPreLinked: {
        const int state = NetSdk_Ord62(address);
        // The first attempt on a device without a pre-link only starts one and reports failure;
        // the caller has to log in again once the link is up.
        if (state == NETSDK_NOT_PRELINKED) {
            NetSdk_Ord63(address);
            return 0;
        }
        if (state < 0)
            return 0;
        mode = NETSDK_MODE_PRELINK;
        timeout_ms = kPreLinkLogin_ms;
        break;
    }
    case kZqP2P: {
        record = m_p2pLinks.Get(deviceId);
        record.nKind = kZqP2P;
        const int answer = MapZqPort(deviceId, &record);
        // No local port is available, so the login stops here. Answer 63112, for example, reaches
        // the client as -11307, while an answer that is not in the table leaves the error value
        // alone.
        if (answer > 0) {
            qDebug("GetZQP2PIPPort %s--%d--handle:%d\n", address, record.nLocalPort, answer);
            bool known = false;
            const int mapped = LoginErrorOfMapping(answer, &known);
            if (known && error)
                *error = mapped;
            return 0;
        }
        // The device is now reached through the mapped port on this machine, so the loopback
        // address replaces the device id the client passed as address.
        CopyFixedText(loginAddress, "127.0.0.1");
        loginPort = record.nLocalPort;
        p2pFlag = 1;
        timeout_ms = kZqLogin_ms;
        break;
    }
    case kTutkP2P:
    case kTutkP2PAlt:
        record = m_p2pLinks.Get(deviceId);
        record.nKind = kind;
        mode = kind == kTutkP2P ? NETSDK_MODE_TUTK : NETSDK_MODE_TUTK_ALT;
        break;
    case kDanaCloud:
        mode = NETSDK_MODE_DANA;
        break;
    case kAliCloud:
        mode = NETSDK_MODE_ALI;
        break;
    default:
        break;
    }

    // The lowest mode bit is set for each route, so mode bits 0x10 go to the library as 0x11.
    mode |= 1;
    unsigned char deviceInfo[NETSDK_DEVICE_INFO_BYTES] = {};
    int connectFlag = 0;
    const int login =
        NetSdk_Ord5(loginAddress, loginPort, user_name, password, deviceInfo, mode, &connectFlag, timeout_ms, p2pFlag);
    if (login == 0) {
        // Only the ZQ route has a port mapping to take down; the TUTK routes just have their entry
        // reset.
        if (KeepsP2PRecord(kind))
            ForgetP2PLink(deviceId, record, kind == kZqP2P);
        if (error)
            *error = connectFlag;
        return 0;
    }
    // The device accepted the login but reports no channels, which counts as a failed login: the
    // handle is closed again and the P2P entry reset, so nothing stays open behind the returned 0.
    if (DeviceReportsNoChannels(deviceInfo)) {
        qDebug("get devinfo error-------------\n");
        NetSdk_Ord6(login);
        if (KeepsP2PRecord(kind))
            ForgetP2PLink(deviceId, record, kind == kZqP2P);
        return 0;
    }
    NetSdk_Ord8(login);
    FillLoginInfo(deviceInfo, connectFlag, info);
    if (KeepsP2PRecord(kind)) {
        // Storing the handle is what lets FindByLogin match this device from now on.
        record.nLoginHandle = login;
        m_p2pLinks.Put(deviceId, record);
    }
    if (error)
        *error = connectFlag;
    return login;
}

// Marks a device's link as gone without removing its table entry. The record is a copy, so the
// caller's own stays unchanged.
void CNetSdkAdapter::ForgetP2PLink(const QByteArray& device_id, P2PLinkRecord record, bool remove_mapping)
{
    // The mapping is identified by its local port, so it has to be removed before the port is
    // zeroed below.
    if (remove_mapping)
        NPC_F_MPI_MON_DNP_DelPort(m_portServerHandle, static_cast<unsigned short>(record.nLocalPort));
    // A state of -1 lies outside the 0 to 2 that MapZqPort takes as a live link, so the next login
    // maps a new port.
    record.nLinkState = -1;
    record.nLocalPort = 0;
    m_p2pLinks.Put(device_id, record);
}

// Reuses a connected handle or creates one on the best server. The mutex spans the check and the
// creation, so two threads cannot both create one. True after a creation means a handle exists,
// not that the connection is already up.
bool CNetSdkAdapter::ConnectPortServer()
{
    QMutexLocker lock(&m_portServerMutex);
    if (m_portServerHandle != 0 && NPC_F_MPI_MON_DNP_CheckSrvConnState(m_portServerHandle) == kPortServerConnected)
        return true;
    char bestAddress[NPC_DNP_SERVER_ADDRESS_BYTES] = {};
    unsigned short bestPort = 0;
    // A stored port of 0 means no port server was set through InitP2PServerAddress, so the port
    // from the settings is used.
    if (NPC_F_MPI_MON_DNP_GetBestSrv(m_portServerAddress, m_portServerPort ? m_portServerPort : m_settings.port_server_port,
                                     bestAddress, &bestPort) != 0) {
        qDebug("GetBestSrv error");
        return false;
    }
    m_portServerHandle = NPC_F_MPI_MON_DNP_CreateDevNetPortServer(bestAddress, bestPort, m_portServerLoginName,
                                                                  m_portServerPassword, kPortServerFlag);
    if (m_portServerHandle == 0) {
        qDebug("m_zqHandle error");
        return false;
    }
    return true;
}

int CNetSdkAdapter::MapZqPort(const QByteArray& device_id, P2PLinkRecord* record)
{
    if (!ConnectPortServer())
        return kMappingFailed;
    if (record->nLinkState >= 0 && record->nLinkState <= 2 && record->nLoginHandle != 0)
        return record->nLoginHandle; // still logged in: a second login of the device fails
    unsigned short localPort = 0;
    // On success the local port arrives through the output argument; on failure the record keeps
    // its previous values and the answer goes back to the caller.
    const int answer = NPC_F_MPI_MON_DNP_AddPortByChNo(m_portServerHandle, device_id.constData(), kMapChannel,
                                                       &localPort, kMapPort_ms);
    if (answer == 0) {
        record->nLocalPort = localPort;
        record->nLinkState = 0;
        CopyFixedText(record->szDeviceId, device_id.constData());
    } else {
        qDebug("nReturn error %d", answer);
    }
    qDebug("the port is :%d\n", record->nLocalPort);
    return answer;
}

// Closes the alarm channel before the login it belongs to. A failure there is only logged and
// shown in the return value; the rest of the cleanup runs regardless.
bool CNetSdkAdapter::Logout(int login)
{
    const int closed = NetSdk_Ord9(login);
    if (!closed)
        qDebug("sdk_closeAlarmChan----%d", closed);
    NetSdk_Ord6(login);
    QByteArray deviceId;
    P2PLinkRecord record;
    if (m_p2pLinks.FindByLogin(login, &deviceId, &record) && KeepsP2PRecord(record.nKind)) {
        if (record.nKind == kZqP2P) {
            qDebug("DisconnectDevice ------------- Login_ZQP2P----");
            // Port 0 means there is no mapping to remove.
            if (record.nLocalPort != 0)
                NPC_F_MPI_MON_DNP_DelPort(m_portServerHandle, static_cast<unsigned short>(record.nLocalPort));
        } else {
            qDebug("DisconnectDevice ------------- Login_TUTKP2P----");
        }
        record.nLocalPort = 0;
        // The link state is left as it was, so it is the zero handle that tells MapZqPort the
        // device is no longer logged in and may be mapped again.
        record.nLoginHandle = 0;
        m_p2pLinks.Put(deviceId, record);
    }
    m_config.ForgetLogin(login);
    QMutexLocker lock(&m_tableMutex);
    // Dropped so that a later login given the same number does not start with this one's alarm
    // states.
    m_alarmStates.remove(login);
    return closed != 0;
}

// Starts the pre-link that a later LoginDevice of the pre-linked kind checks for.
int CNetSdkAdapter::AddPreLink(const char* device_id)
{
    return NetSdk_Ord63(device_id);
}
