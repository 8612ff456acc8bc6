// Digital-channel tours (49): the client's record of 64 channel entries against the outside
// blocks, whose layout follows the device's build date.

#include "CDeviceConfigConverter.h"
#include "CheckedRecord.h"

#include <QList>

namespace {

constexpr int kChannels = 64;
// 4 + 64 * 42328 = 2708996: a leading size followed by the entries of all channels.
constexpr int kRecordBytes = 2708996;
constexpr int kEntriesOffset = 4;
constexpr int kEntryBytes = 42328;
// An entry has room for 64 items, since 56 + 64 * 660 = 42296, where the build time starts. The
// outside layouts hold far fewer, 4 or 8.
constexpr int kEntryItems = 56;
constexpr int kItemBytes = 660;
constexpr int kEntryBuildTime = 42296;
constexpr int kBuildTimeBytes = 32;
constexpr int kBlockItems = 24;
constexpr int kBlockItemCount = 20;
constexpr int kChannelsPerRead = 32;
// Passed as the outside channel to reach channels 32 to 63, as -1 reaches 0 to 31.
constexpr int kSecondHalf = -2;
constexpr int kDigitalChannels = 324;
constexpr int kReadWait_ms = 1000;
constexpr int kWriteAllWait_ms = 2000;
constexpr int kWriteOneWait_ms = 6000;

// The two outside layouts.
struct TourLayout
{
    // The rows below are filled by position, so a member added or moved here shifts the meaning of
    // every number after it.
    int item;
    int block_bytes;
    int item_bytes;
    int max_items;
    // Item offsets of the fields that differ between the layouts.
    int text;
    int port;
    int mode;
    int channel;
    int value;
    int enabled;
};

// The block size follows from the other numbers: 24 + 4 * 732 = 2952 for the new layout and 24 + 8
// * 284 = 2296 for the old one.
const TourLayout kNewLayout{106, 2952, 732, 4, 660, 648, 724, 652, 728, 644};
const TourLayout kOldLayout{79, 2296, 284, 8, 212, 200, 276, 204, 280, 196};

// Header fields: {entry offset, block offset}.
const int kHeaderFields[][2] = {{0, 0}, {8, 4}, {16, 12}, {20, 16}};

// Item texts kept in both layouts at the same place: {item offset, outside offset, bytes}.
const int kSharedTexts[][3] = {{36, 129, 64}, {552, 1, 32}, {584, 65, 32}};

// An outside mode other than 0, 1 or 2 becomes 0 for the client. ModeToOutside has no case for 0,
// so such a mode comes back as -1 and not as its former number.
int ModeToClient(int outside)
{
    switch (outside) {
    case 0:
        return 2;
    case 1:
        return 1;
    case 2:
        return 5;
    default:
        return 0;
    }
}

int ModeToOutside(int client)
{
    switch (client) {
    case 1:
        return 1;
    case 2:
        return 0;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// Converts one channel's block. Item slots beyond the count are not cleared, so the client has to
// go by the count at entry + 52.
void BlockToEntry(const TourLayout& layout, const CheckedRecord& block, int block_offset, CheckedRecord* record,
                  int entry)
{
    for (const auto& field : kHeaderFields)
        record->CopyFrom(entry + field[0], block, block_offset + field[1], 4);
    // The count comes from the device and drives the loop, so it is limited to what a block can
    // hold: a count of 9 becomes 8 in the old layout and 4 in the new, and a negative one becomes
    // 0.
    const int items = qBound(0, block.Int(block_offset + kBlockItemCount), layout.max_items);
    record->PutInt(entry + 52, items);
    for (int index = 0; index < items; ++index) {
        // In the new layout, item 1 of the first block starts at 24 + 732 = 756 and goes to entry
        // + 56 + 660 = entry + 716.
        const int source = block_offset + kBlockItems + index * layout.item_bytes;
        const int target = entry + kEntryItems + index * kItemBytes;
        // The outside flag is a single byte, while the client's is a 4-byte number, hence no plain
        // copy.
        record->PutInt(target, block.Byte(source));
        record->CopyFrom(target + 4, block, source + layout.text, 32);
        for (const auto& text : kSharedTexts)
            record->CopyFrom(target + text[0], block, source + text[1], text[2]);
        record->CopyFrom(target + 548, block, source + layout.port, 4);
        record->PutInt(target + 616, ModeToClient(block.Int(source + layout.mode)));
        record->CopyFrom(target + 620, block, source + layout.channel, 4);
        record->CopyFrom(target + 624, block, source + layout.value, 4);
        record->CopyFrom(target + 640, block, source + layout.enabled, 4);
    }
}

// Writes into a block already read from the device, so whatever is not set here keeps the device's
// value, including the item slots beyond the new count.
void EntryToBlock(const TourLayout& layout, const CheckedRecord& record, int entry, CheckedRecord* block,
                  int block_offset)
{
    for (const auto& field : kHeaderFields)
        block->CopyFrom(block_offset + field[1], record, entry + field[0], 4);
    // The client may list up to 64 items by the size of its entry, but those past the layout's
    // limit are dropped and the count is lowered to match.
    const int items = qBound(0, record.Int(entry + 52), layout.max_items);
    block->PutInt(block_offset + kBlockItemCount, items);
    for (int index = 0; index < items; ++index) {
        const int source = entry + kEntryItems + index * kItemBytes;
        const int target = block_offset + kBlockItems + index * layout.item_bytes;
        block->PutByte(target, record.Int(source) != 0 ? 1 : 0);
        block->CopyFrom(target + layout.text, record, source + 4, 32);
        for (const auto& text : kSharedTexts)
            block->CopyFrom(target + text[1], record, source + text[0], text[2]);
        block->CopyFrom(target + layout.port, record, source + 548, 4);
        block->PutInt(target + layout.mode, ModeToOutside(record.Int(source + 616)));
        // Each item within the count is marked enabled, whatever the client's number at 640 says.
        block->PutInt(target + layout.enabled, 1);
    }
}

// One read or write of outside blocks: the outside channel, the first client channel, and the
// number of channels it holds.
struct TourTransfer
{
    int outside_channel;
    int first_channel;
    int channels;
};

// Channel -1 moves channels 0-31, and 32-63 too in the new layout on a device with more than 32
// digital channels; a channel 0-63 only itself.
QList<TourTransfer> Transfers(const TourLayout& layout, int channel, const CheckedRecord& info)
{
    // The outside block of a single channel is addressed by the channel itself, and the transfer
    // holds just that one block.
    if (channel >= 0 && channel < kChannels)
        return {{channel, channel, 1}};
    // Other channel numbers outside 0 to 63 get here as well and are handled like -1.
    QList<TourTransfer> transfers{{-1, 0, kChannelsPerRead}};
    // The layout is recognised by its address, so callers have to pass on the reference from
    // LayoutOf; a copy would compare unequal and channels 32 to 63 would be skipped.
    if (&layout == &kNewLayout && info.Int(kDigitalChannels) > kChannelsPerRead)
        transfers.append({kSecondHalf, kChannelsPerRead, kChannelsPerRead});
    return transfers;
}

const TourLayout& LayoutOf(const QString& build_date)
{
    // The comparison is one of text, which gives the order of dates for eight digits of year,
    // month and day: "20161220" selects the old layout, "20161221" the new.
    return build_date >= QLatin1String("20161221") ? kNewLayout : kOldLayout;
}

} // namespace

// Works through the transfers one by one and converts each block into its channel's entry. When a
// later read fails, the entries of the earlier one are already in the client's buffer.
bool CDeviceConfigConverter::GetTour(const OutsideConfig& device, int channel, void* buffer)
{
    QByteArray info_bytes;
    const bool has_info = device.DeviceInfo(&info_bytes);
    const CheckedRecord info(&info_bytes);
    // Without device information the date is empty, which sorts before the limit and selects the
    // old layout.
    const TourLayout& layout = LayoutOf(has_info ? OutsideConfig::BuildDateOf(info_bytes) : QString());
    CheckedRecord record(buffer, kRecordBytes);
    record.PutInt(0, kRecordBytes);
    for (const TourTransfer& read : Transfers(layout, channel, info)) {
        QByteArray blocks;
        if (!device.Read(layout.item, read.outside_channel, layout.block_bytes * read.channels, kReadWait_ms, &blocks))
            return false;
        const CheckedRecord outside(&blocks);
        for (int index = 0; index < read.channels; ++index) {
            // The index counts blocks within this transfer, so in the second half block 0 belongs
            // to channel 32 and lands at 4 + 32 * 42328.
            const int entry = kEntriesOffset + kEntryBytes * (read.first_channel + index);
            BlockToEntry(layout, outside, layout.block_bytes * index, &record, entry);
            record.CopyFrom(entry + kEntryBuildTime, info, OutsideConfig::kBuildTimeOffset, kBuildTimeBytes);
        }
    }
    return true;
}

// Each transfer is read, merged and written before the next begins. A failure in the second half
// therefore leaves channels 0 to 31 already changed on the device.
bool CDeviceConfigConverter::SetTour(const OutsideConfig& device, int channel, const void* buffer)
{
    QByteArray info_bytes;
    const bool has_info = device.DeviceInfo(&info_bytes);
    const TourLayout& layout = LayoutOf(has_info ? OutsideConfig::BuildDateOf(info_bytes) : QString());
    const CheckedRecord record(const_cast<void*>(buffer), kRecordBytes);
    for (const TourTransfer& write : Transfers(layout, channel, CheckedRecord(&info_bytes))) {
        QByteArray blocks;
        // The read supplies the base for EntryToBlock, which sets only part of a block; sending a
        // buffer without it would lose the device's remaining values.
        if (!device.Read(layout.item, write.outside_channel, layout.block_bytes * write.channels, kReadWait_ms,
                         &blocks))
            return false;
        CheckedRecord outside(&blocks);
        for (int index = 0; index < write.channels; ++index)
            EntryToBlock(layout, record, kEntriesOffset + kEntryBytes * (write.first_channel + index), &outside,
                         layout.block_bytes * index);
        // A single channel is given the longer wait, 6000 against 2000 for a group of 32.
        const int wait_ms = write.channels == 1 ? kWriteOneWait_ms : kWriteAllWait_ms;
        if (!device.Write(layout.item, write.outside_channel, blocks, wait_ms))
            return false;
    }
    return true;
}
