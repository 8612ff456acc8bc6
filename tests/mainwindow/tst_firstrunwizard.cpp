// The first-run wizard typed into: the password rules and bars, the answers, and what finishing
// writes into the stores and Config.ini, without losing an earlier set-up's records.
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "LoginFixture.h"
#include "LoginSession.h"
#include "ModalAnswer.h"
#include "PasswordRules.h"
#include "XMLRoleInfo.h"
#include "XMLViewInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

namespace {
// Eleven characters with upper case, lower case, digits and a hyphen, so it passes the length and
// class rules wherever a test only needs to get past the password page.
const QString kPassword = QStringLiteral("Gate-k33per");
// What a lit strength bar shows.
const QColor kLit(237, 70, 2);

// Searches the whole widget tree below the parent by object name. It gives null when the name or
// the type does not match, and the callers here use the result unchecked, so renaming a widget in
// the form means renaming it here too. The parent keeps ownership. A const parent still yields a
// non-const child, which lets helpers taking a const wizard call grab().
template <class T>
T* Child(const QWidget& parent, const QString& name)
{
    return parent.findChild<T*>(name);
}

// The index is compared with CInitialization's PAGE_ values, so the page order in the stacked
// widget and those values must agree.
int CurrentPage(const CInitialization& wizard)
{
    return Child<QStackedWidget>(wizard, "stackedWidget")->currentIndex();
}

// Judges by painted pixels, not by a property: each label is rendered and its centre pixel must
// equal kLit exactly. It counts lit bars without telling which ones; barsReadOnEitherSkin checks
// that.
int LitBars(const CInitialization& wizard)
{
    int lit = 0;
    for (const char* name : {"labGrade1", "labGrade2", "labGrade3"}) {
        const QImage shown = Child<QLabel>(wizard, name)->grab().toImage();
        lit += shown.pixelColor(shown.rect().center()) == kLit ? 1 : 0;
    }
    return lit;
}

// Types both passwords and presses Next.
void TypePassword(CInitialization& wizard, const QString& password, const QString& confirm)
{
    // Real key events pass through the field's validator one character at a time. They add to what
    // the field already holds, and an empty string sends nothing.
    QTest::keyClicks(Child<QLineEdit>(wizard, "linePassword"), password);
    QTest::keyClicks(Child<QLineEdit>(wizard, "lineConfirm"), confirm);
    QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
}

// Needs three answers, as at(i) does not allow a shorter list, and the questions page must have
// been reached through TypePassword first.
void TypeAnswers(CInitialization& wizard, const QStringList& answers)
{
    for (int i = 0; i < 3; ++i) {
        auto* field = Child<QLineEdit>(wizard, QStringLiteral("lineAnswer%1").arg(i + 1));
        // Emptying the field first lets one test call this several times on the same wizard
        // without the answers piling up.
        field->clear();
        // Key clicks carry ASCII only; other text arrives as an input method would give it.
        field->insert(answers.at(i));
    }
    QTest::mouseClick(Child<QPushButton>(wizard, "btnOk"), Qt::LeftButton);
}

// The one visible error label of the page and its text, "" when none shows.
QString ShownError(const CInitialization& wizard, const QStringList& names)
{
    // isVisible() is true only if the label and its parents are shown. The wizard must therefore
    // be shown first, and labels on the other page or in a closed wizard do not count. Two
    // messages at once are joined by " | " and so fail a comparison with a single expected one.
    QStringList shown;
    for (const QString& name : names) {
        auto* label = Child<QLabel>(wizard, name);
        if (label->isVisible())
            shown << name + ": " + label->text();
    }
    return shown.join(" | ");
}
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// of the same name, which then runs once per row. Tests that open the wizard declare the
// LoginFixture first, so it is ready before the wizard is built and is destroyed after it.
class tst_FirstRunWizard : public QObject
{
    Q_OBJECT
private slots:
    void passwordRules_data();
    void passwordRules();
    void validatorRefusesBlankAndBackslash();
    void grade_data();
    void grade();
    void barsFollowEveryKeystroke();
    void barsReadOnEitherSkin_data();
    void barsReadOnEitherSkin();
    void answersInOrder();
    void messageGoesWithItsField_data();
    void messageGoesWithItsField();
    void answerMessageMovesNoField();
    void answerTooLongIsRefused();
    void finishWrites_data();
    void finishWrites();
    void soundFolders_data();
    void soundFolders();
    void earlierFilesAreSetAside();
    void cancelRejectsAndWritesNothing();
};

void tst_FirstRunWizard::passwordRules_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("error");
    // Builds the same "label: text" form that ShownError returns, so a row checks both the message
    // and the label it appears on. The text goes through TranslateKey, so the rows do not depend
    // on one language's wording.
    const auto error = [](const char* label, const char* key) {
        return QString::fromLatin1(label) + ": " + TranslateKey(QLatin1String(key));
    };
    // With both fields empty the wizard reports the empty password, not the missing confirmation,
    // so the password is judged first.
    QTest::newRow("empty") << "" << "" << error("labError1", "Login.Password should not be empty!");
    // Three kinds of character do not make up for length: "aB1" is refused for its 3 characters.
    QTest::newRow("three classes, 3 characters")
        << "aB1" << "aB1" << error("labError1", "Login.Password should not be less than 8 characters!");
    QTest::newRow("all four classes, 7 characters")
        << "aB1!xyz" << "aB1!xyz" << error("labError1", "Login.Password should not be less than 8 characters!");
    // 32 letters and a digit make 33 characters, one over the limit. The last row has 31 and a
    // digit, exactly 32, and is accepted.
    QTest::newRow("33 characters") << QString(32, 'a') + "1" << QString(32, 'a') + "1"
                                   << error("labError1", "Login.Password should not be more than 32 characters!");
    QTest::newRow("not confirmed") << "abcdefg1" << "" << error("labError2", "Login.Please confirm password!");
    QTest::newRow("confirmation differs") << "abcdefg1" << "abcdefg2" << error("labError2", "Login.Password is noy same!");
    // The password is long enough and confirmed but has one class only. This message uses
    // labError2, the label that also carries the confirmation errors.
    QTest::newRow("8 lower-case letters")
        << "abcdefgh" << "abcdefgh" << error("labError2", "Login.Please enter a min of two different types of character!");
    // The smallest accepted case on both counts: 7 + 1 = 8 characters and two classes.
    QTest::newRow("7 letters and a digit") << "abcdefg1" << "abcdefg1" << "";
    QTest::newRow("32 characters") << QString(31, 'a') + "1" << QString(31, 'a') + "1" << "";
}

