// Cloud-account requests through the hub, against a network SDK whose cloud accounts the test
// scripts: the Danale and Ali accounts and the answers of the cloud's single calls, which the
// stand-in device library cannot give (it reaches no such cloud), and the state-query lists,
// which NySDK does not show. The main window's operations are recorded.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CLoginDeviceMdl.h"
#include "CSdkManager.h"
#include "CloudTestMessages.h"
#include "FakeCloudSdk.h"
#include "FixedText.h"
#include "LoginConnState.h"
#include "LoginHubFixture.h"
#include "NotifyMessages.h"
#include "RecordingMainWindow.h"
#include "SdkFolderFixture.h"

#include <QtTest>

namespace {

// Names the copy in the SDK folder, the entry in SDKInfo.xml and the library the test attaches to;
// the three must agree.
const QString kCloudSdkName = QStringLiteral("libFakeCloudSdk.so");
// Also the port a device taken in from the Danale list is expected to be stored with.
constexpr int kCloudPort = 34567;

// The test's hold on the scripted SDK, reached by name through the loaded library.
class FakeCloudControl
{
public:
    // The path must be the one the SDK manager loads: the loader then hands back the library
    // already in the process, so the test scripts the same state the login module talks to. A
    // missing export resolves to null and makes this return false.
    bool Attach(const QString& path)
    {
        m_library.setFileName(path);
        if (!m_library.load())
            return false;
        Reset = reinterpret_cast<decltype(Reset)>(m_library.resolve("FakeCloud_Reset"));
        SetAccount = reinterpret_cast<decltype(SetAccount)>(m_library.resolve("FakeCloud_SetAccount"));
        SetResult = reinterpret_cast<decltype(SetResult)>(m_library.resolve("FakeCloud_SetResult"));
        AddDanaleDevice = reinterpret_cast<decltype(AddDanaleDevice)>(m_library.resolve("FakeCloud_AddDanaleDevice"));
        AddAliDevice = reinterpret_cast<decltype(AddAliDevice)>(m_library.resolve("FakeCloud_AddAliDevice"));
        m_callLog = reinterpret_cast<decltype(m_callLog)>(m_library.resolve("FakeCloud_CallLog"));
        return Reset && SetAccount && SetResult && AddDanaleDevice && AddAliDevice && m_callLog;
    }

    // Asks for the length first, then fetches the text. A call logged between the two steps is cut
    // off by the buffer size and appears in the next read, so the log can be polled while the
    // module is working.
    QStringList Log() const
    {
        // One byte more than the log for the terminator FakeCloud_CallLog writes; chop takes it
        // off again. The last line's newline would leave an empty part, which the split skips.
        QByteArray text(m_callLog(nullptr, 0) + 1, '\0');
        m_callLog(text.data(), static_cast<int>(text.size()));
        text.chop(1);
        return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Null until Attach has succeeded, so nothing here may be called before that. The types come
    // from the header's declarations and follow any change of signature there.
    decltype(&FakeCloud_Reset) Reset = nullptr;
    decltype(&FakeCloud_SetAccount) SetAccount = nullptr;
    decltype(&FakeCloud_SetResult) SetResult = nullptr;
    decltype(&FakeCloud_AddDanaleDevice) AddDanaleDevice = nullptr;
    decltype(&FakeCloud_AddAliDevice) AddAliDevice = nullptr;

private:
    QLibrary m_library;
    decltype(&FakeCloud_CallLog) m_callLog = nullptr;
};

} // namespace

// Loads the scripted SDK once and gives each test a fresh hub and recording main window. A test
// scripts the cloud, sends a request through the hub and compares four things: the answer, the
// cloud's call log, the store and the recorded main-window operations.
class tst_CloudAccounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void danaleLoginTakesInEveryPage_data();
    void danaleLoginTakesInEveryPage();
    void refusedDanaleLoginStillTakesInTheList();
    void knownCloudIdIsUpdated();
    void cloudDeviceLoginFromSettings();
    void aliLogin_data();
    void aliLogin();
    void singleCallAnswers_data();
    void singleCallAnswers();
    void addEditRemoveCloudDevice();
    void failedAddEditRemoveLeaveTheStore();
    void stateQuery_data();
    void stateQuery();
    void statePollRunsAfterQueryWithFlag();
    void statePollStopsAtOnceOnTheWallClock();
    void withoutCloudSdkOnlyStateQueryAnswers();
    void stopWhileWaitingForMainWindow();

private:
    Inner_Msg_t Ask(const Inner_Msg_t& notify, int answerId) { return m_hub->Ask(notify, answerId); }
    CDataCenter* Store() { return m_hub->Store(); }
    void AddCloudStateDevice(const char* address, int connState);

