/*
 * Checks how settings travel between an installation's Config.ini and the fields that hold them.
 * Each test works in folder trees of its own. The reading tests write ini text and let
 * CGlobalContext::CreateInstance load it, then compare fields of the context. The saving tests
 * fill a CConfigSettings, call SaveSettings and Sync on a CIniFile, and then look at the bytes on
 * disk or load them into a second object. The context and the password cipher key outlive a single
 * test, so a test must set up what it relies on.
 */
#include "CConfigSettings.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "FixtureTree.h"
#include "PasswordCipher.h"
#include "StoredSecret.h"

#include <QDir>
#include <QtTest>
#include <functional>

namespace {

// Reads one settings field of the context by its member name, so a table row can name it.
QVariant Field(const CGlobalContext& c, const QString& name)
{
    // Built once, on the first call, and shared by later rows. The captureless lambdas take the
    // context as an argument, so the map holds no pointer to a context that may since have been
    // replaced.
    static const QMap<QString, std::function<QVariant(const CGlobalContext&)>> fields = {
        {"m_bAutoLogin", [](const CGlobalContext& s) { return QVariant(s.m_bAutoLogin); }},
        {"m_nInitPage", [](const CGlobalContext& s) { return QVariant(s.m_nInitPage); }},
        {"m_nReplayTime", [](const CGlobalContext& s) { return QVariant(s.m_nReplayTime); }},
        {"m_bRecoverPreview", [](const CGlobalContext& s) { return QVariant(s.m_bRecoverPreview); }},
        {"m_bAcceptAll", [](const CGlobalContext& s) { return QVariant(s.m_bAcceptAll); }},
        {"sound3", [](const CGlobalContext& s) { return QVariant(s.m_strAlarmSound[3]); }},
        {"sound10", [](const CGlobalContext& s) { return QVariant(s.m_strAlarmSound[10]); }},
        {"m_strPassWord", [](const CGlobalContext& s) { return QVariant(s.m_strPassWord); }},
        {"m_nCheckDate", [](const CGlobalContext& s) { return QVariant(s.m_nCheckDate); }},
        {"m_strCheckTime", [](const CGlobalContext& s) { return QVariant(s.m_strCheckTime); }},
        {"m_nMiniLimitSpace", [](const CGlobalContext& s) { return QVariant(s.m_nMiniLimitSpace); }},
        {"m_nHandlePackInterval", [](const CGlobalContext& s) { return QVariant(s.m_nHandlePackInterval); }},
        {"m_nPictureType", [](const CGlobalContext& s) { return QVariant(s.m_nPictureType); }},
        {"m_nTarkoServerPort", [](const CGlobalContext& s) { return QVariant(s.m_nTarkoServerPort); }},
        {"m_strTarkoLoginPwd", [](const CGlobalContext& s) { return QVariant(s.m_strTarkoLoginPwd); }},
        {"m_nP2PMask", [](const CGlobalContext& s) { return QVariant(s.m_nP2PMask); }},
        {"m_strAboutReleaseDate", [](const CGlobalContext& s) { return QVariant(s.m_strAboutReleaseDate); }},
        {"m_nSystemLogSaveTime", [](const CGlobalContext& s) { return QVariant(s.m_nSystemLogSaveTime); }},
    };
    // A name that is not in the map yields an empty std::function, and calling that throws
    // std::bad_function_call. A new table row therefore needs its field added to the map first.
    return fields.value(name)(c);
}

} // namespace

// QtTest runs the private slots in the order declared here. A slot whose name ends in _data is not
// a test itself: it fills the table for the slot of the same name, which then runs once per row.
class tst_ConfigSettings : public QObject
{
    Q_OBJECT
private slots:
    void keyLandsInField_data();
    void keyLandsInField();
    void missingFileGivesEmptyValues();
    void skinChoice_data();
    void skinChoice();
    void painterColours();
    void saveKeepsOtherKeysAndSpelling();
    void saveThenLoadRoundTrips();
    void cipherKeySetting();
    void pathsInsideTheInstallationAreRelative_data();
    void pathsInsideTheInstallationAreRelative();
    void copiedInstallationUsesItsOwnFolders();
};

