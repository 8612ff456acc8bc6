/*
 * Runs the live-view module against simulated devices inside a test process. RealPlayRig::Start
 * launches the simulator, writes a matching device list, loads it, creates the decode channels and
 * logs in; Environment then hands these parts to the module along with a clock, a disk-space
 * figure and timer periods that the test controls. RealPlayHub builds the module from that
 * environment, posts messages to it and collects its answers in a list guarded by a mutex. The
 * environment points into the rig, so the rig must be started before the hub is made and must
 * outlive it.
 */
#include "RealPlayRig.h"

#include "CDataCenter.h"
#include "CDecodeChannel.h"
#include "CDecodeManager.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CNetSdkApi.h"
#include "CRealPlayMdl.h"
#include "CSdkManager.h"
#include "DeviceRef.h"
#include "DrawBackPair.h"
#include "NewPlayer.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kLoggedIn = 2;

// The replays reach back minutes from now, which after midnight is yesterday: the device has
// recorded 55 s of every minute since yesterday's start.
QByteArray SimConfig()
{
    // 2880 recordings at 60 s intervals cover 48 hours, that is all of yesterday and today. The
    // ports are given as 0 here; the ones actually in use are read back through DevicePort once
    // the simulator runs.
    QByteArray config = R"({
      "control_port": 0,
      "devices": [
        {"id": 1, "name": "Gate", "port": 0, "password": "secret", "analog_channels": 4, "audio": true,
         "main_stream": "352x288", "sub_stream": "176x144",
         "recordings": {"day": "YESTERDAY", "first": "00:00:00", "count": 2880, "length_s": 55, "period_s": 60,
                        "channels": [0, 1, 2]}},
        {"id": 2, "name": "Yard", "port": 0, "password": "secret", "analog_channels": 2, "h265": true,
         "main_stream": "352x288", "sub_stream": "176x144"}
      ]})";
    return config.replace("YESTERDAY", QDate::currentDate().addDays(-1).toString(Qt::ISODate).toLatin1());
}

// The id must match the simulator's, since ports and logins are looked up by it. The name goes
// into the XML unescaped, so it must not contain quotes, ampersands or angle brackets.
QByteArray DeviceXml(int id, const char* name, int port)
{
    return QByteArray("<Device ID=\"") + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"" + name +
           "\" Adress=\"127.0.0.1\" Port=\"" + QByteArray::number(port) +
           "\" UserName=\"admin\" PassWord=\"secret\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"0\""
           " DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n";
}

} // namespace

RealPlayRig::RealPlayRig() = default;

RealPlayRig::~RealPlayRig()
{
    // The pool was given a raw pointer to the SDK manager, so it goes first, while the manager and
    // the shared instances still exist.
    m_decodePool.reset();
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

bool RealPlayRig::Start()
{
    // The frame player belongs to the thread that first asks for it, which must be this one.
    NewPlayer::GetInstance();
    if (!m_sim.Start(SimConfig())) {
        m_failure = QStringLiteral("the simulator did not start: ") + m_sim.Output();
        return false;
    }
    m_tree.WriteConfig("[System]\nLanguage=English\n");
    // Device 3 is in the list but not in the simulator, and LoginDevices leaves it out, so tests
    // have a known device that is not logged in.
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"10\"/>\n<OrgInfo>\n"
                     "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
                         DeviceXml(1, "Gate", m_sim.DevicePort(1)) + DeviceXml(2, "Yard", m_sim.DevicePort(2)) +
                         DeviceXml(3, "Absent", 1) + "</DeviceInfo>\n");
    // Dropped before the new context is created, so that LoadAll below fills a fresh instance
    // rather than one left by an earlier rig in the same process.
    CDataCenter::ReleaseInstance();
    CGlobalContext* const context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    context->m_strHandleRecordPath = RecordFolder();
    context->m_strPicturePath = PictureFolder();
    context->m_nPictureType = 0;
    context->m_nHandlePackInterval = 0;
    context->m_bIsCover = false;
    context->m_nReplayTime = 5;
    CDataCenter::GetInstance()->LoadAll();

    const QString programFolder = DeviceSimProcess::BinFolder();
    m_sdkManager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_sdkManager->Init();
    m_decodePool =
        std::make_unique<CDecodeManager>(m_sdkManager.get(), [] { return QDateTime::currentSecsSinceEpoch(); });
    if (!m_decodePool->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT)) {
        m_failure = QStringLiteral("no decode channels");
        return false;
    }
    return LoginDevices();
}

