// Device summary (31), channel title (42) and capabilities (110).

#include "CDeviceConfigConverter.h"
#include "CheckedRecord.h"
#include "LocalCodePage.h"
#include "NetSdkModule.h"

namespace {

// The count ties several sizes below together: 64 title entries of 168 bytes after an 8-byte head
// end at 10760, and 64 name slots of 64 bytes fill the 4096 bytes of item 31.
constexpr int kChannels = 64;

// Device information (item 17).
constexpr int kInfoText = 224;
constexpr int kInfoTextBytes = 64;
constexpr int kInfoFirmwareBytes = 64;
constexpr int kInfoAnalog = 288;
constexpr int kInfoAlarmIn = 296;
constexpr int kInfoAlarmOut = 300;
constexpr int kInfoClass = 312;
constexpr int kInfoDigital = 324;
constexpr int kInfoModel = 332;
constexpr int kInfoModelBytes = 64;
constexpr int kInfoValue = 404;
// Both class values are also positions in the table of TypeText, so the two have to change
// together.
constexpr int kClassNvr = 1;
constexpr int kClassHvr = 3;

// Summary record (31).
constexpr int kSummaryBytes = 628;
constexpr int kSummaryTypeBytes = 16;
constexpr int kSummaryText = 64;
constexpr int kSummaryFirmware = 320;
constexpr int kSummaryTextBytes = 256;
constexpr int kSummaryBuildTime = 576;
constexpr int kSummaryBuildTimeBytes = 32;
// Five 4-byte counts start here, and 608 + 5 * 4 gives the 628 bytes of the whole record.
constexpr int kSummaryCounts = 608;
constexpr int kTextKindModel1 = 20;
constexpr int kTextKindModel2 = 17;

// Channel title record (42) and its outside items.
constexpr int kTitleBytes = 11328;
constexpr int kTitleEntriesOffset = 8;
constexpr int kTitleEntryBytes = 168;
constexpr int kTitleNameBytes = 128;
constexpr int kTitleCopiedNameBytes = 32;
// Item 92 follows the last entry directly and item 75 follows item 92: 10760 + 520 = 11280, and
// 11280 + 48 = 11328, the record's end.
constexpr int kTitleItem92 = 10760;
constexpr int kTitleItem75 = 11280;
constexpr int kItem30 = 30;
constexpr int kItem30Bytes = 348;
constexpr int kItem31 = 31;
constexpr int kItem31Bytes = 4096;
constexpr int kNameSlotBytes = 64;
constexpr int kItem92 = 92;
constexpr int kItem92Bytes = 520;
constexpr int kItem75 = 75;
constexpr int kItem75Bytes = 48;

// Where the entry's values come from in item 30: {entry offset, item offset, bytes}.
struct TitleField
{
    int entry;
    int item;
    int bytes;
};

// Used in both directions, by GetChannelTitle from item to entry and by SetChannelTitle back, so
// one row changes reading and writing alike. The entry side starts at 132, right after the 4-byte
// channel number and the 128-byte name.
const TitleField kTitleFields[] = {
    {132, 232, 4}, {136, 236, 4}, {140, 240, 4}, {144, 244, 4}, {148, 260, 4},
    {152, 264, 4}, {156, 268, 4}, {160, 272, 4}, {164, 249, 1}, {165, 277, 1},
};

// Capability record (110).
constexpr int kCapabilityBytes = 20;
constexpr int kCapabilityWideBytes = 4692;
constexpr int kItem9 = 9;
constexpr int kItem9Bytes = 252;
constexpr int kItem10 = 10;

// The class is an index into the table, so 3 gives "HVR"; a class outside 0 to 5 gives an empty
// text instead of reading past the table.
std::string TypeText(int device_class)
{
    static const char* const kTypes[] = {"DVR", "NVR", "IPC", "HVR", "IVR", "MVR"};
    return device_class >= 0 && device_class < 6 ? kTypes[device_class] : "";
}

bool IsChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

} // namespace

