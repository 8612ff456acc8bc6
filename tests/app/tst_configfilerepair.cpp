// A damaged, cut off or empty Config.ini is set aside before anything reads it; the settings it
// still holds whole are kept, and those it lost take the values of a new installation.
#include "CIniFile.h"
#include "ConfigFileRepair.h"
#include "FixtureTree.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using Settings_t = QMap<QString, QString>;

namespace {

// Config.ini as a set-up client leaves it: answers, language, skin and storage paths first.
QByteArray SetUpConfig()
{
    QByteArray text = "[Login]\nFirst=false\nQuestion1=What was your nickname?\nQuestion2=Colour?\n"
                      "Question3=Town?\n";
    for (int i = 1; i <= 3; ++i)
        text += "Answer" + QByteArray::number(i) + '=' + QByteArray(64, char('A' + i)) + '\n';
    text += "User=admin\nRemeberPW=true\n\n[System]\nLanguage=English\nMaxtype=false\n\n[style]\nstyle=2\n\n"
            "[Storage]\nPicturePath=Organization/Picture\nHandleRecordPath=Organization/HandleRecord\n"
            "RemoteRecordPath=Organization/RemoteRecord\nBackupRecordPath=Organization/BackupRecordPath\n"
            "HandlePackInterval=30\nTimePackInterval=30\n[Device]\nAutoFill=true\nPort=9000\nUserName=admin\n";
    while (text.size() < 1200)
        text += "\n[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n[Basic]\nInit=1\nReplayTime=5\n";
    return text;
}

QByteArray RandomBytes(int count)
{
    QRandomGenerator random(42);
    QByteArray bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    return bytes;
}

// Group/key -> value of every key line of the text.
QMap<QString, QString> Settings(const QByteArray& text)
{
    QMap<QString, QString> settings;
    QString group;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith('['))
            group = QString::fromUtf8(line.mid(1, line.size() - 2));
        else if (line.contains('='))
            settings.insert(group + '/' + QString::fromUtf8(line.left(line.indexOf('='))),
                            QString::fromUtf8(line.mid(line.indexOf('=') + 1)));
    }
    return settings;
}

// The text without the line that holds the byte at that position.
QByteArray WithoutLineAt(const QByteArray& text, int at)
{
    const int start = text.lastIndexOf('\n', at) + 1;
    const int end = text.indexOf('\n', at);
    return text.left(start) + (end < 0 ? QByteArray() : text.mid(end + 1));
}

} // namespace

class tst_ConfigFileRepair : public QObject
{
    Q_OBJECT
private slots:
    void repair_data();
    void repair();
    void missingFileTakesTheDefaults();
    void soundFileLackingKeysTakesTheDefaults();
    void unknownSkinTakesTheFirst_data();
    void unknownSkinTakesTheFirst();
    void lostSectionLine_data();
    void lostSectionLine();
};

void tst_ConfigFileRepair::repair_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("setAside");
    QTest::addColumn<bool>("settingsKept");
    QTest::addColumn<Settings_t>("kept");
    const QByteArray config = SetUpConfig();
    QTest::newRow("sound") << config << false << false << Settings(config);
    QTest::newRow("random bytes after 900")
        << config.left(900) + RandomBytes(300) << true << true << Settings(WithoutLineAt(config.left(900), 899));
    QTest::newRow("random bytes only") << RandomBytes(1200) << true << false << Settings_t();
    QByteArray zero = config;
    zero[500] = '\0';
    QTest::newRow("a zero byte inside") << zero << true << true << Settings(WithoutLineAt(config, 500));
    // A file cut off (a full disk, a crash while it was written) ends inside a line, maybe inside
    // its value: that line is not taken, however it reads.
    const int answer = config.indexOf("Answer2=");
    QTest::newRow("cut inside a value") << config.left(answer + 20) << true << true << Settings(config.left(answer));
    const int maxtype = config.indexOf("Maxtype=false");
    QTest::newRow("cut before a newline")
        << config.left(maxtype + 13) << true << true << Settings(config.left(maxtype));
    const int storage = config.indexOf("[Storage]");
    QTest::newRow("cut after a section name")
        << config.left(storage + 9) << true << true << Settings(config.left(storage));
    // Section names and comments alone hold no setting.
    QTest::newRow("cut inside the first value")
        << QByteArray("; settings\n[Login]\nFirst=fa") << true << false << Settings_t();
    QTest::newRow("empty") << QByteArray() << true << false << Settings_t();
    QTest::newRow("blank lines only") << QByteArray("\n\n  \n") << true << false << Settings_t();
}

