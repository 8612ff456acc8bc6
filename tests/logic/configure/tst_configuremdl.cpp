// The configuration module through the hub, with NySDK against the device simulator: logins
// before PTZ functions and device information, PTZ calls mirrored in the store, the temporary
// login of a network write, digital-channel tours, channel names and time sync.

#include "CHandleRegistry.h"
#include "CSdkManager.h"
#include "ConfigBuffer.h"
#include "ConfigureHubFixture.h"
#include "DeviceRef.h"
#include "DeviceSimProcess.h"
#include "DigiChTourBlock.h"
#include "FixedText.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// 1 DVR with 4 channels       2 NVR with 16 digital channels
// 3 DVR whose clock runs late and whose upgrade server offers firmware
const QByteArray kSimConfig = R"({
  "devices": [
    {"id": 1, "port": 0, "password": "good", "analog_channels": 4,
     "config_items": [{"item": 31, "channel": -1, "size": 4096, "texts": {"0": "Door", "64": "Yard"}}]},
    {"id": 2, "port": 0, "password": "good", "class": 1, "analog_channels": 0, "digital_channels": 16},
    {"id": 3, "port": 0, "password": "good", "analog_channels": 1, "clock_offset_s": -7200,
     "server_firmware": "V9.0.0"}
  ]})";

// Must stay an id that the store gives to none of the three devices added in init.
constexpr int kUnknownDevice = 999;
// For message 261, nParam[1] carries this command, nParam[2] the tour number and nParam[8] the
// stop flag.
constexpr int kTourCommand = 14;
constexpr int kPtzTourMode = 3;
constexpr char kPresetName[] = "Gate";

// Globals, because the callback is a plain function and may run after the test function that
// registered it has returned. Atomic, because reports can come in while the test is polling the
// count.
std::atomic<int> g_progressReports{0};
std::atomic<int> g_progressUser{0};

// The user value is a number carried in a pointer, so it is cast back and never dereferenced. The
// count is raised last: whoever sees it above 0 also finds the user value set.
void RecordProgress(int, int, int, int, void* user)
{
    g_progressUser = static_cast<int>(reinterpret_cast<intptr_t>(user));
    ++g_progressReports;
}

QString Sessions(const DeviceSimProcess& sim, int device)
{
    return sim.Control(QStringLiteral("sessions %1").arg(device));
}

PRESETINFO Preset(int channel, int number)
{
    PRESETINFO preset{};
    preset.byChannel = static_cast<unsigned char>(channel);
    preset.byPresetNo = static_cast<unsigned char>(number);
    return preset;
}

// A tour point embeds a preset record of its own. Only channel and number are filled in that one,
// as the tests tell points apart by number alone.
TOURPOINTINFO TourPoint(int channel, int tour, int preset)
{
    TOURPOINTINFO point;
    point.nChannel = static_cast<unsigned short>(channel);
    point.nTourNo = static_cast<unsigned short>(tour);
    point.point = Preset(channel, preset);
    return point;
}

// Returns the preset numbers of one tour in stored order with repeats kept, so a test can see
// exactly which points were removed. A tour without points gives an empty list.
QList<int> TourPresets(CDataCenter* store, const QString& key, int tour)
{
    QList<PRESETINFO> points;
    store->GetTourPointList(key, tour, points);
    QList<int> presets;
    for (const PRESETINFO& point : points)
        presets.append(point.byPresetNo);
    return presets;
}

} // namespace

