// Network settings (41), the network part of item 47, and the network write over the LAN.

#include "CDeviceConfigConverter.h"
#include "CheckedRecord.h"
#include "DottedAddress.h"
#include "NetSdkModule.h"
#include "SdkRecords.h"

#include <QDebug>

namespace {

// This is the number in the device library, whereas the client's command is 41. Items 18 and 47
// below are paired in the same way.
constexpr int kNetworkItem = 20;
constexpr int kNetworkBytes = sizeof(VG_CONFIG_NET_COMMON);
constexpr int kCapabilityItem = 9;
constexpr int kCapabilityBytes = 252;
constexpr int kWirelessWord = 64;
constexpr int kFlagsItem = 37;
// Four entries of 36 bytes make up the 144, and only the first number of each entry is used here.
constexpr int kFlagsBytes = 144;
constexpr int kFlagEntryBytes = 36;
constexpr int kFlags = 4;
constexpr int kNetworkWriteWait_ms = 1000;
constexpr int kOverNetWait_ms = 10000;
constexpr int kDottedBytes = 20;
constexpr int kMacBytes = 32;

// Item 47: its first 64 network bytes sit at 44 of the client's record.
constexpr int kItem47 = 18;
constexpr int kItem47Bytes = 192;
// The network part covers bytes 44 to 107 of the 192-byte record and matches the start of the
// outside network item, not the whole of it.
constexpr int kItem47NetworkOffset = 44;
constexpr int kItem47NetworkBytes = 64;
constexpr int kItem47Time = 45;
constexpr int kItem47TimeBytes = 32;

// The outside offsets of VG_CONFIG_NET_COMMON and the client's of VG_NET_CONFIGURE.
constexpr int kOutIp = offsetof(VG_CONFIG_NET_COMMON, byIpAddr);
constexpr int kOutMask = offsetof(VG_CONFIG_NET_COMMON, byNetMask);
constexpr int kOutGateway = offsetof(VG_CONFIG_NET_COMMON, byGateway);
constexpr int kOutValueA = offsetof(VG_CONFIG_NET_COMMON, nValueA);
constexpr int kOutValueB = offsetof(VG_CONFIG_NET_COMMON, nPort);
constexpr int kOutValueC = offsetof(VG_CONFIG_NET_COMMON, nValueC);
constexpr int kOutText = offsetof(VG_CONFIG_NET_COMMON, szMac);
constexpr int kClientIp = offsetof(VG_NET_CONFIGURE, szIp);
constexpr int kClientMask = offsetof(VG_NET_CONFIGURE, szNetMask);
constexpr int kClientGateway = offsetof(VG_NET_CONFIGURE, szGateway);
constexpr int kClientText = offsetof(VG_NET_CONFIGURE, szMac);
constexpr int kClientValueB = offsetof(VG_NET_CONFIGURE, nPort);
constexpr int kClientValueA = offsetof(VG_NET_CONFIGURE, nValueA);
constexpr int kClientValueC = offsetof(VG_NET_CONFIGURE, nValueC);
constexpr int kClientRead = offsetof(VG_NET_CONFIGURE, nRead);
constexpr int kClientFlags = offsetof(VG_NET_CONFIGURE, byFlags);

// The three addresses: {outside offset, client offset}.
const int kAddresses[3][2] = {{kOutIp, kClientIp}, {kOutMask, kClientMask}, {kOutGateway, kClientGateway}};

std::string DottedAt(const CheckedRecord& record, int offset)
{
    const QByteArray bytes = record.Bytes(offset, 4);
    return DottedAddress::Format(reinterpret_cast<const unsigned char*>(bytes.constData()));
}

} // namespace

// The network item alone decides success. The flags are optional, and when they cannot be had the
// client sees four zeros and still gets true.
bool CDeviceConfigConverter::GetNetwork(const OutsideConfig& device, void* buffer, int wait_ms)
{
    QByteArray network_bytes;
    if (!device.Read(kNetworkItem, -1, kNetworkBytes, wait_ms, &network_bytes))
        return false;
    QByteArray capability_bytes;
    QByteArray flag_bytes;
    // The order of the conditions matters: the flags item is requested only after the capability
    // item was read and its word at 64 is nonzero. The caller's wait does not apply to these two
    // reads, which use 1000 each.
    const bool has_flags = device.Read(kCapabilityItem, -1, kCapabilityBytes, 1000, &capability_bytes) &&
                           CheckedRecord(&capability_bytes).Int(kWirelessWord) != 0 &&
                           device.Read(kFlagsItem, -1, kFlagsBytes, 1000, &flag_bytes);
    const CheckedRecord network(&network_bytes);
    const CheckedRecord flags(&flag_bytes);
    CheckedRecord record(buffer, sizeof(VG_NET_CONFIGURE));
    for (const auto& address : kAddresses)
        record.PutText(address[1], kDottedBytes, DottedAt(network, address[0]));
    record.PutText(kClientText, kMacBytes, network.Text(kOutText, kMacBytes));
    record.PutInt(kClientValueB, network.Int(kOutValueB));
    record.PutInt(kClientValueA, network.Int(kOutValueA));
    record.PutInt(kClientValueC, network.Int(kOutValueC));
    record.PutInt(kClientRead, 1);
    // Entry 2, for example, is tested at 2 * 36 = 72 of the flags item, and any nonzero number
    // becomes 1.
    for (int index = 0; index < kFlags; ++index)
        record.PutByte(kClientFlags + index, has_flags && flags.Int(index * kFlagEntryBytes) != 0 ? 1 : 0);
    return true;
}

