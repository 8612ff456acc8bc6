// The maker's cloud account (login, device list, logout) and the device-state query.

#include "CNetSdkAdapter.h"
#include "CheckedRecord.h"
#include "LocalCodePage.h"
#include "NpcMpiMonHttp.h"
#include "NpcMpiMonTsp.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>
#include <vector>

namespace {

constexpr int kCloudPort = 8888;
constexpr char kHandleName[] = "nolix_http";
constexpr char kClientVersion[] = "c2.5.1.4";
constexpr int kCloudMode = 2;
constexpr int kCloudOption = 1;
// GetNyDevList sizes its item buffer from the page size before the server is asked, so this limit
// also bounds that allocation.
constexpr int kMaxPageSize = 1000;
constexpr int kPortServerConnected = 2;
constexpr int kStateCheck_ms = 200;
constexpr int kStateQueryWait_ms = 5000;
constexpr int kKindDevice = 1;
// The type given to a device that has no id of its own and is known by its address; see
// FillCloudDevice.
constexpr int kKindByAddress = 100;

// An outside list item's fields in the client's record: {client offset, item offset, bytes}.
const int kCopiedFields[][3] = {{0, 0, 12},
                                {12, 12, 12},
                                {24, NPC_HTTP_DEV_KIND, 4},
                                {196, NPC_HTTP_DEV_USER, 64},
                                {260, NPC_HTTP_DEV_PASSWORD, 64}};
constexpr int kClientName = offsetof(NYCLOUDDEVINFO, szName);
constexpr int kClientNameBytes = 128;
constexpr int kClientId = offsetof(NYCLOUDDEVINFO, szDevId);
constexpr int kClientIdBytes = 40;
constexpr int kClientType = offsetof(NYCLOUDDEVINFO, nType);

// GetDevState casts the client's records straight to the library's record type, so a change to
// either struct that moves the state field or alters the size must stop the build here.
static_assert(sizeof(DEVSTATEINFO) == sizeof(NpcDevStateRecord) &&
                  offsetof(DEVSTATEINFO, nState) == offsetof(NpcDevStateRecord, state),
              "the state records are one layout");

// Builds one client record from one raw list item. Both sides go through CheckedRecord with their
// full sizes, and the name is converted from the local code page because the client expects UTF-8.
void FillCloudDevice(const CheckedRecord& item, NYCLOUDDEVINFO* device)
{
    CheckedRecord record(device, sizeof(NYCLOUDDEVINFO));
    for (const auto& field : kCopiedFields)
        record.CopyFrom(field[0], item, field[1], field[2]);
    record.PutText(kClientName, kClientNameBytes,
                   LocalCodePage::ToUtf8(item.Text(NPC_HTTP_DEV_NAME, kClientNameBytes)));
    const std::string id = item.Text(NPC_HTTP_DEV_ID, kClientIdBytes);
    // An item of the plain device kind without an id is listed under its address instead, and its
    // type becomes 100 so the client can tell the two apart. This runs after the copy loop, so the
    // type set here is the one that stands. An item of another kind with no id keeps its empty id.
    if (id.empty() && item.Int(NPC_HTTP_DEV_KIND) == kKindDevice) {
        record.PutInt(kClientType, kKindByAddress);
        record.PutText(kClientId, kClientIdBytes, item.Text(NPC_HTTP_DEV_ADDRESS, kClientIdBytes));
    } else {
        record.PutText(kClientId, kClientIdBytes, id);
    }
}

} // namespace

// Signs the account in on the cloud handle, creating the handle on first use. The handle outlives
// a refused login, so a second attempt skips the address lookup and the initialisation; Importend
// is what drops it. Only an answer of 200 counts as success.
bool CNetSdkAdapter::LoginNyUser(const char* account, const char* password)
{
    if (!account || !password)
        return false;
    if (m_cloudHandle == 0) {
        char address[NPC_HTTP_ADDRESS_BYTES] = {};
        if (NPC_F_HTTP_GetBestNetIpFromDomain(m_settings.cloud_host.constData(), address) != 0) {
            qDebug("GetBestNetIp error");
            return false;
        }
        m_cloudHandle = NPC_S_HTTP_SRV_INIT(address, kCloudPort, 0, kHandleName, m_settings.client_key.constData(),
                                            kCloudMode, kClientVersion, m_settings.client_id.constData(), kCloudOption);
        if (m_cloudHandle == 0) {
            qDebug("m_zqhttpHandle error");
            return false;
        }
    }
    char server_name[NPC_HTTP_SERVER_TEXT_BYTES] = {};
    char server_address[NPC_HTTP_SERVER_TEXT_BYTES] = {};
    int server_number = 0;
    int server_port = 0;
    // The server is chosen per account, so this lookup and the reset run on each login, also when
    // the handle is reused. They must come before the login, which goes to the server set here.
    NPC_S_HTTP_SRV_GET_BEST_SERVER(m_cloudHandle, account, server_name, &server_number, server_address, &server_port);
    NPC_S_HTTP_SRV_RESET(m_cloudHandle, server_address, kCloudPort);
    if (NPC_S_HTTP_SRV_LOGIN(m_cloudHandle, account, password) != 200) {
        qDebug("LOGIN False");
        return false;
    }
    return true;
}