// The simulator and the SDK manager serve the whole run, while hub, store and device records are
// new for each test. Simulator state that init does not clear, such as a device's clock or its
// upgrade count, carries over to later tests.
class tst_ConfigureMdl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void unknownDeviceIsRefused_data();
    void unknownDeviceIsRefused();
    void loggedOutDeviceLogsInFirst_data();
    void loggedOutDeviceLogsInFirst();
    void moveWithoutLoginFailsAtOnce();
    void tourFunctionSetsPtzMode_data();
    void tourFunctionSetsPtzMode();
    void setPresetIsStored();
    void deletingPresetRemovesItsTourPoints();
    void deletingTourPointOfUnknownPreset();
    void refusedPresetReadLeavesStore();
    void networkWriteUsesTemporaryLogin_data();
    void networkWriteUsesTemporaryLogin();
    void linkingWritesTheDecoderChannel();
    void digitalChannelReadsBackAlone();
    void digitalTourNeedsWholeBlock();
    void channelNamesAreReadIntoStore();
    void refusedChannelNamesAreNotStored();
    void timeSyncSetsDeviceClock();
    void upgrade_data();
    void upgrade();

private:
    DeviceSimProcess m_sim;
    std::unique_ptr<CSdkManager> m_sdk;
    // Declared after the SDK manager it points to, so that it would be destroyed first even if
    // cleanup had not reset it.
    std::unique_ptr<ConfigureHubFixture> m_hub;
    // Ids given by the store. They are not the simulator's device numbers 1, 2 and 3, which the
    // Control commands take.
    int m_dvr = 0;
    int m_nvr = 0;
    int m_lateClock = 0;
};

// The simulator comes first: its configuration asks for port 0, so the real ports are known only
// once it runs. The final check stops the run early if the SDK for factory 0, which the added
// devices use, could not be loaded.
void tst_ConfigureMdl::initTestCase()
{
    QVERIFY2(m_sim.Start(kSimConfig), qPrintable(m_sim.Output()));
    const QString programFolder = DeviceSimProcess::BinFolder();
    m_sdk = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_sdk->Init();
    QVERIFY(m_sdk->GetNetSdk(0));
}

void tst_ConfigureMdl::init()
{
    m_hub = std::make_unique<ConfigureHubFixture>(m_sdk.get());
    m_dvr = m_hub->AddDevice(m_sim.DevicePort(1), 4);
    m_nvr = m_hub->AddDevice(m_sim.DevicePort(2), 16);
    m_lateClock = m_hub->AddDevice(m_sim.DevicePort(3), 1);
    QVERIFY(m_dvr && m_nvr && m_lateClock);
    // The simulator outlives each test, and several tests compare a whole log with a bare "OK", so
    // calls left by the previous test would make them fail.
    for (int device = 1; device <= 3; ++device) {
        m_sim.Control(QStringLiteral("ptzclear %1").arg(device));
        m_sim.Control(QStringLiteral("configclear %1").arg(device));
    }
}

// Logging out needs the store and the handles in its records, so it comes before the hub is
// destroyed. A session left open would also break the later check that device 1 has no logins.
void tst_ConfigureMdl::cleanup()
{
    for (int device : {m_dvr, m_nvr, m_lateClock})
        m_hub->LogOut(device);
    m_hub.reset();
}

void tst_ConfigureMdl::cleanupTestCase()
{
    // Null when the simulator failed to start, because initTestCase returns at its first failed
    // check.
    if (m_sdk)
        m_sdk->UnInitAtProcessEnd();
    m_sim.Stop();
}

// 274 is missing on purpose: it brings its own address and login and refers to no stored device.
void tst_ConfigureMdl::unknownDeviceIsRefused_data()
{
    QTest::addColumn<int>("msgId");
    for (int msgId :
         {252, 253, 254, 255, 256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 267, 268, 269, 270, 271, 272, 273, 277})
        QTest::addRow("%d", msgId) << msgId;
}

void tst_ConfigureMdl::unknownDeviceIsRefused()
{
    QFETCH(int, msgId);
    QCOMPARE(m_hub->Request(ConfigureHubFixture::Message(msgId, INNER_MSG_REQUEST, kUnknownDevice)).nResult, -1);
    // An unknown id has to be refused before any login is tried, not as the result of a failed
    // one.
    QCOMPARE(m_hub->LoginRequests(), 0);
}

