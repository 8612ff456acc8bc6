/*
 * Builds the environment the playback tests run in: a device simulator, a configuration tree, the
 * data centre, the SDK, a decode-channel pool and a logged-in device. Start() depends on its
 * order, since the simulator's port goes into data.xml before the data centre loads it, and the
 * login needs the loaded SDK. Services() then hands out plain pointers and callbacks into the rig,
 * so the rig has to outlive whatever uses them. The searches go straight to the SDK with the rig's
 * own login handle and give tests a reference that does not pass through the playback module.
 */
#include "PlaybackTestRig.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "DeviceRef.h"
#include "NewPlayer.h"
#include "RunTree.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSemaphore>
#include <QThread>

namespace {

QByteArray SimConfig()
{
    // Port 0 names no fixed port; Start() asks the running simulator for the real one. The 74
    // recordings begin at 00:00:00 and the last at 73 x 600 s = 43800 s, which is 12:10:00.
    return R"({
      "control_port": 0,
      "devices": [
        {"id": 1, "port": 0, "password": "good", "analog_channels": 2, "main_stream": "176x144",
         "sub_stream": "176x144",
         "recordings": {"day": "2024-03-05", "count": 74, "length_s": 20, "period_s": 600, "types": [3, 2, 1],
                        "channels": [0],
                        "extra": [{"channel": 1, "start": "2024-03-05 12:00:00", "length_s": 10, "type": 12}]}}
      ]})";
}

QByteArray DataXml(quint16 port)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"10\"/>\n<OrgInfo>\n"
           "<Org ID=\"2\" OrgID=\"0\" OrgName=\"site\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n"
           "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"sim\" Adress=\"127.0.0.1\" Port=\"" +
           QByteArray::number(port) +
           "\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"2\" DigitChannel=\"0\" AlarmChannel=\"4\""
           " DevFac=\"0\" DevType=\"1\" OrgID=\"2\"/>\n</DeviceInfo>\n";
}

struct SearchAnswer
{
    QSemaphore done;
    // -2 marks a search that has not answered, apart from 0 for an answer without recordings.
    int count = -2;
    Record_File_Info_t first;
};

void OnSearch(const void* files, int count, void* user)
{
    auto* answer = static_cast<SearchAnswer*>(user);
    answer->count = count;
    if (count > 0)
        answer->first = static_cast<const Record_File_Info_t*>(files)[0];
    // Released last, because the waiting thread reads count and first as soon as it wakes. The
    // record was copied above, so the SDK's array is not needed after the callback.
    answer->done.release();
}

struct SlowSearch
{
    QSemaphore* answering = nullptr;
    int hold_ms = 0;
};

void OnSlowSearch(const void*, int, void* user)
{
    const auto* search = static_cast<const SlowSearch*>(user);
    search->answering->release();
    // Sleeping inside the callback keeps the search unfinished, which makes the SDK refuse the
    // next one meanwhile.
    QThread::msleep(static_cast<unsigned long>(search->hold_ms));
}

} // namespace

PlaybackTestRig::PlaybackTestRig() = default;

