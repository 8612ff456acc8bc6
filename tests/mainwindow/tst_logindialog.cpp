// The local login against the user store, typed into the real form: who gets in, what a login
// leaves in the context, the data store and Config.ini, and what a refused one leaves alone.
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "CLogin.h"
#include "ConfigFileRepair.h"
#include "LoginFixture.h"
#include "ModalAnswer.h"
#include "PasswordKeyNotice.h"
#include "SiteKeyLines.h"
#include "XMLUserInfo.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {
const QString kAdminPassword = QStringLiteral("Gate-k33per");
const QString kGuardPassword = QStringLiteral("night.Watch7");
const QString kFailed = QStringLiteral("Login.Login failed-invalid user name or password!");
const QByteArray kSiteKey = "5EC0DE0F5173AB12";

QByteArray RandomBytes(int count)
{
    QRandomGenerator random(11);
    QByteArray bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    // Lines of their own, so that no byte joins the key line.
    return bytes.replace('\n', ' ');
}

template <class T>
T* Child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

void AddUsers()
{
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("admin", kAdminPassword, 1, ALL_MENU_RIGHTS);
    LoginFixture::AddUser("guard", kGuardPassword, 2, 0x8001, {{"5:1", "3"}, {"5:2", "1"}});
}

// Types the name and password into the shown dialog and presses Login.
void TypeAndLogin(CLogin& login, const QString& name, const QString& password, bool remember)
{
    auto* user = Child<QLineEdit>(login, "lineUserName");
    auto* pass = Child<QLineEdit>(login, "linePassword");
    user->clear();
    pass->clear();
    QTest::keyClicks(user, name);
    QTest::keyClicks(pass, password);
    if (Child<QCheckBox>(login, "checkRemember")->isChecked() != remember)
        QTest::mouseClick(Child<QCheckBox>(login, "checkRemember"), Qt::LeftButton);
    QTest::mouseClick(Child<QPushButton>(login, "butLogin"), Qt::LeftButton);
}
} // namespace

class tst_LoginDialog : public QObject
{
    Q_OBJECT
private slots:
    void rightPasswordGetsIn_data();
    void rightPasswordGetsIn();
    void refusedLeavesEverythingAlone_data();
    void refusedLeavesEverythingAlone();
    void rememberedPassword_data();
    void rememberedPassword();
    void autoLogin_data();
    void autoLogin();
    void rememberedFields_data();
    void rememberedFields();
    void checkBoxesAreCoupled();
    void forgetButtonOnlyForAdmin_data();
    void forgetButtonOnlyForAdmin();
    void damagedSettingsWithTheSiteKey_data();
    void damagedSettingsWithTheSiteKey();
    void twoKeyLinesInTheSecuritySection_data();
    void twoKeyLinesInTheSecuritySection();
};

void tst_LoginDialog::rightPasswordGetsIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QVariantMap>("channels");
    QTest::newRow("administrator") << "admin" << kAdminPassword << int(ALL_MENU_RIGHTS)
                                   << QVariantMap{{"admin", "admin"}};
    QTest::newRow("restricted user of a role")
        << "guard" << kGuardPassword << 0x8001 << QVariantMap{{"5:1", "3"}, {"5:2", "1"}};
}

void tst_LoginDialog::rightPasswordGetsIn()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, rights);
    QFETCH(QVariantMap, channels);
    LoginFixture fixture;
    AddUsers();
    QVERIFY(!LoginFixture::StoreLoaded());

    CLogin login;
    login.show();
    TypeAndLogin(login, name, password, true);

    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(!login.isVisible());
    const CGlobalContext* context = CGlobalContext::GetInstance();
    QCOMPARE(context->currentUser, name);
    QCOMPARE(context->m_nUserRights, rights);
    QMap<QString, QString> expected;
    for (auto it = channels.cbegin(); it != channels.cend(); ++it)
        expected.insert(it.key(), it.value().toString());
    QCOMPARE(context->userChannelRights, expected);
    QCOMPARE(CDataCenter::GetInstance()->m_strUserName, name);
    QVERIFY(LoginFixture::StoreLoaded());
    QCOMPARE(fixture.Key("Login", "User"), name);
    QCOMPARE(LoginFixture::Decipher(fixture.Key("Login", "PW"), name), password);
    QCOMPARE(fixture.Key("Login", "RemeberPW"), QString("true"));
    QCOMPARE(fixture.Key("Login", "AutoLogin"), QString("flase"));
}