// Only the device information is required: without it the method fails before the client's record
// is touched. The extra device text can merely replace the type name.
bool CDeviceConfigConverter::GetSummary(const OutsideConfig& device, void* buffer)
{
    QByteArray bytes;
    if (!device.DeviceInfo(&bytes))
        return false;
    const CheckedRecord info(&bytes);
    CheckedRecord record(buffer, kSummaryBytes);
    std::string type = TypeText(info.Int(kInfoClass));
    char text[NETSDK_DEVICE_TEXT_BYTES] = {};
    // A nonzero result means the text was filled. Its first four bytes are then read as a number,
    // and for two kinds the model text from the device information takes the place of the class
    // name.
    if (NetSdk_Ord57(device.Login(), text) != 0) {
        const int kind = CheckedRecord(text, sizeof(text)).Int(0);
        if (kind == kTextKindModel1 || kind == kTextKindModel2)
            type = info.Text(kInfoModel, kInfoModelBytes);
    }
    record.PutText(0, kSummaryTypeBytes, type);
    record.PutText(kSummaryText, kSummaryTextBytes, LocalCodePage::ToUtf8(info.Text(kInfoText, kInfoTextBytes)));
    record.PutText(kSummaryFirmware, kSummaryTextBytes,
                   LocalCodePage::ToUtf8(info.Text(OutsideConfig::kFirmwareOffset, kInfoFirmwareBytes)));
    // The build time is a row of 4-byte numbers, of which the one at +12 is skipped. Values 2016,
    // 12, 21, 8, 5 and 0 become "2016-12-21 08:05:00", 19 characters in a field of 32.
    const int build = OutsideConfig::kBuildTimeOffset;
    const QByteArray time =
        QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", info.Int(build), info.Int(build + 4), info.Int(build + 8),
                          info.Int(build + 16), info.Int(build + 20), info.Int(build + 24))
            .toLatin1();
    record.PutText(kSummaryBuildTime, kSummaryBuildTimeBytes, time.toStdString());
    // The order here is the order in the client's record: the first count lands at 608, the last
    // at 624.
    const int counts[] = {info.Int(kInfoAlarmIn), info.Int(kInfoAlarmOut), info.Int(kInfoAnalog),
                          info.Int(kInfoDigital), info.Int(kInfoValue)};
    for (int index = 0; index < 5; ++index)
        record.PutInt(kSummaryCounts + 4 * index, counts[index]);
    return true;
}

// Fills the entry of one channel plus the two blocks behind the entries; the other 63 entries keep
// whatever the caller's buffer held.
bool CDeviceConfigConverter::GetChannelTitle(const OutsideConfig& device, int channel, void* buffer, int wait_ms)
{
    if (!IsChannel(channel))
        return true; // nothing to fill for all channels
    QByteArray item30;
    QByteArray item31;
    QByteArray item92;
    QByteArray item75;
    // All four items are read before the record is written, so a failed read leaves the client's
    // buffer as it was. The caller's wait reaches only the first read, cut to a quarter: 2000
    // becomes 500.
    if (!device.Read(kItem30, channel, kItem30Bytes, wait_ms / 4, &item30) ||
        !device.Read(kItem31, -1, kItem31Bytes, 1000, &item31) ||
        !device.Read(kItem92, channel, kItem92Bytes, 1000, &item92) ||
        !device.Read(kItem75, channel, kItem75Bytes, 1000, &item75))
        return false;
    CheckedRecord record(buffer, kTitleBytes);
    const CheckedRecord settings(&item30);
    const CheckedRecord names(&item31);
    // Channel 2, for example, has its entry at 8 + 2 * 168 = 344 and its name slot at 2 * 64 = 128
    // of item 31.
    const int entry = kTitleEntriesOffset + kTitleEntryBytes * channel;
    record.PutInt(4, channel);
    record.PutInt(entry, channel);
    // Just 32 bytes of the name are copied below, so the 128-byte field is cleared first;
    // otherwise old bytes of the caller's buffer would stay behind the name.
    record.Fill(entry + 4, kTitleNameBytes, 0);
    record.CopyFrom(entry + 4, names, kNameSlotBytes * channel, kTitleCopiedNameBytes);
    for (const TitleField& field : kTitleFields)
        record.CopyFrom(entry + field.entry, settings, field.item, field.bytes);
    record.PutBytes(kTitleItem92, item92.constData(), kItem92Bytes);
    record.PutBytes(kTitleItem75, item75.constData(), kItem75Bytes);
    return true;
}