void tst_ConfigureMdl::loggedOutDeviceLogsInFirst_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("ptzCalls");
    // NySDK has no device-information command, so 272 fails after its login.
    QTest::newRow("261, login accepted") << 261 << QByteArray("good") << 0 << QStringLiteral("OK 1:28:2:0:0:0");
    QTest::newRow("261, login refused") << 261 << QByteArray("bad") << -1 << QStringLiteral("OK");
    QTest::newRow("272, login accepted") << 272 << QByteArray("good") << -1 << QStringLiteral("OK");
}

void tst_ConfigureMdl::loggedOutDeviceLogsInFirst()
{
    QFETCH(int, msgId);
    QFETCH(QByteArray, password);
    QFETCH(int, result);
    QFETCH(QString, ptzCalls);
    // The login reads the password from the stored record, so changing it there decides whether
    // the simulator accepts. The record must be changed before the request is sent.
    CopyFixedText(DeviceRef(m_hub->Store()->GetDevice(m_dvr))->PassWord, password);
    Inner_Msg_t request = ConfigureHubFixture::Message(msgId, INNER_MSG_REQUEST, m_dvr, 1);
    request.nParam[1] = kTourCommand;
    request.nParam[2] = 2;
    QCOMPARE(m_hub->Request(request).nResult, result);
    // One attempt in each row: a refused login is not repeated, and 272 does log in although the
    // command itself fails afterwards.
    QCOMPARE(m_hub->LoginRequests(), 1);
    QCOMPARE(m_sim.Control(QStringLiteral("ptz 1")), ptzCalls);
}

// Unlike 261, a move does not trigger a login. With no handle in the record it is answered with
// -1, the login module is not asked and nothing reaches the device.
void tst_ConfigureMdl::moveWithoutLoginFailsAtOnce()
{
    Inner_Msg_t request = ConfigureHubFixture::Message(259, INNER_MSG_REQUEST, m_dvr, 1);
    request.nParam[1] = 0;
    request.nParam[2] = 4;
    QCOMPARE(m_hub->Request(request).nResult, -1);
    QCOMPARE(m_hub->LoginRequests(), 0);
    QCOMPARE(m_sim.Control(QStringLiteral("ptz 1")), QStringLiteral("OK"));
}

void tst_ConfigureMdl::tourFunctionSetsPtzMode_data()
{
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("mode");
    QTest::newRow("tour started") << 0 << kPtzTourMode;
    QTest::newRow("tour stopped") << 1 << 0;
}

void tst_ConfigureMdl::tourFunctionSetsPtzMode()
{
    QFETCH(int, stop);
    QFETCH(int, mode);
    QVERIFY(m_hub->LogIn(m_dvr));
    // PTZ states are kept under "device:channel". The seeded aux flag 1 and value 9 must still be
    // there after the request, which shows that the module updates the stored state and does not
    // replace it with a new one.
    m_hub->Store()->SetPtzState(QStringLiteral("%1:2").arg(m_dvr), PTZSTATEINFO{7, 1, 0, {}, 0, 9});
    Inner_Msg_t request = ConfigureHubFixture::Message(261, INNER_MSG_REQUEST, m_dvr, 2);
    request.nParam[1] = kTourCommand;
    request.nParam[2] = 3;
    request.nParam[8] = stop;
    QCOMPARE(m_hub->Request(request).nResult, 0);
    PTZSTATEINFO state;
    QCOMPARE(m_hub->Store()->GetPtzState(QStringLiteral("%1:2").arg(m_dvr), &state), 0);
    QCOMPARE(state.nMode, mode);
    // The device id comes from the request, whatever the seeded state held.
    QCOMPARE(state.nDevId, m_dvr);
    QCOMPARE(int(state.byAuxFlag), 1);
    QCOMPARE(state.nValue, 9);
}