void tst_LoginDialog::refusedLeavesEverythingAlone_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("name in other letter case") << "Admin" << kAdminPassword;
    QTest::newRow("name with a trailing blank") << "admin " << kAdminPassword;
    QTest::newRow("unknown name") << "nobody" << kAdminPassword;
    QTest::newRow("password with a trailing blank") << "admin" << kAdminPassword + " ";
    QTest::newRow("wrong password") << "admin"
                                    << "Gate-k33pe";
    QTest::newRow("another user's password") << "guard" << kAdminPassword;
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("password too long to be stored") << "admin" << kAdminPassword + QString(30, 'x');
}

void tst_LoginDialog::refusedLeavesEverythingAlone()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    LoginFixture fixture("[Login]\nUser=guard\nRemeberPW=flase\n");
    AddUsers();
    const QByteArray configBefore = fixture.Config();
    const QByteArray usersBefore = fixture.Tree().ReadFile("Organization/userinfo.xml");

    MessageBoxAnswer boxes;
    CLogin login;
    login.show();
    TypeAndLogin(login, name, password, true);

    QCOMPARE(boxes.texts, QStringList{TranslateKey(kFailed)});
    QVERIFY(login.isVisible());
    QCOMPARE(Child<QLineEdit>(login, "lineUserName")->text(), name);
    QCOMPARE(Child<QLineEdit>(login, "linePassword")->text(), password);
    QCOMPARE(fixture.Config(), configBefore);
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), usersBefore);
    QVERIFY(CGlobalContext::GetInstance()->currentUser.isEmpty());
    QCOMPARE(CGlobalContext::GetInstance()->m_nUserRights, 0);

    // The same dialog then lets the right entry in, with the boxes as they stand then.
    TypeAndLogin(login, "admin", kAdminPassword, false);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QCOMPARE(boxes.texts.size(), 1);
    QCOMPARE(fixture.Key("Login", "RemeberPW"), QString("flase"));
}

void tst_LoginDialog::rememberedPassword_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("remember on keeps the password") << true;
    QTest::newRow("remember off keeps none") << false;
}

void tst_LoginDialog::rememberedPassword()
{
    QFETCH(bool, remember);
    // An earlier login left a remembered password.
    LoginFixture fixture(
        "[Login]\nUser=admin\nRemeberPW=true\nPW=" + LoginFixture::Cipher(kAdminPassword, "admin").toLatin1() + "\n");
    AddUsers();
    {
        CLogin login;
        login.show();
        QCOMPARE(Child<QLineEdit>(login, "linePassword")->text(), kAdminPassword);
        TypeAndLogin(login, "admin", kAdminPassword, remember);
        QCOMPARE(login.result(), int(QDialog::Accepted));
    }
    QCOMPARE(fixture.HasKey("Login", "PW"), remember);
    QCOMPARE(fixture.Key("Login", "RemeberPW"), QString(remember ? "true" : "flase"));
    CDataCenter::ReleaseInstance();

    // The next start fills the field only from a remembered password.
    CLogin next;
    QCOMPARE(Child<QLineEdit>(next, "lineUserName")->text(), QString("admin"));
    QCOMPARE(Child<QLineEdit>(next, "linePassword")->text(), remember ? kAdminPassword : QString());
    QCOMPARE(Child<QCheckBox>(next, "checkRemember")->isChecked(), remember);
}

void tst_LoginDialog::autoLogin_data()
{
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("dialogsShown");
    QTest::newRow("password still fits: in without a dialog") << kAdminPassword << true << QStringList() << 0;
    QTest::newRow("stale password: message, then the dialog")
        << "Old-pass-1" << false << QStringList{TranslateKey(kFailed)} << 1;
}

void tst_LoginDialog::autoLogin()
{
    QFETCH(QString, remembered);
    QFETCH(bool, accepted);
    QFETCH(QStringList, messages);
    QFETCH(int, dialogsShown);
    LoginFixture fixture("[Login]\nUser=admin\nRemeberPW=true\nAutoLogin=true\nPW=" +
                         LoginFixture::Cipher(remembered, "admin").toLatin1() + "\n");
    AddUsers();

    MessageBoxAnswer boxes;
    // A shown dialog is closed, as an operator giving up would.
    ModalAnswer<CLogin> shown([](CLogin* dialog) { dialog->butclose_click(); });
    CLogin login;
    const int result = login.exec();

    QCOMPARE(result, accepted ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(boxes.texts, messages);
    QCOMPARE(shown.Count(), dialogsShown);
    QCOMPARE(CGlobalContext::GetInstance()->currentUser, accepted ? QString("admin") : QString());
    QCOMPARE(LoginFixture::StoreLoaded(), accepted);
}

void tst_LoginDialog::rememberedFields_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("no Login group") << QByteArray() << "" << false << false;
    QTest::newRow("flase reads unchecked")
        << QByteArray("[Login]\nUser=guard\nRemeberPW=flase\nAutoLogin=flase\n") << "guard" << false << false;
    QTest::newRow("True is not true") << QByteArray("[Login]\nUser=guard\nRemeberPW=True\nAutoLogin=TRUE\n") << "guard"
                                      << false << false;
    QTest::newRow("both on") << QByteArray("[Login]\nUser=guard\nRemeberPW=true\nAutoLogin=true\n") << "guard" << true
                             << true;
}