// Each row pairs a small ini text with one field and the value expected there. The groups of rows
// pin down separate conversion rules, so moving a key from one rule to another changes what
// malformed text gives: 5min reads as 0 under the whole-text rule, 20GB as 20 under the
// leading-digits rule.
void tst_ConfigSettings::keyLandsInField_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // Flags: only the exact text "true".
    QTest::newRow("flag true") << QByteArray("[Login]\nAutoLogin=true\n") << "m_bAutoLogin" << QVariant(true);
    // The comparison of the value heeds case, although group and key names are matched without it.
    QTest::newRow("flag True") << QByteArray("[Login]\nAutoLogin=True\n") << "m_bAutoLogin" << QVariant(false);
    QTest::newRow("flag 1") << QByteArray("[Basic]\nRecoverPreview=1\n") << "m_bRecoverPreview" << QVariant(false);
    // The Alarm group exists here but holds another key, so this covers a missing key and not a
    // missing group.
    QTest::newRow("flag absent") << QByteArray("[Alarm]\nPopDialog=true\n") << "m_bAcceptAll" << QVariant(false);
    // Text numbers: the whole text or 0.
    QTest::newRow("text number") << QByteArray("[Basic]\nInit=2\n") << "m_nInitPage" << QVariant(2);
    QTest::newRow("text number with letters")
        << QByteArray("[Basic]\nReplayTime=5min\n") << "m_nReplayTime" << QVariant(0);
    // A negative number passes through unchanged; loading does not clamp it to 0.
    QTest::newRow("text number negative") << QByteArray("[Storage]\nPicture=-1\n") << "m_nPictureType" << QVariant(-1);
    // Leading digits: atoi.
    QTest::newRow("leading digits with letters")
        << QByteArray("[Storage]\nMiniLimitSpace=20GB\n") << "m_nMiniLimitSpace" << QVariant(20);
    // atoi skips the blank, takes the sign and stops at the x, which leaves -7.
    QTest::newRow("leading digits blanks and sign")
        << QByteArray("[Storage]\nHandlePackInterval=\" -7x\"\n") << "m_nHandlePackInterval" << QVariant(-7);
    // With no digit at the start atoi has nothing to convert and gives 0, the same result as a
    // stored 0.
    QTest::newRow("leading digits none") << QByteArray("[Logs]\nSystemLogSaveTime=abc\n") << "m_nSystemLogSaveTime"
                                         << QVariant(0);
    QTest::newRow("leading digits port") << QByteArray("[tarko]\nServerPort=8888abc\n") << "m_nTarkoServerPort"
                                         << QVariant(8888);
    QTest::newRow("check date") << QByteArray("[System]\nCheckDate=7\n") << "m_nCheckDate" << QVariant(7);
    // Variant numbers: Qt's conversion.
    QTest::newRow("variant number") << QByteArray("[P2P]\np2p=48\n") << "m_nP2PMask" << QVariant(48);
    // QVariant's conversion to int rejects the whole text when a letter follows, so 4x gives 0 and
    // not 4.
    QTest::newRow("variant number invalid") << QByteArray("[P2P]\np2p=4x\n") << "m_nP2PMask" << QVariant(0);
    // Texts.
    QTest::newRow("time text") << QByteArray("[System]\nCheckTime=03:30\n") << "m_strCheckTime"
                               << QVariant(QString("03:30"));
    QTest::newRow("sound slot 3") << QByteArray("[Alarm]\nAlarm_Lost=/snd/lost.wav\n") << "sound3"
                                  << QVariant(QString("/snd/lost.wav"));
    QTest::newRow("sound slot 10") << QByteArray("[Alarm]\nAlarm_Sys=/snd/sys.wav\n") << "sound10"
                                   << QVariant(QString("/snd/sys.wav"));
    // The key is matched as spelled in this text, RealseData. Changing the spelling on the reading
    // side would lose the value in existing files.
    QTest::newRow("about release date") << QByteArray("[About]\nRealseData=2024-01-02\n") << "m_strAboutReleaseDate"
                                        << QVariant(QString("2024-01-02"));
    // A value without the {BF} mark is taken as plain text, so files with unenciphered passwords
    // still load.
    QTest::newRow("plain device password")
        << QByteArray("[Device]\nPassWord=secret\n") << "m_strPassWord" << QVariant(QString("secret"));
    QTest::newRow("plain P2P password") << QByteArray("[tarko]\nLoginPwd=p2p\n") << "m_strTarkoLoginPwd"
                                        << QVariant(QString("p2p"));
    // The {BF} mark tells the loader to decipher the hex digits after it. The fixed text guards
    // the stored format: a change to the cipher, its default key or the encoding would make
    // passwords already on disk unreadable, and this row would fail.
    QTest::newRow("enciphered device password")
        << QByteArray("[Device]\nPassWord={BF}43BF2CE5346B7A034B5451856FE97D11\n") << "m_strPassWord"
        << QVariant(QString("secret"));
    // Groups and keys match without regard to case, as on Windows.
    QTest::newRow("lower-case group and key")
        << QByteArray("[login]\nautologin=true\n") << "m_bAutoLogin" << QVariant(true);
    QTest::newRow("upper-case group") << QByteArray("[STORAGE]\nMINILIMITSPACE=5\n") << "m_nMiniLimitSpace"
                                      << QVariant(5);
}