// Fetches one page of the account's devices; pages count from 0. The library reports the account's
// total, from which the records on this page are worked out: with 45 devices and pages of 20, page
// 2 gives 45 - 40 = 5 records, and page 3 gives -15, raised to 0. The caller's array needs room
// for page_size records. On failure neither the array nor the count is written.
bool CNetSdkAdapter::GetNyDevList(const char* account, int page, int page_size, NYCLOUDDEVINFO* devices, int* count)
{
    if (!account || !devices || !count || page < 0 || page_size <= 0 || page_size > kMaxPageSize)
        return false;
    std::vector<char> items(static_cast<size_t>(page_size) * NPC_HTTP_DEV_ITEM_BYTES, '\0');
    int total = 0;
    if (NPC_S_HTTP_SRV_DEV_LIST(m_cloudHandle, account, page, page_size, items.data(), &total) != 200)
        return false;
    qDebug("GetNyDevList total %d", total);
    // A page beyond the last holds nothing, not a negative number of records.
    const int on_page = qBound(0, total - page * page_size, page_size);
    qDebug("GetNyDevList count %d", on_page);
    for (int index = 0; index < on_page; ++index) {
        const CheckedRecord item(items.data() + static_cast<size_t>(index) * NPC_HTTP_DEV_ITEM_BYTES,
                                 NPC_HTTP_DEV_ITEM_BYTES);
        FillCloudDevice(item, &devices[index]);
    }
    *count = on_page;
    return true;
}

// Logs out before releasing the handle, since the logout still needs it. Setting the handle to 0
// makes a repeated call do nothing and lets the next LoginNyUser create a new one.
bool CNetSdkAdapter::Importend()
{
    if (m_cloudHandle != 0) {
        NPC_S_HTTP_SRV_LOGOUT(m_cloudHandle);
        NPC_S_HTTP_SRV_UNINIT(m_cloudHandle);
        m_cloudHandle = 0;
    }
    return true;
}

// Asks the port server for the states of the given devices, writes back those that changed and
// reports each change to the status callback on the calling thread. Returns -1 when no connection
// comes up in time, otherwise 0, even if nothing changed.
int CNetSdkAdapter::GetDevState(DEVSTATEINFO* states, int count)
{
    if (!ConnectPortServer())
        return -1;
    // Bounded: a state server that never finishes connecting must not hold the caller for ever.
    QElapsedTimer waited;
    waited.start();
    // ConnectPortServer may return as soon as the handle exists, while the connection is still
    // being made, hence the polling. A connection that is already up passes without a sleep.
    while (NPC_F_MPI_MON_DNP_CheckSrvConnState(m_portServerHandle) != kPortServerConnected) {
        if (waited.elapsed() >= kStateServerWait_ms)
            return -1;
        QThread::msleep(kStateCheck_ms);
    }
    // A null array or a negative count becomes 0 records, and entries past the limit of 10000 are
    // left as they are.
    const int records = states ? qBound(0, count, kMaxQueryResults) : 0;
    const int server = m_portServerHandle;
    // The device list belongs to the connection, which outlives this call, so it is emptied before
    // use and again at the end; otherwise devices of an earlier query would be asked for again.
    NPC_F_MPI_MON_DNP_DevState_ClearList(server);
    for (int index = 0; index < records; ++index)
        NPC_F_MPI_MON_DNP_DevState_AddDev(server, reinterpret_cast<const NpcDevStateRecord*>(&states[index]));
    int answered = 0;
    NPC_F_MPI_MON_DNP_DevState_RequQueryDevState(server, &answered, kStateQueryWait_ms);
    for (int index = 0; index < records; ++index) {
        // Starting from the caller's own value means a device for which the library writes no
        // state counts as unchanged.
        int state = states[index].nState;
        NPC_F_MPI_MON_DNP_DevState_GetDevState(server, reinterpret_cast<const NpcDevStateRecord*>(&states[index]),
                                               &state);
        if (state == states[index].nState)
            continue;
        // Stored before the callback runs, so the record the client is handed already shows the
        // new state.
        states[index].nState = state;
        if (m_devStatusCallback)
            m_devStatusCallback(&states[index], state, m_devStatusUser);
    }
    NPC_F_MPI_MON_DNP_DevState_ClearList(server);
    return 0;
}