// Logs in the two simulated devices through the SDK directly and records the result in the data
// centre. The first failure ends it and leaves its reason in m_failure.
bool RealPlayRig::LoginDevices()
{
    CNetSdkApi* const netSdk = m_sdkManager->GetNetSdk(0);
    if (!netSdk || !netSdk->HasModule()) {
        m_failure = QStringLiteral("NySDK is not bound");
        return false;
    }
    for (int id : {1, 2}) {
        DEVLOGININFO info{};
        // Stays -1 in the failure text if the login call sets no code of its own.
        int error = -1;
        const int login =
            netSdk->Brav_LoginDevice("127.0.0.1", m_sim.DevicePort(id), "admin", "secret", &info, &error, 0);
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(id));
        if (login == 0 || !device) {
            m_failure = QStringLiteral("device %1 did not log in (%2)").arg(id).arg(error);
            return false;
        }
        // The handle is stored before the status changes, so whoever acts on the logged-in status
        // finds a handle to use.
        device->LoginHandle = login;
        CDataCenter::GetInstance()->SetDeviceStatus(id, kLoggedIn);
    }
    return true;
}

// Adds up the files directly in the record folder, without subfolders; a folder that does not
// exist yet counts as 0.
qint64 RealPlayRig::RecordedBytes() const
{
    qint64 bytes = 0;
    for (const QFileInfo& file : QDir(RecordFolder()).entryInfoList(QDir::Files))
        bytes += file.size();
    return bytes;
}

// Searches channels 0 to LIVE_CHANNEL_COUNT - 1 and gives -1 if none shows the window. Start must
// have created the channels, as each is used without a check.
int RealPlayRig::DecodeChannelOf(QWidget* window) const
{
    for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number) {
        if (m_decodePool->GetChannel(number)->HasWindow(window))
            return number;
    }
    return -1;
}

RealPlayEnvironment RealPlayRig::Environment(int period_ms) const
{
    RealPlayEnvironment environment;
    environment.sdkManager = m_sdkManager.get();
    environment.decodeManager = m_decodePool.get();
    // Reads the rig on each call, so a test can move time while the module runs. A fixed time
    // other than 0 wins and the offset is ignored; with 0 fixed and an offset of 60, the module's
    // clock is a minute ahead.
    environment.clock_s = [this] {
        const qint64 fixed_s = m_fixedTime_s;
        return fixed_s != 0 ? fixed_s : QDateTime::currentSecsSinceEpoch() + m_clockOffset_s;
    };
    // A negative setting stands for a failed query: -1 writes 0 and returns false, while 0 writes
    // 0 and returns true, meaning a full disk.
    environment.freeSpace_MiB = [this](const QString&, int* free_MiB) {
        *free_MiB = qMax(0, m_free_MiB.load());
        return m_free_MiB >= 0;
    };
    environment.watchdogPeriod_ms = period_ms;
    environment.eventPeriod_ms = period_ms;
    environment.diskWatchPeriod_ms = period_ms;
    environment.replayPositionPeriod_ms = period_ms;
    return environment;
}

RealPlayHub::RealPlayHub(const RealPlayEnvironment& environment)
{
    // The factory has to be in place before the CLogicMdl below is made, so that it builds this
    // module with the test's environment. The environment is captured by copy, but its pointers
    // still lead to the rig.
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, [this, environment](CProcessBase* router) {
        m_pModule = new CRealPlayMdl(router, environment);
        return m_pModule;
    });
    m_hub = std::make_unique<CLogicMdl>();
    m_hub->SetGuiCallback(&RealPlayHub::OnGuiMessage, this);
}

RealPlayHub::~RealPlayHub()
{
    // Destroyed first, while the list and mutex that its callback writes to still exist. The
    // factory is cleared afterwards because it captured this object.
    m_hub.reset();
    CLogicMdl::SetModuleFactory(MODULE_REALPLAY, {});
}

void RealPlayHub::Post(const Inner_Msg_t& message)
{
    m_hub->PostFromGui(message);
}

QList<Inner_Msg_t> RealPlayHub::Received(int msgId) const
{
    // The matches are copied out in order of arrival, so callers can examine them without holding
    // the lock.
    QMutexLocker lock(&m_mutex);
    QList<Inner_Msg_t> found;
    for (const Inner_Msg_t& message : m_received) {
        if (message.nMsgId == msgId)
            found.append(message);
    }
    return found;
}