// Runs one row through the full path from file to field. The context is created anew for each row,
// so CreateInstance has to read the folder it is given and not keep values from the row before.
void tst_ConfigSettings::keyLandsInField()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    FixtureTree tree;
    tree.WriteConfig(ini);
    const CGlobalContext* context = CGlobalContext::CreateInstance(tree.ProgramFolder());
    QCOMPARE(Field(*context, field), expected);
}

void tst_ConfigSettings::missingFileGivesEmptyValues()
{
    FixtureTree tree;
    // Only the folder is made, without a Config.ini in it, so the context can find its
    // organization path but has no settings to read.
    QDir(tree.Root()).mkpath("Organization");
    const CGlobalContext* c = CGlobalContext::CreateInstance(tree.ProgramFolder());
    QCOMPARE(c->m_strOrgPath, QDir(tree.OrgFolder()).absolutePath());
    QVERIFY(!c->m_bAutoLogin && !c->m_bIsCover && !c->m_bMaxtype);
    QCOMPARE(c->m_nInitPage, 0);
    QCOMPARE(c->m_nP2PMask, 0);
    QVERIFY(c->m_strLanguage.isEmpty() && c->m_strPicturePath.isEmpty());
    for (const QString& sound : c->m_strAlarmSound)
        QVERIFY(sound.isEmpty());
    // The recording service's substitutions for absent values.
    QCOMPARE(c->EffectiveMiniLimitSpace(), 1);
    QCOMPARE(c->EffectiveHandlePackInterval(), 30);
    // This path is derived from the organization folder and not read from the file, so it is
    // filled even when there are no settings.
    QCOMPARE(c->m_strUserFilePath, c->m_strOrgPath + "/userinfo.xml");
    // Run-state start values.
    QCOMPARE(c->m_nPtzSpeed[3], 8);
    QCOMPARE(c->m_nTourPlanId, -1);
    QCOMPARE(int(c->m_bAlarmSound), 1);
}