    // Members are destroyed in reverse order, so the hub goes before the SDK manager it was given,
    // and the folder with the library goes last.
    SdkFolderFixture m_sdkFolder;
    std::unique_ptr<CSdkManager> m_manager;
    FakeCloudControl m_cloud;
    std::unique_ptr<LoginHubFixture> m_hub;
    std::unique_ptr<RecordingMainWindow> m_mainWindow;
};

// Builds an SDK folder holding just the scripted library and lets a real CSdkManager load it. A
// failed check here makes Qt Test skip the test functions, since none of them could work without
// the SDK.
void tst_CloudAccounts::initTestCase()
{
    QVERIFY(QDir().mkpath(m_sdkFolder.SdkFolder()));
    QVERIFY(
        QFile::copy(QStringLiteral(FAKE_CLOUD_SDK_PATH), m_sdkFolder.SdkFolder() + QLatin1Char('/') + kCloudSdkName));
    // Lists one network SDK and no play SDK. The path is the bare file name, matching the copy
    // made above.
    m_sdkFolder.WriteSdkInfo("<NetSDK><Total Number=\"1\"><NetSDKName path=\"" + kCloudSdkName.toUtf8() +
                             "\" fac=\"0\" Dirpath=\".\" Info=\"Cloud\" decode=\"0\"/></Total></NetSDK>"
                             "<PlaySDK><Total Number=\"0\"/></PlaySDK>");
    const QString programFolder = m_sdkFolder.ProgramFolder();
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
    m_manager->Init();
    QVERIFY(m_manager->GetNetSdk(CLoginDeviceMdl::kCloudFactory));
    QVERIFY(m_cloud.Attach(m_sdkFolder.SdkFolder() + QLatin1Char('/') + kCloudSdkName));
}

void tst_CloudAccounts::init()
{
    // The library stays loaded for the whole run, so accounts, lists, results and log would
    // otherwise carry over from the previous test.
    m_cloud.Reset();
    m_hub = std::make_unique<LoginHubFixture>(m_manager.get(), std::vector<LoginWorker>{LoginWorker::Relogin});
    // Organisation names are translated: the English file of the run tree.
    CInitLanguage::GetInstance()->Init(qEnvironmentVariable("WELO_DIST_DIR") + QStringLiteral("/bin"));
    CInitLanguage::GetInstance()->Load(m_hub->Tree().OrgFolder() + QStringLiteral("/Config.ini"));
    // A new one for each test starts with no recorded calls and installs itself again after
    // cleanup took the last one away.
    m_mainWindow = std::make_unique<RecordingMainWindow>();
}

void tst_CloudAccounts::cleanup()
{
    // The hub goes first, so the module has stopped before the main window it calls is
    // uninstalled. Some tests have already reset the hub; resetting an empty pointer does nothing.
    m_hub.reset();
    m_mainWindow.reset();
}

// The list is fetched in pages of 40, and a full page leads to another request while a shorter one
// ends the fetch. So 41 devices need requests at 0 and 40, while 80 need a third at 80, which
// comes back empty.
void tst_CloudAccounts::danaleLoginTakesInEveryPage_data()
{
    QTest::addColumn<int>("devices");
    QTest::addColumn<QStringList>("listCalls");
    const QString first = QStringLiteral("BRAV_GetDeviceList(0,40)");
    const QString second = QStringLiteral("BRAV_GetDeviceList(40,40)");
    QTest::newRow("none") << 0 << QStringList{first};
    QTest::newRow("3") << 3 << QStringList{first};
    QTest::newRow("exactly 40: a second page, empty") << 40 << QStringList{first, second};
    QTest::newRow("41") << 41 << QStringList{first, second};
    QTest::newRow("80") << 80 << QStringList{first, second, QStringLiteral("BRAV_GetDeviceList(80,40)")};
}