void tst_FirstRunWizard::passwordRules()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, error);
    LoginFixture fixture("[Login]\nFirst=true\n");
    CInitialization wizard;
    wizard.show();
    TypePassword(wizard, password, confirm);
    QCOMPARE(ShownError(wizard, {"labError1", "labError2"}), error);
    // An empty expected error means that Next must have moved on to the questions; with an error
    // the wizard must stay on the password page. Both sides are cast to int because QCOMPARE wants
    // matching types.
    QCOMPARE(CurrentPage(wizard), error.isEmpty() ? int(CInitialization::PAGE_QUESTIONS) : int(CInitialization::PAGE_PASSWORD));
}

void tst_FirstRunWizard::validatorRefusesBlankAndBackslash()
{
    LoginFixture fixture;
    CInitialization wizard;
    wizard.show();
    for (const char* name : {"linePassword", "lineConfirm"}) {
        auto* field = Child<QLineEdit>(wizard, name);
        // The blank, the backslash and both square brackets are dropped as they are typed, while
        // the keys after them still arrive. The tilde and the exclamation mark stay, which leaves
        // "abcdef~!".
        QTest::keyClicks(field, "ab c\\d[e]f~!");
        QCOMPARE(field->text(), QString("abcdef~!"));
    }
}

void tst_FirstRunWizard::grade_data()
{
    // The grade is the number of character classes present, from 0 to 4, whatever the length:
    // "abc" gives 1 and "abc1" gives 2.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("grade");
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("lower case") << "abc" << 1;
    QTest::newRow("lower case and digit") << "abc1" << 2;
    QTest::newRow("three classes") << "aB1" << 3;
    QTest::newRow("four classes") << "aB1!" << 4;
    // An accented letter is not taken as lower case: "abc" is one class and "é" adds the "other"
    // class, making 2.
    QTest::newRow("Latin-1 letter counts as other") << QString::fromUtf8("abcé") << 2;
    QTest::newRow("non-Latin-1 character counts as other") << QString::fromUtf8("abc€") << 2;
}

