/*
 * Builds the surroundings a talk test needs: an installation tree, a device simulator, the SDK
 * manager and the decode pool. The constructor writes the configuration and loads the data store;
 * Start then launches the simulator, loads the SDKs and logs in the devices one by one, keeping
 * their store ids in simulator order. Start must have succeeded before the SDK accessors are used,
 * since they dereference what it created. Session counters and talk packets are read back through
 * the simulator's control commands.
 */
#include "TalkRig.h"

#include "CDataCenter.h"
#include "CDecodeManager.h"
#include "CDevTalkMdl.h"
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "CPlaySdkApi.h"
#include "CSdkManager.h"

#include <QAudioDevice>
#include <QDateTime>
#include <QMediaDevices>
#include <QRegularExpression>

namespace {

constexpr int kStatusLoggedIn = 2;
constexpr int kTalkCapsCommand = 2;
constexpr int kConfigWait_ms = 2000;
constexpr int kOrgId = 1;
// The test audio server's source (scripts/test-audio-server.sh).
const QString kSineSourceId = QStringLiteral("welo_sine_440");

// Ids run from 1 and the refusing devices come last: with counts 2 and 1, devices 1 and 2 get one
// talk channel and device 3 gets none. The first entry has no comma before it, which keeps the
// JSON list valid.
QByteArray SimConfig(int deviceCount, int refusingCount)
{
    QByteArray devices;
    for (int id = 1; id <= deviceCount + refusingCount; ++id) {
        devices += (id > 1 ? "," : "") + QByteArray("{\"id\": ") + QByteArray::number(id) +
                   ", \"port\": 0, \"password\": \"good\", \"analog_channels\": 1, \"talk_echo\": true" +
                   ", \"talk_channels\": " + (id > deviceCount ? "0" : "1") + "}";
    }
    return "{\"control_port\": 0, \"devices\": [" + devices + "]}";
}

} // namespace

TalkRig::TalkRig()
{
    m_tree.WriteConfig("[System]\nLanguage=English\n[tarko]\nServerIP=127.0.0.1\n");
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"),
                     "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1\"/>\n<OrgInfo>\n"
                     "<Org ID=\"1\" OrgID=\"0\" OrgName=\"Talk\" OrgType=\"0\"></Org>\n</OrgInfo>\n"
                     "<DeviceInfo>\n</DeviceInfo>\n");
    // A store left from earlier use in this process is dropped first, and the context is created
    // on the new tree before the store is fetched and loaded.
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();
}