void tst_ConfigFileRepair::repair()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, setAside);
    QFETCH(bool, settingsKept);
    QFETCH(Settings_t, kept);
    FixtureTree tree;
    tree.WriteConfig(content);
    const QString path = tree.OrgFolder() + "/Config.ini";

    const ConfigRepair repair = RepairConfigFile(path);
    const QString& keptAs = repair.keptAs;
    QCOMPARE(keptAs.startsWith(path + ".corrupt-"), setAside);
    QCOMPARE(repair.settingsKept, settingsKept);
    const QStringList aside = QDir(tree.OrgFolder()).entryList({"Config.ini.corrupt-*"});
    QCOMPARE(aside.size(), setAside ? 1 : 0);
    if (setAside)
        QCOMPARE(tree.ReadFile("Organization/" + aside.constFirst()), content);
    else
        QCOMPARE(tree.ReadFile("Organization/Config.ini"), content);

    // The client changes a setting and writes the file, as it does on exit.
    {
        CIniFile file(path);
        file.SetValue("Basic", "RecoverPreview", "true");
        QVERIFY(file.Sync());
    }
    const CIniFile file(path);
    for (auto setting = kept.cbegin(); setting != kept.cend(); ++setting) {
        const QString group = setting.key().section('/', 0, 0);
        const QString key = setting.key().section('/', 1);
        QCOMPARE(file.Text(group, key), setting.value());
    }
    QCOMPARE(file.Text("System", "Language"), kept.value("System/Language", "English"));
    QCOMPARE(file.Text("style", "style"), kept.value("style/style", "1"));
    // Lost keys take the values of a new installation: logs are not deleted at once, pictures
    // do not land in the current folder.
    QCOMPARE(file.Text("Logs", "AlarmLogSaveTime"), kept.value("Logs/AlarmLogSaveTime", "30"));
    QCOMPARE(file.Text("Storage", "PicturePath"), kept.value("Storage/PicturePath", "Organization/Picture"));
    QCOMPARE(file.Text("Basic", "RecoverPreview"), QString("true"));
}

// Only the settings file was deleted: a new one with the defaults stands in for it, so the client
// keeps its language and skin; the first-run wizard is not asked for, the accounts being there.
void tst_ConfigFileRepair::missingFileTakesTheDefaults()
{
    FixtureTree tree;
    QVERIFY(QDir(tree.Root()).mkpath("Organization"));
    const QString path = tree.OrgFolder() + "/Config.ini";
    QCOMPARE(RepairConfigFile(path).keptAs, QString());
    const CIniFile file(path);
    QCOMPARE(file.Text("System", "Language"), QString("English"));
    QCOMPARE(file.Text("style", "style"), QString("1"));
    QCOMPARE(file.Text("Logs", "SystemLogSaveTime"), QString("30"));
    QVERIFY(!file.Contains("Login", "First"));
    QCOMPARE(QDir(tree.OrgFolder()).entryList(QDir::Files), QStringList("Config.ini"));

    // Without its folder nothing is made: the folder is start-up's to make.
    FixtureTree bare;
    QCOMPARE(RepairConfigFile(bare.OrgFolder() + "/Config.ini").keptAs, QString());
    QVERIFY(!QFileInfo::exists(bare.OrgFolder()));
}

// Sections deleted by hand from a sound file: the file is not set aside, what it holds stays, and
// the missing keys take their defaults, so the client keeps a skin and its logs.
void tst_ConfigFileRepair::soundFileLackingKeysTakesTheDefaults()
{
    FixtureTree tree;
    tree.WriteConfig("[Login]\nFirst=false\n[Logs]\nAlarmLogSaveTime=7\n[Site]\nName=Gate house\n");
    const QString path = tree.OrgFolder() + "/Config.ini";
    QCOMPARE(RepairConfigFile(path).keptAs, QString());
    QCOMPARE(QDir(tree.OrgFolder()).entryList(QDir::Files), QStringList("Config.ini"));
    const CIniFile file(path);
    QCOMPARE(file.Text("Login", "First"), QString("false"));
    QCOMPARE(file.Text("Logs", "AlarmLogSaveTime"), QString("7"));
    QCOMPARE(file.Text("Site", "Name"), QString("Gate house"));
    QCOMPARE(file.Text("System", "Language"), QString("English"));
    QCOMPARE(file.Text("style", "style"), QString("1"));
    QCOMPARE(file.Text("Logs", "SystemLogSaveTime"), QString("30"));
    QCOMPARE(file.Text("Storage", "PicturePath"), QString("Organization/Picture"));
}

