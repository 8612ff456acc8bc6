// The notices of files set aside at the start tell whether any device or setting could be kept.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "ConfigDefaults.h"
#include "ConfigFileRepair.h"
#include "FixtureTree.h"
#include "SetAsideNotices.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_setasidenotices {

namespace {

const QByteArray kWholeFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"3\"/>\n<OrgInfo><Org ID=\"0\" OrgID=\"0\" "
    "OrgName=\"Root\" OrgType=\"0\"/></OrgInfo>\n<DeviceInfo><Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"dvr\" "
    "Adress=\"10.0.0.1\" Port=\"80\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"4\" DigitChannel=\"0\" "
    "AlarmChannel=\"4\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/><Device ID=\"2\" bIp=\"0\"";

const char* const kDevicesKept = "Main.The devices and groups still readable in it are kept.";
const char* const kNoDevice = "Main.No device in it could be read: add the devices again.";

// A Config.ini as a set-up client leaves it.
const QByteArray kSettings = "[Login]\nFirst=false\nUser=admin\n[System]\nLanguage=English\nMaxtype=false\n"
                             "[Alarm]\nPopDialog=true\nPopEmap=true\nAlarm_Motion=Sound/motion.wav\n"
                             "[Logs]\nAlarmLogSaveTime=90\n";

QByteArray RandomBytes(int count)
{
    QRandomGenerator random(7);
    QByteArray bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// The notices of the repair in the shipped English texts, as start-up shows them once the language
// of the repaired Config.ini is read.
QStringList EnglishNotices(const FixtureTree& tree, const ConfigRepair& repair)
{
    const QString source = qEnvironmentVariable("WELO_SOURCE_DIR");
    QFile english(source + "/resources/Language/English.ini");
    if (source.isEmpty() || !english.open(QIODevice::ReadOnly))
        return {};
    tree.WriteFile(QStringLiteral("Language/English.ini"), english.readAll());
    CInitLanguage::ReleaseInstance();
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(tree.ProgramFolder());
    if (!language->Load(tree.OrgFolder() + QStringLiteral("/Config.ini")))
        return {};
    SetAsideFiles files;
    files.configs = {repair};
    const QStringList notices = SetAsideNoticeTexts(files);
    CInitLanguage::ReleaseInstance();
    return notices;
}

// A list as the notice shows it: after its lead, a line each.
QString Listed(const QString& lead, const QStringList& lines)
{
    return lead + QStringLiteral("\n\u2022 ") + lines.join(QStringLiteral("\n\u2022 ")) + '\n';
}

// The raw "Group/Key" names of the repair that its notice shows, the path set aside left out: the
// operator is to read the settings' names, not the file's.
QStringList RawNamesShown(const QString& notice, const ConfigRepair& repair)
{
    const QString sentences = QString(notice).remove(QDir::toNativeSeparators(repair.keptAs));
    QStringList shown;
    for (const QString& setting : repair.settingsReset + repair.settingsMaybeLost) {
        if (setting.contains('/') && sentences.contains(setting))
            shown << setting;
    }
    return shown;
}

} // namespace

class tst_SetAsideNotices : public QObject
{
    Q_OBJECT
private slots:
    void deviceFileNotice_data();
    void deviceFileNotice();
    void settingsFileNotice_data();
    void settingsFileNotice();
    void setUpFileDamaged_data();
    void setUpFileDamaged();
};

void tst_SetAsideNotices::deviceFileNotice_data()
{
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<QString>("saying"); // empty: no notice
    QTest::addColumn<QString>("notSaying");
    QTest::newRow("nothing readable") << QByteArray("\x01\x7f<<?\xfe no data file\x02")
                                      << TranslateKey(QLatin1String(kNoDevice))
                                      << TranslateKey(QLatin1String(kDevicesKept));
    QTest::newRow("a device still readable")
        << kWholeFile << TranslateKey(QLatin1String(kDevicesKept)) << TranslateKey(QLatin1String(kNoDevice));
    QTest::newRow("whole file") << kWholeFile + " Port=\"81\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"4\" "
                                                "DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/></DeviceInfo>\n"
                                << QString() << QString();
}

void tst_SetAsideNotices::deviceFileNotice()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(QString, saying);
    QFETCH(QString, notSaying);
    FixtureTree tree;
    tree.WriteConfig("[System]\nLanguage=English\n");
    tree.WriteFile(QStringLiteral("Organization/data.xml"), dataFile);
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();

