// The administrator password reset typed into: the stored questions, the answer check, the new
// password's rules and what reaches the user store.
#include "CForgotpwd.h"
#include "CInitLanguage.h"
#include "CLogin.h"
#include "LoginFixture.h"
#include "LoginSession.h"
#include "ModalAnswer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_passwordreset {

namespace {
const QString kOldPassword = QStringLiteral("Gate-k33per");
// Eleven characters from four classes (capital, small letter, digit, hyphen), so it clears both
// the length rule and the character-type rule that newPasswordRules trips one at a time.
const QString kNewPassword = QStringLiteral("Fresh-st4rt");

// Searches the whole widget tree under the parent by object name and type, and gives null when
// either does not match. The helpers below use the result unchecked, so the names passed in must
// stay equal to the dialog's object names.
template <class T>
T* Child(const QWidget& parent, const QString& name)
{
    return parent.findChild<T*>(name);
}

// Config.ini as the first-run wizard leaves it, with the given answers.
QByteArray SetUpConfig(const QStringList& answers)
{
    // The password is enciphered with the same user name that User= holds; change the two
    // together. The second question is stored as UTF-8 while the others are plain ASCII, so the
    // tests also cover reading the file in the right encoding.
    QByteArray config = "[Login]\nFirst=false\nQuestion1=Colour?\nQuestion2=" + QString::fromUtf8("你的宠物?").toUtf8()
                        + "\nQuestion3=Town?\nUser=admin\nRemeberPW=true\nPW="
                        + LoginFixture::Cipher(kOldPassword, "admin").toLatin1() + "\n";
    // Keys count from 1: {"red", "Rex", "Paris"} writes Answer1 to Answer3. An empty list writes
    // no Answer key at all, which is how a configuration without stored answers is made.
    for (int i = 0; i < answers.size(); ++i)
        config += QString("Answer%1=%2\n").arg(i + 1).arg(EncodeAnswer(answers.at(i))).toLatin1();
    return config;
}

// Fills in the question page and submits it. The list needs at least three entries, because the
// loop reads indexes 0 to 2 whatever its size; an answer to be left blank is passed as an empty
// string.
void Answer(CForgotpwd& reset, const QStringList& answers)
{
    for (int i = 0; i < 3; ++i) {
        auto* field = Child<QLineEdit>(reset, QString("lineAnswer%1").arg(i + 1));
        field->clear();
        // Key clicks carry ASCII only; other text arrives as an input method would give it.
        field->insert(answers.at(i));
    }
    // The click is delivered before mouseClick returns, so callers can check the page and the
    // error label straight away.
    QTest::mouseClick(Child<QPushButton>(reset, "btnNext"), Qt::LeftButton);
}

// Expects the password page to be reached already, through Answer with the right answers. Both
// fields are emptied first, so the dialog sees just the given texts, and both texts must be ASCII
// because they are typed as key clicks.
void NewPassword(CForgotpwd& reset, const QString& password, const QString& confirm)
{
    for (const char* name : {"linePassword", "lineConfirm"})
        Child<QLineEdit>(reset, name)->clear();
    QTest::keyClicks(Child<QLineEdit>(reset, "linePassword"), password);
    QTest::keyClicks(Child<QLineEdit>(reset, "lineConfirm"), confirm);
    QTest::mouseClick(Child<QPushButton>(reset, "btnOk"), Qt::LeftButton);
}

// The index is compared with the dialog's PAGE_ values, which the tests cast to int because
// QCOMPARE wants both sides of one type.
int Page(const CForgotpwd& reset)
{
    return Child<QStackedWidget>(reset, "stackedWidget")->currentIndex();
}
} // namespace

class tst_PasswordReset : public QObject
{
    Q_OBJECT
private slots:
    void questionsAsStored();
    void answers_data();
    void answers();
    void newPasswordRules_data();
    void newPasswordRules();
    void resetThenLogin();
    void refusingStoreKeepsTheDialog();
    void openedFromTheLogin();
};