void tst_FirstRunWizard::grade()
{
    QFETCH(QString, text);
    QFETCH(int, grade);
    QCOMPARE(PasswordGrade(text), grade);
}

void tst_FirstRunWizard::barsFollowEveryKeystroke()
{
    LoginFixture fixture;
    CInitialization wizard;
    wizard.show();
    auto* field = Child<QLineEdit>(wizard, "linePassword");
    QCOMPARE(LitBars(wizard), 0);
    // Bars are not the grade itself. After "ab1B" the grade is 3 but two bars are lit, and the "!"
    // raises it to 4 and lights the third. A second letter of a class already present changes
    // nothing.
    const QList<QPair<char, int>> steps = {{'a', 1}, {'b', 1}, {'1', 2}, {'B', 2}, {'!', 3}};
    for (const auto& step : steps) {
        QTest::keyClick(field, step.first);
        QCOMPARE(LitBars(wizard), step.second);
    }
    // Removing the "!" leaves "ab1B", which is back to two bars, so the bars must go down as well
    // as up.
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(LitBars(wizard), 2);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    // Only "ab" is left: the digit went, one class remains.
    QCOMPARE(LitBars(wizard), 1);
}

void tst_FirstRunWizard::barsReadOnEitherSkin_data()
{
    // Style 1 is the dark skin and 2 the white one. The lit column counts bars from labGrade1
    // upwards.
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("lit");
    QTest::newRow("dark, nothing typed") << 1 << "" << 0;
    QTest::newRow("dark, four classes") << 1 << "aB1!" << 3;
    QTest::newRow("white, nothing typed") << 2 << "" << 0;
    QTest::newRow("white, two classes") << 2 << "ab1" << 2;
    QTest::newRow("white, four classes") << 2 << "aB1!" << 3;
}

// A lit bar is the strength colour on both skins; an unlit one is an empty slot in the skin's
// own shade (dark on the dark skin, pale on the white one) whose rim stands out from its fill.
void tst_FirstRunWizard::barsReadOnEitherSkin()
{
    QFETCH(int, style);
    QFETCH(QString, typed);
    QFETCH(int, lit);
    // The skin is chosen through the configuration, so it has to be written before the wizard is
    // constructed.
    LoginFixture fixture(QStringLiteral("[style]\nstyle=%1\n").arg(style).toLatin1());
    CInitialization wizard;
    wizard.show();
    QTest::keyClicks(Child<QLineEdit>(wizard, "linePassword"), typed);
    for (int bar = 0; bar < 3; ++bar) {
        const QImage shown = Child<QLabel>(wizard, QStringLiteral("labGrade%1").arg(bar + 1))->grab().toImage();
        const QColor fill = shown.pixelColor(shown.rect().center());
        // The leftmost pixel at half height lies on the rim, while the centre pixel lies in the
        // fill.
        const QColor rim = shown.pixelColor(0, shown.height() / 2);
        const QString where = QStringLiteral("bar %1: fill %2, rim %3").arg(bar + 1).arg(fill.name(), rim.name());
        // Bars must light in order without gaps: with lit = 2, bars 0 and 1 show the strength
        // colour and bar 2 must be an empty slot.
        if (bar < lit) {
            QVERIFY2(fill == kLit, qPrintable(where));
            continue;
        }
        QVERIFY2(fill != kLit, qPrintable(where));
        // Lightness runs from 0 to 255. The strength colour itself has about 120, (237 + 2) / 2,
        // so the limits of 60 and 180 keep an empty slot well away from it on either skin.
        QVERIFY2(style == 1 ? fill.lightness() < 60 : fill.lightness() > 180, qPrintable(where));
        // The absolute difference allows the rim to be lighter or darker than the fill, as long as
        // they are 40 steps apart.
        QVERIFY2(qAbs(rim.lightness() - fill.lightness()) >= 40, qPrintable(where));
    }
}