void tst_LoginDialog::rememberedFields()
{
    QFETCH(QByteArray, config);
    QFETCH(QString, user);
    QFETCH(bool, remember);
    QFETCH(bool, autoLogin);
    LoginFixture fixture(config);
    CLogin login;
    QCOMPARE(Child<QLineEdit>(login, "lineUserName")->text(), user);
    QCOMPARE(Child<QLineEdit>(login, "linePassword")->text(), QString());
    QCOMPARE(Child<QCheckBox>(login, "checkRemember")->isChecked(), remember);
    QCOMPARE(Child<QCheckBox>(login, "checkAutoLogin")->isChecked(), autoLogin);
    QVERIFY(Child<QPushButton>(login, "butForget")->isHidden());
}

void tst_LoginDialog::checkBoxesAreCoupled()
{
    LoginFixture fixture;
    CLogin login;
    login.show();
    auto* remember = Child<QCheckBox>(login, "checkRemember");
    auto* autoLogin = Child<QCheckBox>(login, "checkAutoLogin");
    QTest::mouseClick(remember, Qt::LeftButton);
    QVERIFY(remember->isChecked() && !autoLogin->isChecked());
    QTest::mouseClick(remember, Qt::LeftButton);
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    QVERIFY(remember->isChecked() && autoLogin->isChecked());
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    QVERIFY(remember->isChecked() && !autoLogin->isChecked());
    QTest::mouseClick(autoLogin, Qt::LeftButton);
    QTest::mouseClick(remember, Qt::LeftButton);
    QVERIFY(!remember->isChecked() && !autoLogin->isChecked());
}

void tst_LoginDialog::forgetButtonOnlyForAdmin_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("Admin") << "Admin" << false;
    QTest::newRow("admin with a blank") << "admin " << false;
    QTest::newRow("guard") << "guard" << false;
}

void tst_LoginDialog::forgetButtonOnlyForAdmin()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    LoginFixture fixture;
    CLogin login;
    login.show();
    QTest::keyClicks(Child<QLineEdit>(login, "lineUserName"), name);
    QCOMPARE(Child<QPushButton>(login, "butForget")->isVisible(), shown);
}

void tst_LoginDialog::damagedSettingsWithTheSiteKey_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<bool>("keyRead");
    // The damaged copy is named as where the key may be taken from only while it holds a whole
    // key line.
    QTest::addColumn<bool>("copyNamed");
    const QByteArray key = "CipherKey=" + kSiteKey + "\n";
    const QByteArray rest = "[System]\nLanguage=English\n[Login]\nUser=admin\n";
    QTest::newRow("damage elsewhere") << "[Security]\n" + key + rest + "\x01\xfe\x02\n" << true << false;
    // Its section line damaged, the key line whole: the one setting taken from under it.
    QTest::newRow("the section line damaged") << "[Sec\x01urity]\n" + key + rest << true << false;
    QTest::newRow("among random bytes") << RandomBytes(300) + "\n" + key + RandomBytes(300) << true << false;
    QTest::newRow("two differing key lines")
        << "[Se\x01curity]\n" + key + "[Sec\x02urity]\nCipherKey=00112233\n" + rest << false << true;
    QTest::newRow("the key line cut off") << rest + "[Security]\n" + key.left(20) << false << false;
    QTest::newRow("random bytes only") << RandomBytes(1000) << false << false;
}

