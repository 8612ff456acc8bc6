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

} // namespace

class tst_SetAsideNotices : public QObject
{
    Q_OBJECT
private slots:
    void deviceFileNotice_data();
    void deviceFileNotice();
    void settingsFileNotice_data();
    void settingsFileNotice();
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
    QVERIFY2(notice.endsWith(saying), qPrintable(notice));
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

void tst_SetAsideNotices::settingsFileNotice_data()
{
    QTest::addColumn<QByteArray>("configFile");
    QTest::addColumn<bool>("settingsKept");
    // The settings the notice names as back to their defaults; empty: every one was kept.
    QTest::addColumn<QStringList>("named");
    QTest::newRow("random bytes") << RandomBytes(4096) << false << QStringList();
    QTest::newRow("empty") << QByteArray() << false << QStringList();
    QTest::newRow("cut inside the first value") << QByteArray("[Login]\nFirst=fal") << false << QStringList();
    const QByteArray whole = WholeSettings();
    QTest::newRow("cut inside a value") << whole + "[Site]\nName=Gate hou" << true << QStringList{"Site/Name"};
    const int days = whole.indexOf("AlarmLogSaveTime=90");
    QByteArray damagedValue = whole;
    damagedValue.replace("PopEmap=true", "PopEmap=tr\x01ue");
    QTest::newRow("a damaged value") << damagedValue << true << QStringList{"Alarm/PopEmap"};
    // Bytes that are no text on a line of their own: every setting is still there.
    QTest::newRow("a damaged line between the settings")
        << whole.left(days) + "\x01\x02\xff\n" + whole.mid(days) << true << QStringList();
    const int alarm = whole.indexOf("[Alarm]");
    QTest::newRow("a damaged section line")
        << whole.left(alarm) + "[Al\x01arm]" + whole.mid(alarm + 7) << true
        << QStringList{"Alarm_Motion", "PopDialog", "PopEmap"};
}

// As start-up does it: the file is repaired before the language is read, the shipped English texts.
void tst_SetAsideNotices::settingsFileNotice()
{
    QFETCH(QByteArray, configFile);
    QFETCH(bool, settingsKept);
    QFETCH(QStringList, named);
    const QString source = qEnvironmentVariable("WELO_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "WELO_SOURCE_DIR is not set");
    QFile english(source + "/resources/Language/English.ini");
    QVERIFY(english.open(QIODevice::ReadOnly));
    FixtureTree tree;
    tree.WriteFile(QStringLiteral("Language/English.ini"), english.readAll());
    tree.WriteConfig(configFile);
    const QString configPath = tree.OrgFolder() + QStringLiteral("/Config.ini");

    const ConfigRepair repair = RepairConfigFile(configPath);
    QVERIFY(repair.keptAs.startsWith(configPath + ".corrupt-"));
    CInitLanguage::ReleaseInstance();
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(tree.ProgramFolder());
    QVERIFY(language->Load(configPath));
    SetAsideFiles files;
    files.config = repair;
    const QStringList notices = SetAsideNoticeTexts(files);
    CInitLanguage::ReleaseInstance();

    QCOMPARE(notices.size(), 1);
    const QString& notice = notices.constFirst();
    // The path stands in a paragraph of its own, not run into the sentences.
    QVERIFY2(notice.contains("\n\n" + QDir::toNativeSeparators(repair.keptAs) + "\n\n"), qPrintable(notice));
    QCOMPARE(notice.contains("No setting in it could be read"), !settingsKept);
    if (settingsKept) {
        QCOMPARE(repair.settingsReset, named);
        QCOMPARE(notice.contains("still readable in it are kept"), !named.isEmpty());
        QCOMPARE(notice.contains("Every setting in it could still be read and is kept"), named.isEmpty());
        QCOMPARE(notice.contains("Check them in the system settings."), !named.isEmpty());
        if (!named.isEmpty())
            QVERIFY2(notice.contains(named.join(", ") + '.'), qPrintable(notice));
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

QTEST_GUILESS_MAIN(tst_SetAsideNotices)
} // namespace tst_setasidenotices

#include "tst_setasidenotices.moc"