void tst_CloudAccounts::danaleLoginTakesInEveryPage()
{
    QFETCH(int, devices);
    QFETCH(QStringList, listCalls);
    m_cloud.SetAccount(kFakeDanale, "secret", 5);
    for (int i = 0; i < devices; ++i) {
        const QByteArray id = "DN-" + QByteArray::number(i);
        // Types run 1, 2, 3 and repeat, so a wrongly copied type shows: of 41 devices the last is
        // DN-40, with type 1 + 40 % 3 = 2.
        m_cloud.AddDanaleDevice(id.constData(), ("cam " + QByteArray::number(i)).constData(), 1 + i % 3);
    }

    // Notification 19 answers this request, with the account's result code, not the accepted flag,
    // in nParam[6].
    const Inner_Msg_t answer = Ask(CloudNotify(MSG_CLOUD_DANA_LOGIN, "me@example.org", "secret"), 19);
    QCOMPARE(answer.nParam[6], 5);
    QCOMPARE(m_cloud.Log().filter(QStringLiteral("BRAV_GetDeviceList")), listCalls);

    // The organisation must exist even when the account has no devices, and the store must
    // remember its id.
    const int orgId = Store()->GetOrgIdByName("Danale");
    QVERIFY(orgId > 0);
    QCOMPARE(Store()->m_nDanaleOrgId.load(), orgId);
    QCOMPARE(DevicesOf(Store(), orgId).size(), devices);
    if (devices > 0) {
        const DEVICEINFO last = StoredDevice(Store(), ("DN-" + QByteArray::number(devices - 1)).constData());
        QCOMPARE(FixedText(last.DevName), "cam " + QByteArray::number(devices - 1));
        QCOMPARE(last.bIp, int(kAddressDanaleCloud));
        QCOMPARE(last.Port, kCloudPort);
        QCOMPARE(last.DevType, 1 + (devices - 1) % 3);
    }
    // The module works on its own threads, so it has to hand main-window operations over to the
    // GUI thread.
    for (const RecordingMainWindow::Call& call : m_mainWindow->Calls())
        QVERIFY2(call.bOnGuiThread, qPrintable(call.operation));
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("AddDevice")).size(), size_t(devices));
    // One operation log entry is expected for each device added, in list order, which is why the
    // first names DN-0.
    const QStringList logs = OperationLogs();
    QCOMPARE(logs.size(), devices);
    if (devices > 0)
        QCOMPARE(logs.first(), QStringLiteral("Add device, cloud ID:DN-0"));
}

// The cloud decides what a refused login may still list; the answer tells the refusal.
void tst_CloudAccounts::refusedDanaleLoginStillTakesInTheList()
{
    // The login below uses another password, so the SDK refuses it but still reports -3, and that
    // code must reach the answer.
    m_cloud.SetAccount(kFakeDanale, "secret", -3);
    m_cloud.AddDanaleDevice("DN-1", "cam", 2);
    const Inner_Msg_t answer = Ask(CloudNotify(MSG_CLOUD_DANA_LOGIN, "me@example.org", "wrong"), 19);
    QCOMPARE(ReadMsg<CloudAnswerMsg>(answer).value, -3);
    QCOMPARE(m_cloud.Log().filter(QStringLiteral("BRAV_GetDeviceList")),
             QStringList{QStringLiteral("BRAV_GetDeviceList(0,40)")});
    const int orgId = Store()->GetOrgIdByName("Danale");
    QVERIFY(orgId > 0);
    QCOMPARE(Store()->m_nDanaleOrgId.load(), orgId);
    QCOMPARE(DevicesOf(Store(), orgId).size(), 1);
    const DEVICEINFO device = StoredDevice(Store(), "DN-1");
    QCOMPARE(FixedText(device.DevName), QByteArray("cam"));
    QCOMPARE(device.DevType, 2);
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("AddDevice")).size(), size_t(1));
}