void tst_ConfigureMdl::setPresetIsStored()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    Inner_Msg_t request = ConfigureHubFixture::Message(253, INNER_MSG_REQUEST, m_dvr, 3);
    // The request carries the preset number in nParam[7], the speed in nParam[1], the stay time in
    // nParam[2] and the name in szText1. All four must turn up in the stored preset 12 of channel
    // 3.
    request.nParam[7] = 12;
    request.nParam[1] = 6;
    request.nParam[2] = 15;
    std::strcpy(request.szText1, kPresetName);
    QCOMPARE(m_hub->Request(request).nResult, 0);
    PRESETINFO preset{};
    QVERIFY(m_hub->Store()->FindPreset(QStringLiteral("%1:3").arg(m_dvr), 12, &preset));
    QCOMPARE(int(preset.byChannel), 3);
    QCOMPARE(int(preset.bySpeed), 6);
    QCOMPARE(int(preset.byStayTime), 15);
    QCOMPARE(QByteArray(preset.szName), QByteArray(kPresetName));
    // The store alone is not enough: the device must have got the call too, for channel 3 and
    // preset 12. The rest of the entry is left open.
    QVERIFY(m_sim.Control(QStringLiteral("ptz 1")).startsWith(QStringLiteral("OK 3:17:12:")));
}

// Tour 1 holds presets 5, 6, 5 and tour 2 holds only 5. Deleting preset 5 must take out both of
// its points in tour 1, leaving 6, and empty tour 2. Preset 6 itself stays, so the deletion goes
// by number across all tours of the channel.
void tst_ConfigureMdl::deletingPresetRemovesItsTourPoints()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    const QString key = QStringLiteral("%1:2").arg(m_dvr);
    CDataCenter* store = m_hub->Store();
    store->AddPreset(key, Preset(2, 5));
    store->AddPreset(key, Preset(2, 6));
    for (int preset : {5, 6, 5})
        store->AddTourPoint(key, TourPoint(2, 1, preset));
    store->AddTourPoint(key, TourPoint(2, 2, 5));

    Inner_Msg_t request = ConfigureHubFixture::Message(254, INNER_MSG_REQUEST, m_dvr, 2);
    request.nParam[7] = 5;
    QCOMPARE(m_hub->Request(request).nResult, 0);
    PRESETINFO preset{};
    QVERIFY(!store->FindPreset(key, 5, &preset));
    QVERIFY(store->FindPreset(key, 6, &preset));
    QCOMPARE(TourPresets(store, key, 1), QList<int>{6});
    QCOMPARE(TourPresets(store, key, 2), QList<int>{});
}

// Tour 3 has points 4, 9, 9, but no preset 9 is stored. The request must still succeed, and it
// removes a single point: 4 and 9 remain. This differs from deleting a preset, which removes every
// point that uses it.
void tst_ConfigureMdl::deletingTourPointOfUnknownPreset()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    const QString key = QStringLiteral("%1:1").arg(m_dvr);
    for (int preset : {4, 9, 9})
        m_hub->Store()->AddTourPoint(key, TourPoint(1, 3, preset));
    Inner_Msg_t request = ConfigureHubFixture::Message(257, INNER_MSG_REQUEST, m_dvr, 1);
    request.nParam[1] = 3;
    request.nParam[2] = 9;
    QCOMPARE(m_hub->Request(request).nResult, 0);
    QCOMPARE(TourPresets(m_hub->Store(), key, 3), (QList<int>{4, 9}));
}

void tst_ConfigureMdl::refusedPresetReadLeavesStore()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    // Channel 0, because Message is called below without a channel.
    const QString key = QStringLiteral("%1:0").arg(m_dvr);
    m_hub->Store()->AddPreset(key, Preset(0, 8));
    // NySDK reads no preset list: the stored one stays.
    QCOMPARE(m_hub->Request(ConfigureHubFixture::Message(252, INNER_MSG_REQUEST, m_dvr)).nResult, -1);
    PRESETINFO preset{};
    QVERIFY(m_hub->Store()->FindPreset(key, 8, &preset));
}

void tst_ConfigureMdl::networkWriteUsesTemporaryLogin_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << QByteArray("good") << 0;
    QTest::newRow("login refused") << QByteArray("bad") << -1;
}

