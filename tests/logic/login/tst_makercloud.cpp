// Cloud-account requests through the hub and NySDK: request 217 imports accounts of the
// simulator's maker's cloud.
#include "CDataCenter.h"
#include "CloudTestMessages.h"
#include "FixedText.h"
#include "LoginHubFixture.h"
#include "LoginSdkEnvironment.h"
#include "RecordingMainWindow.h"

#include <QtTest>

namespace {

// "owner": two devices at the top, one by address, a group "Shop" holding a device and the group
// "Back room" with another. "loop": a group holding a group of its own name. "hundred" and
// "many": generated devices, one full page and more than one page.
QByteArray SimConfig()
{
    // The raw string is interrupted twice to insert the client id and key from the environment
    // class, so the simulator is set up with the same constants that class publishes.
    return QByteArray(R"({
      "control_port": 0,
      "cloud": {"port": 0, "client_id": ")") +
           LoginSdkEnvironment::kCloudClientId + R"(", "client_key": ")" + LoginSdkEnvironment::kCloudClientKey + R"(",
        "accounts": [
          {"account": "owner", "password": "cloud-pass",
           "devices": [{"name": "Door", "id": "NY-DOOR", "password": "door-pass"},
                       {"name": "Gate", "address": "127.0.0.1:37001", "user": "admin", "password": "gate"},
                       {"name": "Till", "id": "NY-TILL", "group": "Shop"},
                       {"name": "Safe", "id": "NY-SAFE", "user": "keeper", "password": "vault",
                        "group": "Shop/Back room"}]},
          {"account": "loop", "password": "loop-pass",
           "devices": [{"name": "Cam", "id": "NY-LOOP", "group": "Loop/Loop"}]},
          {"account": "hundred", "password": "pass", "generated_devices": 100},
          {"account": "many", "password": "pass", "generated_devices": 130}]},
      "devices": [{"id": 1, "port": 0, "password": "good"}]})";
}

// The message id under which the hub answers the import; the result is read from that message, not
// from the request.
constexpr int kImportAnswer = 33;
// The port expected on a device imported by its cloud id; the simulator's configuration names none
// for such devices.
constexpr int kCloudPort = 34567;

} // namespace

// The SDK environment with its simulator is started once for the class, while each test and each
// data row gets a new hub and main window, so no imported device or organisation carries over.
class tst_MakerCloud : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void nestedGroupsBecomeOrganisations();
    void importAgainUpdatesTheDevices();
    void groupNamingItselfIsEnteredOnce();
    void devicesComeInPages_data();
    void devicesComeInPages();
    void refusedLoginImportsNothing();
    void accountCloudsUnreachableFromLoopback_data();
    void accountCloudsUnreachableFromLoopback();

private:
    // Sends the import and waits for its answer, whose word 6 holds the result: 0 for an import
    // that went through, -1 for a refused login.
    int Import(const char* account, const char* password)
    {
        return m_hub->Ask(CloudNotify(MSG_CLOUD_IMPORT_DEVICES, account, password), kImportAnswer).nParam[6];
    }
    CDataCenter* Store() { return m_hub->Store(); }

    LoginSdkEnvironment m_sdks;
    std::unique_ptr<LoginHubFixture> m_hub;
    std::unique_ptr<RecordingMainWindow> m_mainWindow;
};

void tst_MakerCloud::initTestCase()
{
    // On failure the simulator's own output is printed, since a configuration it rejects would
    // otherwise show only as a failed start.
    QVERIFY2(m_sdks.Start(SimConfig()), qPrintable(m_sdks.Sim().Output()));
}

void tst_MakerCloud::init()
{
    m_hub = std::make_unique<LoginHubFixture>(m_sdks.Manager(), std::vector<LoginWorker>{LoginWorker::Relogin});
    m_mainWindow = std::make_unique<RecordingMainWindow>();
}