void tst_PasswordReset::questionsAsStored()
{
    // The dialog is never shown here: the page and the question labels must be filled by its
    // construction alone.
    LoginFixture fixture(SetUpConfig({"red", "Rex", "Paris"}));
    CForgotpwd reset(nullptr);
    QCOMPARE(Page(reset), int(CForgotpwd::PAGE_QUESTIONS));
    QCOMPARE(Child<QLabel>(reset, "labQuestion11")->text(), QString("Colour?"));
    QCOMPARE(Child<QLabel>(reset, "labQuestion22")->text(), QString::fromUtf8("你的宠物?"));
    QCOMPARE(Child<QLabel>(reset, "labQuestion33")->text(), QString("Town?"));
}

// An empty error means the answers are accepted. Each refused row departs from the three right
// answers in a single point, so a failure names the rule that broke.
void tst_PasswordReset::answers_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("error");
    // The second answer holds a non-ASCII letter, so encoding the stored answer and comparing the
    // typed one must both keep it intact.
    const QStringList stored = {"red", QString::fromUtf8("Rëx"), "Paris"};
    const QString wrong = TranslateKey("Login.The answer you entered is incorrect,please re-enter the answer!");
    QTest::newRow("three right answers") << stored << stored << "";
    QTest::newRow("letter case differs") << stored << QStringList{"red", QString::fromUtf8("rëx"), "Paris"} << wrong;
    QTest::newRow("trailing blank") << stored << QStringList{"red", QString::fromUtf8("Rëx"), "Paris "} << wrong;
    // A blank field has its own message, distinct from the one for a wrong answer.
    QTest::newRow("one empty") << stored << QStringList{"red", "", "Paris"}
                               << TranslateKey("Login.please fill in answer!");
    // Missing keys must not count as a match: even a full set of typed answers is refused, with
    // the ordinary wrong-answer message.
    QTest::newRow("no stored answers") << QStringList() << stored << wrong;
    // 65 characters must end in the plain wrong-answer message, not in a message or failure of
    // their own.
    QTest::newRow("too long to have been stored") << stored << QStringList{"red", QString(65, 'x'), "Paris"} << wrong;
}

void tst_PasswordReset::answers()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, typed);
    QFETCH(QString, error);
    LoginFixture fixture(SetUpConfig(stored));
    CForgotpwd reset(nullptr);
    reset.show();
    Answer(reset, typed);
    QCOMPARE(Child<QLabel>(reset, "labError")->text(), error);
    // The expected page follows from the error: no text means the dialog moved on to the password
    // page, any text means it stayed on the questions.
    QCOMPARE(Page(reset), error.isEmpty() ? int(CForgotpwd::PAGE_PASSWORD) : int(CForgotpwd::PAGE_QUESTIONS));
}

void tst_PasswordReset::newPasswordRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("error");
    // Long enough at 8 characters but of one class only, so the length rule passes and the
    // character-type rule refuses it.
    QTest::newRow("8 lower-case letters") << "abcdefgh" << "abcdefgh" << "labError2"
                                          << "Login.Please enter a min of two different types of character!";
    // Small letter, capital, digit and sign are all there, so only the length of 7 can be the
    // reason; this message goes to the first error label.
    QTest::newRow("7 characters of four classes") << "aB1!xyz" << "aB1!xyz" << "labError1"
                                                  << "Login.Password should not be less than 8 characters!";
    // This pair breaks two rules: the texts differ in the last letter and the password has one
    // class only. Expecting the mismatch message fixes the order of the checks.
    QTest::newRow("confirmation differs before the grade") << "abcdefgh" << "abcdefgx" << "labError2"
                                                           << "Login.Password is noy same!";
}