void tst_FirstRunWizard::answersInOrder()
{
    LoginFixture fixture("[Login]\nFirst=true\n");
    CInitialization wizard;
    wizard.show();
    TypePassword(wizard, kPassword, kPassword);
    // Answer 1 reports on labError3, answer 2 on labError4 and answer 3 on labError5.
    const QStringList labels = {"labError3", "labError4", "labError5"};
    const QString fill = TranslateKey("Login.Please fill in answer!");
    // Two answers are missing but only the first is reported. Once it is filled, the next call
    // must move the message on to the third.
    TypeAnswers(wizard, {"", "Rex", ""});
    QCOMPARE(ShownError(wizard, labels), "labError3: " + fill);
    TypeAnswers(wizard, {"red", "Rex", ""});
    QCOMPARE(ShownError(wizard, labels), "labError5: " + fill);
    // Blank answers count as filled.
    TypeAnswers(wizard, {"red", "Rex", " "});
    QCOMPARE(ShownError(wizard, labels), QString());
    // An accepted wizard is closed and its labels are no longer visible, so the empty error text
    // alone would prove little; the result shows that the answers were taken.
    QCOMPARE(wizard.result(), int(QDialog::Accepted));
}

void tst_FirstRunWizard::messageGoesWithItsField_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("edited");
    // True when typing in the edited field must leave the message standing, because the fault lies
    // in another field.
    QTest::addColumn<bool>("stays");
    const QStringList none;
    QTest::newRow("short password, password typed") << "aB1" << "aB1" << none << "labError1" << "linePassword" << false;
    QTest::newRow("short password, confirmation typed") << "aB1" << "aB1" << none << "labError1" << "lineConfirm" << true;
    // A missing confirmation is the fault of the confirmation field alone, whereas two differing
    // entries can be mended in either field, so there an edit of either one clears the message.
    QTest::newRow("not confirmed, confirmation typed") << "abcdefg1" << "" << none << "labError2" << "lineConfirm" << false;
    QTest::newRow("not confirmed, password typed") << "abcdefg1" << "" << none << "labError2" << "linePassword" << true;
    QTest::newRow("differs, password typed") << "abcdefg1" << "abcdefg2" << none << "labError2" << "linePassword" << false;
    QTest::newRow("differs, confirmation typed") << "abcdefg1" << "abcdefg2" << none << "labError2" << "lineConfirm" << false;
    // The message stands on labError2, yet the fault is in the password, so typing in the
    // confirmation must not clear it.
    QTest::newRow("one kind, confirmation typed") << "abcdefgh" << "abcdefgh" << none << "labError2" << "lineConfirm" << true;
    QTest::newRow("one kind, password typed") << "abcdefgh" << "abcdefgh" << none << "labError2" << "linePassword" << false;
    const QStringList noSecond = {"red", "", "blue"};
    QTest::newRow("answer missing, answer typed") << kPassword << kPassword << noSecond << "labError4" << "lineAnswer2" << false;
    QTest::newRow("answer missing, other answer typed")
        << kPassword << kPassword << noSecond << "labError4" << "lineAnswer3" << true;
}

// A message stands beside the field at fault and goes once the user edits that field.
void tst_FirstRunWizard::messageGoesWithItsField()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QStringList, answers);
    QFETCH(QString, label);
    QFETCH(QString, edited);
    QFETCH(bool, stays);
    LoginFixture fixture("[Login]\nFirst=true\n");
    CInitialization wizard;
    wizard.show();
    TypePassword(wizard, password, confirm);
    // Rows without answers stop at the password page, where their message already shows.
    if (!answers.isEmpty())
        TypeAnswers(wizard, answers);
    QVERIFY(Child<QLabel>(wizard, label)->isVisible());
    // One key is enough, and the entry need not become valid: "aB1" turns into "aB1x", still too
    // short, and the message must go all the same.
    QTest::keyClick(Child<QLineEdit>(wizard, edited), Qt::Key_X);
    QCOMPARE(Child<QLabel>(wizard, label)->isVisible(), stays);
}

// The answers keep their places when a message shows, clear of the Finish button.
void tst_FirstRunWizard::answerMessageMovesNoField()
{
    LoginFixture fixture("[Login]\nFirst=true\n");
    CInitialization wizard;
    // A set size keeps the layout the same on each run, so the check for room above the button has
    // a known height to work with.
    wizard.resize(568, 376);
    wizard.show();
    TypePassword(wizard, kPassword, kPassword);
    QWidget* const page = Child<QWidget>(wizard, "page_2");
    auto* last = Child<QLineEdit>(wizard, "lineAnswer3");
    // Measured only now, when the questions page is the current one. mapTo needs the page to be an
    // ancestor of the field and gives a position that does not depend on layouts in between.
    const QRect before(last->mapTo(page, QPoint(0, 0)), last->size());
    TypeAnswers(wizard, {"", "", ""});
    QVERIFY(Child<QLabel>(wizard, "labError3")->isVisible());
    const QRect after(last->mapTo(page, QPoint(0, 0)), last->size());
    QCOMPARE(after, before);
    // bottom() is the last row of pixels inside the field, so a smaller value than the button's
    // top means that they do not overlap. Both must be in page_2's coordinates for this to hold.
    QVERIFY2(after.bottom() < Child<QPushButton>(wizard, "btnOk")->y(),
             qPrintable(QStringLiteral("answer 3 ends at %1").arg(after.bottom())));
}