void tst_MakerCloud::cleanup()
{
    // The hub goes first, so the main window that records its calls is still there while the hub
    // shuts down.
    m_hub.reset();
    m_mainWindow.reset();
}

void tst_MakerCloud::nestedGroupsBecomeOrganisations()
{
    QCOMPARE(Import("owner", "cloud-pass"), 0);

    const int account = Store()->GetOrgIdByName("owner");
    const int shop = Store()->GetOrgIdByName("Shop");
    const int backRoom = Store()->GetOrgIdByName("Back room");
    // Checked before the parents: an unknown name gives id 0, which is also the parent expected of
    // a top-level organisation, so a missing one could be mistaken for it.
    QVERIFY(account > 0 && shop > 0 && backRoom > 0);
    QCOMPARE(ParentOf(Store(), account), 0);
    QCOMPARE(ParentOf(Store(), shop), account);
    QCOMPARE(ParentOf(Store(), backRoom), shop);
    QCOMPARE(DevicesOf(Store(), account), QStringList({"Door@NY-DOOR", "Gate@127.0.0.1:37001"}));
    QCOMPARE(DevicesOf(Store(), shop), QStringList({"Till@NY-TILL"}));
    QCOMPARE(DevicesOf(Store(), backRoom), QStringList({"Safe@NY-SAFE"}));

    // Each device logs in with the login the cloud keeps for it.
    const DEVICEINFO safe = StoredDevice(Store(), "NY-SAFE");
    QCOMPARE(FixedText(safe.UserName), QByteArray("keeper"));
    QCOMPARE(FixedText(safe.PassWord), QByteArray("vault"));
    // The address kind tells the two sorts of device apart: Safe is reached by its cloud id, Gate
    // below by a network address.
    QCOMPARE(safe.bIp, int(kAddressNyCloud));
    QCOMPARE(safe.Port, kCloudPort);
    QCOMPARE(FixedText(StoredDevice(Store(), "NY-DOOR").PassWord), QByteArray("door-pass"));
    QCOMPARE(StoredDevice(Store(), "127.0.0.1:37001").bIp, int(kAddressIp));

    // Requests are handled through the hub, yet the calls they cause on the main window must
    // arrive on the GUI thread.
    for (const RecordingMainWindow::Call& call : m_mainWindow->Calls())
        QVERIFY2(call.bOnGuiThread, qPrintable(call.operation));
    // Four devices came in and four log entries are expected; the three organisations made on the
    // way add none.
    QCOMPARE(OperationLogs().size(), 4);
}

void tst_MakerCloud::importAgainUpdatesTheDevices()
{
    QCOMPARE(Import("owner", "cloud-pass"), 0);
    const int firstAdds = static_cast<int>(m_mainWindow->CallsOf(QStringLiteral("AddDevice")).size());
    const int doorId = StoredDevice(Store(), "NY-DOOR").ID;
    // Called for its side effect: it takes out the entries of the first import, so the empty check
    // at the end speaks of the second import alone.
    OperationLogs();

    QCOMPARE(Import("owner", "cloud-pass"), 0);
    QCOMPARE(static_cast<int>(m_mainWindow->CallsOf(QStringLiteral("AddDevice")).size()), firstAdds);
    // The four known devices are updated in place. The number of AddDevice calls must not rise,
    // and Door keeps its id, so whatever refers to a device by id stays valid.
    QCOMPARE(m_mainWindow->CallsOf(QStringLiteral("UpdateDevice")).size(), size_t(4));
    QCOMPARE(StoredDevice(Store(), "NY-DOOR").ID, doorId);
    QVERIFY(OperationLogs().isEmpty());
}

void tst_MakerCloud::groupNamingItselfIsEnteredOnce()
{
    QCOMPARE(Import("loop", "loop-pass"), 0);
    const int loop = Store()->GetOrgIdByName("Loop");
    // The path "Loop/Loop" under account "loop" must end as loop > Loop, not loop > Loop > Loop.
    // The names of account and group differ only in case, so the lookup has to be case-sensitive
    // for this to hold.
    QCOMPARE(ParentOf(Store(), loop), Store()->GetOrgIdByName("loop"));
    QCOMPARE(DevicesOf(Store(), loop), QStringList({"Cam@NY-LOOP"}));
}

