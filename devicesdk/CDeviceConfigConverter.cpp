/*
 * Translates configuration commands between the client's record layouts and the items of a
 * logged-in device. Get and Set pass raw requests straight to the network SDK; otherwise they look
 * the command up in the copy tables, and only what is not found there reaches the switches in
 * GetSpecial and SetSpecial. Where a client record covers only part of a device's record, the
 * setter reads the device's record first and lays the client's part over it. The calls share a
 * cache of firmware flags by login, guarded by a mutex, and ForgetLogin must drop a login's flag
 * before its number can stand for another device.
 */
#include "CDeviceConfigConverter.h"

#include "CheckedRecord.h"
#include "ConfigCopyTable.h"
#include "LocalCodePage.h"
#include "NetSdkModule.h"

#include <QDebug>

namespace {

constexpr int kChannels = 64;
constexpr int kSaveFlagOnly = 1;
constexpr int kSaveOnlyWait_ms = 2000;

// Outside items of the commands converted here.
constexpr int kNamesItem = 31;
// 64 slots of 64 bytes. The client's record has 64 entries of 132 bytes instead, an int index and
// 128 bytes of text, which makes its 8448.
constexpr int kNamesBytes = 4096;
constexpr int kNameSlotBytes = 64;
constexpr int kItem50 = 19;
constexpr int kItem50SlotBytes = 396;
constexpr int kItem85Head = 32;
constexpr int kItem85Tail = 86;
constexpr int kItem85TailBytes = 108;

// Client record sizes.
constexpr int kChannelNamesRecordBytes = 8448;
constexpr int kChannelNameEntryBytes = 132;
constexpr int kChannelNameBytes = 128;
// 12 bytes of head, one byte that tells whether the tail was read, then the tail: 121 in all.
constexpr int kItem85RecordBytes = 13 + kItem85TailBytes;
constexpr int kItem50RecordBytes = kItem50SlotBytes * kChannels;
constexpr int kDiskRecordBytes = 512;
constexpr int kLargeItemBytes = 20484;
constexpr int kZeroRecordBytes = 4484;

struct DatedLayout
{
    int command;
    int outside;
    const char* newer_than; // build dates after this one get the first layout
    int new_bytes;
    int old_bytes;
    int read_bytes_new; // bytes the new layout reads and writes (the client sees new_bytes)
    bool save;
};

// For command 121 a build after 20171010 uses 332 bytes and an older one 268. For command 128 the
// client sees 472 bytes either way, but a newer build's own record is 1816 bytes long.
const DatedLayout kDatedLayouts[] = {
    {121, 59, "20171010", 332, 268, 332, true},
    {128, 44, "20180903", 472, 472, 1816, false},
};

// Null for a command not in the table. GetDated and SetDated use the result unchecked, so a
// command sent to them from the switches needs a row here first.
const DatedLayout* FindDated(int command)
{
    for (const DatedLayout& layout : kDatedLayouts) {
        if (layout.command == command)
            return &layout;
    }
    return nullptr;
}

// Account entries: outside item, bytes and the number of leading 32-byte texts.
struct AccountLayout
{
    int command;
    int outside;
    int bytes;
    int texts;
};

// The texts stand at the start of the record, one after another: the three of command 134 fill
// bytes 0 to 95. Only they are converted; what follows is sent as the client gave it.
const AccountLayout kAccountLayouts[] = {
    {134, 2, 8336, 3}, {135, 3, 8368, 4}, {136, 4, 8336, 3}, {137, 5, 8260, 2}, {138, 6, 8292, 3}, {139, 7, 8260, 2},
};

constexpr int kAccountTextBytes = 32;

int WaitOf(int wait_ms)
{
    return wait_ms > 0 ? wait_ms : CDeviceConfigConverter::kDefaultWait_ms;
}

// Picks the channel for a request on the whole record; GetCopy and SetCopy use the caller's
// channel directly when they move a single slot.
int ChannelOf(const ConfigCopyCommand& copy, int channel)
{
    switch (copy.channel) {
    case ConfigCopyCommand::kChannelZero:
        return 0;
    case ConfigCopyCommand::kCallerChannel:
        return channel;
    default:
        return -1;
    }
}

bool IsChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

} // namespace