    const QStringList notices = SetAsideNoticeTexts(DeviceStoreSetAside(*store));
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    if (saying.isEmpty()) {
        QCOMPARE(notices, QStringList());
        return;
    }
    QCOMPARE(notices.size(), 1);
    const QString& notice = notices.constFirst();
    QVERIFY2(notice.contains(saying), qPrintable(notice));
    QVERIFY2(!notice.contains(notSaying), qPrintable(notice));
}

// Every setting a client writes at its first run, and the site's own.
QByteArray WholeSettings()
{
    FixtureTree tree;
    tree.WriteConfig(kSettings);
    {
        CIniFile file(tree.OrgFolder() + QStringLiteral("/Config.ini"));
        AddMissingConfigDefaults(file);
        file.Sync();
    }
    return tree.ReadFile(QStringLiteral("Organization/Config.ini"));
}

// The settings of the sections a file cut at its end never reached, as the notice names them.
const QStringList kUnreachedSections = {
    "tarko/ServerIP", "tarko/ServerPort", "tarko/LoginName",      "tarko/LoginPwd", "tarko/type",
    "P2P/p2p",        "Cloud/DeviceUser", "Cloud/DevicePassword", "About/Name",     "About/Version",
    "About/RealseData", "About/Email",    "About/Home",           "About/Contact",  "Video/Renderer"};

void tst_SetAsideNotices::settingsFileNotice_data()
{
    QTest::addColumn<QByteArray>("configFile");
    QTest::addColumn<bool>("settingsKept");
    // The settings the notice names as back to their defaults.
    QTest::addColumn<QStringList>("named");
    // Those it names as maybe held by what could not be read.
    QTest::addColumn<QStringList>("maybeLost");
    // It says every setting was kept.
    QTest::addColumn<bool>("allKept");
    // How the notice lists them, a line a page of the settings dialog, one for Config.ini alone.
    QTest::addColumn<QStringList>("namedAs");
    QTest::addColumn<QStringList>("maybeLostAs");
    QTest::newRow("random bytes") << RandomBytes(4096) << false << QStringList() << QStringList() << false
                                  << QStringList() << QStringList();
    QTest::newRow("empty") << QByteArray() << false << QStringList() << QStringList() << false << QStringList()
                           << QStringList();
    QTest::newRow("cut inside the first value") << QByteArray("[Login]\nFirst=fal") << false << QStringList()
                                                << QStringList() << false << QStringList() << QStringList();
    const QByteArray whole = WholeSettings();
    QTest::newRow("cut inside a value")
        << whole + "[Site]\nName=Gate hou" << true << QStringList{"Site/Name"} << kUnreachedSections << false
        << QStringList{"Config.ini only: section Site, key Name"}
        << QStringList{"Config.ini only: the video renderer (section Video, key Renderer: auto, gpu or software), the "
                       "cloud and P2P kinds of device offered (section P2P, key p2p), the P2P server's address, port "
                       "and login (section tarko), the user name and password of devices taken in from a cloud "
                       "account (section Cloud), the texts of the About box (section About)"};
    const int days = whole.indexOf("AlarmLogSaveTime=90");
    QByteArray damagedValue = whole;
    damagedValue.replace("PopEmap=true", "PopEmap=tr\x01ue");
    QTest::newRow("a damaged value") << damagedValue << true << QStringList{"Alarm/PopEmap"} << QStringList() << false
                                     << QStringList{"Alarms: Show the e-map on alarm"} << QStringList();
    // Bytes that are no text on a line of their own, among the logs' settings: those it may have
    // been are named, the rest of the file being whole.
    QTest::newRow("a damaged line between the settings")
        << whole.left(days) + "\x01\x02\xff\n" + whole.mid(days) << true << QStringList()
        << QStringList{"Logs/DebugLines"} << false << QStringList()
        << QStringList{"Config.ini only: debug lines in the log (section Logs, key DebugLines)"};
    // Keys whose section is not known are named by the one setting of the client's each names.
    const int alarm = whole.indexOf("[Alarm]");
    QTest::newRow("a damaged section line")
        << whole.left(alarm) + "[Al\x01arm]" + whole.mid(alarm + 7) << true
        << QStringList{"Alarm/Alarm_Motion", "Alarm/PopDialog", "Alarm/PopEmap"} << QStringList() << false
        << QStringList{"Alarms: Show the alarm video window, Show the e-map on alarm, Sound file (wav) for Motion"}
        << QStringList();
}

