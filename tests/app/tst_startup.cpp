/*
 * Runs the client's whole start-up in one process and checks which dialogs appear, what is left on
 * disk and what is handed on to a following start. Most run tests lay out a temporary
 * installation, write Config.ini, store an administrator and then call RunStartup, which blocks
 * until the run ends. Meanwhile a scripted operator, driven by a timer inside the event loops of
 * that call, answers the dialogs and ends the main window. It therefore has to exist before
 * RunStartup is called. Checks afterwards read the operator's lists, the files and the global
 * context.
 */
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "CInformation.h"
#include "FatherTabWidget.h"
#include "FixtureTree.h"
#include "InstanceLock.h"
#include "PasswordCipher.h"
#include "StartupSequence.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// One password serves the user store, the remembered login and both scripted dialogs, so a login
// in these tests succeeds as long as they all take it from here.
const QString kPassword = QStringLiteral("Adm1n-pass");

// The notices get short translations so that tests can recognise them by how they begin, for
// example "Settings kept aside as" or "Unknown skin 3" once %1 is filled in.
const QByteArray kEnglish = "[Info]\nLanguage=English\n[String]\nLogin.Login=Log in\n"
                            "Main.The settings file could not be read whole and was set aside:=Settings kept aside as\n"
                            "Main.Config.ini named a skin the client does not have: %1=Unknown skin %1\n";

// The site's own key for the stored passwords.
const QByteArray kSiteKeyLine = "[Security]\nCipherKey=5EC0DE0F5173AB12\n";

// The administrator in the installation's user store, as the first-run wizard leaves it.
void WriteAdministrator(const FixtureTree& tree)
{
    // The context is created over the tree's program folder for the encryption and the user store,
    // and released at the end so that it does not stay behind for RunStartup. Config.ini has to be
    // written before this call when the password is to be kept under a key from that file.
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    QByteArray password;
    EncryptPassword(kPassword.toUtf8(), password, "admin");
    UserInfo_t admin;
    admin.name = QStringLiteral("admin");
    admin.pwd = QString::fromLatin1(password);
    admin.roleID = 1;
    admin.right = EncodeMenuRights(ALL_MENU_RIGHTS, admin.name);
    XMLUserInfo::CreateDefault();
    XMLUserInfo::AddUser(admin);
    CGlobalContext::ReleaseInstance();
}

// Login keys under which the login dialog logs the administrator in without showing itself.
QByteArray RememberedAutoLogin()
{
    // Encrypts the same password for the same name as the stored administrator. The text ends with
    // a newline, so callers can append further sections to it directly.
    QByteArray password;
    EncryptPassword(kPassword.toUtf8(), password, "admin");
    return "[Login]\nAutoLogin=true\nRemeberPW=true\nUser=admin\nPW=" + password + "\n";
}