void tst_ConfigSettings::skinChoice_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("skinFolder");

    QTest::newRow("style 1") << QByteArray("[style]\nstyle=1\n") << 1 << "/ResourcesBlank";
    QTest::newRow("style 2") << QByteArray("[style]\nstyle=2\n") << 2 << "/ResourcesWhite";
    // An unknown style is not kept as 3: it falls back to 0 and to the installation's root folder,
    // exactly as when the key is absent.
    QTest::newRow("style 3") << QByteArray("[style]\nstyle=3\n") << 0 << "";
    QTest::newRow("no style") << QByteArray("[Login]\nFirst=false\n") << 0 << "";
}

void tst_ConfigSettings::skinChoice()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, style);
    QFETCH(QString, skinFolder);
    FixtureTree tree;
    tree.WriteConfig(ini);
    // All three candidate stylesheets exist in each row, so the folder chosen can depend only on
    // the style number and not on which files happen to be there.
    tree.WriteFile("ResourcesBlank/Qss/mystylesheet.qss", "");
    tree.WriteFile("ResourcesWhite/Qss/mystylesheet.qss", "");
    tree.WriteFile("Qss/mystylesheet.qss", "");
    const CGlobalContext* c = CGlobalContext::CreateInstance(tree.ProgramFolder());
    const QString root = QDir(tree.Root()).absolutePath();
    QCOMPARE(c->m_nStyle, style);
    // Without a skin name the skin folder is the program's parent and its "Qss" sub-folder.
    QCOMPARE(c->m_strSkinPath, root + skinFolder);
    QCOMPARE(c->m_strQssPath, root + skinFolder + "/Qss");
}

void tst_ConfigSettings::painterColours()
{
    FixtureTree tree;
    tree.WriteConfig("[style]\nstyle=2\n");
    // The file lies in the Qss folder of the skin that style 2 selects, so the colours are found
    // only if the skin path has been settled first. Its keys stand without a group header.
    tree.WriteFile("ResourcesWhite/Qss/QPainterColor.ini",
                   "PTBQFont1=31\nPTBBG1=245\nPTBBG2=246\nPTBBG3=248\nTabHight=32\n");
    const CGlobalContext* c = CGlobalContext::CreateInstance(tree.ProgramFolder());
    QCOMPARE(c->m_nPainterTextRed, 31);
    // PTBQFont1 alone supplies both the red and the blue text value, while the background takes
    // its green from PTBBG2.
    QCOMPARE(c->m_nPainterTextBlue, 31);
    QCOMPARE(c->m_nPainterBackGreen, 246);
    QCOMPARE(c->m_nTabHeight, 32);
    // The ini text has no margin key, and an absent number reads as 0.
    QCOMPARE(c->m_nTopMargin, 0);
}

void tst_ConfigSettings::saveKeepsOtherKeysAndSpelling()
{
    FixtureTree tree;
    // The group and key are deliberately in lower case, unlike the names the saving code uses.
    // Saving must find and update them in place instead of adding a second [Basic] group or Init
    // key.
    tree.WriteConfig("[Login]\nFirst=true\n[basic]\ninit=1\n");
    CConfigSettings settings;
    settings.m_nInitPage = 2;
    settings.m_bRecoverPreview = true;
    {
        CIniFile file(tree.OrgFolder() + "/Config.ini");
        settings.SaveSettings(file, {"Basic"});
        QVERIFY(file.Sync());
    }
    const QByteArray text = tree.ReadFile("Organization/Config.ini");
    // QByteArray::contains heeds case, so these checks can tell the old spelling from a newly
    // added one.
    QVERIFY2(text.contains("[basic]") && !text.contains("[Basic]"), text.constData());
    QVERIFY2(text.contains("init=2") && !text.contains("Init="), text.constData());
    QVERIFY(text.contains("RecoverPreview=true"));
    QVERIFY(text.contains("First=true"));
    // AutoLogin belongs to the Login group, which was not passed to SaveSettings. First=true in
    // that group survives for the same reason.
    QVERIFY2(!text.contains("AutoLogin"), "only the named groups are written");
}