// The device is reached only through the login data in the request, so the id is 0 and no store
// record takes part. The module has to log in, write and log out again by itself.
void tst_ConfigureMdl::networkWriteUsesTemporaryLogin()
{
    QFETCH(QByteArray, password);
    QFETCH(int, result);
    VG_NET_CONFIGURE network{};
    std::strcpy(network.szIp, "10.1.2.3");
    std::strcpy(network.szNetMask, "255.255.255.0");
    std::strcpy(network.szGateway, "10.1.2.1");
    network.nPort = 8000;
    LOGININFO login{};
    std::strcpy(login.szIp, "127.0.0.1");
    login.nPort = m_sim.DevicePort(1);
    std::strcpy(login.szUserName, "admin");
    std::strcpy(login.szPassWord, password.constData());
    Inner_Msg_t request = ConfigureHubFixture::Message(274, INNER_MSG_REQUEST, 0);
    // Both records travel as raw bytes in the text fields. Each field must be at least as large as
    // its record, and the receiver must use the same struct layout.
    std::memcpy(request.szText1, &network, sizeof(network));
    std::memcpy(request.szText2, &login, sizeof(login));

    QCOMPARE(m_hub->Request(request).nResult, result);
    // The logout travels to the device after the answer.
    QVERIFY(m_hub->WaitUntil([this] { return Sessions(m_sim, 1).startsWith(QStringLiteral("OK logins=0 ")); }));
    // The log was emptied in init, so a "set:" entry can only come from this request. After a
    // refused login there must be none.
    const bool written = m_sim.Control(QStringLiteral("configlog 1")).contains(QStringLiteral("set:"));
    QCOMPARE(written, result == 0);
}

// nParam[7] is the decoder's channel, nParam[8] the source device and nParam[9] the channel on it.
// Only the decoder is logged in: the source needs nothing but a stored record. Success is 1 here,
// not 0 as with the PTZ requests.
void tst_ConfigureMdl::linkingWritesTheDecoderChannel()
{
    QVERIFY(m_hub->LogIn(m_nvr));
    Inner_Msg_t link = ConfigureHubFixture::Message(269, INNER_MSG_REQUEST, m_nvr);
    link.nParam[7] = 5;
    link.nParam[8] = m_dvr;
    link.nParam[9] = 2;
    QCOMPARE(m_hub->Request(link).nResult, 1);
    QVERIFY(m_sim.Control(QStringLiteral("configlog 2")).contains(QStringLiteral("set:")));
    // The source must be a stored device.
    link.nParam[8] = kUnknownDevice;
    QCOMPARE(m_hub->Request(link).nResult, -1);
}

// Writes a whole block, then reads one channel into a block filled with 0x5A. Only the bytes of
// channel 5 may change, so a caller can refresh one entry without losing edits to the others.
void tst_ConfigureMdl::digitalChannelReadsBackAlone()
{
    QVERIFY(m_hub->LogIn(m_nvr));
    // Channel 5 with one tour item from 10.0.0.5, written whole.
    DigiChTourBlock written(kDigiChTourBytes, '\0');
    const int entry = DigiChEntryOffset(5);
    const int count = 1;
    const int enabled = 1;
    // Offsets are relative to the channel's entry: the item count at 52, the enabled flag at 56
    // and the first item's address at 92.
    std::memcpy(written.data() + entry + 52, &count, sizeof(count));
    std::memcpy(written.data() + entry + 56, &enabled, sizeof(enabled));
    std::strcpy(written.data() + entry + 92, "10.0.0.5");
    ConfigBuffer writeBuffer{written.data(), kDigiChTourBytes};
    // A message parameter is an int and cannot hold a pointer, so the buffer is passed by a
    // registered key. Buffer and block must stay alive until the key is released, which is done
    // after the answer has come.
    const int32_t writeKey = CHandleRegistry::Register(&writeBuffer);
    Inner_Msg_t write = ConfigureHubFixture::Message(268, INNER_MSG_REQUEST, m_nvr);
    write.nParam[7] = 5;
    write.nParam[4] = writeKey;
    QCOMPARE(m_hub->Request(write).nResult, 1);
    CHandleRegistry::Release(writeKey);

    DigiChTourBlock block(kDigiChTourBytes, '\x5A');
    ConfigBuffer buffer{block.data(), kDigiChTourBytes};
    const int32_t key = CHandleRegistry::Register(&buffer);
    Inner_Msg_t read = ConfigureHubFixture::Message(267, INNER_MSG_REQUEST, m_nvr);
    read.nParam[7] = 5;
    read.nParam[4] = key;
    QCOMPARE(m_hub->Request(read).nResult, 1);
    CHandleRegistry::Release(key);

    const DigiChTourBlock untouched(kDigiChTourBytes, '\x5A');
    // First everything before the entry, then everything from its end to the end of the block.
    QVERIFY(std::memcmp(block.data(), untouched.data(), entry) == 0);
    QVERIFY(std::memcmp(block.data() + entry + kDigiChEntryBytes, untouched.data(),
                        kDigiChTourBytes - entry - kDigiChEntryBytes) == 0);
    QCOMPARE(QByteArray(block.data() + entry + 92), QByteArray("10.0.0.5"));
}