// Searches all descendants by type and object name. findChild returns null when nothing matches,
// and callers use the result at once, so the names passed must equal the dialogs' object names.
template <class T>
T* Child(QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

// Plays the operator: every few milliseconds it looks at what start-up shows, notes it and
// answers it as the script says.
class ScriptedOperator : public QObject
{
public:
    // AttemptThenClose: logs in once and, when the dialog is still there after, closes it.
    enum Answer { Accept, AcceptWithoutAutoLogin, AcceptAskingRestart, Reject, AttemptThenClose };

    // The exit code is handed to QCoreApplication::exit once the main window is visible, unless it
    // is kSwitchUser, which triggers the user switch instead.
    ScriptedOperator(Answer wizard, Answer login, int mainWindowExitCode)
        : m_wizard(wizard)
        , m_login(login)
        , m_exitCode(mainWindowExitCode)
    {
        // The timer fires only while an event loop runs, so the operator acts inside the dialogs'
        // loops and the main loop of RunStartup, not while the test function itself is executing.
        connect(&m_timer, &QTimer::timeout, this, [this] { Step(); });
        m_timer.start(10);
    }

    // Object names in the order they were met. A dialog that is still open at a later step is
    // entered again; the main window is entered as "FatherTabWidget:" plus its title, so one
    // comparison covers both the order and the title.
    QStringList seen;
    // The texts of the message boxes answered.
    QStringList notices;
    // In place of an exit code: the main window's user menu switches the user.
    static constexpr int kSwitchUser = -1;

private:
    // A modal widget is handled first and ends the step, so the main window is not looked at while
    // a notice or dialog lies over it.
    void Step()
    {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            seen << modal->objectName();
            // In the CLogin branch the comma joins the answer and the setting of m_bAttempted into
            // one statement. The answer is chosen before the flag changes, so AttemptThenClose
            // logs in at the first sight of the dialog and closes it at the second.
            if (modal->objectName() == "CInitialization")
                RespondWizard(modal, m_wizard);
            else if (modal->objectName() == "CLogin")
                RespondLogin(modal, m_login == AttemptThenClose && m_bAttempted ? Reject : m_login),
                    m_bAttempted = true;
            else if (auto* box = qobject_cast<CInformation*>(modal)) {
                // The text is taken before the box is answered, while the box is sure to be there.
                notices << Child<QLabel>(box, "labtext")->text();
                box->btnOk_click();
            }
            return;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "FatherTabWidget" && w->isVisible()) {
                seen << w->objectName() + ":" + w->windowTitle();
                // The switch is queued so that it runs from the event loop after this step has
                // returned, not inside the timer's slot.
                if (m_exitCode == kSwitchUser)
                    QMetaObject::invokeMethod(static_cast<FatherTabWidget*>(w), "slo_Switch_click", Qt::QueuedConnection);
                else
                    QCoreApplication::exit(m_exitCode);
                return;
            }
        }
    }

    static void RespondWizard(QWidget* wizard, Answer answer)
    {
        // Cancelling needs no input. Accepting fills the password page, moves on with btnNext,
        // fills the three answers and confirms with btnOk, in that order.
        if (answer == Reject) {
            Child<QPushButton>(wizard, "butCancel")->click();
            return;
        }
        Child<QLineEdit>(wizard, "linePassword")->setText(kPassword);
        Child<QLineEdit>(wizard, "lineConfirm")->setText(kPassword);
        Child<QCheckBox>(wizard, "checkLogin")->setChecked(answer != AcceptWithoutAutoLogin);
        Child<QPushButton>(wizard, "btnNext")->click();
        for (const char* name : {"lineAnswer1", "lineAnswer2", "lineAnswer3"})
            Child<QLineEdit>(wizard, name)->setText("blue");
        // The flag is set on the live context just before btnOk, so that it is already there when
        // start-up goes on after the wizard.
        if (answer == AcceptAskingRestart)
            CGlobalContext::GetInstance()->m_bRestartPending = 1;
        Child<QPushButton>(wizard, "btnOk")->click();
    }

    static void RespondLogin(QWidget* login, Answer answer)
    {
        if (answer == Reject) {
            Child<QPushButton>(login, "butclose")->click();
            return;
        }
        // Typed again at each attempt, so an attempt does not depend on what the dialog had filled
        // in.
        Child<QLineEdit>(login, "lineUserName")->setText("admin");
        Child<QLineEdit>(login, "linePassword")->setText(kPassword);
        // Queued: a failed login shows a notice of its own, which the next step answers; clicked
        // from here, its loop would run inside this step, whose timer does not fire again meanwhile.
        QMetaObject::invokeMethod(Child<QPushButton>(login, "butLogin"), "click", Qt::QueuedConnection);
    }

    QTimer m_timer;
    Answer m_wizard;
    Answer m_login;
    // Belongs to one operator. A test with several starts makes a new operator for each, so each
    // start gets its own first attempt.
    bool m_bAttempted = false;
    int m_exitCode;
};

} // namespace

