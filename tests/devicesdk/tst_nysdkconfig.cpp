// Device configuration through NySDK: commands written and read back on the simulator, the
// layouts chosen by build date and firmware, and the network settings.

#include "NySdkTestRig.h"

#include <QtTest>
#include <cstring>

namespace {

// 1 NVR with 40 digital channels, built 2016-12-21, firmware V2.62.R07, wireless with flags
// 2 DVR built 2016-12-20, firmware V2.61.R01     3 DVR built 2017-10-10
// 4 DVR built 2017-10-11                          5 DVR that refuses writes of its network
QByteArray ConfigDevices()
{
    // The build dates stand in pairs one day apart, 2016-12-20 and 21, 2017-10-10 and 11, so that
    // each pair sits on either side of a layout change. Device 1's 40 channels are what makes a
    // tour read take two requests.
    return R"({
      "directory": {"port": 0},
      "devices": [
        {"id": 1, "password": "good", "class": 1, "analog_channels": 0, "digital_channels": 40,
         "build_date": "2016-12-21", "firmware": "V2.62.R07",
         "config_items": [{"item": 9, "size": 252, "ints": {"64": 1}},
                          {"item": 37, "size": 144, "ints": {"0": 1, "36": 0, "72": 5, "108": 0}}]},
        {"id": 2, "password": "good", "build_date": "2016-12-20", "firmware": "V2.61.R01"},
        {"id": 3, "password": "good", "build_date": "2017-10-10"},
        {"id": 4, "password": "good", "build_date": "2017-10-11"},
        {"id": 5, "password": "good", "read_only_items": [20]}
      ]})";
}

// Byte n is n*7+seed modulo 256, so Pattern(4, 250) gives 250, 1, 8, 15. Neighbouring bytes
// differ, which makes a shifted block show up, and seeds that differ by less than 256 give records
// that differ in each byte.
QByteArray Pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int index = 0; index < size; ++index)
        bytes[index] = static_cast<char>((index * 7 + seed) & 0xFF);
    return bytes;
}

// data() detaches the array, so a copy taken earlier keeps its old bytes. The offset is not
// checked: offset+4 must lie within the record. memcpy works at an offset of any alignment and
// stores the int in the host's byte order.
void PutInt(QByteArray* record, int offset, int value)
{
    std::memcpy(record->data() + offset, &value, sizeof(value));
}

int IntAt(const QByteArray& record, int offset)
{
    int value = 0;
    std::memcpy(&value, record.constData() + offset, sizeof(value));
    return value;
}

// Copies the text without a terminator. A text field ends properly because the record starts
// zero-filled, and a shorter text put over a longer one leaves the old tail behind it.
void PutText(QByteArray* record, int offset, const QByteArray& text)
{
    std::memcpy(record->data() + offset, text.constData(), static_cast<size_t>(text.size()));
}

// An 8-byte head, then 64 channel entries of 2116 bytes, 135432 bytes in total.
constexpr int kAlarm61Bytes = 8 + 64 * 2116;
// A 16-byte head, then three blocks, one for each kind 0 to 2, with 64 channel entries of 3728
// bytes in each.
constexpr int kAlarm62Bytes = 16 + 3 * 64 * 3728;
// This equals 4 + 64 * 42328: a leading int and 64 channel entries, the stride tourRoundTrip uses.
constexpr int kTourBytes = 2708996;