// Both directions need a buffer for the full tour block, even when just channel 0 is wanted. A
// buffer of 1024 bytes is refused with -1 before the device is asked, which is why its
// configuration log stays empty.
void tst_ConfigureMdl::digitalTourNeedsWholeBlock()
{
    QVERIFY(m_hub->LogIn(m_nvr));
    std::vector<char> small(1024, '\0');
    ConfigBuffer buffer{small.data(), static_cast<int>(small.size())};
    const int32_t key = CHandleRegistry::Register(&buffer);
    for (int msgId : {267, 268}) {
        Inner_Msg_t request = ConfigureHubFixture::Message(msgId, INNER_MSG_REQUEST, m_nvr);
        request.nParam[7] = 0;
        request.nParam[4] = key;
        QCOMPARE(m_hub->Request(request).nResult, -1);
    }
    CHandleRegistry::Release(key);
    QCOMPARE(m_sim.Control(QStringLiteral("configlog 2")), QStringLiteral("OK"));
}

void tst_ConfigureMdl::channelNamesAreReadIntoStore()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    QCOMPARE(m_hub->Request(ConfigureHubFixture::Message(264, INNER_MSG_REQUEST, m_dvr)).nResult, 0);
    VG_CHANNELNAME_CFG names{};
    QCOMPARE(m_hub->Store()->GetChannelNameCfg(m_dvr, &names), 0);
    // In the simulator's item 31 the names lie 64 bytes apart: "Door" at offset 0 is channel 0 and
    // "Yard" at offset 64 is channel 1.
    QCOMPARE(QByteArray(names.channels[0].szName), QByteArray("Door"));
    QCOMPARE(QByteArray(names.channels[1].szName), QByteArray("Yard"));
}

void tst_ConfigureMdl::refusedChannelNamesAreNotStored()
{
    QVERIFY(m_hub->LogIn(m_dvr));
    auto* proposed = new VG_CHANNELNAME_CFG{};
    std::strcpy(proposed->channels[0].szName, "Proposed");
    // The registry takes over the record, so the test neither deletes it nor touches it after the
    // request.
    const int32_t key = CHandleRegistry::RegisterOwned(proposed);
    Inner_Msg_t request = ConfigureHubFixture::Message(265, INNER_MSG_REQUEST, m_dvr);
    request.nParam[4] = key;
    // NySDK writes no channel names.
    QCOMPARE(m_hub->Request(request).nResult, -1);
    // The key must be used up even when the write fails, otherwise each refusal would leak the
    // record.
    QVERIFY(!CHandleRegistry::Resolve<VG_CHANNELNAME_CFG>(key));
    VG_CHANNELNAME_CFG names{};
    // -1 means the store has no names for the device, so the proposed ones were not kept.
    QCOMPARE(m_hub->Store()->GetChannelNameCfg(m_dvr, &names), -1);
}

