// Alarm kinds (61 and 62): per-channel schedules and linkage between the client's entries and
// the outside channel records.

#include "CDeviceConfigConverter.h"
#include "CheckedRecord.h"

namespace {

constexpr int kChannels = 64;
constexpr int kAllChannels = -1;

// An outside channel record of one alarm kind.
struct AlarmLayout
{
    int item;
    int bytes;
    int schedule; // 8 days of 6 periods of 7 ints: enable, then six time values
    int linkage;  // where the linkage part starts
};

// In each of these layouts the schedule lies inside the linkage part, 560 bytes after its start: 8
// + 560 = 568 here, 136 + 560 = 696 for kind 0. Its 48 * 28 = 1344 bytes end where the linkage
// fields resume, at linkage offset 1904. Moving one offset of a row without the other breaks that
// fit.
const AlarmLayout kCommand61{27, 2004, 568, 8};
const AlarmLayout kKinds[] = {{24, 2132, 696, 136}, {25, 2004, 568, 8}, {26, 2000, 564, 4}};
constexpr int kKindCount = 3;

// Client records.
constexpr int kRecord61Bytes = 8 + kChannels * 2116;
// The entries follow two ints, the channel and the number of channels. Inside an entry the
// schedule fills 8 to 1351, the linkage starts at 1352, and its last field ends at 1352 + 764 =
// 2116, the size of the entry.
constexpr int kEntries61 = 8;
constexpr int kEntry61Bytes = 2116;
constexpr int kEntry61Schedule = 8;
constexpr int kEntry61Linkage = 1352;
// The client's record for command 62 has room for the three kinds at once, one table of 64 entries
// after another, but a call touches the table of its own kind only. Kind 2 starts at 16 + 2 *
// 238592 = 477200.
constexpr int kRecord62Header = 16;
constexpr int kEntry62Bytes = 3728;
constexpr int kTable62Bytes = kChannels * kEntry62Bytes;
constexpr int kRecord62Bytes = kRecord62Header + kKindCount * kTable62Bytes;
constexpr int kEntry62Schedule = 1616;
constexpr int kEntry62Linkage = 2960;

// Days and periods are walked as one run of 48 rows: day 2, period 3 is row 2 * 6 + 3 = 15 and
// lies 15 * 28 = 420 bytes into the schedule.
constexpr int kScheduleRows = 8 * 6;
constexpr int kPeriodValues = 6;
// Both sides use 28 bytes a period, but the client's enable is one byte and three of padding where
// the outside one is an int.
constexpr int kClientPeriodBytes = 4 + 4 * kPeriodValues;
constexpr int kOutsidePeriodBytes = 4 * (1 + kPeriodValues);

// Kind 0 keeps two more values in item 13.
constexpr int kExtraItem = 13;
constexpr int kExtraBytes = 8;
constexpr int kExtraDefault = 32;
constexpr int kExtraWait_ms = 2000;

// The callers take a number outside 0 to 63, -1 included, as a request for all channels, not as an
// error.
bool IsChannel(int channel)
{
    return channel >= 0 && channel < kChannels;
}

// kByte, kInt and kBlock512 are copied as they stand, 1, 4 and 512 bytes. The two bit forms are
// masks outside and one byte per bit in the client's entry.
enum Form { kByte, kInt, kBits32, kBits64, kBlock512 };

// Linkage fields: {client offset, outside offset from the linkage start, form}.
struct LinkageField
{
    int client;
    int outside;
    Form form;
};

// The third row, {3, 28, kBits32}, spreads the outside int at 28 over client bytes 3 to 34. Client
// bytes that no row covers, such as 35 and 105 to 107, are left alone by ToClient; outside bytes
// that no row covers are left alone by ToOutside.
const LinkageField kLinkage[] = {
    {0, 1909, kByte},   {1, 1910, kByte},   {2, 1907, kByte},   {3, 28, kBits32},
    {36, 44, kInt},     {40, 1904, kByte},  {41, 0, kBits64},   {108, 8, kInt},
    {112, 1906, kByte}, {113, 20, kBits64}, {177, 1905, kByte}, {178, 12, kBits64},
    {244, 40, kInt},    {249, 1914, kByte}, {250, 1912, kByte}, {252, 48, kBlock512},
};

// Bit 0 is the lowest bit of the first int. Bit 35 comes from the second int (offset + 4), shifted
// right by 3, and lands in client byte target + 35 as 0 or 1.
void BitsToBytes(const CheckedRecord& outside, int offset, int bits, CheckedRecord* client, int target)
{
    for (int bit = 0; bit < bits; ++bit) {
        const unsigned word = static_cast<unsigned>(outside.Int(offset + 4 * (bit / 32)));
        client->PutByte(target + bit, (word >> (bit % 32)) & 1u);
    }
}

// The reverse of BitsToBytes. The ints are built from zero, so bits the device had set are cleared
// unless the client's byte asks for them, and a byte counts as set only when it is exactly 1.
void BytesToBits(const CheckedRecord& client, int offset, int bits, CheckedRecord* outside, int target)
{
    for (int word = 0; word < bits / 32; ++word) {
        unsigned value = 0;
        for (int bit = 0; bit < 32; ++bit) {
            if (client.Byte(offset + word * 32 + bit) == 1)
                value |= 1u << bit;
        }
        outside->PutInt(target + 4 * word, static_cast<int>(value));
    }
}

// The schedule and linkage of one outside record into a client entry, and back.
void ToClient(const AlarmLayout& layout, const CheckedRecord& outside, CheckedRecord* client, int schedule, int linkage)
{
    for (int period = 0; period < kScheduleRows; ++period) {
        const int source = layout.schedule + period * kOutsidePeriodBytes;
        const int target = schedule + period * kClientPeriodBytes;
        // The enable is normalised, so an outside 5 reaches the client as 1; the padding is zeroed
        // so that it does not keep what the buffer held before.
        client->PutByte(target, outside.Int(source) != 0 ? 1 : 0);
        client->Fill(target + 1, 3, 0);
        client->CopyFrom(target + 4, outside, source + 4, 4 * kPeriodValues);
    }
    for (const LinkageField& field : kLinkage) {
        const int source = layout.linkage + field.outside;
        const int target = linkage + field.client;
        switch (field.form) {
        case kByte:
            client->PutByte(target, outside.Byte(source));
            break;
        case kInt:
            client->CopyFrom(target, outside, source, 4);
            break;
        case kBits32:
        case kBits64:
            BitsToBytes(outside, source, field.form == kBits32 ? 32 : 64, client, target);
            break;
        case kBlock512:
            client->CopyFrom(target, outside, source, 512);
            break;
        }
    }
}

// Overlays the client's values on a record that already holds the device's own, which is why
// SetAlarm reads before it calls this.
void ToOutside(const AlarmLayout& layout, const CheckedRecord& client, int schedule, int linkage,
               CheckedRecord* outside)
{
    for (int period = 0; period < kScheduleRows; ++period) {
        const int source = schedule + period * kClientPeriodBytes;
        const int target = layout.schedule + period * kOutsidePeriodBytes;
        outside->PutInt(target, client.Byte(source) != 0 ? 1 : 0);
        outside->CopyFrom(target + 4, client, source + 4, 4 * kPeriodValues);
    }
    for (const LinkageField& field : kLinkage) {
        const int source = linkage + field.client;
        const int target = layout.linkage + field.outside;
        switch (field.form) {
        case kByte:
            outside->PutByte(target, client.Byte(source));
            break;
        case kInt:
            outside->CopyFrom(target, client, source, 4);
            break;
        case kBits32:
        case kBits64:
            BytesToBits(client, source, field.form == kBits32 ? 32 : 64, outside, target);
            break;
        case kBlock512:
            outside->CopyFrom(target, client, source, 512);
            break;
        }
    }
}

// Where the entries of a command and kind start, and how far apart they are.
struct EntryPlace
{
    int first;
    int bytes;
    int schedule;
    int linkage;
};

// The kind is not checked here: for command 62 it must have passed ReadAlarmRecord first, or the
// place would lie outside the three tables.
EntryPlace PlaceOf(int command, int kind)
{
    if (command == 61)
        return {kEntries61, kEntry61Bytes, kEntry61Schedule, kEntry61Linkage};
    return {kRecord62Header + kind * kTable62Bytes, kEntry62Bytes, kEntry62Schedule, kEntry62Linkage};
}

// Reads the outside record a command and channel convert: a channel's own, or for all channels
// the one record that stands for them (channel 0 for command 61 and kind 0, else -1). False for
// a kind that does not exist or a failed read.
bool ReadAlarmRecord(const OutsideConfig& device, int command, int channel, int kind, const AlarmLayout** layout,
                     QByteArray* record)
{
    // Command 61 has a single layout and ignores the kind, so only 62 is tested; the test also
    // guards the index into kKinds below.
    if (command == 62 && (kind < 0 || kind >= kKindCount))
        return false;
    *layout = command == 61 ? &kCommand61 : &kKinds[kind];
    const int read_channel = IsChannel(channel) ? channel : (command == 61 || kind == 0 ? 0 : kAllChannels);
    return device.Read((*layout)->item, read_channel, (*layout)->bytes, 1000, record);
}

} // namespace