void tst_FirstRunWizard::answerTooLongIsRefused()
{
    LoginFixture fixture("[Login]\nFirst=true\n");
    CInitialization wizard;
    wizard.show();
    TypePassword(wizard, kPassword, kPassword);
    // 33 two-byte characters: 66 bytes.
    TypeAnswers(wizard, {"red", QString(33, QChar(0x00e9)), "Paris"});
    QCOMPARE(ShownError(wizard, {"labError3", "labError4", "labError5"}),
             "labError4: " + TranslateKey("Login.Answer should not be more than 64 bytes!"));
    // A refusal leaves the wizard open and writes nothing: no user file appears and First stays
    // true.
    QVERIFY(wizard.isVisible());
    QVERIFY(!QFile::exists(fixture.OrgFile("userinfo.xml")));
    QCOMPARE(fixture.Key("Login", "First"), QString("true"));
}

void tst_FirstRunWizard::finishWrites_data()
{
    QTest::addColumn<bool>("autoLogin");
    QTest::newRow("login dialog next") << false;
    QTest::newRow("administrator logged in at once") << true;
}

void tst_FirstRunWizard::finishWrites()
{
    QFETCH(bool, autoLogin);
    LoginFixture fixture("[Login]\nFirst=true\n");
    // Without a device file at the start, the one examined below must come from the wizard.
    // earlierFilesAreSetAside covers the case where one exists.
    QFile::remove(fixture.OrgFile("data.xml"));
    // Declared outside the block because the wizard is destroyed at its end, while the chosen
    // questions are compared with Config.ini afterwards.
    QStringList questions;
    {
        CInitialization wizard;
        wizard.show();
        TypePassword(wizard, kPassword, kPassword);
        if (autoLogin)
            QTest::mouseClick(Child<QCheckBox>(wizard, "checkLogin"), Qt::LeftButton);
        QTest::mouseClick(Child<QPushButton>(wizard, "btnNext"), Qt::LeftButton);
        // Moving one box to another entry shows that the selected question is stored; index 2 is
        // the first pet question checked below.
        Child<QComboBox>(wizard, "comQuestion2")->setCurrentIndex(2);
        for (const char* name : {"comQuestion1", "comQuestion2", "comQuestion3"})
            questions << Child<QComboBox>(wizard, name)->currentText();
        // The second answer has a non-ASCII letter, so its stored form also covers text beyond
        // plain key input.
        TypeAnswers(wizard, {"red", QString::fromUtf8("Rëx"), "Paris"});
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }

    // One administrator, its role and the view group.
    QVERIFY(CheckUserPassword("admin", kPassword));
    QCOMPARE(XMLUserInfo::GetUserId("admin"), QString("1"));
    QCOMPARE(XMLUserInfo::GetUserRoleId("admin"), QString("1"));
    // The rights are stored encoded with the name as the key: the user name here, the role name
    // further down. Both are "admin".
    QCOMPARE(DecodeMenuRights(XMLUserInfo::GetUserRight("admin"), "admin"), int(ALL_MENU_RIGHTS));
    QMap<QString, QString> users;
    QVERIFY(XMLUserInfo::GetUserList(users, "1"));
    QCOMPARE(users.size(), 1);
    QMap<QString, QString> roles;
    QVERIFY(XMLRoleInfo::GetRoleList(roles));
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QCOMPARE(roles, (QMap<QString, QString>{{"1", "admin"}}));
    QCOMPARE(DecodeMenuRights(XMLRoleInfo::GetRoleRight("admin"), "admin"), int(ALL_MENU_RIGHTS));
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    QCOMPARE(groups.values(), QStringList{TranslateKey("ViewGroud")});
    QVERIFY(fixture.Tree().ReadFile("Organization/data.xml").contains("<Org "));
    QVERIFY(!fixture.Tree().ReadFile("Organization/data.xml").contains("<Device "));

    // The defaults.
    QCOMPARE(fixture.Key("Login", "First"), QString("false"));
    // The questions are stored as their displayed text, not as an index.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fixture.Key("Login", QString("Question%1").arg(i + 1)), questions.at(i));
    QCOMPARE(questions.at(1), TranslateKey("Login.What was the name of your first pet?"));
    QCOMPARE(fixture.Key("Login", "Answer2"), EncodeAnswer(QString::fromUtf8("Rëx")));
    QCOMPARE(LoginFixture::Decipher(fixture.Key("Login", "Answer1"), kAnswerKey), QString("red"));
    // Inside the installation, so stored relative to it: a copy keeps to its own folders.
    QCOMPARE(fixture.Key("Storage", "PicturePath"), QString("Organization/Picture"));
    QCOMPARE(fixture.Key("Storage", "HandleRecordPath"), QString("Organization/HandleRecord"));
    QCOMPARE(fixture.Key("Storage", "RemoteRecordPath"), QString("Organization/RemoteRecord"));
    QCOMPARE(fixture.Key("Storage", "BackupRecordPath"), QString("Organization/BackupRecordPath"));

    const CGlobalContext* context = CGlobalContext::GetInstance();
    // Ticking the box has two sides: the login is no longer required in this session, and the user
    // and automatic login keys are written. Without it those keys must be absent, not merely
    // false, and nobody is logged in.
    QCOMPARE(bool(context->m_bLoginRequired), !autoLogin);
    QCOMPARE(fixture.HasKey("Login", "User"), autoLogin);
    QCOMPARE(fixture.HasKey("Login", "AutoLogin"), autoLogin);
    QCOMPARE(fixture.HasKey("Login", "RemeberPW"), autoLogin);
    QCOMPARE(context->currentUser, autoLogin ? QString("admin") : QString());
    if (!autoLogin)
        return;
    // The remembered password is enciphered with the user name as its key, unlike the answers,
    // which use kAnswerKey.
    QCOMPARE(LoginFixture::Decipher(fixture.Key("Login", "PW"), "admin"), kPassword);
    QCOMPARE(fixture.Key("Login", "AutoLogin"), QString("true"));
    QCOMPARE(context->m_nUserRights, int(ALL_MENU_RIGHTS));
    QCOMPARE(context->userChannelRights, (QMap<QString, QString>{{"admin", "admin"}}));
    QVERIFY(context->m_bAutoLogin);
    QVERIFY(LoginFixture::StoreLoaded());

    // The next start logs in alone.
    CDataCenter::ReleaseInstance();
    CGlobalContext::CreateInstance(fixture.Tree().ProgramFolder());
    // Has to be in place before exec(), which blocks while a dialog is open. If the login did
    // appear it would be closed and counted, so the test would fail instead of waiting; a count of
    // 0 proves it never showed.
    ModalAnswer<CLogin> shown([](CLogin* dialog) { dialog->butclose_click(); });
    CLogin login;
    QCOMPARE(login.exec(), int(QDialog::Accepted));
    QCOMPARE(shown.Count(), 0);
    QCOMPARE(CGlobalContext::GetInstance()->currentUser, QString("admin"));
}

