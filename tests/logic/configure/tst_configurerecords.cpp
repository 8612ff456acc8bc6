// The records the configuration module builds for the network SDK: PTZ parameters and the PTZ
// mode each function leaves, a decoder's screen split, mouse events and digital-channel links.

#include "DigiChTourBlock.h"
#include "FixedText.h"
#include "MouseEventRecord.h"
#include "PtzParamRecord.h"
#include "ScreenDivRecord.h"

#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// Copies the bytes instead of casting the pointer, so any offset works, aligned or not. The result
// is in the machine's byte order, and the caller must leave four bytes after the offset inside the
// record.
int IntAt(const unsigned char* record, int offset)
{
    int value = 0;
    std::memcpy(&value, record + offset, sizeof(value));
    return value;
}

} // namespace

// Checks the record builders on their own, without hub, SDK or simulator. Each call only fills
// memory, so the tests share no state and can run in any order.
class tst_ConfigureRecords : public QObject
{
    Q_OBJECT
private slots:
    void functionParams_data();
    void functionParams();
    void moveAndLensParams();
    void modeAfterFunction_data();
    void modeAfterFunction();
    void singleChannelSplit_data();
    void singleChannelSplit();
    void allChannelsSplit_data();
    void allChannelsSplit();
    void mouseEventCodes_data();
    void mouseEventCodes();
    void linkedEntryFields();
};

// The value handed in is 7 in every row, so the columns show where it lands. Most rows ask for a
// stop and still expect a stop byte of 0: among these commands only 14 passes the flag on.
void tst_ConfigureRecords::functionParams_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("word0");
    QTest::addColumn<int>("word1");
    QTest::addColumn<int>("stopByte");
    QTest::newRow("11 preset call: word 1") << 11 << true << 0 << 7 << 0;
    QTest::newRow("14 tour: word 0 and stop") << 14 << true << 7 << 0 << 1;
    QTest::newRow("14 tour running") << 14 << false << 7 << 0 << 0;
    for (int command : {42, 43, 44, 45, 46, 47, 48, 49, 53, 54})
        QTest::addRow("%d: word 0", command) << command << true << 7 << 0 << 0;
    for (int command : {15, 40, 41, 50, 52, 55})
        QTest::addRow("%d: all zero", command) << command << true << 0 << 0 << 0;
}

void tst_ConfigureRecords::functionParams()
{
    QFETCH(int, command);
    QFETCH(bool, stop);
    QFETCH(int, word0);
    QFETCH(int, word1);
    QFETCH(int, stopByte);
    const PtzParamRecord record = PtzFunctionParams(command, 7, stop);
    QCOMPARE(record.nWord[0], word0);
    QCOMPARE(record.nWord[1], word1);
    // The OR is 0 only if all three words are 0.
    QCOMPARE(record.nWord[2] | record.nWord[3] | record.nWord[4], 0);
    QCOMPARE(int(record.byStop), stopByte);
    QCOMPARE(int(record.byRead), 0);
}

// A move puts its value in both words, so 5 appears twice. A lens command uses word 1 alone and
// leaves word 0 at 0.
void tst_ConfigureRecords::moveAndLensParams()
{
    const PtzParamRecord move = PtzMoveParams(5, true);
    QCOMPARE(move.nWord[0], 5);
    QCOMPARE(move.nWord[1], 5);
    QCOMPARE(int(move.byStop), 1);
    const PtzParamRecord lens = PtzLensParams(6, false);
    QCOMPARE(lens.nWord[0], 0);
    QCOMPARE(lens.nWord[1], 6);
    QCOMPARE(int(lens.byStop), 0);
}

// A result of -1 tells the caller to leave the stored mode alone, which differs from 0, the idle
// mode. Only command 14 is tried with both stop values, since its result depends on the flag.
void tst_ConfigureRecords::modeAfterFunction_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("mode");
    QTest::newRow("14 started: tour") << 14 << false << 3;
    QTest::newRow("14 stopped: idle") << 14 << true << 0;
    QTest::newRow("40: pan") << 40 << false << 4;
    QTest::newRow("41: idle") << 41 << false << 0;
    QTest::newRow("44: scan") << 44 << false << 1;
    QTest::newRow("45: idle") << 45 << false << 0;
    QTest::newRow("48: pattern") << 48 << false << 2;
    QTest::newRow("49: idle") << 49 << false << 0;
    QTest::newRow("11: state kept") << 11 << false << -1;
    QTest::newRow("42: state kept") << 42 << false << -1;
}

void tst_ConfigureRecords::modeAfterFunction()
{
    QFETCH(int, command);
    QFETCH(bool, stop);
    QFETCH(int, mode);
    QCOMPARE(PtzModeAfterFunction(command, stop), mode);
}

// The mask has one bit per channel: channel 3 gives 1 << 3 = 8, and channel 31 the top bit.
// Channel 40 does not fit in 32 bits, so the mask is 0 and only the channel byte names it.
void tst_ConfigureRecords::singleChannelSplit_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<uint>("mask");
    QTest::newRow("channel 0") << 0 << 1u;
    QTest::newRow("channel 3") << 3 << 8u;
    QTest::newRow("channel 31") << 31 << 0x80000000u;
    QTest::newRow("channel 40: no bit") << 40 << 0u;
}