bool CDeviceConfigConverter::Get(int login, int command, int channel, int extra, void* buffer, int wait_ms, int kind,
                                 bool raw)
{
    const int timeout_ms = WaitOf(wait_ms);
    if (raw) {
        int returned = 0;
        // No length: the library learns nothing of the buffer, so it writes nothing into it.
        return NetSdk_Ord10(login, command, channel, buffer, 0, &returned, timeout_ms) != 0;
    }
    // Tested after the raw branch, which hands the SDK the buffer as it came.
    if (!buffer)
        return false;
    const OutsideConfig device(login);
    if (const ConfigCopyCommand* copy = FindConfigCopyRead(command))
        return GetCopy(device, *copy, channel, buffer, timeout_ms);
    return GetSpecial(device, command, channel, extra, buffer, timeout_ms, kind);
}

// A null buffer fails a copy command here. SetSpecial does its own test, since two of its commands
// carry no data.
bool CDeviceConfigConverter::Set(int login, int command, int channel, const void* buffer, int extra, bool raw)
{
    if (raw)
        return NetSdk_Ord11(login, command, channel, buffer, 0, kDefaultWait_ms) > 0;
    const OutsideConfig device(login);
    if (const ConfigCopyCommand* copy = FindConfigCopyWrite(command))
        return buffer && SetCopy(device, *copy, channel, buffer);
    return SetSpecial(device, command, channel, buffer, extra);
}

bool CDeviceConfigConverter::GetCopy(const OutsideConfig& device, const ConfigCopyCommand& copy, int channel,
                                     void* buffer, int wait_ms)
{
    CheckedRecord record(buffer, copy.bytes);
    // A time in the table overrides the caller's wait, which counts only where the table has 0.
    const int timeout_ms = copy.timeout_ms ? copy.timeout_ms : wait_ms;
    QByteArray outside;
    bool read = false;
    // With a slot size and a channel from 0 to 63, one slot is read and placed where it belongs in
    // the full record: with slots of 100 bytes, channel 3 lands at 300. The other slots keep what
    // the client's buffer held.
    if (copy.slot_bytes && IsChannel(channel)) {
        read = device.Read(copy.outside, channel, copy.slot_bytes, timeout_ms, &outside);
        if (read)
            record.PutBytes(copy.slot_bytes * channel, outside.constData(), copy.slot_bytes);
    } else {
        read = device.Read(copy.outside, ChannelOf(copy, channel), copy.bytes, timeout_ms, &outside);
        if (read)
            record.PutBytes(0, outside.constData(), copy.bytes);
    }
    if (read && copy.save)
        device.Save(0, OutsideConfig::kSaveWait_ms);
    return read;
}

bool CDeviceConfigConverter::SetCopy(const OutsideConfig& device, const ConfigCopyCommand& copy, int channel,
                                     const void* buffer)
{
    // The buffer must hold the full copy.bytes even when one slot is written, because the whole
    // record is copied before the slot is cut out of it.
    QByteArray client(static_cast<const char*>(buffer), copy.bytes);
    bool written = false;
    if (copy.slot_bytes && IsChannel(channel)) {
        written = device.Write(copy.outside, channel, client.mid(copy.slot_bytes * channel, copy.slot_bytes),
                               copy.timeout_ms);
    } else {
        const int outside_channel = ChannelOf(copy, channel);
        // A write to channel -1 takes the longer-scoped all_timeout_ms where the table gives one;
        // with 0 there it falls back to the ordinary time.
        const int timeout_ms = outside_channel == -1 && copy.all_timeout_ms ? copy.all_timeout_ms : copy.timeout_ms;
        written = device.Write(copy.outside, outside_channel, client, timeout_ms);
    }
    if (written && copy.save)
        device.Save(0, OutsideConfig::kSaveWait_ms);
    return written;
}