// An alarm entry holding only what converts both ways: schedule enables of 0 or 1 with six
// values each, and linkage bytes, bits (0 or 1), ints and the 512-byte block.
void FillAlarmEntry(QByteArray* record, int entry, int schedule, int linkage, int seed)
{
    // The 48 periods of 28 bytes take 1344 bytes, which is the distance from schedule to linkage
    // in both layouts: 8 to 1352 and 1616 to 2960.
    for (int period = 0; period < 48; ++period) {
        const int at = entry + schedule + period * 28;
        (*record)[at] = static_cast<char>((period + seed) % 2);
        for (int value = 0; value < 6; ++value)
            PutInt(record, at + 4 + 4 * value, period * 10 + value + seed);
    }
    const int link = entry + linkage;
    // Offsets 35, 105 to 107, 242, 243, 248 and 251 of the linkage part belong to none of these
    // groups and stay zero, so a comparison of the whole entry also expects zeros there.
    for (int offset : {0, 1, 2, 40, 112, 177, 249, 250})
        (*record)[link + offset] = static_cast<char>(offset + seed);
    for (int bit = 0; bit < 32; ++bit)
        (*record)[link + 3 + bit] = static_cast<char>((bit + seed) % 3 == 0);
    // With seed 61 every fifth byte is set, from bit 4 in the group at 41 but from bit 3 in those
    // at 113 and 178, because 41 leaves 1 when divided by 5 and the other two leave 3.
    for (int start : {41, 113, 178}) {
        for (int bit = 0; bit < 64; ++bit)
            (*record)[link + start + bit] = static_cast<char>((bit * start + seed) % 5 == 0);
    }
    for (int offset : {36, 108, 244})
        PutInt(record, link + offset, offset * 1000 + seed);
    // The block ends at linkage offset 764. That is the end of a 2116-byte entry (1352 + 764) and
    // four bytes before the end of a 3728-byte one.
    PutText(record, link + 252, Pattern(512, seed));
}

} // namespace

// The tests share one login per device and the configuration held by one simulator, so what a test
// writes is still there for the next. The traffic log is what starts empty for each test; tests
// that depend on the starting state of a device therefore use one that no earlier test has changed
// in that respect.
class tst_NySdkConfig : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void copiedCommandsRoundTrip_data();
    void copiedCommandsRoundTrip();
    void networkRoundTrip();
    void channelTitleRoundTrip();
    void item47RoundTrip();
    void tourRoundTrip();
    void item50RoundTrip();
    void alarmKindsRoundTrip_data();
    void alarmKindsRoundTrip();
    void item85RoundTrip();
    void datedItemsRoundTrip_data();
    void datedItemsRoundTrip();
    void buildDateChoosesTheLayout_data();
    void buildDateChoosesTheLayout();
    void fixedAndRefusedCommandsTouchNoDevice();
    void networkFlagsFollowTheWirelessWord();
    void networkAddressIsWrittenFirstPartFirst();
    void malformedAddressIsRefused_data();
    void malformedAddressIsRefused();
    void networkWriteAnswersWhatTheDeviceAnswered();
    void firmwareFlagIsReadOncePerLogin();
    void rawCommandsGoUnchanged();
    void accountTextsMustBeUtf8();

private:
    // The record's size is not handed to the SDK, so the caller must allocate the full structure
    // of the command beforehand. Returns the SDK's own answer.
    bool Get(int device, int command, int channel, QByteArray* record, int extra = 0, int kind = 0);
    // For command 62 the alarm kind travels in extra here, while Get has a separate kind argument
    // for it.
    bool Set(int device, int command, int channel, const QByteArray& record, int extra = 0);
    QStringList Log(int device);
    void ClearLogs();

    NySdkTestRig m_rig;
    // Login handles by device id, 1 to 5 as in ConfigDevices. Zero is the value of a failed login.
    QMap<int, int> m_logins;
};

void tst_NySdkConfig::initTestCase()
{
    // Qt Test runs none of the tests when initTestCase fails, so the test functions can take the
    // five logins for granted.
    QVERIFY2(m_rig.Start(ConfigDevices()), qPrintable(m_rig.sim.Output()));
    for (int device = 1; device <= 5; ++device) {
        m_logins[device] = m_rig.Login(device);
        QVERIFY(m_logins[device] != 0);
    }
}

void tst_NySdkConfig::init()
{
    // Runs before each data row as well, so an expected log holds the traffic of that row alone
    // and not the requests made while logging in.
    ClearLogs();
}