// A listed device whose cloud id is already in the store is changed in place: it keeps its id and
// takes the listed name and type and the Danale organisation. Only the unknown one is added, and
// only that one is written to the operation log.
void tst_CloudAccounts::knownCloudIdIsUpdated()
{
    DEVICEINFO known = LoginHubFixture::DirectDevice(kCloudPort);
    CopyFixedText(known.Adress, "DN-KNOWN");
    CopyFixedText(known.DevName, "old name");
    known.bIp = kAddressDanaleCloud;
    // Stored through the hub's fixture and not the main window, so it does not count among the
    // recorded calls checked below.
    const int knownId = m_hub->AddDevice(known);
    QVERIFY(knownId != 0);
    m_cloud.SetAccount(kFakeDanale, "secret", 0);
    m_cloud.AddDanaleDevice("DN-KNOWN", "new name", 2);
    m_cloud.AddDanaleDevice("DN-NEW", "another", 1);

    Ask(CloudNotify(MSG_CLOUD_DANA_LOGIN, "me@example.org", "secret"), 19);
    const int orgId = Store()->GetOrgIdByName("Danale");
    const DEVICEINFO updated = StoredDevice(Store(), "DN-KNOWN");
    QCOMPARE(updated.ID, knownId);
    QCOMPARE(FixedText(updated.DevName), QByteArray("new name"));
    QCOMPARE(updated.OrgID, orgId);
    QCOMPARE(updated.DevType, 2);
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("UpdateDevice")).size(), size_t(1));
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("AddDevice")).size(), size_t(1));
    QCOMPARE(OperationLogs(), QStringList{QStringLiteral("Add device, cloud ID:DN-NEW")});
}

// Devices from the cloud list carry no login of their own, so user and password come from the
// global settings, or from a default when none are set.
void tst_CloudAccounts::cloudDeviceLoginFromSettings()
{
    m_cloud.SetAccount(kFakeAli, "secret", 0);
    m_cloud.AddAliDevice("AL-1", "cam", 1);
    // Without settings: the platforms' device default.
    Ask(CloudNotify(MSG_CLOUD_ALI_LOGIN, "me", "secret"), 34);
    DEVICEINFO device = StoredDevice(Store(), "AL-1");
    QCOMPARE(FixedText(device.UserName), QByteArray("admin"));
    QCOMPARE(FixedText(device.PassWord), QByteArray("quelp"));

    // Changed while the hub runs: the second login must use the new values and also write them to
    // the device the first login added.
    CGlobalContext::GetInstance()->m_strCloudDeviceUser = QStringLiteral("viewer");
    CGlobalContext::GetInstance()->m_strCloudDevicePwd = QStringLiteral("s3cret");
    Ask(CloudNotify(MSG_CLOUD_ALI_LOGIN, "me", "secret"), 34);
    device = StoredDevice(Store(), "AL-1");
    QCOMPARE(FixedText(device.UserName), QByteArray("viewer"));
    QCOMPARE(FixedText(device.PassWord), QByteArray("s3cret"));
}

// The list is asked for only after an accepted login, and an organisation appears only if that
// list has devices, so an accepted empty account leaves none behind.
void tst_CloudAccounts::aliLogin_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("devices");
    QTest::addColumn<int>("success");
    QTest::addColumn<bool>("listed");
    QTest::newRow("no devices: success, no organisation") << QByteArray("secret") << 0 << 1 << true;
    QTest::newRow("two devices") << QByteArray("secret") << 2 << 1 << true;
    QTest::newRow("refused: no list") << QByteArray("wrong") << 2 << 0 << false;
}