// QtTest runs the private slots in order of declaration and feeds a slot from the one of the same
// name ending in _data, once per row. Slots that touch files build their own FixtureTree, but they
// share one QApplication, so state set on it has to be undone.
class tst_Startup : public QObject
{
    Q_OBJECT
private slots:
    void roads_data();
    void roads();
    void wizardWritesFirstFalse();
    void styleSheetReplacesSkinPath_data();
    void styleSheetReplacesSkinPath();
    void windowTitle_data();
    void windowTitle();
    void cutSettingsAreKeptAsideAndTold();
    void writeBackKeepsWhatTheFileHeld_data();
    void writeBackKeepsWhatTheFileHeld();
    void damagedSettingsToldOnceSomeoneLogsIn_data();
    void damagedSettingsToldOnceSomeoneLogsIn();
    void damagedSettingsToldWhenTheirNoticeFileCannotBeWritten();
    void missingOrganisationFolderStartsAFirstRun();
    void lockRefusalSaysWhy_data();
    void lockRefusalSaysWhy();
    void switchUserStartsTheSuccessorAfterShutdown();
};

void tst_Startup::roads_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("wizard");
    QTest::addColumn<int>("login");
    QTest::addColumn<QStringList>("expectedSeen");
    QTest::addColumn<int>("expectedExit");
    QTest::addColumn<int>("expectedRestarts");

    // The title comes from the path of the running program, which here is the test binary, so the
    // expected text is derived rather than written out.
    const QString mainWindow = "FatherTabWidget:" + WindowTitleFromPath(QCoreApplication::applicationFilePath());
    using O = ScriptedOperator;
    QTest::newRow("no First key: login then main window") << QByteArray("[style]\nstyle=1\n") << int(O::Accept)
                                                          << int(O::Accept) << QStringList{"CLogin", mainWindow} << 7 << 0;
    // The value is compared with regard to case: "True" does not start the wizard, while the rows
    // below with "true" do.
    QTest::newRow("First True is not true") << QByteArray("[Login]\nFirst=True\n") << int(O::Accept) << int(O::Accept)
                                            << QStringList{"CLogin", mainWindow} << 7 << 0;
    QTest::newRow("login cancelled") << QByteArray("[Login]\nFirst=false\n") << int(O::Accept) << int(O::Reject)
                                     << QStringList{"CLogin"} << 0 << 0;
    // The wizard ticks auto login, so CLogin is missing from the expected list although the user
    // has just been created. The next row leaves the box unticked and gets the dialog.
    QTest::newRow("wizard with auto login: straight to main window")
        << QByteArray("[Login]\nFirst=true\n") << int(O::Accept) << int(O::Accept)
        << QStringList{"CInitialization", mainWindow} << 7 << 0;
    QTest::newRow("wizard without auto login: login next")
        << QByteArray("[Login]\nFirst=true\n") << int(O::AcceptWithoutAutoLogin) << int(O::Accept)
        << QStringList{"CInitialization", "CLogin", mainWindow} << 7 << 0;
    QTest::newRow("wizard cancelled") << QByteArray("[Login]\nFirst=true\n") << int(O::Reject) << int(O::Accept)
                                      << QStringList{"CInitialization"} << 0 << 0;
    // The wizard is accepted, yet no main window follows: the run ends with 0 and the restart
    // callback is called once.
    QTest::newRow("wizard asks for a restart") << QByteArray("[Login]\nFirst=true\n") << int(O::AcceptAskingRestart)
                                               << int(O::Accept) << QStringList{"CInitialization"} << 0 << 1;
    // The login answer is Reject on purpose. If the dialog did appear, it would be closed and the
    // run would end without the main window and exit code 7.
    QTest::newRow("auto login skips the dialog") << RememberedAutoLogin()
                                                 << int(O::Accept) << int(O::Reject) << QStringList{mainWindow} << 7 << 0;
}