TalkRig::~TalkRig()
{
    // The decode pool was given a plain pointer to the SDK manager, so it goes first. The manager
    // itself is destroyed with the members, after this body has run.
    m_decodeManager.reset();
    m_sim.Stop();
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

bool TalkRig::Start(int deviceCount, int refusingCount)
{
    if (!m_sim.Start(SimConfig(deviceCount, refusingCount))) {
        m_error = QStringLiteral("the device simulator did not start: ") + m_sim.Output();
        return false;
    }
    const QString runTree = DeviceSimProcess::BinFolder();
    m_sdkManager = std::make_unique<CSdkManager>([runTree] { return runTree; });
    m_sdkManager->Init();
    m_decodeManager =
        std::make_unique<CDecodeManager>(m_sdkManager.get(), [] { return QDateTime::currentSecsSinceEpoch(); });
    // Checked here because NetSdk() and PlaySdk() dereference the same lookups without a test.
    if (!m_sdkManager->GetNetSdk(0) || !m_sdkManager->GetPlaySdk(0)) {
        m_error = QStringLiteral("the run tree's NySDK or play SDK did not load from ") + runTree;
        return false;
    }
    // The order matters: each success appends one id, and DeviceId(n) reads entry n - 1.
    for (int simulated = 1; simulated <= deviceCount + refusingCount; ++simulated) {
        if (!LoginAndStore(simulated))
            return false;
    }
    return true;
}

// Logs in, reads the talk capabilities, then stores the device and marks it logged in. The first
// failure ends it with the reason in m_error, and an id is appended only after every step has
// succeeded.
bool TalkRig::LoginAndStore(int simulated)
{
    DEVLOGININFO info{};
    int error = 0;
    const int login =
        NetSdk().Brav_LoginDevice("127.0.0.1", m_sim.DevicePort(simulated), "admin", "good", &info, &error, 0);
    TALKAUDIOCAPS caps{};
    // A handle of 0 means the login failed; the short circuit then skips the capability query.
    if (login == 0 ||
        !NetSdk().Brav_GetDevConfig(login, kTalkCapsCommand, 0, nullptr, &caps, kConfigWait_ms, 0, false)) {
        m_error = QStringLiteral("device %1 did not log in (error %2)").arg(simulated).arg(error);
        return false;
    }
    CDataCenter* const store = CDataCenter::GetInstance();
    DEVICEINFO device;
    qstrncpy(device.DevName, QByteArray("talk") + QByteArray::number(simulated), sizeof device.DevName);
    qstrncpy(device.Adress, "127.0.0.1", sizeof device.Adress);
    qstrncpy(device.UserName, "admin", sizeof device.UserName);
    device.Port = m_sim.DevicePort(simulated);
    device.OrgID = kOrgId;
    const int deviceId = store->AddDevice(&device);
    DEVICEINFO* const stored = deviceId > 0 ? store->GetDevice(deviceId) : nullptr;
    if (!stored) {
        m_error = QStringLiteral("device %1 could not be stored").arg(simulated);
        return false;
    }
    stored->LoginHandle = login;
    // Pairs with GetDevice above, so the entry must not be used through this pointer afterwards.
    stored->Release();
    store->SetDeviceStatus(deviceId, kStatusLoggedIn);
    store->SetTalkAudioCaps(deviceId, caps);
    m_deviceIds.append(deviceId);
    return true;
}

CNetSdkApi& TalkRig::NetSdk()
{
    return *m_sdkManager->GetNetSdk(0);
}

CPlaySdkApi& TalkRig::PlaySdk()
{
    return *m_sdkManager->GetPlaySdk(0);
}

// Finds the name at a word boundary followed by "=" and digits, so an answer containing "talks=1"
// gives 1 for "talks". A counter that is not in the answer gives -1, which callers can tell from a
// real 0.
int TalkRig::SessionValue(int simulated, const QString& name) const
{
    const QString answer = m_sim.Control(QStringLiteral("sessions %1").arg(simulated));
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("\\b%1=(\\d+)").arg(name)).match(answer);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QList<QByteArray> TalkRig::TalkLog(int simulated) const
{
    QList<QByteArray> packets;
    const QString answer = m_sim.Control(QStringLiteral("talklog %1").arg(simulated));
    // The answer's first word is not a packet and is dropped; each further word is one packet in
    // hex.
    for (const QString& hex : answer.split(QLatin1Char(' '), Qt::SkipEmptyParts).mid(1))
        packets.append(QByteArray::fromHex(hex.toLatin1()));
    return packets;
}

void TalkRig::ClearTalkLog(int simulated) const
{
    m_sim.Control(QStringLiteral("talkclear %1").arg(simulated));
}

// The reason is written only when the result is false.
bool TalkRig::HasTestSineSource(QString* reason)
{
    const QAudioDevice input = QMediaDevices::defaultAudioInput();
    if (input.isNull()) {
        *reason = QStringLiteral("no audio input device (start the tests with scripts/run-tests.sh, which runs "
                                 "a test audio server)");
        return false;
    }
    if (QString::fromUtf8(input.id()) != kSineSourceId) {
        *reason = QStringLiteral("the default audio input is \"%1\", not the test audio server's 440 Hz source")
                      .arg(QString::fromUtf8(input.id()));
        return false;
    }
    return true;
}

HubTestClient::Factories TalkRig::TalkModule()
{
    // The factory captures this rig and reads its SDK pointers when it runs, so the rig must be
    // started by then and must still exist.
    return {{MODULE_DEVTALK, [this](CProcessBase* router) {
                 return new CDevTalkMdl(router, m_sdkManager.get(), m_decodeManager.get());
             }}};
}

Inner_Msg_t TalkRig::TalkMessage(int msgId, int deviceId, int audioType)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nParam[0] = audioType;
    request.nParam[6] = deviceId;
    return request;
}