void tst_ConfigureRecords::singleChannelSplit()
{
    QFETCH(int, channel);
    QFETCH(uint, mask);
    // Filled with 0xEE, so that a byte the function sets to 0 can be told from one it never
    // writes.
    std::vector<unsigned char> record(kScreenDivBytes, 0xEE);
    SetSingleChannelDiv(record.data(), channel);
    QCOMPARE(IntAt(record.data(), kScreenDivModeOffset), 0);
    QCOMPARE(uint(IntAt(record.data(), kScreenDivMaskOffset)), mask);
    QCOMPARE(int(record[kScreenDivChannelOffset]), channel);
    QCOMPARE(int(record[kScreenDivChannelOffset + 1]), 0);
    // What the device reported around the split stays.
    QCOMPARE(IntAt(record.data(), 0), int(0xEEEEEEEE));
    // Only two channel bytes are written, the channel and a 0 after it. The third keeps its fill.
    QCOMPARE(int(record[kScreenDivChannelOffset + 2]), 0xEE);
}

// The lowest bits are set, one per channel: 4 channels give 0xF. The rows for 32 and 64 guard the
// edge, because shifting a 32-bit value by 32 or more is undefined in C++ and the full mask needs
// its own case.
void tst_ConfigureRecords::allChannelsSplit_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<uint>("mask");
    QTest::newRow("16 channels") << 16 << 0xFFFFu;
    QTest::newRow("4 channels") << 4 << 0xFu;
    QTest::newRow("32 channels") << 32 << 0xFFFFFFFFu;
    QTest::newRow("64 channels") << 64 << 0xFFFFFFFFu;
    QTest::newRow("none") << 0 << 0u;
}

void tst_ConfigureRecords::allChannelsSplit()
{
    QFETCH(int, channels);
    QFETCH(uint, mask);
    std::vector<unsigned char> record(kScreenDivBytes, 0xEE);
    SetAllChannelsDiv(record.data(), channels);
    // All channels use split mode 2, where the single channel uses 0.
    QCOMPARE(IntAt(record.data(), kScreenDivModeOffset), 2);
    QCOMPARE(uint(IntAt(record.data(), kScreenDivMaskOffset)), mask);
    QCOMPARE(int(record[kScreenDivChannelOffset]), 0);
    QCOMPARE(int(record[kScreenDivChannelOffset + 1]), 0);
}

// Left gives 1 and 2 for down and up, right gives 4 and 5. The middle button is tried only with
// action 0 and gives 3. An action other than 0 or 1 on the left or right button gives 0, no event
// code.
void tst_ConfigureRecords::mouseEventCodes_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("code");
    QTest::newRow("left down") << 0 << 0 << 1;
    QTest::newRow("left up") << 0 << 1 << 2;
    QTest::newRow("right down") << 1 << 0 << 4;
    QTest::newRow("right up") << 1 << 1 << 5;
    QTest::newRow("middle") << 2 << 0 << 3;
    QTest::newRow("left, other action") << 0 << 2 << 0;
    QTest::newRow("right, other action") << 1 << 7 << 0;
}

void tst_ConfigureRecords::mouseEventCodes()
{
    QFETCH(int, button);
    QFETCH(int, action);
    QFETCH(int, code);
    const MouseEventRecord record = MakeMouseEvent(120, 45, button, action);
    QCOMPARE(record.nEvent, code);
    QCOMPARE(int(record.nX), 120);
    QCOMPARE(int(record.nY), 45);
    QCOMPARE(record.nReserved1 | record.nReserved2, 0);
}

// The function gets the whole block and finds the entry of channel 63 by itself. The 0x11 fill
// shows which fields it clears, such as those at 8, 16, 672 and 692, and which it leaves as they
// were.
void tst_ConfigureRecords::linkedEntryFields()
{
    DEVICEINFO source;
    CopyFixedText(source.Adress, "192.168.3.4");
    CopyFixedText(source.UserName, "viewer");
    CopyFixedText(source.PassWord, "a-password-longer-than-thirty-two-bytes");
    source.Port = 9001;
    std::vector<char> block(kDigiChTourBytes, '\x11');
    LinkDigiChEntry(block.data(), 63, source, 6);
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(block.data()) + DigiChEntryOffset(63);
    // Port 9001 lands at 604 and source channel 6 at 676, both counted from the start of the
    // entry.
    for (const auto& [offset, value] :
         std::vector<std::pair<int, int>>{{0, 1}, {8, 0}, {16, 0}, {56, 1}, {604, 9001}, {672, 0}, {676, 6}, {692, 0}})
        QCOMPARE(IntAt(entry, offset), value);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry) + 92), QByteArray("192.168.3.4"));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry) + 608), QByteArray("viewer"));
    // Cut to its 32-byte field, still terminated.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry) + 640), QByteArray("a-password-longer-than-thirty-t"));
    // Offset 4 is not part of the link, so its four fill bytes must still read 0x11111111.
    QCOMPARE(IntAt(entry, 4), 0x11111111);
}

QTEST_MAIN(tst_ConfigureRecords)
#include "tst_configurerecords.moc"