// Writes one object and reads into another that starts fresh, so a value can match only by having
// gone through the file. The sample values cover flags, numbers, paths, a sound slot and a
// password.
void tst_ConfigSettings::saveThenLoadRoundTrips()
{
    FixtureTree tree;
    CConfigSettings written;
    written.m_bAutoLogin = true;
    written.m_nReplayTime = 15;
    written.m_strAlarmSound[12] = "/snd/human.wav";
    // The blank and the comma are characters an ini format may treat specially, so the password
    // has to come back with both intact.
    written.m_strPassWord = "pa ss,word";
    written.m_nCheckDate = 3;
    written.m_strHandleRecordPath = "/rec/handle";
    written.m_bIsCover = true;
    written.m_nAlarmLogSaveTime = 99;
    {
        CIniFile file(tree.OrgFolder() + "/Config.ini");
        written.SaveSettings(file, {"Login", "Basic", "Alarm", "Device", "System", "Storage", "Logs"});
        QVERIFY(file.Sync());
    }
    CConfigSettings read;
    // A new CIniFile is opened here, after the writing one has gone out of scope, so the values
    // come from disk.
    read.LoadSettings(CIniFile(tree.OrgFolder() + "/Config.ini"));
    QCOMPARE(read.m_bAutoLogin, true);
    QCOMPARE(read.m_nReplayTime, 15);
    QCOMPARE(read.m_strAlarmSound[12], QString("/snd/human.wav"));
    QCOMPARE(read.m_strPassWord, QString("pa ss,word"));
    const QByteArray text = tree.ReadFile("Organization/Config.ini");
    QVERIFY2(!text.contains("pa ss") && text.contains("PassWord={BF}"), "the password is stored enciphered");
    QCOMPARE(read.m_nCheckDate, 3);
    QCOMPARE(read.m_strHandleRecordPath, QString("/rec/handle"));
    QCOMPARE(read.m_bIsCover, true);
    QCOMPARE(read.m_nAlarmLogSaveTime, 99);
}

// Shows that a key named in Config.ini is used for the passwords in it, and that loading a file
// without that setting drops the key again.
void tst_ConfigSettings::cipherKeySetting()
{
    const QString key = "00112233445566778899AABBCCDDEEFF";
    QVERIFY(SetPasswordCipherKeyHex(key));
    const QString stored = EncodeStoredSecret("under own key");
    // Takes the key out of use after enciphering. Otherwise the load below could succeed with the
    // key left over from this test, without reading CipherKey at all.
    QVERIFY(SetPasswordCipherKeyHex(QString()));

    FixtureTree tree;
    tree.WriteConfig("[Security]\nCipherKey=" + key.toLatin1() + "\n[Device]\nPassWord=" + stored.toLatin1() + "\n");
    const CGlobalContext* context = CGlobalContext::CreateInstance(tree.ProgramFolder());
    QCOMPARE(context->m_strPassWord, QString("under own key"));

    tree.WriteConfig("[Device]\nPassWord=" + stored.toLatin1() + "\n");
    // Must come before the load. QtTest also fails the test if the announced message does not
    // appear, so this line checks that the warning is given.
    QTest::ignoreMessage(QtWarningMsg, "A stored secret cannot be deciphered and is read as empty");
    // Reloads into the same context, so the password read a moment ago must be replaced by an
    // empty one and not left standing.
    CGlobalContext::GetInstance()->LoadConfig();
    QVERIFY2(CGlobalContext::GetInstance()->m_strPassWord.isEmpty(), "without the setting the default key is back");
    CGlobalContext::ReleaseInstance();
}