// Unlike the Danale login, a refusal here stops before the list. The answer also differs:
// nParam[6] tells success as 1 or 0 and nParam[7] carries the result code, which is 4 even for the
// refused password.
void tst_CloudAccounts::aliLogin()
{
    QFETCH(QByteArray, password);
    QFETCH(int, devices);
    QFETCH(int, success);
    QFETCH(bool, listed);
    m_cloud.SetAccount(kFakeAli, "secret", 4);
    for (int i = 0; i < devices; ++i)
        m_cloud.AddAliDevice(("AL-" + QByteArray::number(i)).constData(), "cam", 7);

    const Inner_Msg_t answer = Ask(CloudNotify(MSG_CLOUD_ALI_LOGIN, "me", password.constData()), 34);
    QCOMPARE(answer.nParam[6], success);
    QCOMPARE(answer.nParam[7], 4);
    QCOMPARE(m_cloud.Log().contains(QStringLiteral("BRAV_GetAliDeviceList()")), listed);
    const int orgId = Store()->GetOrgIdByName("AliCloud");
    const bool taken = listed && devices > 0;
    QCOMPARE(orgId > 0, taken);
    // Holds in both cases: without an organisation, the remembered id must equal what the name
    // lookup returns for an unknown name.
    QCOMPARE(Store()->m_nAliOrgId.load(), orgId);
    if (taken) {
        QCOMPARE(DevicesOf(Store(), orgId), QStringList({"cam@AL-0", "cam@AL-1"}));
        QCOMPARE(StoredDevice(Store(), "AL-1").bIp, int(kAddressAliCloud));
        QCOMPARE(StoredDevice(Store(), "AL-1").DevType, 7);
    }
}

// Each row pairs a request with the one export it calls, the notification that answers it and the
// exact log line expected. Request 208, for example, calls BRAV_Registered with the first text
// only and is answered by 20.
void tst_CloudAccounts::singleCallAnswers_data()
{
    QTest::addColumn<int>("msgId");
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<int>("answerId");
    QTest::addColumn<QString>("call");
    QTest::newRow("208 register") << 208 << QByteArray("BRAV_Registered") << 20 << "BRAV_Registered(a)";
    QTest::newRow("209 registration check")
        << 209 << QByteArray("BRAV_UserRegCheck") << 21 << "BRAV_UserRegCheck(a,b,c)";
    QTest::newRow("210 password recovery") << 210 << QByteArray("BRAV_ForgetPwd") << 22 << "BRAV_ForgetPwd(a)";
    QTest::newRow("211 recovery check") << 211 << QByteArray("BRAV_ForgetPwdCheck") << 23
                                        << "BRAV_ForgetPwdCheck(a,b,c)";
    QTest::newRow("215 share") << 215 << QByteArray("BRAV_DeviceShare") << 27 << "BRAV_DeviceShare(a,b,c,9)";
}

void tst_CloudAccounts::singleCallAnswers()
{
    QFETCH(int, msgId);
    QFETCH(QByteArray, exportName);
    QFETCH(int, answerId);
    QFETCH(QString, call);
    // A value no export returns by itself (unset ones give 0), so finding it in the answer proves
    // it came from this export.
    m_cloud.SetResult(exportName.constData(), -17);
    Inner_Msg_t notify = CloudNotify(msgId, "a", "b", "c");
    // Only the share request passes this number on, as the last argument of BRAV_DeviceShare; the
    // other rows' log lines must not contain it.
    notify.nParam[0] = 9;
    QCOMPARE(Ask(notify, answerId).nParam[6], -17);
    // The whole log is compared, so a further cloud call would fail the test as well.
    QCOMPARE(m_cloud.Log(), QStringList{call});
}

// Follows one device through adding, renaming and removing with the cloud answering 0 each time,
// the unset result, so each step must also reach the store.
void tst_CloudAccounts::addEditRemoveCloudDevice()
{
    ORGINFO danale;
    CopyFixedText(danale.OrgName, "Danale");
    // Created directly in the store; the added device must be filed under this organisation.
    const int orgId = Store()->AddOrg(&danale);

    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_ADD_DEVICE, "DN-7", "porch"), 24).nParam[6], 0);
    DEVICEINFO device = StoredDevice(Store(), "DN-7");
    QCOMPARE(FixedText(device.DevName), QByteArray("porch"));
    QCOMPARE(device.OrgID, orgId);
    // The request carries only an id and a name, so the type is the module's default for an added
    // device.
    QCOMPARE(device.DevType, 1);
    QCOMPARE(device.bIp, int(kAddressDanaleCloud));
    QCOMPARE(OperationLogs(), QStringList{QStringLiteral("Add device, cloud ID:DN-7")});

    // A renamed device keeps its own type.
    QVERIFY(m_mainWindow->UpdateDevice([&] {
        // Type 4 differs from the 1 given on adding, so the check after the rename would notice an
        // edit that rebuilt the device with the default.
        DEVICEINFO typed = device;
        typed.DevType = 4;
        return typed;
    }()) == 0);
    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_EDIT_DEVICE, "DN-7", "front porch"), 26).nParam[6], 0);
    device = StoredDevice(Store(), "DN-7");
    QCOMPARE(FixedText(device.DevName), QByteArray("front porch"));
    QCOMPARE(device.DevType, 4);
    // The entry for the add was taken by the earlier read, so an empty list here means that
    // renaming writes no operation log.
    QVERIFY(OperationLogs().isEmpty());

    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_DEL_DEVICE, "DN-7"), 25).nParam[6], 0);
    QCOMPARE(Store()->GetDeviceIdByAddress(QStringLiteral("DN-7")), 0);
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("DelDevice")).size(), size_t(1));
}