void tst_ConfigureMdl::timeSyncSetsDeviceClock()
{
    QVERIFY(m_hub->LogIn(m_lateClock));
    // Drops the leading "OK " and leaves the device time in seconds since the epoch.
    const auto clock = [this] { return m_sim.Control(QStringLiteral("clock 3")).mid(3).toLongLong(); };
    // The simulated clock starts 7200 seconds late. Checking for more than 3600 first proves that
    // the sync below has something to correct. As init does not put the clock back, no earlier
    // test may set it.
    QVERIFY(QDateTime::currentSecsSinceEpoch() - clock() > 3600);
    m_hub->Notify(ConfigureHubFixture::Message(278, INNER_MSG_NOTIFY, m_lateClock));
    // A notification has no answer, so the effect is polled on the device. 60 seconds leaves room
    // for delays.
    QVERIFY(m_hub->WaitUntil([&] { return qAbs(QDateTime::currentSecsSinceEpoch() - clock()) < 60; }));
}

void tst_ConfigureMdl::upgrade_data()
{
    QTest::addColumn<int>("simDevice");
    QTest::addColumn<bool>("localFile");
    QTest::addColumn<int>("result");
    // The simulator counts a device's upgrades over the whole run: the refused one comes first.
    QTest::newRow("server offers nothing") << 1 << false << -1;
    // Answered, not left without an answer as a result of 0 would be.
    QTest::newRow("a file the SDK cannot send") << 1 << true << -3;
    QTest::newRow("from a local file") << 1 << true << 1;
    QTest::newRow("from the server") << 3 << false << 1;
}

void tst_ConfigureMdl::upgrade()
{
    QFETCH(int, simDevice);
    QFETCH(bool, localFile);
    QFETCH(int, result);
    const int device = simDevice == 1 ? m_dvr : m_lateClock;
    QVERIFY(m_hub->LogIn(device));
    QTemporaryFile firmware;
    QVERIFY(firmware.open());
    firmware.write(QByteArray(4096, 'F'));
    // The SDK opens the file by its name, so the content has to be on disk before the request.
    firmware.flush();
    UpgradeProgress progress;
    progress.pCallback = &RecordProgress;
    const int32_t key = CHandleRegistry::Register(&progress);
    g_progressReports = 0;
    Inner_Msg_t request = ConfigureHubFixture::Message(277, INNER_MSG_REQUEST, device);
    // A folder in the firmware's place: the SDK cannot read it.
    const QString path = result == -3 ? QDir::tempPath() : firmware.fileName();
    // Without a local file szText1 stays empty, and the firmware is looked for on the upgrade
    // server.
    if (localFile)
        qstrncpy(request.szText1, path.toUtf8().constData(), sizeof(request.szText1));
    request.nParam[4] = key;
    // Handed through to the callback as its user value and compared there at the end.
    request.nParam[7] = 4321;
    QCOMPARE(m_hub->Request(request).nResult, result);
    const QString upgrades = QStringLiteral("upgrades %1").arg(simDevice);
    if (result == 1) {
        // A result of 1 says that the upgrade was accepted, not that it is done, so both the
        // device's count and the first progress report are awaited.
        QVERIFY(m_hub->WaitUntil([&] { return m_sim.Control(upgrades).startsWith(QStringLiteral("OK upgrades=1")); }));
        QVERIFY(m_hub->WaitUntil([] { return g_progressReports > 0; }));
        QCOMPARE(g_progressUser.load(), 4321);
    } else {
        QVERIFY(m_sim.Control(upgrades).startsWith(QStringLiteral("OK upgrades=0")));
    }
    // The job may still report while the device restarts: the callback outlives the test.
    CHandleRegistry::Release(key);
}

// The test class is declared in a source file, so its moc output has to be included below it, or
// the slots and the meta object would be missing at link time.
QTEST_MAIN(tst_ConfigureMdl)
#include "tst_configuremdl.moc"