// The site's own key for stored passwords and a Config.ini damaged after it was set: a key that can
// still be read is taken and admin gets in; otherwise the login and the password reset say that
// the stored passwords cannot be read, where the damaged copy is and how to put the key back,
// never that the password is wrong.
void tst_LoginDialog::damagedSettingsWithTheSiteKey()
{
    QFETCH(QByteArray, damaged);
    QFETCH(bool, keyRead);
    QFETCH(bool, copyNamed);
    const auto restoreKey = qScopeGuard([] { SetPasswordCipherKeyHex(QString()); });
    QVERIFY(SetPasswordCipherKeyHex(QString::fromLatin1(kSiteKey)));
    LoginFixture fixture("[Security]\nCipherKey=" + kSiteKey + "\n");
    AddUsers();
    CGlobalContext::ReleaseInstance();
    QVERIFY(SetPasswordCipherKeyHex(QString()));

    // As start-up does it: the file is repaired before the context reads it.
    fixture.Tree().WriteConfig(damaged);
    const QString configPath = fixture.OrgFile("Config.ini");
    const ConfigRepair repair = RepairConfigFile(configPath);
    QVERIFY(repair.keptAs.startsWith(configPath + ".corrupt-"));
    CGlobalContext::CreateInstance(fixture.Tree().ProgramFolder());

    MessageBoxAnswer boxes;
    CLogin login;
    login.show();
    TypeAndLogin(login, "admin", kAdminPassword, false);
    if (keyRead) {
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(CGlobalContext::GetInstance()->currentUser, QString("admin"));
        return;
    }
    QCOMPARE(boxes.texts.size(), 1);
    const QString notice = boxes.texts.constFirst();
    QCOMPARE(notice, PasswordKeyNoticeText(copyNamed ? repair.keptAs : QString()));
    QVERIFY2(notice.contains(QDir::toNativeSeparators(repair.keptAs)) == copyNamed, qPrintable(notice));
    QVERIFY(!notice.contains(kFailed));
    QVERIFY(login.isVisible());

    // The answers are enciphered under the same key: the reset says the same, not blank questions.
    QTest::mouseClick(Child<QPushButton>(login, "butForget"), Qt::LeftButton);
    QCOMPARE(boxes.texts, QStringList({notice, notice}));
}

void tst_LoginDialog::twoKeyLinesInTheSecuritySection_data()
{
    QTest::addColumn<QByteArray>("security");
    QTest::addColumn<int>("kept"); // the line taken, from 1; 0: none opens the passwords
    const QByteArray site = "CipherKey=" + kSiteKey + "\n";
    const QByteArray other = "CipherKey=00112233\n";
    // The settings reader takes the last of them.
    QTest::newRow("the site's key first") << site + other << 1;
    QTest::newRow("the site's key last") << other + site << 2;
    QTest::newRow("neither is the site's") << other + "CipherKey=0A0B0C0D0E\n" << 0;
}

// Config.ini holds two differing CipherKey lines in its Security section, sound otherwise: the one
// that opens the stored passwords is taken and left alone in the file, and admin gets in; when
// neither does, the login says that there are two lines and that none opens them, and names no
// damaged copy, there being none.
void tst_LoginDialog::twoKeyLinesInTheSecuritySection()
{
    QFETCH(QByteArray, security);
    QFETCH(int, kept);
    const auto restoreKey = qScopeGuard([] { SetPasswordCipherKeyHex(QString()); });
    QVERIFY(SetPasswordCipherKeyHex(QString::fromLatin1(kSiteKey)));
    LoginFixture fixture("[Security]\nCipherKey=" + kSiteKey + "\n");
    AddUsers();
    CGlobalContext::ReleaseInstance();
    QVERIFY(SetPasswordCipherKeyHex(QString()));
    const QByteArray config = "[System]\nLanguage=English\n[Security]\n" + security + "[Login]\nUser=admin\n";
    fixture.Tree().WriteConfig(config);
    const QString configPath = fixture.OrgFile("Config.ini");
    // A copy set aside at an earlier start, which holds no key.
    fixture.Tree().WriteFile("Organization/Config.ini.corrupt-20260101-120000", "\x01\x02\n[Basic]\nInit=1\n");
    QCOMPARE(RepairConfigFile(configPath).keptAs, QString());
    // Written as it was: the settings reader would have kept only one of the two lines.
    QCOMPARE(fixture.Tree().ReadFile("Organization/Config.ini"), config);
    CGlobalContext::CreateInstance(fixture.Tree().ProgramFolder());

    const SiteKeyChoice choice = ChooseSiteKey(configPath);
    const int lines = SiteKeyLines(configPath).size();
    QCOMPARE(choice.kept, kept);
    MessageBoxAnswer boxes;
    CLogin login;
    login.show();
    TypeAndLogin(login, "admin", kAdminPassword, false);
    if (kept != 0) {
        QCOMPARE(choice.lines, 2);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(SiteKeyLines(configPath), QStringList(QString::fromLatin1(kSiteKey)));
        QCOMPARE(CIniFile(configPath).Text("Logs", "AlarmLogSaveTime"), QString("30"));
        QVERIFY(!SiteKeyChoiceNotice(choice).isEmpty());
        return;
    }
    QCOMPARE(SiteKeyChoiceNotice(choice), QString());
    QCOMPARE(boxes.texts.size(), 1);
    const QString notice = boxes.texts.constFirst();
    QCOMPARE(notice, PasswordKeyNoticeText(QString(), lines));
    QVERIFY2(!notice.contains("corrupt"), qPrintable(notice));
    QVERIFY(!notice.contains(kFailed));
    // The file is left as it was.
    QCOMPARE(fixture.Tree().ReadFile("Organization/Config.ini"), config);
}

QTEST_MAIN(tst_LoginDialog)
#include "tst_logindialog.moc"