// When the cloud answers -2, the answer carries that value and nothing local changes: no
// main-window operation is recorded, DN-8 keeps its name and stays, and DN-9 never appears.
void tst_CloudAccounts::failedAddEditRemoveLeaveTheStore()
{
    DEVICEINFO known = LoginHubFixture::DirectDevice(kCloudPort);
    CopyFixedText(known.Adress, "DN-8");
    CopyFixedText(known.DevName, "kept");
    known.bIp = kAddressDanaleCloud;
    m_hub->AddDevice(known);
    for (const char* name : {"BRAV_AddDevice", "BRAV_DeviceEdit", "BRAV_DecDevice"})
        m_cloud.SetResult(name, -2);

    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_ADD_DEVICE, "DN-9", "new"), 24).nParam[6], -2);
    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_EDIT_DEVICE, "DN-8", "renamed"), 26).nParam[6], -2);
    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_DEL_DEVICE, "DN-8"), 25).nParam[6], -2);
    QVERIFY(m_mainWindow->Calls().empty());
    QCOMPARE(FixedText(StoredDevice(Store(), "DN-8").DevName), QByteArray("kept"));
    QCOMPARE(Store()->GetDeviceIdByAddress(QStringLiteral("DN-9")), 0);
}

// Adds a device that the state query covers. A failed QVERIFY here returns only from this helper:
// the test is marked as failed, but its caller runs on.
void tst_CloudAccounts::AddCloudStateDevice(const char* address, int connState)
{
    DEVICEINFO device = LoginHubFixture::DirectDevice(kCloudPort);
    CopyFixedText(device.Adress, address);
    device.bIp = kAddressNyCloud;
    device.ConnState = connState;
    QVERIFY(m_hub->AddDevice(device) != 0);
}

// One query holds at most 1000 devices: 1000 extra ones and the three named ones make 1003, sent
// as 1000 and then 3.
void tst_CloudAccounts::stateQuery_data()
{
    QTest::addColumn<int>("extraDevices");
    QTest::addColumn<QList<int>>("batchSizes");
    QTest::newRow("three devices: one query") << 0 << QList<int>{3};
    QTest::newRow("a thousand and three: two queries") << 1000 << QList<int>{1000, 3};
}

void tst_CloudAccounts::stateQuery()
{
    QFETCH(int, extraDevices);
    QFETCH(QList<int>, batchSizes);
    // Added before the extra ones so that they lead the first batch, where their states are
    // checked by position.
    AddCloudStateDevice("A", kConnLoggedIn);
    AddCloudStateDevice("B", kConnCloudOnline);
    AddCloudStateDevice("C", kConnLoggedOut);
    for (int i = 0; i < extraDevices; ++i)
        AddCloudStateDevice(("X" + QByteArray::number(i)).constData(), 0);

    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_GET_DEV_STATE), 28).nParam[6], 1);
    // The log is filtered down to the query lines; the text before a line's first comma holds the
    // batch size, as in BRAV_ZQ_GerDevState(1000.
    const QStringList calls = m_cloud.Log().filter(QStringLiteral("BRAV_ZQ_GerDevState("));
    QCOMPARE(calls.size(), batchSizes.size());
    for (int i = 0; i < calls.size(); ++i)
        QCOMPARE(calls[i].section(QLatin1Char(','), 0, 0), QStringLiteral("BRAV_ZQ_GerDevState(%1").arg(batchSizes[i]));
    // Online: logged in or online in the cloud.
    QVERIFY(calls.first().startsWith(QStringLiteral("BRAV_ZQ_GerDevState(%1,A=1,B=1,C=0").arg(batchSizes.first())));
    // Without the flag nothing logs in and no poll starts.
    QVERIFY(m_hub->Settle());
    QCOMPARE(m_hub->Clock().PauseCount(LoginWorker::StatePoll), 0);
}