// With extra 0 everything the client's record carries for the device is written; with another
// value just the three addresses and kOutValueB change, and the flags item is left alone.
bool CDeviceConfigConverter::SetNetwork(const OutsideConfig& device, int channel, const void* buffer, int extra)
{
    const CheckedRecord client(const_cast<void*>(buffer), sizeof(VG_NET_CONFIGURE));
    unsigned char addresses[3][4] = {};
    // All three addresses are parsed before the device is read or written, so one malformed text
    // rejects the whole request and nothing is half applied.
    for (int index = 0; index < 3; ++index) {
        if (!DottedAddress::Parse(client.Text(kAddresses[index][1], kDottedBytes), addresses[index])) {
            qDebug("Brav_SetDevConfig 41: \"%s\" is no IPv4 address",
                   client.Text(kAddresses[index][1], kDottedBytes).c_str());
            return false;
        }
    }
    QByteArray network_bytes;
    // The current item serves as the base, so fields the client's record has no place for go back
    // with the device's own values.
    if (!device.Read(kNetworkItem, -1, kNetworkBytes, -1, &network_bytes))
        return false;
    CheckedRecord network(&network_bytes);
    if (extra == 0) {
        network.PutText(kOutText, kMacBytes, client.Text(kClientText, kMacBytes));
        network.PutInt(kOutValueA, client.Int(kClientValueA));
        network.PutInt(kOutValueC, client.Int(kClientValueC));
    }
    for (int index = 0; index < 3; ++index)
        network.PutBytes(kAddresses[index][0], addresses[index], 4);
    network.PutInt(kOutValueB, client.Int(kClientValueB));
    // The item is read with channel -1 but written with the caller's channel. This result is kept
    // as the method's result; the flags step that follows does not alter it.
    const bool written = device.Write(kNetworkItem, channel, network_bytes, kNetworkWriteWait_ms);
    QByteArray flag_bytes;
    if (extra == 0 && device.Read(kFlagsItem, -1, kFlagsBytes, 1000, &flag_bytes)) {
        CheckedRecord flags(&flag_bytes);
        // Only the first number of each 36-byte entry is replaced; the other 32 bytes stay as they
        // were read.
        for (int index = 0; index < kFlags; ++index)
            flags.PutInt(index * kFlagEntryBytes, client.Byte(kClientFlags + index));
        device.Write(kFlagsItem, -1, flag_bytes, kDefaultWait_ms);
    }
    return written;
}

// Joins two outside items into one client record. Both are read first, so a failure leaves the
// buffer untouched.
bool CDeviceConfigConverter::GetItem47(const OutsideConfig& device, void* buffer)
{
    QByteArray item;
    QByteArray network;
    if (!device.Read(kItem47, 0, kItem47Bytes, 1000, &item) ||
        !device.Read(kNetworkItem, -1, kNetworkBytes, 2000, &network))
        return false;
    CheckedRecord record(buffer, kItem47Bytes);
    record.PutBytes(0, item.constData(), kItem47Bytes);
    // This has to follow the copy of the whole item, since it replaces bytes 44 to 107 with the
    // current network settings.
    return record.PutBytes(kItem47NetworkOffset, network.constData(), kItem47NetworkBytes);
}

// The reverse of GetItem47: the client's 64 network bytes are laid over a freshly read network
// item, so the rest of that item survives.
bool CDeviceConfigConverter::SetItem47(const OutsideConfig& device, const void* buffer)
{
    const CheckedRecord client(const_cast<void*>(buffer), kItem47Bytes);
    QByteArray network;
    if (!device.Read(kNetworkItem, -1, kNetworkBytes, kDefaultWait_ms, &network))
        return false;
    CheckedRecord(&network).CopyFrom(0, client, kItem47NetworkOffset, kItem47NetworkBytes);
    // The chain stops at the first failed write, so the later items are then not sent. The first
    // 32 bytes of the record go out twice, alone as item 45 and again within item 18.
    const bool written = device.Write(kNetworkItem, -1, network, kDefaultWait_ms) &&
                         device.Write(kItem47Time, -1, client.Bytes(0, kItem47TimeBytes), kDefaultWait_ms) &&
                         device.Write(kItem47, 0, client.Bytes(0, kItem47Bytes), kDefaultWait_ms);
    // Saving is requested even after a failed write, as earlier writes of the chain may already
    // have reached the device; the result reports the writes alone.
    device.Save(0, OutsideConfig::kSaveWait_ms);
    return written;
}

int CDeviceConfigConverter::SetOverNet(void* buffer, int length)
{
    // The buffer goes out as it is, without the conversion SetNetwork does, so the caller supplies
    // the outside layout and its length. The library's own number is returned, not a bool.
    return NetSdk_Ord12(kNetworkItem, -1, buffer, length, kOverNetWait_ms);
}