// As start-up does it: the file is repaired before the language is read, the shipped English texts.
void tst_SetAsideNotices::settingsFileNotice()
{
    QFETCH(QByteArray, configFile);
    QFETCH(bool, settingsKept);
    QFETCH(QStringList, named);
    QFETCH(QStringList, maybeLost);
    QFETCH(bool, allKept);
    QFETCH(QStringList, namedAs);
    QFETCH(QStringList, maybeLostAs);
    FixtureTree tree;
    tree.WriteConfig(configFile);
    const QString configPath = tree.OrgFolder() + QStringLiteral("/Config.ini");

    const ConfigRepair repair = RepairConfigFile(configPath);
    QVERIFY(repair.keptAs.startsWith(configPath + ".corrupt-"));
    const QStringList notices = EnglishNotices(tree, repair);

    QCOMPARE(notices.size(), 1);
    const QString& notice = notices.constFirst();
    // The path stands in a paragraph of its own, not run into the sentences.
    QVERIFY2(notice.contains("\n\n" + QDir::toNativeSeparators(repair.keptAs) + "\n\n"), qPrintable(notice));
    QCOMPARE(notice.contains("No setting in it could be read"), !settingsKept);
    if (settingsKept) {
        QCOMPARE(repair.settingsReset, named);
        QCOMPARE(repair.settingsMaybeLost, maybeLost);
        QCOMPARE(notice.contains("still readable in it are kept"), !allKept);
        QCOMPARE(notice.contains("Every setting in it could still be read and is kept"), allKept);
        if (!named.isEmpty())
            QVERIFY2(notice.contains(Listed("back to their defaults:", namedAs)), qPrintable(notice));
        if (!maybeLost.isEmpty())
            QVERIFY2(notice.contains(Listed("which take their defaults:", maybeLostAs)), qPrintable(notice));
        // Sent to the settings pages for what they hold, to the file for the rest.
        const QStringList lines = namedAs + maybeLostAs;
        const auto inFile = [](const QString& line) { return line.startsWith("Config.ini only"); };
        QCOMPARE(notice.contains("Check them in the system settings."), !std::all_of(lines.begin(), lines.end(), inFile));
        QCOMPARE(notice.contains("Those in Config.ini only are set again"),
                 std::any_of(lines.begin(), lines.end(), inFile));
        QCOMPARE(RawNamesShown(notice, repair), QStringList());
        // Each one named is missing from the file as rewritten.
        const CIniFile rewritten(configPath);
        for (const QString& setting : maybeLost)
            QVERIFY2(!rewritten.Contains(setting.section('/', 0, 0), setting.section('/', 1)), qPrintable(setting));
        return;
    }
    // What the operator must set again is named, and sent where it can be set: the settings pages
    // for what they hold, Config.ini for the skin, which no page offers.
    const QString onPages = notice.section(QStringLiteral("Check them in the system settings."), 0, 0);
    QVERIFY2(onPages.size() < notice.size(), qPrintable(notice));
    QVERIFY2(!onPages.contains(QLatin1String("skin")), qPrintable(notice));
    for (const char* setting : {"alarm pop-up", "e-map", "sounds on alarms", "language", "storage folders"})
        QVERIFY2(onPages.contains(QLatin1String(setting)), qPrintable(notice));
    QVERIFY2(notice.contains(QLatin1String("skin")), qPrintable(notice));
    QVERIFY2(notice.contains(QLatin1String("Config.ini")), qPrintable(notice));
    QVERIFY2(notice.contains(QLatin1String("section style, key style")), qPrintable(notice));
}