// With nParam[6] set to 1 the state query also logs devices in and starts a poll that repeats the
// query. The test checks the order of the poll's notifications, the length of its pause and how
// its counting of online devices differs from the first query.
void tst_CloudAccounts::statePollRunsAfterQueryWithFlag()
{
    AddCloudStateDevice("A", kConnLoggedIn);
    AddCloudStateDevice("B", kConnCloudOnline);
    DEVICEINFO p2p = LoginHubFixture::DirectDevice(kCloudPort);
    CopyFixedText(p2p.Adress, "ZQ-P2P-1");
    // This address kind is left out of the state query, so the batches expected below count two
    // devices, not three.
    p2p.bIp = kAddressP2pV1;
    const int p2pId = m_hub->AddDevice(p2p);

    Inner_Msg_t notify = CloudNotify(MSG_CLOUD_GET_DEV_STATE);
    notify.nParam[6] = 1;
    // The answer (28 with 1) may come after the first pass of the poll has begun.
    m_hub->PostFromGui(notify);
    QVERIFY(m_hub->Settle());
    // The P2P device was logged in as request 202 does: this SDK refuses, so it is on the
    // relogin list now.
    QCOMPARE(m_hub->Store()->GetDeviceStatus(p2pId), 0);
    // Each pass of the poll: 28 with 0, the query, 28 with 1.
    QVERIFY(m_hub->WaitForNotifications(MSG_NOTIFY_DEV_STATE, 0, 5));
    // A snapshot, as the poll goes on adding notifications while the checks run; they must hold
    // wherever in a pass it was taken.
    const std::vector<Inner_Msg_t> answers = m_hub->Notifications(MSG_NOTIFY_DEV_STATE);
    const auto passStarts =
        std::count_if(answers.begin(), answers.end(), [](const Inner_Msg_t& answer) { return answer.nParam[6] == 0; });
    // For 1,0,1,0,1 there are 2 starts and 3 ones. Taken in the middle of a third pass it would be
    // 3 and 3, which the next check still accepts.
    QVERIFY(passStarts >= 1);
    // The ones: the answer and one for each finished pass.
    QVERIFY(static_cast<size_t>(passStarts) <= answers.size() - passStarts);
    // The test clock records the length the poll asked for, although the pause itself lasts about
    // a millisecond.
    QCOMPARE(m_hub->Clock().Pauses(LoginWorker::StatePoll).front(), CLoginDeviceMdl::kStatePollPause_ms);
    // The poll counts only the cloud's own online state.
    QCOMPARE(m_cloud.Log().filter(QStringLiteral("BRAV_ZQ_GerDevState(")).mid(0, 2),
             QStringList({"BRAV_ZQ_GerDevState(2,A=1,B=1)", "BRAV_ZQ_GerDevState(2,A=0,B=1)"}));

    // A second query with the flag, while the poll runs, leaves it running; stopping the module
    // ends it. (Its answer cannot be told from the poll's own answers of 28.)
    m_hub->PostFromGui(notify);
    QVERIFY(m_hub->Settle());
    // Done here and not left to cleanup, so that a poll that would not stop shows up within this
    // test.
    m_hub.reset();
}