void tst_Startup::roads()
{
    QFETCH(QByteArray, config);
    QFETCH(int, wizard);
    QFETCH(int, login);
    QFETCH(QStringList, expectedSeen);
    QFETCH(int, expectedExit);
    QFETCH(int, expectedRestarts);

    FixtureTree tree;
    tree.WriteConfig(config);
    WriteAdministrator(tree);
    ScriptedOperator op(ScriptedOperator::Answer(wizard), ScriptedOperator::Answer(login), 7);
    int restarts = 0;
    bool lockFree = false;
    // The callback stands in for launching a new client. It tries the lock without waiting, and
    // the temporary QLockFile gives it up again at the end of the statement.
    const int exitCode = RunStartup(*qApp, tree.ProgramFolder(), [&] {
        ++restarts;
        lockFree = QLockFile(tree.OrgFolder() + "/Welo.lock").tryLock(0);
    });
    QCOMPARE(op.seen, expectedSeen);
    QCOMPARE(exitCode, expectedExit);
    // A restart is asked for only by a run that ends; the next one finds the folder free.
    QCOMPARE(restarts, expectedRestarts);
    // Without a restart the callback does not run and lockFree keeps its false, so this one
    // comparison fits both kinds of row.
    QCOMPARE(lockFree, expectedRestarts > 0);
}

void tst_Startup::wizardWritesFirstFalse()
{
    FixtureTree tree;
    tree.WriteConfig("[Login]\nFirst=true\n");
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, 0);
    RunStartup(*qApp, tree.ProgramFolder());
    QVERIFY(tree.ReadFile("Organization/Config.ini").contains("First=false"));
    // Read after RunStartup has returned, so this relies on the context outliving the run.
    QVERIFY(CGlobalContext::GetInstance()->m_bAutoLogin);
}

void tst_Startup::styleSheetReplacesSkinPath_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QString>("expected");
    // The text ".*?" is the placeholder for the skin folder. It occurs three times here, the last
    // time at the very end, and all three must be replaced.
    QTest::newRow("several") << QByteArray("a{image:url(.*?/a.png)}b{image:url(.*?/b.png)}.*?")
                             << "a{image:url(SKIN/a.png)}b{image:url(SKIN/b.png)}SKIN";
    QTest::newRow("none") << QByteArray("QWidget{color:red}") << "QWidget{color:red}";
    // Shares characters with the placeholder without being it, so it must come through unchanged.
    QTest::newRow("pattern characters are plain text") << QByteArray(".x?") << ".x?";
}

void tst_Startup::styleSheetReplacesSkinPath()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QString, expected);
    FixtureTree tree;
    // Style 1 selects ResourcesBlank, the folder the sheet is written to below. The remembered
    // login brings the run to the main window without a dialog.
    tree.WriteConfig(RememberedAutoLogin() + "[style]\nstyle=1\n");
    WriteAdministrator(tree);
    tree.WriteFile("ResourcesBlank/Qss/mystylesheet.qss", sheet);
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, 0);
    RunStartup(*qApp, tree.ProgramFolder());
    const QString skin = QDir(tree.Root()).absolutePath() + "/ResourcesBlank";
    // SKIN in the expected text is filled in here because the tree's location is not known when
    // the rows are built.
    QCOMPARE(qApp->styleSheet(), QString(expected).replace("SKIN", skin));
    // The application object is shared by the tests that follow, so the sheet must not stay on it.
    qApp->setStyleSheet(QString());
}

void tst_Startup::windowTitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    // The rows fix the rule: drop the folder, then cut at the last dot of the file name. A dot in
    // the folder does not count, and "Welo.client.bin" loses just ".bin".
    QTest::newRow("extension") << "/opt/welo/bin/Welo.exe"
                               << "Welo";
    QTest::newRow("no extension") << "/opt/welo/bin/Welo"
                                  << "Welo";
    QTest::newRow("dot in folder only") << "/opt/we.lo/Welo"
                                        << "Welo";
    QTest::newRow("two dots") << "/x/Welo.client.bin"
                              << "Welo.client";
}

void tst_Startup::windowTitle()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(WindowTitleFromPath(path), title);
}