bool CDeviceConfigConverter::GetSpecial(const OutsideConfig& device, int command, int channel, int extra, void* buffer,
                                        int wait_ms, int kind)
{
    switch (command) {
    case 1:
        return GetChannelNames(device, channel, buffer);
    case 2: {
        // Talk-audio capabilities are fixed: one G.711 format at 8000 Hz.
        CheckedRecord record(buffer, 16);
        // The format's fields are four ints; a failed put ends the chain and makes the command
        // fail.
        return record.PutInt(0, 1) && record.PutInt(4, 2) && record.PutInt(8, 16) && record.PutInt(12, 8000);
    }
    case 31:
        return GetSummary(device, buffer);
    case 32:
        return extra != 0 && NetSdk_Ord13(device.Login(), extra, buffer, kLargeItemBytes, 1000) != 0;
    case 33:
        return NetSdk_Ord57(device.Login(), static_cast<char*>(buffer)) != 0;
    case 34:
        return GetDiskHours(device, buffer);
    case 41:
        return GetNetwork(device, buffer, wait_ms);
    case 42:
        return GetChannelTitle(device, channel, buffer, wait_ms);
    case 47:
        return GetItem47(device, buffer);
    case 48: {
        QByteArray outside;
        if (!device.Read(9, -1, 252, 1000, &outside))
            return false;
        // The client gets bytes 60 to 187 of the 252-byte outside record.
        return CheckedRecord(buffer, 128).PutBytes(0, outside.constData() + 60, 128);
    }
    case 49:
        return GetTour(device, channel, buffer);
    case 50:
        return GetItem50(device, channel, buffer);
    case 52:
        return NetSdk_Ord59(device.Login(), buffer, 15000) != 0;
    case 61:
    case 62:
        return GetAlarm(device, command, channel, kind, buffer);
    case 85:
        return GetItem85(device, channel, buffer);
    case 110:
        return GetCapabilities(device, extra, buffer);
    case 116:
    // Both commands make the same request and differ in one argument, 524 for 116 and 540 for 117.
    case 117: {
        int returned = 0;
        return NET_SDK_GetDevConfigV2(device.Login(), 101, -1, extra, command == 116 ? 524 : 540, buffer, 604,
                                      &returned, 3000) != 0;
    }
    case 121:
    case 128:
        return GetDated(device, command, buffer);
    // Answered without asking the device. The fill has to come before the put, or it would wipe
    // the 1 in the first int.
    case 123: {
        CheckedRecord record(buffer, kZeroRecordBytes);
        return record.Fill(0, kZeroRecordBytes, 0) && record.PutInt(0, 1);
    }
    case 147: {
        int returned = 0;
        return NET_SDK_GetDevConfigV2(device.Login(), 117, -1, extra, 32, buffer, 10500, &returned, 1000) != 0;
    }
    default:
        return false;
    }
}

// The commands fall into two switches because 32 and 143 only ask the device to save and must work
// with a null buffer; the rest need data and come after the null test.
bool CDeviceConfigConverter::SetSpecial(const OutsideConfig& device, int command, int channel, const void* buffer,
                                        int extra)
{
    switch (command) {
    case 32:
        device.Save(kSaveFlagOnly, kSaveOnlyWait_ms);
        return true;
    case 143:
        device.Save(0, OutsideConfig::kSaveWait_ms);
        return true;
    default:
        break;
    }
    if (!buffer)
        return false;
    switch (command) {
    case 41:
        return SetNetwork(device, channel, buffer, extra);
    case 42:
        return SetChannelTitle(device, channel, buffer);
    case 47:
        return SetItem47(device, buffer);
    case 49:
        return SetTour(device, channel, buffer);
    case 50:
        return SetItem50(device, channel, buffer);
    // On the write side the alarm kind arrives in extra, whereas GetSpecial has a parameter of its
    // own for it.
    case 61:
    case 62:
        return SetAlarm(device, command, channel, extra, buffer);
    case 85:
        return SetItem85(device, channel, buffer);
    case 121:
    case 128:
        return SetDated(device, command, buffer);
    // SetAccount searches its own table and returns false for a command it does not find, so
    // unknown commands end there.
    default:
        return SetAccount(device, command, buffer);
    }
}

bool CDeviceConfigConverter::GetChannelNames(const OutsideConfig& device, int channel, void* buffer)
{
    QByteArray names;
    if (!device.Read(kNamesItem, channel, kNamesBytes, 1000, &names))
        return false;
    const CheckedRecord outside(&names);
    CheckedRecord record(buffer, kChannelNamesRecordBytes);
    // All 64 entries are filled whatever the channel, which only goes into the request. Name 2 is
    // read at 2 * 64 = 128 and written at 2 * 132 + 4 = 268. UTF-8 can be longer than the local
    // code page: 32 two-byte characters of three bytes each in UTF-8 take 96, hence the wider
    // field.
    for (int index = 0; index < kChannels; ++index) {
        const int entry = index * kChannelNameEntryBytes;
        record.PutInt(entry, index);
        record.PutText(entry + 4, kChannelNameBytes,
                       LocalCodePage::ToUtf8(outside.Text(index * kNameSlotBytes, kNameSlotBytes)));
    }
    return true;
}