PlaybackTestRig::~PlaybackTestRig()
{
    // The logout needs the SDK, so it comes before anything is torn down. The decode manager goes
    // next, as it was given a plain pointer to the SDK manager, which is destroyed only with the
    // members after this body.
    if (m_loginHandle != 0 && m_sdkManager && m_sdkManager->GetNetSdk(0))
        m_sdkManager->GetNetSdk(0)->Brav_Logout(m_loginHandle);
    m_decodeManager.reset();
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

bool PlaybackTestRig::Start()
{
    if (!sim.Start(SimConfig())) {
        m_error = QStringLiteral("simulator: ") + sim.Output();
        return false;
    }
    m_tree.WriteConfig("[System]\nLanguage=English\n[Storage]\nRemoteRecordPath=" + DownloadFolder().toUtf8() +
                       "\nRecord=0\n");
    // Needs the running simulator, whose actual port is written into the device entry.
    m_tree.WriteFile(QStringLiteral("Organization/data.xml"), DataXml(sim.DevicePort(kDeviceId)));
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    CDataCenter::GetInstance()->LoadAll();

    const QString runTree = RunTree::BinFolder();
    m_sdkManager = std::make_unique<CSdkManager>([runTree] { return runTree; });
    m_sdkManager->Init();
    CNetSdkApi* const sdk = m_sdkManager->GetNetSdk(0);
    if (!sdk || !sdk->HasModule()) {
        m_error = QStringLiteral("NySDK is not loaded from ") + runTree;
        return false;
    }
    m_decodeManager =
        std::make_unique<CDecodeManager>(m_sdkManager.get(), [] { return QDateTime::currentSecsSinceEpoch(); });
    m_decodeManager->CreateChannels(CDecodeManager::MAX_CHANNEL_COUNT);
    NewPlayer::GetInstance();

    DEVLOGININFO info{};
    int error = 0;
    m_loginHandle = sdk->Brav_LoginDevice("127.0.0.1", sim.DevicePort(kDeviceId), "admin", "good", &info, &error, 0);
    // 0 means no login here, and the destructor skips the logout for the same value.
    if (m_loginHandle == 0) {
        m_error = QStringLiteral("login refused: %1").arg(error);
        return false;
    }
    const DeviceRef device(CDataCenter::GetInstance()->GetDevice(kDeviceId));
    if (!device) {
        m_error = QStringLiteral("the store holds no device");
        return false;
    }
    // The rig logged in by itself, so the handle is put on the stored device, where code that
    // looks the device up finds it.
    device->LoginHandle = m_loginHandle;
    return true;
}

qint64 PlaybackTestRig::At(const QString& time)
{
    // Without a zone QDateTime takes local time, so the results depend on the machine's time zone.
    return QDateTime(QDate(2024, 3, 5), QTime::fromString(time, QStringLiteral("HH:mm:ss"))).toSecsSinceEpoch();
}

PlaybackServices PlaybackTestRig::Services()
{
    PlaybackServices services;
    services.sdkManager = m_sdkManager.get();
    services.decodeManager = m_decodeManager.get();
    services.playbackData = &store;
    // The offset is read at each call, so Advance() also moves the clock of services handed out
    // earlier.
    services.clock_s = [this] { return QDateTime::currentSecsSinceEpoch() + m_clockOffset_s; };
    services.openPicture = [this](const QString& path) {
        // The opener may run on another thread than the test that reads OpenedPictures().
        QMutexLocker lock(&m_openedMutex);
        m_opened.append(path);
    };
    services.watchdogPeriod_ms = 300;
    return services;
}

QStringList PlaybackTestRig::OpenedPictures() const
{
    QMutexLocker lock(&m_openedMutex);
    return m_opened;
}

QString PlaybackTestRig::DownloadFolder() const
{
    return m_tree.Root() + QStringLiteral("/download");
}

bool PlaybackTestRig::FindRecording(int channel, const QString& from, const QString& to, Record_File_Info_t* found)
{
    // Outlives a search whose worker is still returning from the callback.
    static SearchAnswer answers[8];
    // Calls take slots 0 to 7 and then start again at 0, so a slot is reused only by the eighth
    // call after it.
    static int next = 0;
    SearchAnswer& answer = answers[next++ % 8];
    answer.count = -2;
    if (!StartSearch(channel, from, to, &OnSearch, &answer))
        return false;
    // A count below 1 covers an empty range as well as a negative answer.
    if (!answer.done.tryAcquire(1, kWait_ms) || answer.count < 1)
        return false;
    *found = answer.first;
    return true;
}

bool PlaybackTestRig::StartSlowSearch(QSemaphore* answering, int hold_ms)
{
    // Outlives the search's worker.
    static SlowSearch search;
    search = SlowSearch{answering, hold_ms};
    return StartSearch(0, QStringLiteral("00:00:00"), QStringLiteral("01:00:00"), &OnSlowSearch, &search);
}

bool PlaybackTestRig::StartSearch(int channel, const QString& from, const QString& to,
                                  BravRecordQueryCallback callback, void* user)
{
    Query_Condition_t condition;
    condition.lLoginHandle = m_loginHandle;
    condition.lDevID = kDeviceId;
    condition.nChannel = channel;
    // A time in March 2024 is about 1.71 billion seconds, which still fits into 32 bits.
    condition.tBegin = static_cast<int32_t>(At(from));
    condition.tEnd = static_cast<int32_t>(At(to));
    // The one recording of channel 1 has type 12 in SimConfig(), so channels other than 0 ask for
    // that type.
    condition.nRecordType = channel == 0 ? 0 : 12;
    condition.nMaxCount = 320;
    CNetSdkApi* const sdk = m_sdkManager->GetNetSdk(0);
    const QDeadlineTimer deadline(kWait_ms);
    // One search runs at a time: the last one may still be ending.
    while (sdk->Brav_QueryRecrodFile(&condition, callback, user) != 0) {
        // Tested only after a refusal, so the search is tried at least once, and a lasting error
        // ends here too.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}