bool CDeviceConfigConverter::GetAlarm(const OutsideConfig& device, int command, int channel, int kind, void* buffer)
{
    const AlarmLayout* layout = nullptr;
    QByteArray outside_bytes;
    if (!ReadAlarmRecord(device, command, channel, kind, &layout, &outside_bytes))
        return false;
    const bool one = IsChannel(channel);
    const CheckedRecord outside(&outside_bytes);
    CheckedRecord record(buffer, command == 61 ? kRecord61Bytes : kRecord62Bytes);
    record.PutInt(0, one ? channel : kAllChannels);
    if (command == 61)
        record.PutInt(4, kChannels);
    else
        record.PutInt(8, kind);
    const EntryPlace place = PlaceOf(command, kind);
    // Channel 5 fills entry 5 alone and leaves the others as the buffer had them. For all channels
    // the one outside record is repeated in the 64 entries, each with its own number.
    for (int target = one ? channel : 0; target < (one ? channel + 1 : kChannels); ++target) {
        const int entry = place.first + target * place.bytes;
        record.PutInt(entry, target);
        if (command == 61) {
            record.PutByte(entry + 4, outside.Int(4));
            record.PutByte(entry + 5, outside.Int(0));
        } else {
            record.PutByte(entry + 4, outside.Int(0));
        }
        // The two extra values are read per channel even when the main record is shared, so an
        // all-channels read of kind 0 makes 64 further requests. A channel that does not answer
        // gets 32 in both, and the call still succeeds.
        if (command == 62 && kind == 0) {
            QByteArray extra;
            const bool has_extra = device.Read(kExtraItem, target, kExtraBytes, kExtraWait_ms, &extra);
            const CheckedRecord values(&extra);
            record.PutInt(entry + 8, has_extra ? values.Int(0) : kExtraDefault);
            record.PutInt(entry + 12, has_extra ? values.Int(4) : kExtraDefault);
        }
        ToClient(*layout, outside, &record, entry + place.schedule, entry + place.linkage);
    }
    return true;
}