bool CDeviceConfigConverter::GetDiskHours(const OutsideConfig& device, void* buffer)
{
    int values[NETSDK_DISK_VALUES] = {};
    if (!NetSdk_Ord45(device.Login(), values))
        return false;
    CheckedRecord record(buffer, kDiskRecordBytes);
    for (int index = 0; index < NETSDK_DISK_VALUES; ++index) {
        record.PutInt(index * 8, values[index]);
        // Each value is followed by value * 3600 / 1024, so 1024 gives 3600, and fractions are
        // dropped. The product is formed in 64 bits because from 596524 upwards it no longer fits
        // an int.
        record.PutInt(index * 8 + 4, static_cast<int>(static_cast<long long>(values[index]) * 3600 / 1024));
    }
    return true;
}

bool CDeviceConfigConverter::GetItem85(const OutsideConfig& device, int channel, void* buffer)
{
    QByteArray head;
    if (!device.Read(kItem85Head, channel, 12, 3000, &head))
        return false;
    CheckedRecord record(buffer, kItem85RecordBytes);
    record.PutBytes(0, head.constData(), 12);
    QByteArray tail;
    // The tail is optional: when it cannot be read, byte 12 becomes 0, the bytes from 13 on stay
    // untouched and the call still succeeds. The client must look at byte 12 before it uses them.
    const bool has_tail = device.Read(kItem85Tail, channel, kItem85TailBytes, 2000, &tail);
    record.PutByte(12, has_tail ? 1 : 0);
    if (has_tail)
        record.PutBytes(13, tail.constData(), kItem85TailBytes);
    return true;
}

bool CDeviceConfigConverter::SetItem85(const OutsideConfig& device, int channel, const void* buffer)
{
    const QByteArray client(static_cast<const char*>(buffer), kItem85RecordBytes);
    // The tail is sent only after the head was accepted, so a false result can mean that the head
    // alone has changed. Byte 12 is not sent.
    return device.Write(kItem85Head, channel, client.left(12), 3000) &&
           device.Write(kItem85Tail, channel, client.mid(13, kItem85TailBytes), 2000);
}

int CDeviceConfigConverter::FirmwareFlag(const OutsideConfig& device)
{
    {
        // The lock covers the lookup and, later, the insert, but not the request to the device
        // between them, so a slow device does not hold up other logins. Two threads may then both
        // ask for the same login; the second insert just replaces the first.
        QMutexLocker lock(&m_flagMutex);
        const auto it = m_firmwareFlags.constFind(device.Login());
        if (it != m_firmwareFlags.constEnd())
            return it.value();
    }
    QByteArray info;
    if (!device.DeviceInfo(&info))
        return -1; // unknown: the next use reads again
    const QByteArray firmware = CheckedRecord(&info).Text(OutsideConfig::kFirmwareOffset, 64).c_str();
    // The comparison is bytewise text, not numeric: V2.62.R10 gives 1 and V2.61.R99 gives 0. It
    // follows version order only while the parts keep their widths.
    const int flag = firmware >= QByteArray("V2.62.R07") ? 1 : 0;
    QMutexLocker lock(&m_flagMutex);
    m_firmwareFlags.insert(device.Login(), flag);
    return flag;
}

// After this the next FirmwareFlag for the login asks the device again; a login without an entry
// is no error.
void CDeviceConfigConverter::ForgetLogin(int login)
{
    QMutexLocker lock(&m_flagMutex);
    m_firmwareFlags.remove(login);
}

bool CDeviceConfigConverter::GetItem50(const OutsideConfig& device, int channel, void* buffer)
{
    FirmwareFlag(device); // both firmware generations share this layout
    CheckedRecord record(buffer, kItem50RecordBytes);
    QByteArray outside;
    if (IsChannel(channel)) {
        if (!device.Read(kItem50, channel, kItem50SlotBytes, 1000, &outside))
            return false;
        // One channel fills its own slot in the client's 64-slot record, channel 3 at 3 * 396 =
        // 1188, and the other slots stay as they were.
        return record.PutBytes(kItem50SlotBytes * channel, outside.constData(), kItem50SlotBytes);
    }
    if (!device.Read(kItem50, -1, kItem50RecordBytes, 1000, &outside))
        return false;
    for (int index = 0; index < kChannels; ++index)
        record.PutBytes(kItem50SlotBytes * index, outside.constData() + kItem50SlotBytes * index, kItem50SlotBytes);
    return true;
}