// Config.ini of a client whose every setting was set, its key among them, in the order a site's
// own writing may leave it.
QByteArray SetUpFile()
{
    return "[Login]\nAutoLogin=false\nUser=admin\n"
           "[Basic]\nInit=1\nAutoPower=false\nStartRecordPlan=true\nRecoverPreview=true\nReplayTime=5\n"
           "Disableltcloud=false\nDisablezqcloud=false\n"
           "[Alarm]\nPopDialog=true\nPopEmap=true\nAcceptAll=true\nEventDialog=true\nAlarm_Alarm=Sound/alarm.wav\n"
           "Alarm_Analyze=Sound/analyze.wav\nAlarm_Disconnect=Sound/disconnect.wav\n"
           "Alarm_DiskError=Sound/diskerror.wav\nAlarm_DiskFul=Sound/diskfull.wav\nAlarm_Lost=Sound/lost.wav\n"
           "Alarm_Motion=Sound/motion-001.wav\nAlarm_Shelter=Sound/shelter.wav\n"
           "Alarm_SoundDetect=Sound/sound.wav\nAlarm_Sys=Sound/sys.wav\nAlarm_VideoFace=Sound/face.wav\n"
           "Alarm_VideoHuman=Sound/human.wav\n"
           "[Device]\nAutoFill=true\nPort=9000\nUserName=admin\nPassWord=\n"
           "[System]\nMaxtype=false\nLanguage=English\nisCheck=false\nCheckDate=0\nCheckTime=03:00\n"
           "[Logs]\nAlarmLogSaveTime=90\nSystemLogSaveTime=60\nDebugLines=false\n"
           "[Security]\nCipherKey=5EC0DE0F5173AB12\n"
           "[Storage]\nPicturePath=Organization/Picture\nHandleRecordPath=Organization/HandleRecord\n"
           "RemoteRecordPath=Organization/RemoteRecord\nBackupRecordPath=Organization/BackupRecordPath\n"
           "Picture=0\nRecord=0\nMiniLimitSpace=5\nHandlePackInterval=30\nTimePackInterval=30\nisCover=true\n"
           "[tarko]\nServerIP=127.0.0.1\nServerPort=8888\nLoginName=\nLoginPwd=\ntype=0\n"
           "[P2P]\np2p=0\n[Cloud]\nDeviceUser=\nDevicePassword=\n"
           "[About]\nName=Welo\nVersion=1.0.0\nRealseData=2026-12-13\nEmail=support@localhost\n"
           "Home=http://127.0.0.1/\nContact=\n[style]\nstyle=2\n[Video]\nRenderer=software\n";
}

void tst_SetAsideNotices::setUpFileDamaged_data()
{
    QTest::addColumn<QByteArray>("configFile");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<QStringList>("maybeLost");
    // What the notice says of them.
    QTest::addColumn<QString>("saying");
    const QByteArray file = SetUpFile();
    // 60 bytes that are no text over the two lines, up to the newline of the second.
    QByteArray garbled = file;
    const int lost = file.indexOf("Alarm_Lost=");
    const int motionEnd = file.indexOf('\n', file.indexOf("Alarm_Motion="));
    QCOMPARE(motionEnd + 1 - lost, 60);
    garbled.replace(lost, 59, QByteArray(59, '\xa7'));
    QTest::newRow("60 garbled bytes over two alarm sounds")
        << garbled << QStringList() << QStringList{"Alarm/Alarm_Motion", "Alarm/Alarm_Lost"}
        << Listed("which take their defaults:", {"Alarms: Sound file (wav) for Motion, Sound file (wav) for Video loss"});
    // Bytes over the devices' section line and the line after it: the devices' settings come back
    // to the defaults of a new installation, each named, the one lost with the section line too.
    QByteArray deviceGarbled = file;
    const int device = file.indexOf("[Device]") + 4;
    const int autoFillEnd = file.indexOf('\n', file.indexOf("AutoFill="));
    deviceGarbled.replace(device, autoFillEnd - device, QByteArray(autoFillEnd - device, '\xa7'));
    QTest::newRow("bytes over the devices' section line and the next")
        << deviceGarbled << QStringList{"Device/Port", "Device/UserName", "Device/PassWord", "Device/AutoFill"}
        << QStringList()
        << Listed("back to their defaults:",
                  {"Device Defaults: Fill in port, user name and password for new devices, Port, User name, Password"});
    // The key line whole, its section line gone among bytes: it is the site's key, and is used.
    QByteArray securityGone = file;
    securityGone.replace("[Security]", QByteArray(10, '\xa7'));
    QTest::newRow("the key's section line gone among bytes")
        << securityGone << QStringList() << QStringList()
        << QString("Damaged lines that named no setting were left out: 1. The site's key for the stored passwords "
                   "(section Security, key CipherKey) was read from it and is kept.");
    // Cut inside the key line: what followed it, sections the file never reached, is lost; the
    // defaults of a new installation stand in for some.
    QTest::newRow("cut inside the key line")
        << file.left(file.indexOf("CipherKey=") + 14)
        << QStringList{"Security/CipherKey",         "style/style",
                       "Storage/PicturePath",        "Storage/HandleRecordPath",
                       "Storage/RemoteRecordPath",   "Storage/BackupRecordPath",
                       "Storage/HandlePackInterval", "Storage/TimePackInterval"}
        << QStringList{"Storage/Picture", "Storage/Record",   "Storage/MiniLimitSpace", "Storage/isCover",
                       "tarko/ServerIP",  "tarko/ServerPort", "tarko/LoginName",        "tarko/LoginPwd",
                       "tarko/type",      "P2P/p2p",          "Cloud/DeviceUser",       "Cloud/DevicePassword",
                       "About/Name",      "About/Version",    "About/RealseData",       "About/Email",
                       "About/Home",      "About/Contact",    "Video/Renderer"}
        << Listed("back to their defaults:",
                  {"Recording and Storage: Snapshot folder, Manual recording folder, Device recording folder, Scheduled "
                   "and alarm recording folder, Manual recording file length (minutes), Scheduled recording file "
                   "length (minutes)",
                   "Config.ini only: the site's key for the stored passwords (section Security, key CipherKey), the "
                   "skin (section style, key style: 1 dark, 2 light)"}) +
               "It ends inside a line: whatever followed that line is lost. What could not be read may have held "
               "these settings, which the file now lacks and which take their defaults:" +
               Listed("", {"Recording and Storage: Snapshot format, Recording format, Minimum free space (GB), "
                           "Overwrite the oldest recordings when the disk is full",
                           "Config.ini only: the video renderer (section Video, key Renderer: auto, gpu or software), "
                           "the cloud and P2P kinds of device offered (section P2P, key p2p), the P2P server's "
                           "address, port and login (section tarko), the user name and password of devices taken in "
                           "from a cloud account (section Cloud), the texts of the About box (section About)"}) +
               "Check them in the system settings. Those in Config.ini only are set again, where they differed "
               "from their defaults, in the file itself.";
}