// A Config.ini cut off inside a value: what it still holds whole is used, the defaults stand in
// for the rest, and the operator learns where the file was kept once the main window shows.
void tst_Startup::cutSettingsAreKeptAsideAndTold()
{
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", kEnglish);
    // The last line has no newline, which marks it as cut: its 9 could be the start of a longer
    // number. The ReplayTime line before it is complete and must be used.
    const QByteArray cut = RememberedAutoLogin() + "[Basic]\nReplayTime=10\n[Logs]\nAlarmLogSaveTime=9";
    tree.WriteConfig(cut);
    WriteAdministrator(tree);
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, 0);
    RunStartup(*qApp, tree.ProgramFolder());

    const QStringList aside = QDir(tree.OrgFolder()).entryList({"Config.ini.corrupt-*"});
    QCOMPARE(aside.size(), 1);
    // The copy set aside must equal the damaged file byte for byte, including the cut line.
    QCOMPARE(tree.ReadFile("Organization/" + aside.constFirst()), cut);
    QCOMPARE(op.notices.size(), 1);
    QVERIFY2(op.notices.constFirst().contains(QDir::toNativeSeparators(tree.OrgFolder() + "/" + aside.constFirst())),
             qPrintable(op.notices.constFirst()));
    QVERIFY2(op.notices.constFirst().startsWith("Settings kept aside as"), qPrintable(op.notices.constFirst()));
    const CGlobalContext* context = CGlobalContext::GetInstance();
    QCOMPARE(context->m_nReplayTime, 10);
    // A short value is no value: the cut line takes its default, not 9 days.
    QCOMPARE(context->m_nAlarmLogSaveTime, 30);
    // The file names neither a style nor a language, so style 1 and the English text below come
    // from the defaults.
    QCOMPARE(context->m_nStyle, 1);
    QCOMPARE(TranslateKey("Login.Login"), QString("Log in"));
}

void tst_Startup::writeBackKeepsWhatTheFileHeld_data()
{
    // Sections and keys the client reads beside ones it does not know; the answer last.
    const QByteArray held = "[System]\nLanguage=English\nMaxtype=true\nOwnKey=kept\n[style]\nstyle=2\n"
                            "[Storage]\nPicturePath=/srv/pictures\nIsCover=false\n[Site]\nName=Gate house\n"
                            "[Login]\nQuestion3=Where is your hometown?\nAnswer3=0A1B2C3D4E5F";
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("whole") << held + "\n";
    // Dropping four characters leaves "Answer3=0A1B2C3D", a plausible value that is recognisable
    // as cut only by the missing newline.
    QTest::newRow("cut inside the answer") << held.chopped(4);
}

// Logging in and switching the user write Config.ini back: every key the file held whole keeps its
// value, whether the client knows it or not. A cut line stays only in the copy set aside.
void tst_Startup::writeBackKeepsWhatTheFileHeld()
{
    QFETCH(QByteArray, content);
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", kEnglish);
    tree.WriteConfig(content);
    WriteAdministrator(tree);
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, ScriptedOperator::kSwitchUser);
    // The switch asks for a successor; the empty callback takes the request without starting one.
    RunStartup(*qApp, tree.ProgramFolder(), [] {});
    QCOMPARE(op.seen.value(0), QString("CLogin"));

    const bool cut = !content.endsWith('\n');
    // Everything up to the last newline is what the file held whole. For the uncut row that is the
    // full content; for the cut row it leaves out the Answer3 line.
    const int lastWhole = content.lastIndexOf('\n') + 1;
    tree.WriteFile("whole.ini", content.left(lastWhole));
    const CIniFile whole(tree.Root() + "/whole.ini");
    // QSettings serves to list the keys. The values on both sides are read through CIniFile, so
    // both follow the same parsing rules.
    QSettings wholeKeys(tree.Root() + "/whole.ini", QSettings::IniFormat);
    const CIniFile written(tree.OrgFolder() + "/Config.ini");
    for (const QString& key : wholeKeys.allKeys()) {
        // "Storage/PicturePath" gives the group "Storage" and the name "PicturePath". The second
        // section call takes everything after the first slash.
        const QString group = key.section('/', 0, 0);
        const QString name = key.section('/', 1);
        QCOMPARE(written.Text(group, name), whole.Text(group, name));
    }
    QCOMPARE(written.Contains("Login", "Answer3"), !cut);
    QCOMPARE(written.Text("Login", "User"), QString("admin"));
    // The switch stores the text "flase", which is compared letter for letter.
    QCOMPARE(written.Text("Login", "AutoLogin"), QString("flase"));
    const QStringList aside = QDir(tree.OrgFolder()).entryList({"Config.ini.corrupt-*"});
    QCOMPARE(aside.size(), cut ? 1 : 0);
    if (cut)
        QCOMPARE(tree.ReadFile("Organization/" + aside.constFirst()), content);
}