// Runs the module on real time, where the poll's pause is long, to show that stopping does not
// depend on the test clock's short pauses.
void tst_CloudAccounts::statePollStopsAtOnceOnTheWallClock()
{
    // Ends the hub from init before the new one is built; assigning alone would construct the
    // second while the first still runs.
    m_hub.reset();
    m_hub = std::make_unique<LoginHubFixture>(m_manager.get(), std::vector<LoginWorker>{},
                                              LoginHubFixture::ModuleClock::Wall);
    AddCloudStateDevice("A", kConnLoggedIn);
    Inner_Msg_t notify = CloudNotify(MSG_CLOUD_GET_DEV_STATE);
    notify.nParam[6] = 1;
    QCOMPARE(Ask(notify, 28).nParam[6], 1);
    // The poll is in its five-minute pause now; stopping the module wakes it instead of waiting
    // that out (which would run into the test's time limit).
    m_hub.reset();
    // The one query is the request's own: the poll pauses before it sends its first.
    QCOMPARE(m_cloud.Log().filter(QStringLiteral("BRAV_ZQ_GerDevState(")).size(), 1);
}

// With no network SDK loaded, the other cloud requests are dropped without an answer, while the
// state query still reports 1.
void tst_CloudAccounts::withoutCloudSdkOnlyStateQueryAnswers()
{
    SdkFolderFixture emptyFolder;
    emptyFolder.WriteSdkInfo("<NetSDK><Total Number=\"0\"/></NetSDK><PlaySDK><Total Number=\"0\"/></PlaySDK>");
    const QString programFolder = emptyFolder.ProgramFolder();
    // Local to this test, so the hub that uses it has to be gone before the function returns; the
    // reset at the end sees to that.
    CSdkManager noSdks([programFolder] { return programFolder; });
    noSdks.Init();
    m_hub.reset();
    m_hub = std::make_unique<LoginHubFixture>(&noSdks, std::vector<LoginWorker>{LoginWorker::Relogin});
    // Goes through the whole range of request ids, which relies on the login ids being its first
    // and last. The state query is left out because it is asked separately below.
    for (int msgId = MSG_CLOUD_DANA_LOGIN; msgId <= MSG_CLOUD_ALI_LOGIN; ++msgId) {
        if (msgId != MSG_CLOUD_GET_DEV_STATE)
            m_hub->PostFromGui(CloudNotify(msgId, "a", "b", "c"));
    }
    QCOMPARE(Ask(CloudNotify(MSG_CLOUD_GET_DEV_STATE), 28).nParam[6], 1);
    QVERIFY(m_hub->Settle());
    // Checked after Settle, once the module has worked through the requests, so an answer that was
    // merely late would not be missed.
    for (int answerId : {19, 20, 21, 22, 23, 24, 25, 26, 27, 33, 34})
        QVERIFY(m_hub->Notifications(answerId).empty());
    m_hub.reset();
}

// The module hands its main-window operations to the GUI thread and waits for them. Stopping it
// from that same thread must not deadlock: the waiting call is given up and the hub's destruction
// returns.
void tst_CloudAccounts::stopWhileWaitingForMainWindow()
{
    m_cloud.SetAccount(kFakeDanale, "secret", 0);
    m_cloud.AddDanaleDevice("DN-1", "cam", 1);
    m_hub->PostFromGui(CloudNotify(MSG_CLOUD_DANA_LOGIN, "me", "secret"));
    // The GUI thread runs no events now: the module waits for its first main-window call.
    QDeadlineTimer deadline(20000);
    // Sleeps without running events, so the module can fetch the list but its main-window call
    // stays queued. The deadline keeps the loop from running forever if the list is never asked
    // for.
    while (!m_cloud.Log().contains(QStringLiteral("BRAV_GetDeviceList(0,40)")) && !deadline.hasExpired())
        QThread::msleep(2);
    // Leaves the module time to get from the list call logged above to waiting on the main window.
    QThread::msleep(50);
    m_hub.reset();
    // Nothing has been carried out yet, because the queued call needs this thread's event loop.
    QVERIFY(m_mainWindow->Calls().empty());
    // The call given up still runs later, harmlessly.
    QCoreApplication::processEvents();
    // Creating the organisation comes before adding devices, so it is the one call that was
    // waiting. The main window must still exist here, as the late call runs on it.
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("AddGroupOrg")).size(), size_t(1));
}

// Provides a QCoreApplication without a GUI; the recording main window compares threads against
// that object.
QTEST_GUILESS_MAIN(tst_CloudAccounts)
#include "tst_cloudaccounts.moc"