// A QCoreApplication is enough, because these tests never call LoadImages or handle pixmaps.
QTEST_GUILESS_MAIN(tst_ConfigSettings)
void tst_ConfigSettings::pathsInsideTheInstallationAreRelative_data()
{
    QTest::addColumn<QString>("given"); // "<root>" stands for the installation's folder
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("read");
    QTest::newRow("inside") << "<root>/Organization/Picture" << "Organization/Picture" << "<root>/Organization/Picture";
    // The path is tidied before it is compared with the root, so the detour through bin
    // disappears: bin/../sound becomes sound.
    QTest::newRow("inside, through the program folder") << "<root>/bin/../sound/en/alarm.wav" << "sound/en/alarm.wav"
                                                        << "<root>/sound/en/alarm.wav";
    QTest::newRow("outside") << "/srv/video" << "/srv/video" << "/srv/video";
    // Guards against a bare prefix test. The text begins with the root's characters, but no
    // separator follows them, so the folder is a neighbour and stays absolute.
    QTest::newRow("beside, with a name that starts alike") << "<root>x/pics" << "<root>x/pics" << "<root>x/pics";
    // An unset path must stay empty in both directions; resolving it against the root would turn
    // it into the installation's folder.
    QTest::newRow("empty") << "" << "" << "";
}

void tst_ConfigSettings::pathsInsideTheInstallationAreRelative()
{
    QFETCH(QString, given);
    QFETCH(QString, stored);
    QFETCH(QString, read);
    FixtureTree tree;
    const QString root = QDir(tree.Root()).absolutePath();
    // The root is known only once the tree exists, so the placeholder is filled in here and not in
    // the table.
    given.replace("<root>", root);
    stored.replace("<root>", root);
    read.replace("<root>", root);
    CConfigSettings written;
    written.m_strPicturePath = given;
    // Sound slot 1 is stored under Alarm_Motion. Using it beside PicturePath shows that sounds and
    // storage folders follow the same path rule.
    written.m_strAlarmSound[1] = given;
    {
        CIniFile file(tree.OrgFolder() + "/Config.ini");
        written.SaveSettings(file, {"Alarm", "Storage"});
        QVERIFY(file.Sync());
    }
    const CIniFile file(tree.OrgFolder() + "/Config.ini");
    // Text gives the value as stored, before LoadSettings makes it absolute, so the relative form
    // itself is checked.
    QCOMPARE(file.Text("Storage", "PicturePath"), stored);
    QCOMPARE(file.Text("Alarm", "Alarm_Motion"), stored);
    CConfigSettings loaded;
    loaded.LoadSettings(file);
    QCOMPARE(loaded.m_strPicturePath, read);
    QCOMPARE(loaded.m_strAlarmSound[1], read);
}

// Saves a folder inside one installation, carries only the Config.ini over to a second tree, and
// expects the path to point into the second one.
void tst_ConfigSettings::copiedInstallationUsesItsOwnFolders()
{
    FixtureTree original;
    CConfigSettings settings;
    settings.m_strHandleRecordPath = original.OrgFolder() + "/HandleRecord";
    {
        CIniFile file(original.OrgFolder() + "/Config.ini");
        settings.SaveSettings(file, {"Storage"});
        QVERIFY(file.Sync());
    }
    FixtureTree copy;
    // Only the Storage group was saved, so the text ends inside it and the line appended next
    // falls into that group.
    copy.WriteFile("Organization/Config.ini", original.ReadFile("Organization/Config.ini"));
    // An absolute path an earlier version stored still counts as it stands.
    copy.WriteFile("Organization/Config.ini", copy.ReadFile("Organization/Config.ini") + "RemoteRecordPath=/srv/remote\n");
    CConfigSettings loaded;
    loaded.LoadSettings(CIniFile(copy.OrgFolder() + "/Config.ini"));
    QCOMPARE(loaded.m_strHandleRecordPath, QDir(copy.Root()).absolutePath() + "/Organization/HandleRecord");
    QCOMPARE(loaded.m_strRemoteRecordPath, QString("/srv/remote"));
}

#include "tst_configsettings.moc"
