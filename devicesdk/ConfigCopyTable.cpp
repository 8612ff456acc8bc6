/*
 * Holds the configuration commands that are copied without conversion, one table for reads and one
 * for writes. A lookup walks the matching table by client command and returns its row, which tells
 * the outside item, record size, channel rule and time-outs. Null means the command has no row for
 * that direction.
 */
#include "ConfigCopyTable.h"

#include <cstddef>

namespace {

constexpr auto kAll = ConfigCopyCommand::kAllChannels;
constexpr auto kZero = ConfigCopyCommand::kChannelZero;
constexpr auto kCaller = ConfigCopyCommand::kCallerChannel;
constexpr int kCallers = 0; // the caller's time-out

// Values follow the field order of ConfigCopyCommand, and those left out keep their defaults.
// Where a slot size is given, 64 slots fill the record: 64 x 60 is 3840 for command 43, and 64 x
// 1552 is 99328 for command 101. The outside item is not unique: commands 56 and 57 both use 78,
// with 80 and 24 bytes.
const ConfigCopyCommand kReads[] = {
    {7, 92, 520, kCaller, 3000},
    {43, 21, 3840, kAll, 2000, 60},
    {44, 83, 3840, kAll, 2000, 60},
    {45, 11, 3204, kZero, 2000},
    {46, 84, 3204, kZero, 2000},
    {53, 93, 1028, kZero, 1000},
    {54, 9, 252, kCaller, 3000},
    {55, 88, 48, kCaller, 3000},
    {56, 78, 80, kCaller, 1000},
    {57, 78, 24, kCaller, 1000},
    {58, 134, 212, kCaller, 1000},
    {59, 135, 36, kAll, 1000},
    {63, 89, 4664, kAll, 1000},
    {64, 143, 96, kAll, 1000},
    {65, 43, 8, kAll, 1000},
    {66, 85, 2184, kAll, 1000},
    {81, 53, 65536, kCaller, kCallers},
    {82, 51, 65536, kCaller, kCallers},
    {83, 52, 65536, kCaller, kCallers, 0, 0, true},
    {101, 23, 99328, kAll, 3000, 1552},
    {111, 36, 516, kAll, 1000},
    {112, 15, 324, kAll, 1000},
    {113, 38, 1680, kAll, 1000},
    {114, 39, 524, kAll, 1000},
    {115, 39, 540, kAll, 1000},
    {118, 57, 1720, kAll, 1000},
    {119, 65, 16, kAll, 1000},
    {120, 60, 208, kAll, 1000},
    {122, 66, 284, kAll, 1000},
    {124, 41, 216, kAll, 1000},
    {125, 42, 212, kAll, 1000},
    {126, 40, 208, kAll, 1000},
    {127, 73, 412, kAll, 1000},
    {129, 69, 1380, kAll, 1000},
    {130, 74, 68, kAll, 1000},
    {131, 81, 124, kAll, 1000},
    {132, 82, 68, kAll, 1000},
    // Two tables of accounts; their texts are in the local code page, which is UTF-8 here.
    {133, 1, 921364, kAll, 1000},
    {141, 34, 2504, kCaller, 3000},
    {144, 115, 324, kCaller, 3000},
    {145, 114, 4, kCaller, 3000},
    {146, 116, 2052, kCaller, 3000},
    {148, 111, 288, kCaller, 3000},
    {149, 111, 1640, kCaller, 3000},
    {151, 61, 200, kCaller, 3000},
    {152, 104, 104, kAll, 1000},
    {153, 112, 8, kAll, kCallers},
    {154, 48, 8196, kCaller, 2000},
    {155, 64, 196, kCaller, 2000},
};

// A write row can differ from the read row of the same command, so change each on its own. Command
// 56 reads 80 bytes but writes 5120, and command 63 reads with kAll but writes with kCaller. For
// command 43, channel -1 waits 4000 ms and other channels 2000. Rows that save must spell out the
// two zeros before the flag.
const ConfigCopyCommand kWrites[] = {
    {43, 21, 3840, kAll, 2000, 60, 4000},
    {44, 83, 3840, kAll, 2000, 60, 4000},
    {56, 78, 5120, kCaller, 2000},
    {57, 78, 24, kCaller, 2000},
    {58, 134, 212, kCaller, 2000},
    {63, 89, 4664, kCaller, 2000, 0, 0, true},
    {64, 143, 96, kAll, 2000},
    {65, 43, 8, kAll, 2000},
    {66, 85, 2184, kAll, 2000, 0, 0, true},
    {84, 33, 40, kAll, 2000, 0, 0, true},
    {101, 23, 99328, kAll, 3000, 1552},
    {111, 36, 516, kAll, 2000},
    {113, 38, 1680, kAll, 2000},
    {114, 39, 524, kAll, 2000},
    {115, 39, 540, kAll, 2000},
    {118, 57, 1720, kAll, 2000},
    {119, 65, 16, kAll, 2000},
    {120, 60, 208, kAll, 2000},
    {122, 66, 284, kAll, 2000},
    {124, 41, 216, kAll, 2000},
    {125, 42, 212, kAll, 2000},
    {126, 40, 208, kAll, 2000},
    {127, 73, 412, kAll, 2000, 0, 0, true},
    {129, 69, 1380, kAll, 2000},
    {130, 74, 68, kAll, 2000},
    {131, 81, 124, kAll, 2000},
    {132, 82, 68, kAll, 2000, 0, 0, true},
    {140, 8, 100, kAll, 2000},
    {142, 29, 24, kCaller, 300000, 0, 0, true},
    {144, 115, 324, kAll, 2000},
    {145, 114, 4, kAll, 2000},
    {148, 111, 288, kAll, 2000},
    {149, 111, 1640, kAll, 2000},
    {152, 104, 104, kAll, 2000, 0, 0, true},
    {153, 112, 8, kAll, 5000},
};

// The array's length is deduced, so a new row needs no count changed. The first match wins, and a
// second row with the same command would never be reached.
template <size_t N>
const ConfigCopyCommand* Find(const ConfigCopyCommand (&table)[N], int command)
{
    for (const ConfigCopyCommand& entry : table) {
        if (entry.command == command)
            return &entry;
    }
    return nullptr;
}

} // namespace

// The row belongs to a constant table: it stays valid for the whole run and must not be freed.
// Command 7 has a row here but none for writing.
const ConfigCopyCommand* FindConfigCopyRead(int command)
{
    return Find(kReads, command);
}

const ConfigCopyCommand* FindConfigCopyWrite(int command)
{
    return Find(kWrites, command);
}