void tst_NySdkConfig::cleanupTestCase()
{
    // Qt Test calls this even after a failed initTestCase, when the function pointer may still be
    // null.
    if (!m_rig.sdk.Brav_UnInitSDK)
        return;
    // The logins are closed before the SDK is released. as_const keeps the loop from detaching the
    // map.
    for (int login : std::as_const(m_logins))
        m_rig.sdk.Brav_Logout(login);
    m_rig.sdk.Brav_UnInitSDK();
}

bool tst_NySdkConfig::Get(int device, int command, int channel, QByteArray* record, int extra, int kind)
{
    // The fourth parameter is a pointer, so the number is carried in its value and points at no
    // memory. The final false selects the converted form of a command; rawCommandsGoUnchanged
    // passes true.
    return m_rig.sdk.Brav_GetDevConfig(m_logins[device], command, channel,
                                       reinterpret_cast<const void*>(intptr_t(extra)), record->data(), 0, kind, false);
}

bool tst_NySdkConfig::Set(int device, int command, int channel, const QByteArray& record, int extra)
{
    return m_rig.sdk.Brav_SetDevConfig(m_logins[device], command, channel, record.constData(), extra, false);
}

QStringList tst_NySdkConfig::Log(int device)
{
    // Cuts off the three characters of "OK " and splits the rest into entries such as
    // get:59:-1:268, which name the action, item, channel and byte count. An empty log gives an
    // empty list.
    return m_rig.sim.Control(QStringLiteral("configlog %1").arg(device))
        .mid(3)
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

void tst_NySdkConfig::ClearLogs()
{
    for (int device = 1; device <= 5; ++device)
        m_rig.sim.Control(QStringLiteral("configclear %1").arg(device));
}

void tst_NySdkConfig::copiedCommandsRoundTrip_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("writeBytes");
    QTest::addColumn<int>("readBytes");
    QTest::addColumn<int>("slot"); // not 0: only this slot of the channel moves
    // write and read differ for command 56, where 5120 bytes go out and the first 80 come back.
    // The rows with a slot size write one channel: 3840 / 60 and 99328 / 1552 both make 64 slots.
    struct Row
    {
        int command;
        int channel;
        int write;
        int read;
        int slot;
    };
    const Row rows[] = {
        {43, -1, 3840, 3840, 0},  {43, 5, 3840, 3840, 60},  {44, -1, 3840, 3840, 0},    {56, -1, 5120, 80, 0},
        {57, -1, 24, 24, 0},      {58, 2, 212, 212, 0},     {63, -1, 4664, 4664, 0},    {64, -1, 96, 96, 0},
        {65, -1, 8, 8, 0},        {66, -1, 2184, 2184, 0},  {101, -1, 99328, 99328, 0}, {101, 3, 99328, 99328, 1552},
        {111, -1, 516, 516, 0},   {113, -1, 1680, 1680, 0}, {114, -1, 524, 524, 0},     {115, -1, 540, 540, 0},
        {118, -1, 1720, 1720, 0}, {119, -1, 16, 16, 0},     {120, -1, 208, 208, 0},     {122, -1, 284, 284, 0},
        {124, -1, 216, 216, 0},   {125, -1, 212, 212, 0},   {126, -1, 208, 208, 0},     {127, -1, 412, 412, 0},
        {129, -1, 1380, 1380, 0}, {130, -1, 68, 68, 0},     {131, -1, 124, 124, 0},     {132, -1, 68, 68, 0},
        {144, -1, 324, 324, 0},   {145, -1, 4, 4, 0},       {148, -1, 288, 288, 0},     {149, -1, 1640, 1640, 0},
        {152, -1, 104, 104, 0},   {153, -1, 8, 8, 0},
    };
    for (const Row& row : rows) {
        QTest::addRow("command %d, channel %d", row.command, row.channel)
            << row.command << row.channel << row.write << row.read << row.slot;
    }
}