void tst_MakerCloud::devicesComeInPages_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<int>("devices");
    // After 100 devices the first page is full, so only an empty second page shows the end; 130
    // needs a second page with the remaining 30.
    QTest::newRow("exactly one page: the empty second ends it") << QByteArray("hundred") << 100;
    QTest::newRow("a page and a part") << QByteArray("many") << 130;
}

void tst_MakerCloud::devicesComeInPages()
{
    QFETCH(QByteArray, account);
    QFETCH(int, devices);
    QCOMPARE(Import(account.constData(), "pass"), 0);
    const QStringList stored = DevicesOf(Store(), Store()->GetOrgIdByName(account.constData()));
    // The size is checked before last() is called, which needs a list that is not empty.
    QCOMPARE(stored.size(), devices);
    // For "many" the text is "Cloud camera 130@many-0130": the plain number in the name and the
    // same number padded to four digits in the id. Finding it last shows that the second page was
    // appended in order.
    QCOMPARE(stored.last(), QStringLiteral("Cloud camera %1@%2-%3")
                                .arg(devices)
                                .arg(QString::fromLatin1(account))
                                .arg(devices, 4, 10, QLatin1Char('0')));
}

void tst_MakerCloud::refusedLoginImportsNothing()
{
    QCOMPARE(Import("owner", "wrong"), -1);
    // A refusal must leave no trace: no call to the main window and, as id 0 shows, no
    // organisation for the account.
    QVERIFY(m_mainWindow->Calls().empty());
    QCOMPARE(Store()->GetOrgIdByName("owner"), 0);
    // The session of a refused login is ended too: the next import works.
    QCOMPARE(Import("owner", "cloud-pass"), 0);
}

void tst_MakerCloud::accountCloudsUnreachableFromLoopback_data()
{
    // Each row pairs a request with the id of its own answer message and the main window
    // operations it may cause.
    QTest::addColumn<int>("msgId");
    QTest::addColumn<int>("answerId");
    QTest::addColumn<QStringList>("mainWindowCalls");
    // The Danale organisation is made whatever the login answered; the Ali one only for devices.
    QTest::newRow("207 Danale login") << int(MSG_CLOUD_DANA_LOGIN) << 19 << QStringList{QStringLiteral("AddGroupOrg")};
    QTest::newRow("208 register") << int(MSG_CLOUD_REGISTER) << 20 << QStringList();
    QTest::newRow("211 recovery check") << int(MSG_CLOUD_FORGET_PWD_CHECK) << 23 << QStringList();
    QTest::newRow("215 share") << int(MSG_CLOUD_SHARE_DEVICE) << 27 << QStringList();
    QTest::newRow("218 Ali login") << int(MSG_CLOUD_ALI_LOGIN) << 34 << QStringList();
}

// NySDK reaches no Danale or Ali cloud from loopback: every request is answered with the
// library's 0, and the empty lists take no device in.
void tst_MakerCloud::accountCloudsUnreachableFromLoopback()
{
    QFETCH(int, msgId);
    QFETCH(int, answerId);
    QFETCH(QStringList, mainWindowCalls);
    QCOMPARE(m_hub->Ask(CloudNotify(msgId, "me@example.org", "secret", "code"), answerId).nParam[6], 0);
    QStringList calls;
    for (const RecordingMainWindow::Call& call : m_mainWindow->Calls())
        calls << call.operation;
    // Comparing the full list also catches an operation too many, such as an organisation made for
    // an Ali login that brought no devices.
    QCOMPARE(calls, mainWindowCalls);
}

QTEST_GUILESS_MAIN(tst_MakerCloud)
#include "tst_makercloud.moc"