void tst_Startup::damagedSettingsToldOnceSomeoneLogsIn_data()
{
    QTest::addColumn<QByteArray>("config");
    // The first start's login: tried once (and closed when it fails), or cancelled.
    QTest::addColumn<int>("firstLogin");
    // The site's key line is put back by hand after the first start.
    QTest::addColumn<bool>("keyPutBack");
    // The start whose login is the first that succeeds, counted from 1.
    QTest::addColumn<int>("toldAt");
    // What the notice says, beside the copy set aside when there is one.
    QTest::addColumn<QString>("saying");
    QTest::addColumn<bool>("setAside");
    using O = ScriptedOperator;
    // The key line stands in the middle, so a cut can fall inside it or well behind it. That
    // decides whether the stored password can still be checked at the first start.
    const QByteArray whole = "[Login]\nFirst=false\n[Basic]\nReplayTime=10\n" + kSiteKeyLine +
                             "[Alarm]\nPopDialog=true\nPopEmap=true\n";
    // The formula gives the same bytes in each run, with values from 1 to 251, so no zero byte
    // occurs.
    QByteArray random(3000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251 + 1);
    QTest::newRow("random bytes: the key is lost, put back, then told")
        << random << int(O::AttemptThenClose) << true << 2 << "Settings kept aside as" << true;
    // "CipherKey=" has 10 characters, so key + 14 keeps just the first four digits of the key.
    const int key = whole.indexOf("CipherKey=");
    QTest::newRow("cut inside the key line: put back, then told")
        << whole.left(key + 14) << int(O::AttemptThenClose) << true << 2 << "Settings kept aside as" << true;
    // Taking three characters off the end turns "PopEmap=true" and its newline into "PopEmap=tr".
    // The key line stays whole, so the first login succeeds.
    QTest::newRow("cut after the key: told at the first login")
        << whole.left(whole.size() - 3) << int(O::AttemptThenClose) << false << 1 << "Settings kept aside as" << true;
    QTest::newRow("a skin the client does not have, told at the first login")
        << QByteArray("[Login]\nFirst=false\n[style]\nstyle=3\n" + kSiteKeyLine) << int(O::AttemptThenClose)
        << false << 1 << "Unknown skin 3" << false;
    // The value is not a number, and the notice must quote it as it stands. As the first login is
    // cancelled, the notice has to wait for the second start.
    QTest::newRow("a skin the client does not have, the first login cancelled")
        << QByteArray("[Login]\nFirst=false\n[style]\nstyle=dark\n" + kSiteKeyLine) << int(O::Reject) << false
        << 2 << "Unknown skin dark" << false;
}