void tst_NySdkConfig::copiedCommandsRoundTrip()
{
    QFETCH(int, command);
    QFETCH(int, channel);
    QFETCH(int, writeBytes);
    QFETCH(int, readBytes);
    QFETCH(int, slot);
    const QByteArray written = Pattern(writeBytes, command);
    QVERIFY(Set(2, command, channel, written));
    QByteArray read(readBytes, '\0');
    QVERIFY(Get(2, command, channel, &read));
    // With command 43 on channel 5 the comparison covers bytes 300 to 359. The rest of the record
    // is left out, since a write to one channel need not carry it to the device.
    if (slot)
        QCOMPARE(read.mid(slot * channel, slot), written.mid(slot * channel, slot));
    else
        QCOMPARE(read, written.left(readBytes));
}

void tst_NySdkConfig::networkRoundTrip()
{
    VG_NET_CONFIGURE written{};
    qstrncpy(written.szIp, "192.168.1.10", sizeof(written.szIp));
    qstrncpy(written.szNetMask, "255.255.255.0", sizeof(written.szNetMask));
    qstrncpy(written.szGateway, "192.168.1.1", sizeof(written.szGateway));
    qstrncpy(written.szMac, "00:11:22:33:44:55", sizeof(written.szMac));
    written.nPort = 9000;
    written.nValueA = 80;
    written.nValueC = 8081;
    // These are the opposite of the pattern item 37 starts with in ConfigDevices, where the four
    // words are 1, 0, 5, 0. Flags left over from the starting state would therefore not match.
    const unsigned char flags[4] = {0, 1, 0, 1};
    std::memcpy(written.byFlags, flags, sizeof(flags));
    QVERIFY(m_rig.sdk.Brav_SetDevConfig(m_logins[1], 41, -1, &written, 0, false));

    VG_NET_CONFIGURE read{};
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[1], 41, -1, nullptr, &read, 0, 0, false));
    QCOMPARE(QByteArray(read.szIp), QByteArray("192.168.1.10"));
    QCOMPARE(QByteArray(read.szNetMask), QByteArray("255.255.255.0"));
    QCOMPARE(QByteArray(read.szGateway), QByteArray("192.168.1.1"));
    QCOMPARE(QByteArray(read.szMac), QByteArray("00:11:22:33:44:55"));
    QCOMPARE(read.nPort, 9000);
    QCOMPARE(read.nValueA, 80);
    QCOMPARE(read.nValueC, 8081);
    // The written structure had zero in nRead, so this 1 is put there by the read.
    QCOMPARE(read.nRead, 1);
    // The length is given explicitly because the flags contain zeros, at which a conversion from a
    // C string would stop.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(read.byFlags), 4),
             QByteArray(reinterpret_cast<const char*>(flags), 4));
}

void tst_NySdkConfig::channelTitleRoundTrip()
{
    constexpr int kChannel = 3;
    // Channel 3 starts at 8 + 168 * 3 = 512. The 64 entries end at 10760, where the two trailing
    // blocks of 520 and 48 bytes begin and fill the record up to 11328.
    constexpr int kEntry = 8 + 168 * kChannel;
    QByteArray written(11328, '\0');
    PutText(&written, kEntry + 4, "Hall entrance");
    for (int offset = 132; offset < 164; offset += 4)
        PutInt(&written, kEntry + offset, offset * 3);
    written[kEntry + 164] = 7;
    written[kEntry + 165] = 9;
    PutText(&written, 10760, Pattern(520, 1));
    PutText(&written, 11280, Pattern(48, 2));
    QVERIFY(Set(2, 42, kChannel, written));

    QByteArray read(11328, '\0');
    QVERIFY(Get(2, 42, kChannel, &read));
    // The test left both of these ints at zero, so the channel number in the head and in the entry
    // comes from the read.
    QCOMPARE(IntAt(read, 4), kChannel);
    QCOMPARE(IntAt(read, kEntry), kChannel);
    // Fourteen bytes take in the terminator after the 13 characters.
    QCOMPARE(read.mid(kEntry + 4, 14), QByteArray("Hall entrance\0", 14));
    QCOMPARE(read.mid(kEntry + 132, 34), written.mid(kEntry + 132, 34));
    QCOMPARE(read.mid(10760, 568), written.mid(10760, 568));
}