void tst_ConfigFileRepair::unknownSkinTakesTheFirst_data()
{
    QTest::addColumn<QByteArray>("skin");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QString>("told"); // the skin named that the client does not have
    QTest::newRow("1") << QByteArray("1") << false << "";
    QTest::newRow("2") << QByteArray("2") << false << "";
    QTest::newRow("3") << QByteArray("3") << false << "3";
    QTest::newRow("0") << QByteArray("0") << false << "0";
    QTest::newRow("negative") << QByteArray("-2") << false << "-2";
    QTest::newRow("a word") << QByteArray("light") << false << "light";
    QTest::newRow("a number and more") << QByteArray("2x") << false << "2x";
    QTest::newRow("3 in a damaged file") << QByteArray("3") << true << "3";
    QTest::newRow("2 in a damaged file") << QByteArray("2") << true << "";
}

// A skin the client does not have would start it without title bar, tabs or quit button: the
// first skin is written in its place and the skin named is reported; the rest stays as it was.
void tst_ConfigFileRepair::unknownSkinTakesTheFirst()
{
    QFETCH(QByteArray, skin);
    QFETCH(bool, damaged);
    QFETCH(QString, told);
    FixtureTree tree;
    const QByteArray sound = "[Login]\nFirst=false\n[style]\nstyle=" + skin + "\n[Logs]\nAlarmLogSaveTime=7\n";
    tree.WriteConfig(damaged ? sound + "\x01\x02\xff\n" : sound);
    const QString path = tree.OrgFolder() + "/Config.ini";
    const ConfigRepair repair = RepairConfigFile(path);
    QCOMPARE(repair.unknownSkin, told);
    QCOMPARE(repair.HasNotice(), damaged || !told.isEmpty());
    QCOMPARE(!repair.keptAs.isEmpty(), damaged);
    const CIniFile file(path);
    QCOMPARE(file.Text("style", "style"), told.isEmpty() ? QString::fromLatin1(skin) : QString("1"));
    QCOMPARE(file.Text("Logs", "AlarmLogSaveTime"), QString("7"));
    QCOMPARE(file.Text("Login", "First"), QString("false"));
    // Told once: the next start finds the first skin.
    QCOMPARE(RepairConfigFile(path).unknownSkin, QString());
}

namespace {

const QByteArray kSiteKey = "0123456789ABCDEF0123456789ABCDEF";

// A set-up Config.ini with the device defaults an operator chose and the site's password key.
const QByteArray kDevicesAndKey = "[Login]\nFirst=false\n[Alarm]\nPopDialog=true\nPopEmap=true\n"
                                  "[Device]\nAutoFill=true\nPort=8000\nUserName=operator\nPassWord=secret\n"
                                  "[System]\nLanguage=English\n[P2P]\np2p=0\n[Security]\nCipherKey=" +
                                  kSiteKey + "\n[Logs]\nAlarmLogSaveTime=60\n";

QByteArray Replaced(const QByteArray& text, const QByteArray& what, const QByteArray& by)
{
    Q_ASSERT(text.contains(what));
    return QByteArray(text).replace(what, by);
}

} // namespace