// What start-up did to Config.ini is told once the main window shows to a user who logged in,
// however many starts that takes, and then no more.
void tst_Startup::damagedSettingsToldOnceSomeoneLogsIn()
{
    QFETCH(QByteArray, config);
    QFETCH(int, firstLogin);
    QFETCH(bool, keyPutBack);
    QFETCH(int, toldAt);
    QFETCH(QString, saying);
    QFETCH(bool, setAside);
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", kEnglish);
    // The administrator's password is kept under the site's key.
    tree.WriteConfig(kSiteKeyLine);
    WriteAdministrator(tree);
    // Replaces the file only after the password was encrypted, so the stored user needs the site's
    // key even when this content has lost it.
    tree.WriteConfig(config);
    const QString mainWindow = "FatherTabWidget:" + WindowTitleFromPath(QCoreApplication::applicationFilePath());
    // Counts by the beginning of the text, so the notice of a failed login does not count as the
    // repair being told.
    const auto told = [&saying](const QStringList& notices) {
        return std::count_if(notices.cbegin(), notices.cend(),
                             [&saying](const QString& notice) { return notice.startsWith(saying); });
    };
    QString keptAs;
    // Three starts cover before, at and after the telling. With toldAt 2 the logins go no, yes,
    // yes and the notices 0, 1, 0.
    for (int start = 1; start <= 3; ++start) {
        ScriptedOperator op(ScriptedOperator::Accept,
                            ScriptedOperator::Answer(start == 1 ? firstLogin : ScriptedOperator::Accept), 0);
        RunStartup(*qApp, tree.ProgramFolder());
        if (start == 1) {
            const QStringList aside = QDir(tree.OrgFolder()).entryList({"Config.ini.corrupt-*"});
            QCOMPARE(aside.size(), setAside ? 1 : 0);
            if (setAside)
                keptAs = QDir::toNativeSeparators(tree.OrgFolder() + "/" + aside.constFirst());
            if (keyPutBack) {
                CIniFile file(tree.OrgFolder() + "/Config.ini");
                // Has to be the same key as in kSiteKeyLine, otherwise the second login would fail
                // as well.
                file.SetValue("Security", "CipherKey", "5EC0DE0F5173AB12");
                QVERIFY(file.Sync());
            }
        }
        const bool loggedIn = op.seen.contains(mainWindow);
        QCOMPARE(loggedIn, start >= toldAt);
        QVERIFY2(told(op.notices) == (start == toldAt ? 1 : 0),
                 qPrintable(QStringLiteral("start %1: ").arg(start) + op.notices.join(" | ")));
        if (start == toldAt) {
            if (setAside)
                QVERIFY2(op.notices.join('\n').contains(keptAs), qPrintable(op.notices.join(" | ")));
            // Neither the unknown skins nor the damaged files leave a usable style, so the first
            // skin must be in use.
            QCOMPARE(CGlobalContext::GetInstance()->m_nStyle, 1);
        }
    }
    // Once told, the record of waiting repairs must be gone from the disk, or a later start would
    // have something to repeat.
    QVERIFY(!QFileInfo::exists(tree.OrgFolder() + "/ConfigRepairs.json"));
}

// ConfigRepairs.json cannot be written (a folder in its place, as a full disk or a folder that
// cannot be written would refuse it): the repair is told in this run all the same.
void tst_Startup::damagedSettingsToldWhenTheirNoticeFileCannotBeWritten()
{
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", kEnglish);
    tree.WriteConfig(kSiteKeyLine);
    WriteAdministrator(tree);
    const QByteArray whole = "[Login]\nFirst=false\n[Basic]\nReplayTime=10\n" + kSiteKeyLine +
                             "[Alarm]\nPopDialog=true\nPopEmap=true\n";
    tree.WriteConfig(whole.left(whole.size() - 3));
    // The inner folder keeps the outer one from being empty, so it can neither be replaced by a
    // file nor removed as an empty folder.
    QVERIFY(QDir().mkpath(tree.OrgFolder() + "/ConfigRepairs.json/inside"));
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, 0);
    RunStartup(*qApp, tree.ProgramFolder());
    QVERIFY(op.seen.contains("FatherTabWidget:" + WindowTitleFromPath(QCoreApplication::applicationFilePath())));
    const QStringList aside = QDir(tree.OrgFolder()).entryList({"Config.ini.corrupt-*"});
    QCOMPARE(aside.size(), 1);
    const QStringList told = op.notices.filter("Settings kept aside as");
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.constFirst().contains(QDir::toNativeSeparators(tree.OrgFolder() + "/" + aside.constFirst())),
             qPrintable(told.constFirst()));
    QVERIFY(QFileInfo(tree.OrgFolder() + "/ConfigRepairs.json/inside").isDir());
}