void tst_NySdkConfig::item47RoundTrip()
{
    // Pattern alone would put an impossible date into the leading eight ints, hence the fixed time
    // laid over them.
    QByteArray written = Pattern(192, 47);
    // Its first 32 bytes also set the device's clock: a time it takes.
    const int time[8] = {2021, 3, 5, 0, 14, 7, 9, 0};
    std::memcpy(written.data(), time, sizeof(time));
    QVERIFY(Set(2, 47, -1, written));
    QByteArray read(192, '\0');
    QVERIFY(Get(2, 47, -1, &read));
    QCOMPARE(read, written);
    QVERIFY(Log(2).contains(QStringLiteral("save:0")));
}

void tst_NySdkConfig::tourRoundTrip()
{
    constexpr int kChannel = 2;
    // Channel 2 starts at 4 + 42328 * 2 = 84660.
    constexpr int kEntry = 4 + 42328 * kChannel;
    // Devices 1 and 2 lie on either side of the tour layout change. The caller's record is the
    // same for both, so the same values must survive either conversion.
    for (int device : {1, 2}) {
        QByteArray written(kTourBytes, '\0');
        PutInt(&written, kEntry + 0, 11);
        PutInt(&written, kEntry + 8, 12);
        PutInt(&written, kEntry + 16, 13);
        PutInt(&written, kEntry + 20, 14);
        // Matches the two items filled in below.
        PutInt(&written, kEntry + 52, 2);
        const int modes[2] = {1, 5};
        for (int item = 0; item < 2; ++item) {
            // Items are 660 bytes apart. Room for 64 of them ends at 56 + 42240 = 42296, the
            // offset at which the year is read further down.
            const int at = kEntry + 56 + 660 * item;
            PutInt(&written, at, 1);
            PutText(&written, at + 4, "Tour point " + QByteArray::number(item));
            PutText(&written, at + 36, "192.168.7." + QByteArray::number(item + 20));
            PutInt(&written, at + 548, 34567 + item);
            PutText(&written, at + 552, "admin");
            PutText(&written, at + 584, "secret" + QByteArray::number(item));
            PutInt(&written, at + 616, modes[item]);
        }
        QVERIFY(Set(device, 49, kChannel, written));
        QByteArray read(kTourBytes, '\0');
        QVERIFY(Get(device, 49, kChannel, &read));
        // The first int was written as zero; the read stores the size of the whole record in it.
        QCOMPARE(IntAt(read, 0), kTourBytes);
        for (int offset : {0, 8, 16, 20, 52})
            QCOMPARE(IntAt(read, kEntry + offset), IntAt(written, kEntry + offset));
        for (int item = 0; item < 2; ++item) {
            const int at = kEntry + 56 + 660 * item;
            // The 616 bytes cover everything in the item ahead of the mode, including the zero
            // padding behind the texts.
            QCOMPARE(read.mid(at, 584 + 32), written.mid(at, 584 + 32));
            QCOMPARE(IntAt(read, at + 616), modes[item]);
            QCOMPARE(IntAt(read, at + 640), 1); // written back as enabled
        }
        // The test writes nothing at this offset, so the year comes from the read. Both devices
        // are built in December 2016.
        const int year = IntAt(read, kEntry + 42296);
        QCOMPARE(year, 2016);
    }
}

void tst_NySdkConfig::item50RoundTrip()
{
    constexpr int kRecordBytes = 396 * 64;
    const QByteArray all = Pattern(kRecordBytes, 50);
    QVERIFY(Set(2, 50, -1, all));
    // Seeds 50 and 51 differ in each byte, so the final comparison shows exactly which entries the
    // second write moved.
    QByteArray one = Pattern(kRecordBytes, 51);
    QVERIFY(Set(2, 50, 7, one));
    QByteArray read(kRecordBytes, '\0');
    QVERIFY(Get(2, 50, -1, &read));
    QByteArray expected = all;
    // Only channel 7, bytes 2772 to 3167, may have changed; the other 63 entries must still hold
    // the first write.
    expected.replace(396 * 7, 396, one.mid(396 * 7, 396));
    QCOMPARE(read, expected);
}

