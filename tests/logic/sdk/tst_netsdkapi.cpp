// The network SDK binder: every export looked up by name on each call, defaults without a
// library or an export, the "--------%d" trace of int results (for the log file, never the
// terminal), arguments and results passed on.
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "FakeNetSdkControl.h"
#include "MessageCapture.h"
#include "SdkFolderFixture.h"
#include "StdoutCapture.h"
#include "StoredSecret.h"

#include <QtTest>

#include <functional>
#include <thread>
#include <vector>

namespace {

// What the binder's own method returns, which may differ from the SDK export's type: Brav_StopTalk
// is BoolResult here although the fake export returns an int. The kind decides the expected
// default and whether a trace line is due.
enum ResultKind { NoResult, IntResult, BoolResult };

using Operation = std::function<QVariant(CNetSdkApi&)>;

// Scratch records the operations point into.
DEVLOGININFO g_loginInfo{};
SEARCHDEVINFO g_searchResults[2]{};
VG_CONFIG_NET_COMMON g_netCommon{};
int g_outValue = 0;
char g_buffer[1188] = {};

// Every operation of the binder, called with plain values; rows only for the exports that
// "include" accepts.
#define OP(export_name, kind, ...)                                                                                     \
    if (include(QStringLiteral(#export_name)))                                                                         \
    QTest::newRow(#export_name) << QStringLiteral(#export_name)                                                        \
                                << Operation([](CNetSdkApi& api) { return QVariant(api.export_name(__VA_ARGS__)); })   \
                                << int(kind)
// A void call cannot be wrapped in a QVariant, so the operation returns an invalid one. The
// lambdas of both macros capture nothing, so their arguments must be literals or the globals
// above.
#define OP_VOID(export_name, ...)                                                                                      \
    if (include(QStringLiteral(#export_name)))                                                                         \
    QTest::newRow(#export_name) << QStringLiteral(#export_name) << Operation([](CNetSdkApi& api) {                     \
        api.export_name(__VA_ARGS__);                                                                                  \
        return QVariant();                                                                                             \
    }) << int(NoResult)

// The row name, the "name" column and the method called all come from the same macro argument. The
// tests rely on that when they use the name as the key of a scripted result and as the start of
// the expected log line.
void AddOperationRows(const std::function<bool(const QString&)>& include)
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("kind");
    OP(Brav_InitSDK, BoolResult, 3);
    OP_VOID(Brav_UnInitSDK);
    OP(Brav_LoginDevice, IntResult, "127.0.0.1", 8000, "admin", "pw", &g_loginInfo, &g_outValue, 1);
    // The binder's logout returns nothing, although the fake export returns a bool.
    OP_VOID(Brav_Logout, 5);
    OP(Brav_StartRealPlay, IntResult, 5, 0, 1, 0, nullptr, nullptr, &g_outValue);
    // Int on the binder's side but bool in the fake export, so a call that reaches the library
    // leaves a trace line; Brav_StopTalk below is the reverse case and leaves none.
    OP(Brav_StopRealPlay, IntResult, 9, 5, 0);
    OP(Brav_StartTalk, IntResult, 5, g_buffer, nullptr, nullptr);
    OP(Brav_StopTalk, BoolResult, 11, 0);
    OP(Brav_SendTalkData, IntResult, 11, "abcd", 4);
    OP(Brav_GetDevConfig, BoolResult, 5, 1, -1, nullptr, g_buffer, 1000, 0, false);
    OP(Brav_SetDevConfig, BoolResult, 5, 41, -1, g_buffer, 1, false);
    OP(Brav_MakeKeyFrame, BoolResult, 5, 0, 1);
    OP(Brav_SendPtzCtrl, BoolResult, 5, 0, 12, g_buffer, nullptr, 1, false);
    OP(Brav_QueryRecrodFile, IntResult, g_buffer, nullptr, nullptr);
    OP(Brav_PlaybackByRecordFile, IntResult, 5, 0, g_buffer, nullptr, nullptr, nullptr);
    OP(Brav_DownLoadByRecordFile, IntResult, 5, 0, g_buffer, "/tmp/x", nullptr, nullptr);
    OP(Brav_PlaybackByTime, IntResult, 5, 0, 100, 200, nullptr, nullptr, nullptr, 0, 0);
    OP(Brav_PlaybackControl, BoolResult, 9, 1, 2, 0, 0);
    OP(Brav_PausePlayback, BoolResult, 9, 0, 0, true);
    OP(Brav_StopPlayback, BoolResult, 9, 0, 0);
    OP(Brav_StopDownLoad, BoolResult, 9, 0, 0);
    OP(Brav_SeekPlayBack, BoolResult, 9, -1, 50, 0, 0);
    OP(Brav_SearchDevice, BoolResult, g_searchResults, &g_outValue, 5000);
    OP_VOID(Brav_SetMessageCallback, 0, nullptr, nullptr);
    OP_VOID(Brav_SynDeviceTime, 5);
    OP(Brav_IoControl, BoolResult, 5, 0, 1, 4);
    OP(BRAV_InitP2PServerAddress, BoolResult, "127.0.0.1", 6000, "u", "p", 2);
    OP(BRAV_SetConfigOverNet, IntResult, 1, -1, &g_netCommon, 144, 10000);
    OP(BRAV_AudioEnableSend, BoolResult, 9, true);
    OP(BRAV_DownLoadByTime, IntResult, 5, 0, 100, 200, 0, "/tmp/x", false, nullptr, nullptr, 0);
    OP(BRAV_MouseClick, BoolResult, 5, g_buffer);
    OP(BRAV_Upgrade, BoolResult, 5, "/tmp/fw.bin", 0, nullptr, nullptr);
    OP(BRAV_CheckUpgradeFromServer, IntResult, 5, g_buffer, 5000);
    OP(BRAV_StartUpgradeFromServer, IntResult, 5, g_buffer, nullptr, nullptr);
    OP(BRAV_LoginUser, BoolResult, "account", "secret", g_buffer);
    OP(BRAV_GetDeviceList, IntResult, g_buffer, 0, 40);
    OP(BRAV_Registered, IntResult, "account");
    OP(BRAV_UserRegCheck, IntResult, "a", "b", "c");
    OP(BRAV_ForgetPwd, IntResult, "account");
    OP(BRAV_ForgetPwdCheck, IntResult, "a", "b", "c");
    OP(BRAV_AddDevice, IntResult, "a", "b");
    OP(BRAV_DecDevice, IntResult, "device");
    OP(BRAV_DeviceEdit, IntResult, "a", "b");
    OP(BRAV_DeviceShare, IntResult, "a", "b", "c", 1);
    OP(BRAV_SetDevStatusChangeCallback, IntResult, nullptr, nullptr);
    OP(BRAV_ZQ_GerDevState, IntResult, g_buffer, 3);
    OP(BRAV_LoginNyUser, BoolResult, "account", "secret");
    OP(BRAV_GetNyDevList, BoolResult, "0", 0, 100, g_buffer, &g_outValue);
    OP(BRAV_Importend, BoolResult);
    OP(BRAV_LoginAliUser, BoolResult, "account", "secret", g_buffer);
    OP(BRAV_GetAliDeviceList, IntResult, g_buffer);
}
#undef OP

// The value expected when there is nothing to call: 0, false, or an invalid QVariant for an
// operation without a result.
QVariant DefaultResult(int kind)
{
    switch (kind) {
    case IntResult:
        return QVariant(0);
    case BoolResult:
        return QVariant(false);
    default:
        return QVariant();
    }
}

// Gives null when the library does not load. The caller owns the result and normally moves it into
// a CNetSdkApi.
std::unique_ptr<QLibrary> LoadFake(const QString& variant)
{
    auto library = std::make_unique<QLibrary>(FakeNetSdkControl::BuildFolder() + QLatin1Char('/') +
                                              FakeNetSdkControl::FileName(variant));
    return library->load() ? std::move(library) : nullptr;
}

// Asks the built library itself, so the data rows follow its real symbols instead of a list kept
// by hand. QLibrary::resolve loads the file when needed, and a file that cannot be loaded counts
// as exporting nothing.
bool Exports(const QString& variant, const QString& name)
{
    QLibrary library(FakeNetSdkControl::BuildFolder() + QLatin1Char('/') + FakeNetSdkControl::FileName(variant));
    return library.resolve(name.toLatin1().constData()) != nullptr;
}

} // namespace

// Lets QTest store the std::function in a data column and QFETCH hand it back.
Q_DECLARE_METATYPE(Operation)

class tst_NetSdkApi : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void nullModuleGivesDefaultsSilently_data();
    void nullModuleGivesDefaultsSilently();
    void missingExportGivesDefaultSilently_data();
    void missingExportGivesDefaultSilently();
    void presentExportIsCalledOnce_data();
    void presentExportIsCalledOnce();

    void constructionInitialisesWithFactoryAndP2PSettings();
    void libraryWithoutInitStillGetsBinder();
    void missingZqGerDevStateAffectsOnlyItself();
    void exportsAreLookedUpOnEveryCall();
    void resultsConvertedToCallersTypes_data();
    void resultsConvertedToCallersTypes();
    void outValuesAndCallbacksPassThrough();
    void loginBeyondWhatTheClientHoldsIsRefused_data();
    void loginBeyondWhatTheClientHoldsIsRefused();
    void wideTimesPassUnchanged();
    void callsFromManyThreadsAtOnce();

private:
    SdkFolderFixture m_fixture;
    FakeNetSdkControl m_control;
};

// Prepares what all the tests share: the P2P settings that a new binder is expected to pass on to
// BRAV_InitP2PServerAddress, the global context for that installation, and the control attached to
// the full fake. As the fakes share one log, this control also sees the calls made to the bare
// variant.
void tst_NetSdkApi::initTestCase()
{
    // The password is stored encoded, while the log of a constructed binder is expected to show
    // the plain "p2p-secret".
    m_fixture.WriteConfig("[tarko]\nServerIP=127.0.0.1\nServerPort=6000\nLoginName=p2p-user\nLoginPwd=" +
                          EncodeStoredSecret(QStringLiteral("p2p-secret")).toUtf8() + "\ntype=3\n");
    CGlobalContext::CreateInstance(m_fixture.ProgramFolder());
    QVERIFY(
        m_control.Attach(FakeNetSdkControl::BuildFolder() + QLatin1Char('/') + FakeNetSdkControl::FileName("full")));
}

// QTest runs this before each test function and each data row, so no scripted result or log line
// carries over from one to the next.
void tst_NetSdkApi::init()
{
    m_control.Reset();
}

void tst_NetSdkApi::nullModuleGivesDefaultsSilently_data()
{
    AddOperationRows([](const QString&) { return true; });
}

// Without a library even the int operations must write no trace. That tells a default 0 from a 0
// returned by an export, which does write "--------0".
void tst_NetSdkApi::nullModuleGivesDefaultsSilently()
{
    QFETCH(Operation, operation);
    QFETCH(int, kind);
    CNetSdkApi api(0, nullptr);
    QVariant result;
    const QByteArray written = MessageCapture::WrittenBy([&] { result = operation(api); });
    QCOMPARE(result, DefaultResult(kind));
    QCOMPARE(written, QByteArray());
    QVERIFY(!api.HasModule());
}

void tst_NetSdkApi::missingExportGivesDefaultSilently_data()
{
    // Besides the two exports that only the bare variant lacks, this selects the operations that
    // neither fake implements, such as Brav_StartTalk.
    AddOperationRows([](const QString& name) { return !Exports("bare", name); });
}

void tst_NetSdkApi::missingExportGivesDefaultSilently()
{
    QFETCH(QString, name);
    QFETCH(Operation, operation);
    QFETCH(int, kind);
    CNetSdkApi api(0, LoadFake("bare"));
    QVERIFY(api.HasModule());
    // Constructing the binder already logs its BRAV_InitP2PServerAddress call; clearing that lets
    // the empty log below speak for the operation alone.
    m_control.Reset();
    // Scripting 1 makes the default recognisable: an answer taken from the shared results would
    // not be 0 or false.
    m_control.SetResult(name.toLatin1().constData(), 1);
    QVariant result;
    const QByteArray written = MessageCapture::WrittenBy([&] { result = operation(api); });
    QCOMPARE(result, DefaultResult(kind));
    QCOMPARE(written, QByteArray());
    QCOMPARE(m_control.Log(), QStringList());
}

void tst_NetSdkApi::presentExportIsCalledOnce_data()
{
    // The fakes implement a subset of the operations, so only exports found in the full variant
    // get a row.
    AddOperationRows([](const QString& name) { return Exports("full", name); });
}

void tst_NetSdkApi::presentExportIsCalledOnce()
{
    QFETCH(QString, name);
    QFETCH(Operation, operation);
    QFETCH(int, kind);
    CNetSdkApi api(0, LoadFake("full"));
    m_control.Reset();
    // One number serves every kind: an int operation returns 1 and traces "--------1", a bool
    // operation returns true without a trace, and a void one returns an invalid QVariant.
    m_control.SetResult(name.toLatin1().constData(), 1);
    QVariant result;
    // Catches descriptor 1 while MessageCapture catches the messages, so the test can demand the
    // trace in the one and nothing in the other.
    StdoutCapture terminal;
    const QByteArray written = MessageCapture::WrittenBy([&] { result = operation(api); });
    QCOMPARE(terminal.Take(), QByteArray());
    const QStringList log = m_control.Log();
    // Exactly one line also rules out a second export being called along the way, such as a logout
    // after the login.
    QCOMPARE(log.size(), 1);
    // The opening parenthesis ends the name, so a longer export name that starts the same way
    // would not match.
    QVERIFY2(log.first().startsWith(QStringLiteral("full:") + name + QLatin1Char('(')), qPrintable(log.first()));
    switch (kind) {
    case IntResult:
        QCOMPARE(result, QVariant(1));
        QCOMPARE(written, QByteArray("--------1\n"));
        break;
    case BoolResult:
        QCOMPARE(result, QVariant(true));
        QCOMPARE(written, QByteArray());
        break;
    default:
        QCOMPARE(result, QVariant());
        QCOMPARE(written, QByteArray());
    }
}

void tst_NetSdkApi::constructionInitialisesWithFactoryAndP2PSettings()
{
    // The log is not cleared after construction because the constructor's own calls are the
    // subject: first the init with the factory id, then the P2P settings. Brav_InitSDK is
    // unscripted and answers false here, yet the binder is expected to count as initialised.
    CNetSdkApi api(4, LoadFake("full"));
    QVERIFY(api.IsInitialised());
    QCOMPARE(api.GetFactoryId(), 4);
    QCOMPARE(m_control.Log(),
             QStringList({QStringLiteral("full:Brav_InitSDK(4)"),
                          QStringLiteral("full:BRAV_InitP2PServerAddress(127.0.0.1,6000,p2p-user,p2p-secret,3)")}));
}

// The bare variant has no Brav_InitSDK, so the log must start with the P2P call. The login
// afterwards shows that the remaining exports still work through this binder.
void tst_NetSdkApi::libraryWithoutInitStillGetsBinder()
{
    CNetSdkApi api(2, LoadFake("bare"));
    QVERIFY(api.IsInitialised());
    QVERIFY(api.HasModule());
    m_control.SetResult("Brav_LoginDevice", 17);
    QCOMPARE(api.Brav_LoginDevice("127.0.0.1", 8000, "admin", "pw", &g_loginInfo, &g_outValue, 0), 17);
    QCOMPARE(m_control.Log(),
             QStringList({QStringLiteral("bare:BRAV_InitP2PServerAddress(127.0.0.1,6000,p2p-user,p2p-secret,3)"),
                          QStringLiteral("bare:Brav_LoginDevice(127.0.0.1,8000,admin,pw,0)")}));
}

// Both variants read the same scripted -1. The bare binder must still give 0, because it finds no
// export to call, while the full one gives -1; BRAV_GetDeviceList works on the bare binder all the
// same.
void tst_NetSdkApi::missingZqGerDevStateAffectsOnlyItself()
{
    CNetSdkApi bare(0, LoadFake("bare"));
    m_control.SetResult("BRAV_ZQ_GerDevState", -1);
    m_control.SetResult("BRAV_GetDeviceList", 40);
    QCOMPARE(bare.BRAV_ZQ_GerDevState(g_buffer, 3), 0);
    QCOMPARE(bare.BRAV_GetDeviceList(g_buffer, 0, 40), 40);

    CNetSdkApi full(0, LoadFake("full"));
    QCOMPARE(full.BRAV_ZQ_GerDevState(g_buffer, 3), -1);
}

// The module is swapped under the binder: the next call goes to the library loaded now.
void tst_NetSdkApi::exportsAreLookedUpOnEveryCall()
{
    std::unique_ptr<QLibrary> owned = LoadFake("full");
    // Kept before the move because the binder owns the library afterwards; the pointer stays
    // usable while api lives.
    QLibrary* module = owned.get();
    CNetSdkApi api(0, std::move(owned));
    m_control.Reset();
    api.Brav_Logout(1);
    // A function pointer remembered from the first call would at best log "full:Brav_Logout(2)".
    // The "bare:" prefix expected below can come only from a new lookup.
    module->unload();
    module->setFileName(FakeNetSdkControl::BuildFolder() + QLatin1Char('/') + FakeNetSdkControl::FileName("bare"));
    QVERIFY(module->load());
    api.Brav_Logout(2);
    QCOMPARE(m_control.Log(),
             QStringList({QStringLiteral("full:Brav_Logout(1)"), QStringLiteral("bare:Brav_Logout(2)")}));
}

// Each row scripts the number the fake starts from and gives both the converted value and the
// trace expected from the binder. Two conversions can take part: the fake's to its export type,
// then the binder's to the type its caller sees.
void tst_NetSdkApi::resultsConvertedToCallersTypes_data()
{
    QTest::addColumn<QByteArray>("exportName");
    QTest::addColumn<int>("scripted");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QByteArray>("written");
    const Operation stopTalk = [](CNetSdkApi& api) { return QVariant(api.Brav_StopTalk(11, 0)); };
    const Operation stopRealPlay = [](CNetSdkApi& api) { return QVariant(api.Brav_StopRealPlay(9, 5, 0)); };
    const Operation loginUser = [](CNetSdkApi& api) { return QVariant(api.BRAV_LoginUser("a", "b", g_buffer)); };
    const Operation sendTalk = [](CNetSdkApi& api) { return QVariant(api.Brav_SendTalkData(11, "ab", 2)); };
    const Operation login = [](CNetSdkApi& api) {
        return QVariant(api.Brav_LoginDevice("127.0.0.1", 1, "u", "p", &g_loginInfo, &g_outValue, 0));
    };
    // An int whose low byte is zero still means true.
    QTest::newRow("int export as bool: 256")
        << QByteArray("Brav_StopTalk") << 256 << stopTalk << QVariant(true) << QByteArray();
    QTest::newRow("int export as bool: 0")
        << QByteArray("Brav_StopTalk") << 0 << stopTalk << QVariant(false) << QByteArray();
    // Any non-zero int means true, negative ones included.
    QTest::newRow("int export as bool: -1")
        << QByteArray("BRAV_LoginUser") << -1 << loginUser << QVariant(true) << QByteArray();
    // The fake's bool export turns 7 into true, so the binder returns and traces 1, not 7.
    QTest::newRow("bool export as int: true")
        << QByteArray("Brav_StopRealPlay") << 7 << stopRealPlay << QVariant(1) << QByteArray("--------1\n");
    QTest::newRow("bool export as int: false")
        << QByteArray("Brav_SendTalkData") << 0 << sendTalk << QVariant(0) << QByteArray("--------0\n");
    // The trace has nine dashes: eight from the format and one as the minus sign of -11301.
    QTest::newRow("negative int") << QByteArray("Brav_LoginDevice") << -11301 << login << QVariant(-11301)
                                  << QByteArray("---------11301\n");
}

void tst_NetSdkApi::resultsConvertedToCallersTypes()
{
    QFETCH(QByteArray, exportName);
    QFETCH(int, scripted);
    QFETCH(Operation, operation);
    QFETCH(QVariant, expected);
    QFETCH(QByteArray, written);
    CNetSdkApi api(0, LoadFake("full"));
    m_control.SetResult(exportName.constData(), scripted);
    QVariant result;
    const QByteArray output = MessageCapture::WrittenBy([&] { result = operation(api); });
    QCOMPARE(result, expected);
    QCOMPARE(output, written);
}

// Checks that values written through pointers reach the caller's own variables, and that a
// callback runs with the user pointer it was registered with.
void tst_NetSdkApi::outValuesAndCallbacksPassThrough()
{
    CNetSdkApi api(0, LoadFake("full"));
    // A login of 0 still has to bring back the error code and the channel count.
    m_control.SetResult("Brav_LoginDevice", 0);
    m_control.SetResult("Brav_LoginDevice.error", -11305);
    m_control.SetResult("Brav_LoginDevice.channels", 16);
    DEVLOGININFO info{};
    int error = 0;
    QCOMPARE(api.Brav_LoginDevice("127.0.0.1", 8000, "admin", "pw", &info, &error, 1), 0);
    QCOMPARE(error, -11305);
    QCOMPARE(info.nTotalChannel, 16);

    // The starting values differ from the expected 31 and 1, so the comparisons below fail if the
    // callback never ran.
    struct Delivered
    {
        int handle = 0;
        int type = -1;
        QByteArray data;
    } delivered;
    // It captures nothing, which lets it convert to a plain function pointer; the target therefore
    // arrives through the user argument.
    const BravRealDataCallback onData = [](int handle, int type, const unsigned char* buffer, int length, void* user) {
        auto* target = static_cast<Delivered*>(user);
        target->handle = handle;
        target->type = type;
        target->data = QByteArray(reinterpret_cast<const char*>(buffer), length);
        return 0;
    };
    m_control.SetResult("Brav_StartRealPlay", 31);
    error = -1;
    QCOMPARE(api.Brav_StartRealPlay(5, 2, 1, 0, onData, &delivered, &error), 31);
    QCOMPARE(delivered.handle, 31);
    QCOMPARE(delivered.type, 1);
    QCOMPARE(delivered.data, QByteArray("NYFR"));

    m_control.SetResult("BRAV_GetNyDevList", 1);
    m_control.SetResult("BRAV_GetNyDevList.count", 12);
    int count = 0;
    QVERIFY(api.BRAV_GetNyDevList("0", 0, 100, g_buffer, &count));
    QCOMPARE(count, 12);
    // Looks for the line anywhere, since the log also holds the calls from construction, login and
    // the device list.
    QVERIFY(m_control.Log().contains(QStringLiteral("full:Brav_StartRealPlay(5,2,1,0)")));
}

// Times after 2038 reach the SDK whole.
void tst_NetSdkApi::loginBeyondWhatTheClientHoldsIsRefused_data()
{
    // The reply's counts: video channels, alarm inputs, alarm outputs, talk channels.
    QTest::addColumn<QList<int>>("reply");
    // Refused rows leave "kept" empty, because the test then compares against the values it put
    // into the record beforehand.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QList<int>>("kept"); // what the caller's record holds after a login
    // 64 is the highest channel count accepted; the next row shows that one more refuses the login
    // instead of being cut to 64.
    QTest::newRow("64 channels") << QList<int>{64, 0, 0, 0} << false << QList<int>{64, 0, 0, 0};
    QTest::newRow("65 channels") << QList<int>{65, 0, 0, 0} << true << QList<int>{};
    QTest::newRow("2147483647 channels") << QList<int>{2147483647, 0, 0, 0} << true << QList<int>{};
    QTest::newRow("-5 channels") << QList<int>{-5, 0, 0, 0} << true << QList<int>{};
    // Exactly at the three port limits of 32, 256 and 256, so nothing is reduced and no warning is
    // expected.
    QTest::newRow("32 alarm inputs, 256 outputs, 256 talk channels")
        << QList<int>{16, 32, 256, 256} << false << QList<int>{16, 32, 256, 256};
    // Only the count above its limit changes: 128 inputs become 32, while 4 outputs and 1 talk
    // channel stay.
    QTest::newRow("128 alarm inputs") << QList<int>{16, 128, 4, 1} << false << QList<int>{16, 32, 4, 1};
    QTest::newRow("2147483647 of each port")
        << QList<int>{8, 2147483647, 2147483647, 2147483647} << false << QList<int>{8, 32, 256, 256};
    // A negative port count refuses the whole login; it is not raised to 0.
    QTest::newRow("-1 alarm inputs") << QList<int>{4, -1, 0, 0} << true << QList<int>{};
    QTest::newRow("-1 alarm outputs") << QList<int>{4, 0, -1, 0} << true << QList<int>{};
    QTest::newRow("-1 talk channels") << QList<int>{4, 0, 0, -1} << true << QList<int>{};
}

// Whatever network SDK the device comes through: a refused login is closed again and nothing of
// the reply reaches the caller; more alarm inputs, outputs or talk channels than the client
// follows are held to those, with a warning, and the device stays logged in.
void tst_NetSdkApi::loginBeyondWhatTheClientHoldsIsRefused()
{
    QFETCH(QList<int>, reply);
    QFETCH(bool, refused);
    QFETCH(QList<int>, kept);
    CNetSdkApi api(0, LoadFake("full"));
    m_control.Reset();
    // The fake grants handle 7 in every row, so a refusal can come only from the binder, and 7 is
    // the handle it then has to log out.
    m_control.SetResult("Brav_LoginDevice", 7);
    m_control.SetResult("Brav_LoginDevice.error", 1);
    m_control.SetResult("Brav_LoginDevice.channels", reply[0]);
    m_control.SetResult("Brav_LoginDevice.alarmInputs", reply[1]);
    m_control.SetResult("Brav_LoginDevice.alarmOutputs", reply[2]);
    m_control.SetResult("Brav_LoginDevice.talkChannels", reply[3]);
    DEVLOGININFO info{};
    // Recognisable contents that must survive a refused login: the record then still reads 4, 2,
    // 0, 0.
    info.nTotalChannel = 4;
    info.nAlarmChannel = 2;
    // Must be announced before the login, and QTest fails the row if the message does not arrive.
    // With 128 inputs, 4 outputs and 1 talk channel, the warning has to name 128, 4 and 1 as
    // reported and 32, 4 and 1 as followed.
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Login to 127.0.0.1 refused")));
    else if (kept != reply)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^Device 127.0.0.1 reports %1 alarm inputs, %2 alarm "
                                                               "outputs and %3 talk channels; the client follows "
                                                               "%4, %5 and %6 of them$")
                                                    .arg(reply[1])
                                                    .arg(reply[2])
                                                    .arg(reply[3])
                                                    .arg(kept[1])
                                                    .arg(kept[2])
                                                    .arg(kept[3])));
    int error = 0;
    QCOMPARE(api.Brav_LoginDevice("127.0.0.1", 8000, "admin", "pw", &info, &error, 0), refused ? 0 : 7);
    // A refusal replaces the SDK's own error value, scripted as 1, with the binder's code.
    QCOMPARE(error, refused ? CNetSdkApi::kLoginCountsOutOfRange : 1);
    const QList<int> held{info.nTotalChannel, info.nAlarmChannel, info.nAlarmOutChannel, info.nTalkChannel};
    QCOMPARE(held, refused ? (QList<int>{4, 2, 0, 0}) : kept);
    // Checks both directions: the logout has to appear after a refusal and must be absent after an
    // accepted login.
    QCOMPARE(m_control.Log().contains(QStringLiteral("full:Brav_Logout(7)")), refused);
}

void tst_NetSdkApi::wideTimesPassUnchanged()
{
    CNetSdkApi api(0, LoadFake("full"));
    m_control.Reset();
    // Above 2147483647, the largest signed 32-bit value; narrowed to 32 bits it would arrive as
    // -192522496.
    const time_t start = 4102444800;
    int marker = 0;
    // The address of marker merely stands for a non-null callback and user; the fake calls neither
    // and logs them as "first" and "user".
    api.Brav_PlaybackByTime(5, 3, start, start + 60, &marker, nullptr, &marker, 7, 2);
    QCOMPARE(m_control.Log(),
             QStringList(QStringLiteral("full:Brav_PlaybackByTime(5,3,4102444800,4102444860,first,null,user,7,2)")));
}

// Four threads share one binder, each making 200 pairs of calls. That has to give 800 successes,
// 1600 log lines and 800 trace lines, since the bool call of each pair writes no trace.
void tst_NetSdkApi::callsFromManyThreadsAtOnce()
{
    CNetSdkApi api(0, LoadFake("full"));
    m_control.Reset();
    m_control.SetResult("Brav_GetDevConfig", 1);
    m_control.SetResult("BRAV_GetDeviceList", 3);
    constexpr int kThreads = 4;
    constexpr int kCallsPerThread = 200;
    std::atomic<int> succeeded{0};
    const QByteArray written = MessageCapture::WrittenBy([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < kCallsPerThread; ++i) {
                    // The fake writes an int into this buffer; each call has its own, so the
                    // threads share no output memory.
                    char output[8] = {};
                    if (api.Brav_GetDevConfig(t, 1, -1, nullptr, output, 1000, 0, false) &&
                        api.BRAV_GetDeviceList(nullptr, i, 40) == 3)
                        ++succeeded;
                }
            });
        // Joining inside the captured call makes sure that every trace line is written before the
        // capture ends.
        for (std::thread& thread : threads)
            thread.join();
    });
    QCOMPARE(succeeded.load(), kThreads * kCallsPerThread);
    QCOMPARE(m_control.Log().size(), 2 * kThreads * kCallsPerThread);
    // An exact match also demands whole lines: traces from different threads must not mix within a
    // line.
    QCOMPARE(written, QByteArray("--------3\n").repeated(kThreads * kCallsPerThread));
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_NetSdkApi)
#include "tst_netsdkapi.moc"