void tst_ConfigFileRepair::lostSectionLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Settings_t>("settings"); // what the repaired file holds; "" for none
    QTest::addColumn<QStringList>("reset");   // among those told as back to their defaults
    QTest::addColumn<QStringList>("maybeLost");
    QTest::addColumn<bool>("keyRecovered");
    const Settings_t deviceDefaults{{"Device/AutoFill", "true"}, {"Device/Port", "9000"},
                                    {"Device/UserName", "admin"}, {"Device/PassWord", ""}};
    const QStringList deviceReset{"Device/AutoFill", "Device/Port", "Device/UserName"};
    // Bytes over the section line and the line after it, as one line: what that line held is
    // not known, the keys after it show it was the devices' section.
    Settings_t runOn = deviceDefaults;
    runOn.insert("Alarm/PopEmap", "true");
    runOn.insert("Logs/AlarmLogSaveTime", "60");
    QTest::newRow("device section line run into the next")
        << Replaced(kDevicesAndKey, "[Device]\nAutoFill=true\n", "[Dev\x93\xff\x01ice\x02" "Au\xfe=t\n") << runOn
        << deviceReset + QStringList{"Device/PassWord"} << QStringList() << false;
    Settings_t garbled = deviceDefaults;
    garbled.insert("System/Language", "English");
    QTest::newRow("device section line garbled in place")
        << Replaced(kDevicesAndKey, "[Device]", "[De\x01vi\xff" "ce]") << garbled << deviceReset << QStringList()
        << false;
    // The section line gone without a trace of its "[": the keys read as the alarms' section's,
    // and the devices' take their defaults, told.
    QTest::newRow("device section line gone")
        << Replaced(kDevicesAndKey, "[Device]", "\x01\x02\xfe") << Settings_t(deviceDefaults) << deviceReset
        << QStringList{"Device/PassWord"} << false;
    // The password key after bytes that were the Security line: it is the site's key.
    const Settings_t key{{"Security/CipherKey", QString::fromLatin1(kSiteKey)}, {"P2P/CipherKey", ""},
                         {"P2P/p2p", "0"}, {"Logs/AlarmLogSaveTime", "60"}};
    QTest::newRow("security line gone among bytes")
        << Replaced(kDevicesAndKey, "[Security]", "\x8e\xd1\x07\xff\xfe") << key << QStringList() << QStringList()
        << true;
    QTest::newRow("security line garbled in place")
        << Replaced(kDevicesAndKey, "[Security]", "[Sec\x01urity]") << key << QStringList() << QStringList() << true;
    // Bytes inside the Security section: the key stays where it is.
    QTest::newRow("bytes inside the security section")
        << Replaced(kDevicesAndKey, "[Security]\n", "[Security]\n\x01\x02\n") << key << QStringList()
        << QStringList() << false;
    // Two keys where the section line was lost name none for sure: neither is taken, and the
    // login asks which opens the passwords.
    QTest::newRow("two keys after a lost security line")
        << Replaced(kDevicesAndKey, "[Security]\nCipherKey=" + kSiteKey,
                    "\x8e\xd1\x07\nCipherKey=" + kSiteKey + "\nCipherKey=ABCDEF")
        << Settings_t{{"Security/CipherKey", ""}, {"P2P/CipherKey", ""}} << QStringList{"CipherKey"}
        << QStringList() << false;
    // A key line under another section whose lines are whole is left where it is.
    QTest::newRow("key under a whole section")
        << Replaced(kDevicesAndKey, "[Security]\nCipherKey=" + kSiteKey,
                    "CipherKey=" + kSiteKey + "\n[Logs]\n\x01\x02")
        << Settings_t{{"Security/CipherKey", ""}, {"P2P/CipherKey", QString::fromLatin1(kSiteKey)}} << QStringList()
        << QStringList() << false;
}

// A section line lost among damaged bytes: the settings of its section come back to their
// defaults and are all told, and the password key found after it is the site's.
void tst_ConfigFileRepair::lostSectionLine()
{
    QFETCH(QByteArray, content);
    QFETCH(Settings_t, settings);
    QFETCH(QStringList, reset);
    QFETCH(QStringList, maybeLost);
    QFETCH(bool, keyRecovered);
    FixtureTree tree;
    tree.WriteConfig(content);
    const QString path = tree.OrgFolder() + "/Config.ini";
    const ConfigRepair repair = RepairConfigFile(path);
    QVERIFY(!repair.keptAs.isEmpty());
    QCOMPARE(repair.cipherKeyRecovered, keyRecovered);
    for (const QString& setting : reset)
        QVERIFY2(repair.settingsReset.contains(setting), qPrintable(repair.settingsReset.join(", ")));
    for (const QString& setting : maybeLost)
        QVERIFY2(repair.settingsMaybeLost.contains(setting), qPrintable(repair.settingsMaybeLost.join(", ")));
    const CIniFile file(path);
    // Every setting that no longer holds the operator's value is told. The password key is the
    // login's to tell.
    const Settings_t operators = Settings(kDevicesAndKey);
    for (auto setting = operators.cbegin(); setting != operators.cend(); ++setting) {
        const QString key = setting.key().section('/', 1);
        if (key == "CipherKey" || file.Text(setting.key().section('/', 0, 0), key) == setting.value())
            continue;
        QVERIFY2(repair.settingsReset.contains(setting.key()) || repair.settingsMaybeLost.contains(setting.key()),
                 qPrintable(setting.key() + " changed untold"));
    }
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting) {
        const QString group = setting.key().section('/', 0, 0);
        const QString key = setting.key().section('/', 1);
        QCOMPARE(file.Text(group, key), setting.value());
    }
}

QTEST_MAIN(tst_ConfigFileRepair)
#include "tst_configfilerepair.moc"