void tst_NySdkConfig::alarmKindsRoundTrip_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("kind");
    QTest::newRow("61") << 61 << 0;
    QTest::newRow("62 kind 0") << 62 << 0;
    QTest::newRow("62 kind 1") << 62 << 1;
    QTest::newRow("62 kind 2") << 62 << 2;
}

void tst_NySdkConfig::alarmKindsRoundTrip()
{
    QFETCH(int, command);
    QFETCH(int, kind);
    constexpr int kChannel = 4;
    const bool is61 = command == 61;
    const int size = is61 ? kAlarm61Bytes : kAlarm62Bytes;
    const int entry_bytes = is61 ? 2116 : 3728;
    // For channel 4 the entry of command 61 starts at 8472. For command 62 it starts at 14928,
    // 253520 or 492112, depending on the kind.
    const int first = is61 ? 8 : 16 + kind * 64 * 3728;
    const int entry = first + kChannel * entry_bytes;
    QByteArray written(size, '\0');
    PutInt(&written, entry, kChannel);
    written[entry + 4] = 1;
    if (is61)
        written[entry + 5] = 1;
    // These two ints are filled for kind 0 alone; for kinds 1 and 2 the comparison expects zeros
    // here.
    if (!is61 && kind == 0) {
        PutInt(&written, entry + 8, 12);
        PutInt(&written, entry + 12, 34);
    }
    FillAlarmEntry(&written, entry, is61 ? 8 : 1616, is61 ? 1352 : 2960, command + kind);
    QVERIFY(Set(2, command, kChannel, written, kind));

    QByteArray read(size, '\0');
    QVERIFY(Get(2, command, kChannel, &read, 0, kind));
    QCOMPARE(IntAt(read, 0), kChannel);
    // Compares the complete entry, gaps included, so a byte that the conversion puts in the wrong
    // place fails the test.
    QCOMPARE(read.mid(entry, entry_bytes), written.mid(entry, entry_bytes));
}

void tst_NySdkConfig::item85RoundTrip()
{
    QByteArray written = Pattern(121, 85);
    written[12] = 1;
    QVERIFY(Set(2, 85, 1, written));
    QByteArray read(121, '\0');
    QVERIFY(Get(2, 85, 1, &read));
    QCOMPARE(read, written);
}

void tst_NySdkConfig::datedItemsRoundTrip_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("bytes");
    QTest::newRow("121 before the new layout") << 3 << 121 << 268;
    QTest::newRow("121 in the new layout") << 4 << 121 << 332;
    // Command 128 has 472 bytes in both rows, so unlike command 121 its layouts cannot be told
    // apart by size.
    QTest::newRow("128 before the new layout") << 3 << 128 << 472;
    QTest::newRow("128 in the new layout") << 5 << 128 << 472;
}

void tst_NySdkConfig::datedItemsRoundTrip()
{
    QFETCH(int, device);
    QFETCH(int, command);
    QFETCH(int, bytes);
    // Adding the device number gives the rows of one command different bytes, for instance seed
    // 124 on device 3 and 125 on device 4 for command 121.
    const QByteArray written = Pattern(bytes, command + device);
    QVERIFY(Set(device, command, -1, written));
    QByteArray read(bytes, '\0');
    QVERIFY(Get(device, command, -1, &read));
    QCOMPARE(read, written);
}

void tst_NySdkConfig::buildDateChoosesTheLayout_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QStringList>("reads");
    QTest::newRow("tours: built 2016-12-20, old layout") << 2 << 49 << kTourBytes << QStringList{"get:79:-1:73472"};
    QTest::newRow("tours: built 2016-12-21, new layout, 40 channels in two reads")
        << 1 << 49 << kTourBytes << QStringList{"get:106:-1:94464", "get:106:-2:94464"};
    // The caller's record is 332 bytes in both rows for command 121, large enough for either
    // layout; the log tells how much was requested from the device.
    QTest::newRow("121: built 2017-10-10, 268 bytes") << 3 << 121 << 332 << QStringList{"get:59:-1:268"};
    QTest::newRow("121: built 2017-10-11, 332 bytes") << 4 << 121 << 332 << QStringList{"get:59:-1:332"};
}