void tst_FirstRunWizard::soundFolders_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("motion");
    QTest::addColumn<QString>("disconnect");
    // Chinese and English have their own folder with a file for each of the two alarms compared
    // here. Any other language, or none, uses sound/else and gets the same file for both.
    QTest::newRow("Chinese") << "Chinese" << "sound/zh_cn" << true << "/motion detect.wav" << "/disconnect.wav";
    QTest::newRow("English") << "English" << "sound/en" << true << "/motion detect.wav" << "/disconnect.wav";
    QTest::newRow("another language") << "Deutsch" << "sound/else" << true << "/alarm sensor.wav" << "/alarm sensor.wav";
    QTest::newRow("no language") << "" << "sound/else" << true << "/alarm sensor.wav" << "/alarm sensor.wav";
    // With no folder on disk the expected base is empty, leaving just "/motion detect.wav" and
    // "/disconnect.wav".
    QTest::newRow("missing folder") << "English" << "sound/en" << false << "/motion detect.wav" << "/disconnect.wav";
}

void tst_FirstRunWizard::soundFolders()
{
    QFETCH(QString, language);
    QFETCH(QString, folder);
    QFETCH(bool, folderExists);
    QFETCH(QString, motion);
    QFETCH(QString, disconnect);
    FixtureTree tree;
    if (folderExists)
        QVERIFY(QDir(tree.Root()).mkpath(folder));
    const QString base = folderExists ? QDir(tree.Root() + "/" + folder).absolutePath() : QString();
    const auto sounds = CInitialization::AlarmSoundDefaults(tree.ProgramFolder(), language);
    // The list has a fixed order: Alarm_Motion comes first and Alarm_Disconnect tenth. Only these
    // two ends are compared in full.
    QCOMPARE(sounds.size(), 10);
    QCOMPARE(sounds.front(), qMakePair(QString("Alarm_Motion"), base + motion));
    QCOMPARE(sounds.back(), qMakePair(QString("Alarm_Disconnect"), base + disconnect));
}