bool CDeviceConfigConverter::SetAlarm(const OutsideConfig& device, int command, int channel, int kind,
                                      const void* buffer)
{
    const AlarmLayout* layout = nullptr;
    QByteArray outside_bytes;
    // Reading first keeps the parts of the device's record that the client's entry has no field
    // for; if the read fails, nothing is written.
    if (!ReadAlarmRecord(device, command, channel, kind, &layout, &outside_bytes))
        return false;
    const bool one = IsChannel(channel);
    CheckedRecord outside(&outside_bytes);
    const CheckedRecord record(const_cast<void*>(buffer), command == 61 ? kRecord61Bytes : kRecord62Bytes);
    const EntryPlace place = PlaceOf(command, kind);
    // For all channels the first entry speaks for every channel, as one record does when read.
    const int source = one ? channel : 0;
    const int entry = place.first + source * place.bytes;
    if (command == 61) {
        outside.PutInt(4, record.Byte(entry + 4));
        outside.PutInt(0, record.Byte(entry + 5));
    } else {
        outside.PutInt(0, record.Byte(entry + 4));
    }
    ToOutside(*layout, record, entry + place.schedule, entry + place.linkage, &outside);
    // The extra values go out for a single channel only. They are taken straight from the entry,
    // as both sides hold them as two ints in the same order.
    if (command == 62 && kind == 0 && one)
        device.Write(kExtraItem, channel, record.Bytes(entry + 8, kExtraBytes), kExtraWait_ms);
    // The write for all channels goes to -1 even where the record was read from channel 0, as for
    // command 61 and kind 0.
    return device.Write(layout->item, one ? channel : kAllChannels, outside_bytes, kDefaultWait_ms);
}