void tst_NySdkConfig::buildDateChoosesTheLayout()
{
    QFETCH(int, device);
    QFETCH(int, command);
    QFETCH(int, bytes);
    QFETCH(QStringList, reads);
    QByteArray record(bytes, '\0');
    QVERIFY(Get(device, command, -1, &record));
    // Other items the SDK may read along the way are dropped. The anchor and the closing colon
    // keep an item such as 590 from matching 59.
    QStringList outside = Log(device).filter(QRegularExpression(QStringLiteral("^get:(79|106|59):")));
    QCOMPARE(outside, reads);
}

void tst_NySdkConfig::fixedAndRefusedCommandsTouchNoDevice()
{
    // The filler makes an int that the call fails to set show up as 0x55555555.
    QByteArray capabilities(16, '\x55');
    QVERIFY(Get(2, 2, -1, &capabilities));
    QCOMPARE(IntAt(capabilities, 0), 1);
    QCOMPARE(IntAt(capabilities, 4), 2);
    QCOMPARE(IntAt(capabilities, 8), 16);
    QCOMPARE(IntAt(capabilities, 12), 8000);
    QByteArray record(8448, '\0');
    QVERIFY(!Get(2, 5, -1, &record));
    QVERIFY(!Get(2, 51, -1, &record));
    QVERIFY(!Set(2, 1, -1, record));
    QVERIFY(!Set(2, 5, -1, record));
    QByteArray alarms(kAlarm62Bytes, '\0');
    // Kind 3 would start at 16 + 3 * 64 * 3728, exactly the end of the record, so it has to be
    // refused before any entry is touched.
    QVERIFY(!Set(2, 62, 0, alarms, 3));
    QVERIFY(!Get(2, 62, 0, &alarms, 0, 3));
    // Must stay last: the empty log speaks for all the calls above, the successful one included.
    QCOMPARE(Log(2), QStringList());
}

void tst_NySdkConfig::networkFlagsFollowTheWirelessWord()
{
    VG_NET_CONFIGURE read{};
    // The filler proves that the read clears the flags itself and does not merely leave them
    // alone.
    std::memset(read.byFlags, 0x55, sizeof(read.byFlags));
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[3], 41, -1, nullptr, &read, 0, 0, false));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(read.byFlags), 4), QByteArray(4, '\0'));
    // Item 9 has to be consulted to learn that device 3 has no wireless word, and after that item
    // 37 must not be requested.
    QVERIFY(!Log(3).filter(QStringLiteral("get:9:")).isEmpty());
    QVERIFY(Log(3).filter(QStringLiteral("get:37:")).isEmpty());
    QCOMPARE(QByteArray(read.szIp), QByteArray("127.0.0.1"));
    QCOMPARE(read.nPort, int(m_rig.sim.DevicePort(3)));
}

void tst_NySdkConfig::networkAddressIsWrittenFirstPartFirst()
{
    VG_NET_CONFIGURE written{};
    // Reading first fills the structure with the device's own settings, so the address is the one
    // value that changes.
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[4], 41, -1, nullptr, &written, 0, 0, false));
    qstrncpy(written.szIp, "192.168.1.10", sizeof(written.szIp));
    QVERIFY(m_rig.sdk.Brav_SetDevConfig(m_logins[4], 41, -1, &written, 1, false));
    const QString item = m_rig.sim.Control(QStringLiteral("item 4 20 -1"));
    // Skips "OK " and 64 bytes of two hex digits each. c0a8010a is 192, 168, 1, 10 in the order in
    // which the address is written.
    QCOMPARE(item.mid(3 + 64 * 2, 8), QStringLiteral("c0a8010a"));
}

