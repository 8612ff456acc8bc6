// The SDK manager: loading the libraries SDKInfo.xml names from the SDK folder only, binders by
// factory id, the decode table, walks, re-reading after a move, and the end of the process.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CNetSdkApi.h"
#include "CPlaySdkApi.h"
#include "CSdkManager.h"
#include "FakeNetSdkControl.h"
#include "OfferedSdkFactories.h"
#include "SdkFolderFixture.h"

#include <QtTest>

#include <dlfcn.h>
#include <thread>

namespace {

// Each chained arg call fills the lowest marker still open, so the calls have to stay in the order
// of %1 to %4.
QByteArray NetEntry(const QString& path, int fac, int decode, const char* info)
{
    return QStringLiteral("<NetSDKName path=\"%1\" fac=\"%2\" Dirpath=\".\" Info=\"%3\" decode=\"%4\"/>")
        .arg(path)
        .arg(fac)
        .arg(QLatin1String(info))
        .arg(decode)
        .toUtf8();
}

QByteArray PlayEntry(const QString& path, int fac)
{
    return QStringLiteral("<PlaySDKName path=\"%1\" fac=\"%2\" Dirpath=\".\"/>").arg(path).arg(fac).toUtf8();
}

// The counts become the Number attributes. They must cover the entries passed, because reading
// stops after that many.
QByteArray Description(int netCount, const QByteArray& net, int playCount, const QByteArray& play)
{
    return "<NetSDK><Total Number=\"" + QByteArray::number(netCount) + "\">" + net + "</Total></NetSDK>" +
           "<PlaySDK><Total Number=\"" + QByteArray::number(playCount) + "\">" + play + "</Total></PlaySDK>";
}

// Follows a walk until it gives null and notes the factory id of each binder. Callers name Binder
// explicitly, because it cannot be deduced from a lambda passed for a std::function.
template <typename Binder>
QList<int> FactoryIds(Binder* first, const std::function<Binder*()>& next)
{
    QList<int> ids;
    for (Binder* binder = first; binder; binder = next())
        ids << binder->GetFactoryId();
    return ids;
}

// FirstNetSdk sets the calling thread's walk back to its start, and it is evaluated before the
// first call of next.
QList<int> NetWalk(CSdkManager& manager)
{
    return FactoryIds<CNetSdkApi>(manager.FirstNetSdk(), [&] { return manager.NextNetSdk(); });
}

QList<int> PlayWalk(CSdkManager& manager)
{
    return FactoryIds<CPlaySdkApi>(manager.FirstPlaySdk(), [&] { return manager.NextPlaySdk(); });
}

// Uses dladdr to find the shared object that contains the address and returns that file's folder.
// The result is empty for a null address or one that belongs to no loaded object.
QString FolderOfLoadedObject(const void* address)
{
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

// The cases build on each other through m_manager, and Qt Test runs them in the order they are
// declared here: the first needs a manager before Init, and the later ones use the binders that
// Init has made. Moving a slot changes what it finds.
class tst_SdkManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void beforeInitNothingIsBound();
    void initLoadsNamedLibrariesFromSdkFolder();
    void decodeFactories_data();
    void decodeFactories();
    void walksInFactoryOrderPerThread();
    void secondInitLoadsOnlyNewLibraries();
    void movedProgramFolderRereadsDescription();
    void processEndUnInitialisesFactoryZeroOnly();
    void clientEndingStopsPlaySdkCapture();
    void demoDescriptionWithoutNetworkLibrary();
    void processWideManagerWithoutSdkFolder();

private:
    SdkFolderFixture m_fixture;
    FakeNetSdkControl m_control;
    std::unique_ptr<CSdkManager> m_manager;
};

void tst_SdkManager::initTestCase()
{
    CGlobalContext::CreateInstance(m_fixture.ProgramFolder());
    QVERIFY(m_fixture.InstallFakeNetSdk("full", "libNet0.so"));
    QVERIFY(m_fixture.InstallFakeNetSdk("bare", "libNet2.so"));
    QVERIFY(m_fixture.InstallPlaySdk("libNyPlaySDK.so"));
    QVERIFY(m_fixture.InstallPlaySdk("libPlay3.so"));
    // Names a library that exists, so leaving it unbound is due to the absolute path and not to a
    // missing file.
    const QString absolute = m_fixture.SdkFolder() + QStringLiteral("/libNet0.so");
    // Of the five network entries two can be loaded, one names a missing file and two have paths
    // that leave the SDK folder or are absolute. Of the three play entries the last has no file.
    m_fixture.WriteSdkInfo(
        Description(5,
                    NetEntry("libNet0.so", 0, 3, "Zero") + NetEntry("libNet2.so", 2, 0, "Two") +
                        NetEntry("libMissing.so", 5, 4, "Missing") + NetEntry("../SDK/libNet0.so", 6, 3, "Parent") +
                        NetEntry(absolute, 7, 3, "Absolute"),
                    3, PlayEntry("libNyPlaySDK.so", 0) + PlayEntry("libPlay3.so", 3) + PlayEntry("libNothing.so", 4)));
    // The fixture's copy is the first fake this process loads, so its log library is the one
    // beside it.
    QVERIFY(m_control.Attach(m_fixture.SdkFolder() + QStringLiteral("/libNet0.so")));
    // Has to come before the manager is made, because its constructor already reads the
    // description and offers the factories.
    CDataCenter::ReleaseInstance();
    const QString programFolder = m_fixture.ProgramFolder();
    // The manager gets a function and not a fixed path, so it can ask for the program folder again
    // at a later Init.
    m_manager = std::make_unique<CSdkManager>([programFolder] { return programFolder; });
}

void tst_SdkManager::init()
{
    // Empties the call log, so each case sees just the library calls it causes itself.
    m_control.Reset();
}

// Reading the description and loading the libraries are separate steps. Before Init all five
// factories are already offered, even those whose library can never be bound, but there is no
// binder and the decode factory of 0 is still -1 although its entry says 3.
void tst_SdkManager::beforeInitNothingIsBound()
{
    QCOMPARE(m_manager->GetNetSdk(0), nullptr);
    QCOMPARE(m_manager->GetPlaySdk(0), nullptr);
    QCOMPARE(m_manager->GetNetSdkCount(), 0);
    QCOMPARE(m_manager->GetDecodeFactory(0), -1);
    QCOMPARE(m_manager->FirstNetSdk(), nullptr);
    QCOMPARE(m_manager->FirstPlaySdk(), nullptr);
    QCOMPARE(OfferedSdkFactories(), QStringList({"0:Zero", "2:Two", "5:Missing", "6:Parent", "7:Absolute"}));
}

void tst_SdkManager::initLoadsNamedLibrariesFromSdkFolder()
{
    // Loading must leave the working folder of the process as it was.
    const QString workingFolder = QDir::currentPath();
    m_manager->Init();
    QCOMPARE(QDir::currentPath(), workingFolder);

    QCOMPARE(m_manager->GetNetSdkCount(), 2);
    for (int fac : {0, 2}) {
        CNetSdkApi* binder = m_manager->GetNetSdk(fac);
        QVERIFY(binder);
        QVERIFY(binder->HasModule());
        QVERIFY(binder->IsInitialised());
        QCOMPARE(binder->GetFactoryId(), fac);
    }
    // Missing, and refused because the path leaves the SDK folder.
    for (int fac : {1, 5, 6, 7})
        QCOMPARE(m_manager->GetNetSdk(fac), nullptr);
    QVERIFY(m_manager->GetPlaySdk(0) && m_manager->GetPlaySdk(0)->HasModule());
    QVERIFY(m_manager->GetPlaySdk(3));
    QCOMPARE(m_manager->GetPlaySdk(4), nullptr);

    const QStringList log = m_control.Log();
    // Both network binders count as initialised, but the log holds a single Brav_InitSDK call,
    // made by the full fake.
    QCOMPARE(log.filter(QStringLiteral("Brav_InitSDK")), QStringList("full:Brav_InitSDK(0)"));
    QCOMPARE(log.filter(QStringLiteral("BRAV_InitP2PServerAddress")).size(), 2);

    // The fake's own dependency was found beside it through its RUNPATH.
    QLibrary loaded(m_fixture.SdkFolder() + QStringLiteral("/libNet0.so"));
    // The function is resolved through libNet0.so but lives in the log library it depends on, so
    // its address tells from which folder that dependency was loaded. The canonical path removes
    // symbolic links from the comparison.
    QCOMPARE(FolderOfLoadedObject(reinterpret_cast<const void*>(loaded.resolve("FakeNetSdk_CallLog"))),
             QFileInfo(m_fixture.SdkFolder()).canonicalFilePath());
}

void tst_SdkManager::walksInFactoryOrderPerThread()
{
    QCOMPARE(NetWalk(*m_manager), QList<int>({0, 2}));
    QCOMPARE(PlayWalk(*m_manager), QList<int>({0, 3}));

    // A walk on another thread in the middle of this one leaves it where it stands.
    QCOMPARE(m_manager->FirstNetSdk()->GetFactoryId(), 0);
    QList<int> otherWalk;
    std::thread other([&] { otherWalk = NetWalk(*m_manager); });
    // Joining first means that otherWalk is complete and can be read without a lock.
    other.join();
    QCOMPARE(otherWalk, QList<int>({0, 2}));
    // This thread's walk goes on after factory 0 as if the other walk had not happened, and then
    // ends with null.
    QCOMPARE(m_manager->NextNetSdk()->GetFactoryId(), 2);
    QCOMPARE(m_manager->NextNetSdk(), nullptr);
}

void tst_SdkManager::secondInitLoadsOnlyNewLibraries()
{
    CNetSdkApi* before = m_manager->GetNetSdk(0);
    m_manager->Init();
    // The same pointer means that the binder was kept, so pointers handed out earlier stay valid
    // over a second Init. The empty log shows that the library was not initialised again.
    QCOMPARE(m_manager->GetNetSdk(0), before);
    QCOMPARE(m_control.Log(), QStringList());
}

void tst_SdkManager::decodeFactories_data()
{
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("decode");
    QTest::newRow("loaded") << 0 << 3;
    // 0 is a real play SDK id. A factory without an entry gives -1, so the two must not be
    // confused.
    QTest::newRow("loaded, decoded by play SDK 0") << 2 << 0;
    // An entry whose library did not load still names its play SDK.
    QTest::newRow("library missing") << 5 << 4;
    QTest::newRow("library refused") << 6 << 3;
    QTest::newRow("no entry") << 1 << -1;
    // The table covers factories 0 to 9, so 10 and -1 fall outside it on either side.
    QTest::newRow("above the table") << 10 << -1;
    QTest::newRow("below the table") << -1 << -1;
}

void tst_SdkManager::decodeFactories()
{
    QFETCH(int, fac);
    QFETCH(int, decode);
    QCOMPARE(m_manager->GetDecodeFactory(fac), decode);
}

void tst_SdkManager::movedProgramFolderRereadsDescription()
{
    SdkFolderFixture moved;
    QVERIFY(moved.InstallFakeNetSdk("bare", "libOther.so"));
    moved.WriteSdkInfo(Description(1, NetEntry("libOther.so", 4, 9, "Other"), 0, QByteArray()));

    QString programFolder = m_fixture.ProgramFolder();
    // The lambda holds programFolder by reference, so assigning to the variable afterwards is what
    // moves the folder. The constructor has read the first description by then, and Init finds the
    // new one.
    CSdkManager manager([&programFolder] { return programFolder; });
    programFolder = moved.ProgramFolder();
    manager.Init();

    QCOMPARE(manager.SdkDir(), moved.SdkFolder());
    QCOMPARE(NetWalk(manager), QList<int>({4}));
    QCOMPARE(manager.GetDecodeFactory(4), 9);
    // The network table was started afresh, so factory 0 of the first description no longer has a
    // decode entry.
    QCOMPARE(manager.GetDecodeFactory(0), -1);
    // Play entries of the first reading stay, but are looked for in the new SDK folder only.
    QCOMPARE(manager.PlaySdkInfos().keys(), QList<int>({0, 3, 4}));
    // The three entries are still known, but none of their files is in the new folder, so no play
    // binder is made.
    QCOMPARE(PlayWalk(manager), QList<int>());
}

void tst_SdkManager::processEndUnInitialisesFactoryZeroOnly()
{
    m_manager->UnInitAtProcessEnd();
    // Factory 2 is bound as well, yet the log holds no call from it.
    QCOMPARE(m_control.Log(), QStringList("full:Brav_UnInitSDK()"));
}

void tst_SdkManager::clientEndingStopsPlaySdkCapture()
{
    // Opening a capture needs an audio server, so the case is skipped unless the variable names
    // one.
    if (qEnvironmentVariableIsEmpty("WELO_TEST_PULSE_SERVER"))
        QSKIP("no test audio server (scripts/run-tests.sh starts one)");
    m_manager->Init();
    CPlaySdkApi* const playSdk = m_manager->GetPlaySdk(0);
    QVERIFY(playSdk);
    // Captures nothing, so it converts to the plain function pointer that the binder expects.
    auto ignore = [](const char*, int, void*) { return 0; };
    QVERIFY(playSdk->PlayApi_OpenAudioRecord(ignore, 16, 8000, 320, 0, nullptr));
    // Closes the capture opened above without a call of PlayApi_CloseAudioRecord by its owner.
    m_manager->StopPlaySdkAudio();
    QVERIFY(!playSdk->PlayApi_CloseAudioRecord());                                // already closed
    QVERIFY(playSdk->PlayApi_OpenAudioRecord(ignore, 16, 8000, 320, 0, nullptr)); // the one capture is free
    QVERIFY(playSdk->PlayApi_CloseAudioRecord());
}

// The run tree's description names NySDK and the play SDK; without the network library only
// the play SDK is bound, and devices of factory 0 still know their play SDK.
void tst_SdkManager::demoDescriptionWithoutNetworkLibrary()
{
    const QString runTreeSdk = qEnvironmentVariable("WELO_DIST_DIR") + QStringLiteral("/bin/SDK");
    QFile description(runTreeSdk + QStringLiteral("/SDKInfo.xml"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    SdkFolderFixture demo;
    // The real description goes into a folder that gets the play library but no libNySDK.so.
    demo.WriteSdkInfo(description.readAll());
    QVERIFY(demo.InstallPlaySdk("libNyPlaySDK.so"));

    // Clears the factories offered by the managers of earlier cases, so that the list compared
    // below comes from this description alone.
    CDataCenter::ReleaseInstance();
    const QString programFolder = demo.ProgramFolder();
    CSdkManager manager([programFolder] { return programFolder; });
    manager.Init();

    QCOMPARE(manager.NetSdkInfos().value(0).path, "libNySDK.so");
    QCOMPARE(manager.GetNetSdk(0), nullptr);
    // 0 is the play SDK named by the entry. Without an entry it would be -1.
    QCOMPARE(manager.GetDecodeFactory(0), 0);
    QVERIFY(manager.GetPlaySdk(0) && manager.GetPlaySdk(0)->HasModule());
    QCOMPARE(OfferedSdkFactories(), QStringList("0:Ny"));
    // Each play library the description names has to exist in the run tree itself, and the path is
    // printed when one does not.
    for (const PLAYSDKINFO& entry : manager.PlaySdkInfos())
        QVERIFY2(QFile::exists(runTreeSdk + QLatin1Char('/') + QString::fromUtf8(entry.path)), entry.path);
}

void tst_SdkManager::processWideManagerWithoutSdkFolder()
{
    CSdkManager* manager = CSdkManager::GetInstance();
    QCOMPARE(CSdkManager::GetInstance(), manager);
    // The process-wide instance takes the folder beside the running program, here the test's own
    // folder.
    QCOMPARE(manager->SdkDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/SDK"));
    manager->Init();
    CSdkManager::ReleaseInstance();
    // The same address comes back after the release, and the pointer taken before it is still used
    // below.
    QCOMPARE(CSdkManager::GetInstance(), manager);
    // Init without an SDK folder simply binds nothing: the count is 0, the walk is empty and the
    // decode factory is -1.
    QCOMPARE(manager->GetNetSdkCount(), 0);
    QCOMPARE(manager->FirstPlaySdk(), nullptr);
    QCOMPARE(manager->GetDecodeFactory(0), -1);
}

QTEST_GUILESS_MAIN(tst_SdkManager)
#include "tst_sdkmanager.moc"