void tst_PasswordReset::newPasswordRules()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, label);
    QFETCH(QString, error);
    LoginFixture fixture(SetUpConfig({"red", "Rex", "Paris"}));
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("admin", kOldPassword, 1, ALL_MENU_RIGHTS);
    CForgotpwd reset(nullptr);
    reset.show();
    Answer(reset, {"red", "Rex", "Paris"});
    NewPassword(reset, password, confirm);
    auto* shown = Child<QLabel>(reset, label);
    // A widget counts as visible only when its parents are shown too, which is why the dialog was
    // shown before the answers were typed.
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), TranslateKey(error));
    QVERIFY(reset.isVisible());
    // A refused password must leave the store alone, so the old one still has to pass.
    QVERIFY(CheckUserPassword("admin", kOldPassword));
}

void tst_PasswordReset::resetThenLogin()
{
    LoginFixture fixture(SetUpConfig({"red", "Rex", "Paris"}));
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("admin", kOldPassword, 1, ALL_MENU_RIGHTS);
    // Taken before the reset, to prove later that the PW key in Config.ini is left as it was even
    // though the user store changes.
    const QString rememberedBefore = fixture.Key("Login", "PW");
    {
        CForgotpwd reset(nullptr);
        reset.show();
        Answer(reset, {"red", "Rex", "Paris"});
        NewPassword(reset, kNewPassword, kNewPassword);
        // Success closes the dialog; a refusal would have left it open with a message.
        QVERIFY(!reset.isVisible());
    }
    QVERIFY(CheckUserPassword("admin", kNewPassword));
    QVERIFY(!CheckUserPassword("admin", kOldPassword));
    QCOMPARE(fixture.Key("Login", "PW"), rememberedBefore);

    // The login takes the new password at once.
    CLogin login;
    login.show();
    auto* password = Child<QLineEdit>(login, "linePassword");
    // The configuration asks for the password to be remembered, so the field may not start empty;
    // typing without clearing could append to the old text.
    password->clear();
    QTest::keyClicks(password, kNewPassword);
    QTest::mouseClick(Child<QPushButton>(login, "butLogin"), Qt::LeftButton);
    // A dialog's result starts as Rejected, so Accepted shows that the login went through and not
    // merely that nothing happened.
    QCOMPARE(login.result(), int(QDialog::Accepted));
}

void tst_PasswordReset::refusingStoreKeepsTheDialog()
{
    LoginFixture fixture(SetUpConfig({"red", "Rex", "Paris"}));
    // A store without the administrator refuses the new password.
    XMLUserInfo::CreateDefault();
    // The answers come from Config.ini, not from the user store, so the dialog still reaches the
    // password page; only the final write finds no "admin" to change.
    LoginFixture::AddUser("guard", kOldPassword, 2, 0x8001);
    CForgotpwd reset(nullptr);
    reset.show();
    Answer(reset, {"red", "Rex", "Paris"});
    NewPassword(reset, kNewPassword, kNewPassword);
    QVERIFY(reset.isVisible());
    QCOMPARE(Child<QLabel>(reset, "labError2")->text(),
             TranslateKey("Login.There is no administrator. Restart the client to set one up."));
    QVERIFY(Child<QLabel>(reset, "labError2")->isVisible());
    // The refusal must not add the missing administrator as a side effect.
    QVERIFY(!XMLUserInfo::UserExists("admin"));
}

void tst_PasswordReset::openedFromTheLogin()
{
    LoginFixture fixture(SetUpConfig({"red", "Rex", "Paris"}));
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("admin", kOldPassword, 1, ALL_MENU_RIGHTS);
    // Set up before the click, because the login opens the reset as a modal dialog and the click
    // does not return until that dialog has been answered.
    ModalAnswer<CForgotpwd> reset([](CForgotpwd* dialog) {
        Answer(*dialog, {"red", "Rex", "Paris"});
        NewPassword(*dialog, kNewPassword, kNewPassword);
    });
    CLogin login;
    login.show();
    QTest::mouseClick(Child<QPushButton>(login, "butForget"), Qt::LeftButton);
    // One answered dialog: the button opened the reset, and did so just once.
    QCOMPARE(reset.Count(), 1);
    QVERIFY(CheckUserPassword("admin", kNewPassword));
}

QTEST_MAIN(tst_PasswordReset)
}  // namespace tst_passwordreset

#include "tst_passwordreset.moc"