void tst_FirstRunWizard::earlierFilesAreSetAside()
{
    LoginFixture fixture("[Login]\nFirst=true\n");
    // An earlier set-up: a user and a role with records, an empty view file, a device file.
    XMLUserInfo::CreateDefault();
    LoginFixture::AddUser("guard", "night.Watch7", 2, 0x8001);
    XMLRoleInfo::CreateDefault();
    RoleInfo_t role;
    role.name = "guards";
    XMLRoleInfo::AddRole(role);
    XMLViewInfo::CreateDefault();
    fixture.Tree().WriteFile("Organization/data.xml", "<?xml version=\"1.0\"?>\n<GlobalID ID=\"7\"/>\n");
    // Read after all the records are in place, so the copies can later be compared byte for byte.
    const QByteArray users = fixture.Tree().ReadFile("Organization/userinfo.xml");
    const QByteArray roles = fixture.Tree().ReadFile("Organization/roleinfo.xml");
    const QByteArray devices = fixture.Tree().ReadFile("Organization/data.xml");

    CInitialization wizard;
    wizard.show();
    TypePassword(wizard, kPassword, kPassword);
    TypeAnswers(wizard, {"red", "Rex", "Paris"});
    QCOMPARE(wizard.result(), int(QDialog::Accepted));

    const QDir org(fixture.Tree().OrgFolder());
    // The ending after "before-setup-" varies, so the files are found by pattern. Exactly one copy
    // of each must exist.
    const QStringList keptUsers = org.entryList({"userinfo.xml.before-setup-*"});
    const QStringList keptRoles = org.entryList({"roleinfo.xml.before-setup-*"});
    QCOMPARE(keptUsers.size(), 1);
    QCOMPARE(keptRoles.size(), 1);
    // The view file held no records, so it is not worth a copy. The pattern needs a dot after
    // "xml" and so does not match viewinfo.xml itself.
    QVERIFY(org.entryList({"viewinfo.xml.*"}).isEmpty());
    QCOMPARE(fixture.Tree().ReadFile("Organization/" + keptUsers.front()), users);
    QCOMPARE(fixture.Tree().ReadFile("Organization/" + keptRoles.front()), roles);
    // An existing device file is neither replaced nor set aside; it stays as it was.
    QCOMPARE(fixture.Tree().ReadFile("Organization/data.xml"), devices);
    // The old user survives in the copy only: the live file starts afresh with the new
    // administrator.
    QVERIFY(!XMLUserInfo::UserExists("guard"));
    QVERIFY(CheckUserPassword("admin", kPassword));
}

void tst_FirstRunWizard::cancelRejectsAndWritesNothing()
{
    LoginFixture fixture("[Login]\nFirst=true\n");
    const QByteArray config = fixture.Config();
    // Set up before exec(), which does not return until the wizard closes. The password is typed
    // first so that Cancel has some input to discard.
    ModalAnswer<CInitialization> cancel([](CInitialization* wizard) {
        QTest::keyClicks(Child<QLineEdit>(*wizard, "linePassword"), kPassword);
        QTest::mouseClick(Child<QPushButton>(*wizard, "butCancel"), Qt::LeftButton);
    });
    CInitialization wizard;
    QCOMPARE(wizard.exec(), int(QDialog::Rejected));
    // The whole file is compared, so even a rewritten default would be noticed.
    QCOMPARE(fixture.Config(), config);
    QVERIFY(!QFile::exists(fixture.OrgFile("userinfo.xml")));
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_FirstRunWizard)
#include "tst_firstrunwizard.moc"