bool CDeviceConfigConverter::SetItem50(const OutsideConfig& device, int channel, const void* buffer)
{
    FirmwareFlag(device);
    const bool one = IsChannel(channel);
    const int bytes = one ? kItem50SlotBytes : kItem50RecordBytes;
    QByteArray outside;
    // The write happens only if this read succeeds. The copy below then covers the same number of
    // bytes, the full slot or the full record.
    if (!device.Read(kItem50, one ? channel : -1, bytes, 1000, &outside))
        return false;
    const CheckedRecord client(const_cast<void*>(buffer), kItem50RecordBytes);
    CheckedRecord target(&outside);
    // The offsets differ on purpose: the client's record always has 64 slots, while a single
    // outside slot starts at 0.
    target.CopyFrom(0, client, one ? kItem50SlotBytes * channel : 0, bytes);
    return device.Write(kItem50, one ? channel : -1, outside, kDefaultWait_ms);
}

bool CDeviceConfigConverter::GetDated(const OutsideConfig& device, int command, void* buffer)
{
    const DatedLayout* layout = FindDated(command);
    // The dates are compared as text, which follows the calendar while both are eight digits. The
    // test is strict, so a build of the named day itself still gets the old layout.
    const bool newer = device.BuildDate() > QLatin1String(layout->newer_than);
    const int client_bytes = newer ? layout->new_bytes : layout->old_bytes;
    QByteArray outside;
    // A newer build is asked for its full record and the client gets the start of it: for command
    // 128, 472 of 1816 bytes.
    if (!device.Read(layout->outside, -1, newer ? layout->read_bytes_new : client_bytes, 1000, &outside))
        return false;
    return CheckedRecord(buffer, client_bytes).PutBytes(0, outside.constData(), client_bytes);
}

bool CDeviceConfigConverter::SetDated(const OutsideConfig& device, int command, const void* buffer)
{
    const DatedLayout* layout = FindDated(command);
    const bool newer = device.BuildDate() > QLatin1String(layout->newer_than);
    const int client_bytes = newer ? layout->new_bytes : layout->old_bytes;
    QByteArray outside(static_cast<const char*>(buffer), client_bytes);
    // True for command 128 on a newer build, 1816 against 472. Command 121 has 332 on both sides
    // and is written without a read.
    if (newer && layout->read_bytes_new > client_bytes) {
        // The client holds the start of a larger record: the rest stays as the device has it.
        if (!device.Read(layout->outside, -1, layout->read_bytes_new, 1000, &outside))
            return false;
        // The read has replaced the client's bytes in outside, so they are taken from buffer
        // again. Equal lengths on both sides of the replacement keep the record at its full size.
        outside.replace(0, client_bytes, QByteArray(static_cast<const char*>(buffer), client_bytes));
    }
    const bool written = device.Write(layout->outside, -1, outside, kDefaultWait_ms);
    if (written && layout->save)
        device.Save(0, OutsideConfig::kSaveWait_ms);
    return written;
}

bool CDeviceConfigConverter::SetAccount(const OutsideConfig& device, int command, const void* buffer)
{
    for (const AccountLayout& layout : kAccountLayouts) {
        if (layout.command != command)
            continue;
        // The texts are converted in a copy, which leaves the client's own buffer as it was.
        QByteArray outside(static_cast<const char*>(buffer), layout.bytes);
        CheckedRecord record(&outside);
        for (int text = 0; text < layout.texts; ++text) {
            std::string local;
            // One text that cannot be converted ends the call before the write, so the device does
            // not receive a half-converted record.
            if (!LocalCodePage::FromUtf8(record.Text(text * kAccountTextBytes, kAccountTextBytes), &local)) {
                qDebug("Utf82Unicode Failed!");
                return false;
            }
            record.PutText(text * kAccountTextBytes, kAccountTextBytes, local);
        }
        return device.Write(layout.outside, -1, outside, kDefaultWait_ms);
    }
    return false;
}