// A set-up client's Config.ini damaged: the notice names what went back to its default and what
// the damage may have taken, never that every setting was kept.
void tst_SetAsideNotices::setUpFileDamaged()
{
    QFETCH(QByteArray, configFile);
    QFETCH(QStringList, named);
    QFETCH(QStringList, maybeLost);
    QFETCH(QString, saying);
    FixtureTree tree;
    tree.WriteConfig(configFile);
    const QString configPath = tree.OrgFolder() + QStringLiteral("/Config.ini");
    const ConfigRepair repair = RepairConfigFile(configPath);
    QVERIFY(repair.settingsKept);
    QCOMPARE(repair.settingsReset, named);
    QCOMPARE(repair.settingsMaybeLost, maybeLost);
    const QString notice = EnglishNotices(tree, repair).join('\n');
    QVERIFY2(!notice.contains("could still be read and is kept"), qPrintable(notice));
    QVERIFY2(notice.contains("The settings still readable in it are kept."), qPrintable(notice));
    QVERIFY2(notice.contains(saying), qPrintable(notice));
    QCOMPARE(RawNamesShown(notice, repair), QStringList());
    const CIniFile rewritten(configPath);
    // The site's key is in its place whenever its line was read whole.
    if (configFile.contains("\nCipherKey=5EC0DE0F5173AB12\n"))
        QCOMPARE(rewritten.Text("Security", "CipherKey"), QString("5EC0DE0F5173AB12"));
    // What the rewritten file lacks of the client's settings is among those the notice names.
    const QStringList told = repair.settingsReset + repair.settingsMaybeLost;
    const QStringList everySetting = QString::fromLatin1(SetUpFile()).split('\n');
    QString group;
    for (const QString& line : everySetting) {
        if (line.startsWith('[')) {
            group = line.mid(1, line.size() - 2);
        } else if (line.contains('=')) {
            const QString key = line.section('=', 0, 0);
            if (!rewritten.Contains(group, key))
                QVERIFY2(told.contains(group + '/' + key), qPrintable(group + '/' + key));
        }
    }
}

QTEST_GUILESS_MAIN(tst_SetAsideNotices)
} // namespace tst_setasidenotices

#include "tst_setasidenotices.moc"