// Items 30 and 31 are read, changed and written back, which keeps the settings outside
// kTitleFields and the names of the other channels. Items 75 and 92 are sent whole from the
// client's record.
bool CDeviceConfigConverter::SetChannelTitle(const OutsideConfig& device, int channel, const void* buffer)
{
    QByteArray item30;
    QByteArray item31;
    if (!device.Read(kItem30, channel, kItem30Bytes, kDefaultWait_ms, &item30) ||
        !device.Read(kItem31, -1, kItem31Bytes, kDefaultWait_ms, &item31))
        return false;
    // Outside 0 to 63 there is no entry to take values from: the names just read go back unchanged
    // and the client's buffer is not used.
    if (!IsChannel(channel))
        return device.Write(kItem31, -1, item31, kDefaultWait_ms);
    const CheckedRecord client(const_cast<void*>(buffer), kTitleBytes);
    const int entry = kTitleEntriesOffset + kTitleEntryBytes * channel;
    std::string title;
    // The conversion comes before the first write, so a title that cannot be converted leaves the
    // device unchanged.
    if (!LocalCodePage::FromUtf8(client.Text(entry + 4, kTitleNameBytes), &title))
        return false;
    CheckedRecord(&item31).PutText(kNameSlotBytes * channel, kNameSlotBytes, title);
    CheckedRecord settings(&item30);
    for (const TitleField& field : kTitleFields)
        settings.CopyFrom(field.item, client, entry + field.entry, field.bytes);
    device.Write(kItem30, channel, item30, kDefaultWait_ms);
    device.Write(kItem75, channel, client.Bytes(kTitleItem75, kItem75Bytes), kDefaultWait_ms);
    device.Write(kItem92, channel, client.Bytes(kTitleItem92, kItem92Bytes), kDefaultWait_ms);
    // The names go last, and the method's result is the result of this write.
    return device.Write(kItem31, -1, item31, kDefaultWait_ms);
}

// The value of extra decides how large the caller's buffer has to be: 4692 bytes for 2, 20 bytes
// for 0. Other values are refused without touching it.
bool CDeviceConfigConverter::GetCapabilities(const OutsideConfig& device, int extra, void* buffer)
{
    if (extra == 2) {
        QByteArray wide;
        return device.Read(kItem10, 0, kCapabilityWideBytes, 1000, &wide) &&
               CheckedRecord(buffer, kCapabilityWideBytes).PutBytes(0, wide.constData(), kCapabilityWideBytes);
    }
    if (extra != 0)
        return false;
    CheckedRecord record(buffer, kCapabilityBytes);
    // Clearing comes first because bytes 5, 10 to 15, 18 and 19 are not set below and must read as
    // 0.
    record.Fill(0, kCapabilityBytes, 0);
    QByteArray info_bytes;
    // A missing device information or item 9 does not fail the call. Byte 0 tells the client
    // whether the information was there, and the bytes that depend on item 9 become 0.
    const bool has_info = device.DeviceInfo(&info_bytes);
    const CheckedRecord info(&info_bytes);
    const int device_class = info.Int(kInfoClass);
    QByteArray item9_bytes;
    const bool has_item9 = device.Read(kItem9, 0, kItem9Bytes, 1000, &item9_bytes);
    const CheckedRecord item9(&item9_bytes);
    record.PutByte(0, has_info ? 1 : 0);
    record.PutByte(1, 1);
    record.PutByte(8, 1);
    record.PutByte(2, device_class != kClassNvr ? 1 : 0);
    record.PutByte(3, device_class != kClassNvr ? 1 : 0);
    record.PutByte(4, has_item9 && item9.Int(196) != 0 ? 1 : 0);
    record.PutByte(6, has_item9 && item9.Int(8) != 0 ? 1 : 0);
    record.PutByte(7, info.Int(kInfoAlarmIn) > 0 ? 1 : 0);
    // Both conditions are needed: a device of class 1 or 3 that reports no digital channels still
    // gets 0 here.
    record.PutByte(9, (device_class == kClassNvr || device_class == kClassHvr) && info.Int(kInfoDigital) > 0 ? 1 : 0);
    record.PutByte(16, has_item9 && item9.Int(56) != 0 ? 1 : 0);
    record.PutByte(17, has_item9 && (item9.Int(236) & 0x200) != 0 ? 1 : 0);
    return true;
}