// WaitFor counts from the start of the list, so clearing it keeps older messages from satisfying
// the next wait.
void RealPlayHub::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_received.clear();
}

// Waits up to 20 s, with events being processed, for the count-th message of this id. The count
// starts at 1: with three received, a count of 2 gives the second.
Inner_Msg_t RealPlayHub::WaitFor(int msgId, int count) const
{
    QList<Inner_Msg_t> found;
    const bool arrived = QTest::qWaitFor(
        [&] {
            found = Received(msgId);
            return found.size() >= count;
        },
        20000);
    if (arrived)
        return found[count - 1];
    // On a timeout the fields are filled with kMissing, so the caller's comparisons fail on a
    // recognisable value.
    Inner_Msg_t missing = RealPlayMsg::Make(msgId, INNER_MSG_NOTIFY, kMissing, kMissing);
    missing.nResult = kMissing;
    std::fill(std::begin(missing.nParam), std::end(missing.nParam), kMissing);
    return missing;
}

bool RealPlayHub::Drain()
{
    // A channel without a stream: the answer carries level 0 and is told apart by its channel.
    constexpr int kMarkerChannel = 999;
    // Counted before posting; a quick answer would otherwise be in the count already and the wait
    // would run out. With two answers present, it waits for a third.
    const int before = static_cast<int>(Received(MSG_NOTIFY_VOLUME).size());
    Post(RealPlayMsg::Notice(MSG_REALPLAY_GET_VOLUME, 1, kMarkerChannel));
    return QTest::qWaitFor([&] { return Received(MSG_NOTIFY_VOLUME).size() > before; }, 20000);
}

int RealPlayHub::OnGuiMessage(const Inner_Msg_t* message, void* user)
{
    auto* const hub = static_cast<RealPlayHub*>(user);
    // The message is copied under the lock, as it may arrive on another thread while the test
    // reads the list.
    QMutexLocker lock(&hub->m_mutex);
    hub->m_received.append(*message);
    return 0;
}

TestWindow::TestWindow()
{
    m_window.resize(352, 288);
    m_window.show();
    QTest::qWaitForWindowExposed(&m_window);
    m_key = CHandleRegistry::Register<QWidget>(&m_window);
}

TestWindow::~TestWindow()
{
    // Runs before m_window is destroyed, so the key stops leading to the widget while the widget
    // still exists.
    CHandleRegistry::Release(m_key);
}

namespace RealPlayMsg {

Inner_Msg_t Make(int msgId, int msgType, int deviceId, int channel)
{
    Inner_Msg_t message;
    // Parameters that a caller does not set are 0. Clearing by memset requires the message to
    // remain a plain struct without constructors of its own.
    std::memset(&message, 0, sizeof(message));
    message.nMsgId = msgId;
    message.nMsgType = msgType;
    message.nParam[0] = channel;
    message.nParam[6] = deviceId;
    return message;
}

Inner_Msg_t Open(int deviceId, int channel, int streamType, int kind, const TestWindow& window, int windowNumber,
                 int drawSlot)
{
    Inner_Msg_t message = Make(MSG_REALPLAY_OPEN, INNER_MSG_NOTIFY, deviceId, channel);
    message.nParam[1] = streamType;
    message.nParam[2] = kind;
    message.nParam[4] = window.Key();
    message.nParam[5] = window.Handle();
    message.nParam[8] = windowNumber;
    // A negative slot leaves parameter 10 at 0, so no draw callback is passed. Otherwise the new
    // pair is handed to the registry and is not deleted here.
    if (drawSlot >= 0)
        message.nParam[10] = CHandleRegistry::RegisterOwned(new DrawBackPair{&DrawCounter::OnDraw, drawSlot});
    return message;
}

Inner_Msg_t Close(int deviceId, int channel, int kind, const TestWindow& window)
{
    Inner_Msg_t message = Make(MSG_REALPLAY_STOP, INNER_MSG_REQUEST, deviceId, channel);
    // The kind travels in parameter 3 here but in parameter 2 when opening; the window's key and
    // handle keep the same places in both.
    message.nParam[3] = kind;
    message.nParam[4] = window.Key();
    message.nParam[5] = window.Handle();
    return message;
}

Inner_Msg_t Request(int msgId, int deviceId, int channel)
{
    return Make(msgId, INNER_MSG_REQUEST, deviceId, channel);
}

Inner_Msg_t Notice(int msgId, int deviceId, int channel)
{
    return Make(msgId, INNER_MSG_NOTIFY, deviceId, channel);
}

} // namespace RealPlayMsg