void tst_NySdkConfig::malformedAddressIsRefused_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::newRow("a part over 255") << QByteArray("256.1.1.1");
    QTest::newRow("three parts") << QByteArray("192.168.1");
    QTest::newRow("no dots") << QByteArray("19216811");
    QTest::newRow("five parts") << QByteArray("1.2.3.4.5");
    QTest::newRow("letters") << QByteArray("a.b.c.d");
    // constData() of a null QByteArray points at an empty string, so the copy into szIp is valid.
    QTest::newRow("empty") << QByteArray();
}

void tst_NySdkConfig::malformedAddressIsRefused()
{
    QFETCH(QByteArray, address);
    VG_NET_CONFIGURE written{};
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[4], 41, -1, nullptr, &written, 0, 0, false));
    qstrncpy(written.szIp, address.constData(), sizeof(written.szIp));
    QVERIFY(!m_rig.sdk.Brav_SetDevConfig(m_logins[4], 41, -1, &written, 1, false));
    // The refusal has to come before any write of item 20 is sent, so the device's settings stay
    // as they were.
    QVERIFY(Log(4).filter(QStringLiteral("set:20:")).isEmpty());
}

void tst_NySdkConfig::networkWriteAnswersWhatTheDeviceAnswered()
{
    VG_NET_CONFIGURE written{};
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[5], 41, -1, nullptr, &written, 0, 0, false));
    QVERIFY(!m_rig.sdk.Brav_SetDevConfig(m_logins[5], 41, -1, &written, 1, false));
    // The log entry shows that the request did reach the device, and so that the false came from
    // its answer and not from a check beforehand.
    QVERIFY(!Log(5).filter(QStringLiteral("refused:20:")).isEmpty());
}

void tst_NySdkConfig::firmwareFlagIsReadOncePerLogin()
{
    QByteArray record(396 * 64, '\0');
    // Devices 3 and 4 meet command 50 here for the first time.
    QVERIFY(Get(3, 50, 0, &record));
    QVERIFY(Get(3, 50, 0, &record));
    QVERIFY(Get(4, 50, 0, &record));
    QCOMPARE(Log(3).filter(QStringLiteral("get:17:")).size(), 1);
    // Device 4 needs a read of its own, although device 3's flag is already known.
    QCOMPARE(Log(4).filter(QStringLiteral("get:17:")).size(), 1);
}

void tst_NySdkConfig::rawCommandsGoUnchanged()
{
    QByteArray record(16, '\x55');
    QVERIFY(m_rig.sdk.Brav_GetDevConfig(m_logins[2], 999, 3, nullptr, record.data(), 0, 0, true));
    QCOMPARE(record, QByteArray(16, '\x55')); // no length given: nothing written
    QVERIFY(m_rig.sdk.Brav_SetDevConfig(m_logins[2], 998, 3, record.constData(), 0, true));
    // The exact list also rules out additional requests around the two raw ones.
    QCOMPARE(Log(2), (QStringList{"get:999:3:0", "set:998:3:0"}));
}

void tst_NySdkConfig::accountTextsMustBeUtf8()
{
    QByteArray account(8336, '\0');
    PutText(&account, 0, "operator");
    // The last letter takes two bytes in UTF-8, so the accepted text is not plain ASCII.
    PutText(&account, 32, "Zoë");
    QVERIFY(Set(2, 134, -1, account));
    QVERIFY(m_rig.sim.Control(QStringLiteral("item 2 2 -1"))
                .startsWith(QStringLiteral("OK ") + QString::fromLatin1(QByteArray("operator").toHex())));
    // Overwrites the first two of the four bytes of the earlier text. 0xFF and 0xFE occur nowhere
    // in valid UTF-8, so the account must be refused.
    PutText(&account, 32, "\xff\xfe");
    QVERIFY(!Set(2, 134, -1, account));
}

// Qt Test runs the slots in the order of their declaration. The moc include that follows is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_NySdkConfig)
#include "tst_nysdkconfig.moc"