// A new installation, or one whose organisation folder was deleted, is a first run: the folder and
// its settings are made, in English with the first skin.
void tst_Startup::missingOrganisationFolderStartsAFirstRun()
{
    FixtureTree tree;
    tree.WriteFile("Language/English.ini", kEnglish);
    // Checks the starting condition: the fixture itself must not have made the folder.
    QVERIFY(!QFileInfo::exists(tree.OrgFolder()));
    // Reject for the login makes an unexpected login dialog end the run, so reaching exit code 7
    // shows that the wizard alone was enough.
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Reject, 7);
    const int exitCode = RunStartup(*qApp, tree.ProgramFolder());

    const QString mainWindow = "FatherTabWidget:" + WindowTitleFromPath(QCoreApplication::applicationFilePath());
    QCOMPARE(op.seen, QStringList({"CInitialization", mainWindow}));
    QCOMPARE(op.notices, QStringList());
    QCOMPARE(exitCode, 7);
    const CIniFile config(tree.OrgFolder() + "/Config.ini");
    QCOMPARE(config.Text("Login", "First"), QString("false"));
    QCOMPARE(config.Text("System", "Language"), QString("English"));
    QCOMPARE(CGlobalContext::GetInstance()->m_nStyle, 1);
    QCOMPARE(TranslateKey("Login.Login"), QString("Log in"));
    QVERIFY(QFileInfo(tree.OrgFolder() + "/userinfo.xml").isFile());
}

void tst_Startup::lockRefusalSaysWhy_data()
{
    // The form of the value picks the obstacle: empty means a second lock holder, a trailing slash
    // a folder, anything else a file.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("expected");
    QTest::newRow("another client holds it") << "" << "already running";
    // %1 stays open until the test knows its tree. The reason is the system's own text for the
    // error code.
    QTest::newRow("a folder in the lock file's place")
        << "Organization/Welo.lock/" << "cannot be written:\n%1/Organization/Welo.lock\n" + qt_error_string(EISDIR);
    QTest::newRow("a file in the organisation folder's place")
        << "Organization" << "cannot be written:\n%1/Organization/Welo.lock\n" + qt_error_string(ENOTDIR);
}

void tst_Startup::lockRefusalSaysWhy()
{
    QFETCH(QString, taken);
    QFETCH(QString, expected);
    FixtureTree tree;
    // Declared outside the branch so that the first holder keeps the lock until the test ends.
    std::unique_ptr<InstanceLock> other;
    if (taken.isEmpty()) {
        QDir(tree.Root()).mkpath("Organization");
        other = std::make_unique<InstanceLock>(tree.OrgFolder(), 0);
        QVERIFY(other->Acquire());
    } else if (taken.endsWith('/')) {
        QVERIFY(QDir(tree.Root()).mkpath(taken));
    } else {
        tree.WriteFile(taken, "not a folder");
    }

    InstanceLock lock(tree.OrgFolder(), 50);
    QString shown;
    // Set up before Acquire, which blocks in its message box; the timer fires in that box's loop
    // and closes it. Without a box the text stays empty and the last check fails.
    QTimer::singleShot(200, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    QVERIFY(!lock.Acquire());
    QVERIFY2(shown.contains(expected.arg(tree.Root())), qPrintable(shown));
}

void tst_Startup::switchUserStartsTheSuccessorAfterShutdown()
{
    FixtureTree tree;
    tree.WriteConfig(RememberedAutoLogin());
    WriteAdministrator(tree);
    ScriptedOperator op(ScriptedOperator::Accept, ScriptedOperator::Accept, ScriptedOperator::kSwitchUser);
    int launched = 0;
    bool lockFree = false;
    bool windowGone = false;
    // The checks inside the callback describe the moment a successor would start, which is why
    // they are recorded there and compared after the run.
    const int exitCode = RunStartup(*qApp, tree.ProgramFolder(), [&] {
        ++launched;
        // What the successor meets: the folder free and no window of this run left.
        QLockFile lock(tree.OrgFolder() + "/Welo.lock");
        lockFree = lock.tryLock(0);
        windowGone = !FatherTabWidget::Instance();
    });
    QCOMPARE(exitCode, 0);
    QCOMPARE(launched, 1);
    QVERIFY(lockFree);
    QVERIFY(windowGone);
    // The file started with AutoLogin=true, so this text was written during the run.
    QVERIFY(tree.ReadFile("Organization/Config.ini").contains("AutoLogin=flase"));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
