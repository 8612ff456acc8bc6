// LAN search, time sync and firmware upgrade.

#include "CNetSdkAdapter.h"
#include "CheckedRecord.h"
#include "DottedAddress.h"
#include "LocalCodePage.h"
#include "TimeRecords.h"

#include <QDebug>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

constexpr int kSearchBufferBytes = 31200;
constexpr int kSearchAddressBytes = 16;
constexpr int kTimeItem = 45;
constexpr int kTimeSyncWait_ms = 2000;
// Counted in decoded characters, not in UTF-8 bytes, so a path with multi-byte characters may take
// more than 255 bytes.
constexpr int kMaxPathCharacters = 255;

// The parts of a SEARCHDEVINFO the search writes.
constexpr int kResultName = offsetof(SEARCHDEVINFO, szDevName);
constexpr int kResultAddressBytes = 32;
constexpr int kResultIp = offsetof(SEARCHDEVINFO, szIp);
constexpr int kResultUser = offsetof(SEARCHDEVINFO, szUserName);
constexpr int kResultPassword = offsetof(SEARCHDEVINFO, szPassWord);
constexpr int kResultValueB = offsetof(SEARCHDEVINFO, nPort);
constexpr int kResultText = offsetof(SEARCHDEVINFO, szMac);
constexpr int kResultType = offsetof(SEARCHDEVINFO, nDevType);
constexpr int kResultSdk = offsetof(SEARCHDEVINFO, nDevFac);
constexpr int kResultNetwork = offsetof(SEARCHDEVINFO, netCfg);
constexpr int kTextBytes = 32;
constexpr int kNameBytes = 64;

// The device type of a device class: DVR, NVR, IPC, HVR, IVR, MVR.
const int kTypeOfClass[] = {1, 4, 2, 5, 7, 8};

// Writes one search answer into the client's record. The record is not cleared first, so a field
// that is not set here keeps what the caller had in it.
void FillResult(const CheckedRecord& item, int sdk_index, SEARCHDEVINFO* result)
{
    CheckedRecord record(result, sizeof(SEARCHDEVINFO));
    // The address arrives as four raw bytes and is shown as dotted text, which serves as both the
    // device's name and its IP.
    const QByteArray ip = item.Bytes(NETSDK_NET_IP, 4);
    const std::string dotted = DottedAddress::Format(reinterpret_cast<const unsigned char*>(ip.constData()));
    record.PutText(kResultName, kResultAddressBytes, dotted);
    record.PutText(kResultIp, kResultAddressBytes, dotted);
    // The user name is a preset, not something the device reported, and the password field is
    // blanked over its full 64 bytes so no earlier content remains.
    record.PutText(kResultUser, kNameBytes, "admin");
    record.Fill(kResultPassword, kNameBytes, 0);
    record.PutInt(kResultValueB, item.Int(NETSDK_NET_PORT));
    record.PutText(kResultText, kTextBytes, item.Text(NETSDK_NET_MAC, kTextBytes));
    const int device_class = item.Int(NETSDK_SEARCH_ITEM_CLASS);
    // The class indexes the table: class 1 gives type 4, class 3 gives type 5. A class outside 0
    // to 5 leaves the type field untouched.
    if (device_class >= 0 && device_class < static_cast<int>(std::size(kTypeOfClass)))
        record.PutInt(kResultType, kTypeOfClass[device_class]);
    record.PutInt(kResultSdk, sdk_index);
    record.CopyFrom(kResultNetwork, item, 0, NETSDK_NET_RECORD_BYTES);
}

} // namespace

// Searches the LAN and fills the results from the library's packed answer. The count is input and
// output: it names the array's size going in and the number of results coming out. When nothing is
// found it keeps its old value, so callers must check the return value first.
bool CNetSdkAdapter::SearchDevice(SEARCHDEVINFO* results, int* count, int wait_ms)
{
    qDebug("-----NySearchDevice------------begin\n");
    if (!results || !count) {
        qDebug("-----NySearchDevice------------end\n");
        return false;
    }
    // A caller that names its array's size gets no more; the client's 0 means the full 100.
    const int capacity = *count > 0 ? qMin(*count, kMaxSearchResults) : kMaxSearchResults;
    char block[kSearchAddressBytes] = {};
    // The first record doubles as input: the first 16 bytes of its network settings go to the
    // library with the search. They are copied out here because FillResult later overwrites that
    // record.
    std::memcpy(block, &results[0].netCfg, sizeof(block));
    std::vector<char> buffer(kSearchBufferBytes, '\0');
    int bytes = 0;
    bool found = false;
    if (NetSdk_Ord37(buffer.data(), kSearchBufferBytes, &bytes, wait_ms, block) && bytes > 0) {
        // The byte count is held to the buffer's size, and the division drops an incomplete last
        // item. With a count of 10 from the caller and 25 items in the answer, 10 are delivered.
        const int items = qMin(qMin(bytes, kSearchBufferBytes) / NETSDK_SEARCH_ITEM_BYTES, capacity);
        for (int index = 0; index < items; ++index) {
            const CheckedRecord item(buffer.data() + index * NETSDK_SEARCH_ITEM_BYTES, NETSDK_SEARCH_ITEM_BYTES);
            FillResult(item, m_sdkIndex, &results[index]);
        }
        if (items > 0)
            *count = items;
        found = items > 0;
    }
    qDebug("-----NySearchDevice------------end\n");
    return found;
}

// Sets the device's clock from this machine's, waiting up to two seconds for the device.
bool CNetSdkAdapter::SynDeviceTime(int login)
{
    const NetSdkLongTime now = TimeRecords::LongTime(time(nullptr));
    return NetSdk_Ord11(login, kTimeItem, -1, &now, sizeof(now), kTimeSyncWait_ms) > 0;
}

// The client's path is UTF-8 while the library takes the local code page, so it is converted
// first. A refused path returns 0 without calling the library; otherwise the library's own result
// is passed on. Progress goes from the library directly to the client's callback.
int CNetSdkAdapter::Upgrade(int login, const char* firmware_path, int value, BravUpgradeCallback callback, void* user)
{
    std::string path;
    // A path cut short would name another file: refuse it whole.
    if (!firmware_path || !LocalCodePage::FromUtf8(firmware_path, &path) ||
        QString::fromUtf8(firmware_path).size() > kMaxPathCharacters) {
        qDebug("BRAV_Upgrade: the firmware path is missing, not UTF-8 or longer than %d characters",
               kMaxPathCharacters);
        return 0;
    }
    return NetSdk_Ord32(login, path.c_str(), value, callback, user, 0);
}

int CNetSdkAdapter::CheckUpgradeFromServer(int login, char* answer, int wait_ms)
{
    return NetSdk_Ord66(login, answer, wait_ms);
}

int CNetSdkAdapter::StartUpgradeFromServer(int login, char* answer, BravUpgradeCallback callback, void* user)
{
    return NetSdk_Ord65(login, answer, callback, user);
}
