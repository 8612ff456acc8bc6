// The lock screen against the real user store: who unlocks, what each refusal says, and that
// nothing but the right password ends it.
#include "CInitLanguage.h"
#include "CLockDialog.h"
#include "LoginFixture.h"
#include "ModalAnswer.h"
#include "SkinStaging.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_lockscreen {

namespace {
const QString kPassword = QStringLiteral("Night-0wl");

// Searches all levels below the parent and gives null when no child has that type and name, so a
// renamed control in the dialog breaks the callers here.
template <class T>
T* Child(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// insert() passes the text through the field's validator, which setText() would not, so it is
// closer to typing. The field is cleared first because a refused attempt leaves its text there.
void TryPassword(CLockDialog& lock, const QString& typed)
{
    auto* field = Child<QLineEdit>(lock, "linePassword");
    field->clear();
    field->insert(typed);
    QTest::mouseClick(Child<QPushButton>(lock, "btnOk"), Qt::LeftButton);
}

QString ErrorText(const CLockDialog& lock)
{
    return Child<QLabel>(lock, "labError")->text();
}

// The store holds "guard" with kPassword; the context's logged-in user is `loggedIn`.
struct LockFixture
{
    explicit LockFixture(const QString& loggedIn)
    {
        // The member `fixture` is already built when this body runs, so its folders exist. The
        // context is then recreated on that tree, and currentUser comes last because releasing the
        // old context would discard it.
        StageSkins(fixture.Tree(), 1);
        CGlobalContext::ReleaseInstance();
        CGlobalContext::CreateInstance(fixture.Tree().ProgramFolder());
        LoadEnglish(fixture.Tree());
        XMLUserInfo::CreateDefault();
        LoginFixture::AddUser("guard", kPassword, 2, 1);
        CGlobalContext::GetInstance()->currentUser = loggedIn;
    }
    // Holds the folders that the store and the context use. The tests declare the LockFixture
    // before the dialog, so the dialog is destroyed first.
    LoginFixture fixture;
};
} // namespace

class tst_LockScreen : public QObject
{
    Q_OBJECT
private slots:
    void attempts_data();
    void attempts();
    void passwordChangedMeanwhile();
    void nothingButThePasswordCloses();
    void execEndsOnlyWithThePassword();
};

void tst_LockScreen::attempts_data()
{
    QTest::addColumn<QString>("loggedIn");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("unlocked");
    const QString invalid = QStringLiteral("Main.Invalid Password!");
    QTest::newRow("right password") << "guard" << kPassword << QString() << true;
    QTest::newRow("empty field") << "guard" << QString() << QString("Main.Please input password!") << false;
    // Only the N changes, "night-0wl" for "Night-0wl", which is enough to be refused.
    QTest::newRow("other letter case") << "guard" << kPassword.toLower() << invalid << false;
    QTest::newRow("trailing blank") << "guard" << kPassword + " " << invalid << false;
    // The password is right for "guard" but the logged-in user is "ghost": the lock must not
    // accept another account's password, and the message is the same as for a wrong one.
    QTest::newRow("user no longer stored") << "ghost" << kPassword << invalid << false;
}

void tst_LockScreen::attempts()
{
    QFETCH(QString, loggedIn);
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(bool, unlocked);
    LockFixture lockFixture(loggedIn);
    CLockDialog lock(nullptr);
    lock.show();
    TryPassword(lock, typed);
    QCOMPARE(ErrorText(lock), error.isEmpty() ? QString() : TranslateKey(error));
    QCOMPARE(lock.isVisible(), !unlocked);
    // Rejected is also a dialog's initial result, so for a refusal this shows that nothing was
    // accepted.
    QCOMPARE(lock.result(), unlocked ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // A refused attempt keeps what was typed for the next try.
    QCOMPARE(Child<QLineEdit>(lock, "linePassword")->text(), typed);
}

void tst_LockScreen::passwordChangedMeanwhile()
{
    LockFixture lockFixture("guard");
    CLockDialog lock(nullptr);
    lock.show();
    // The cipher is made with the user's name as well as the password, so both calls must name the
    // same user.
    QVERIFY(XMLUserInfo::SetUserPassword("guard", LoginFixture::Cipher("Changed-2day", "guard")));
    // The old password was right when the dialog opened. Its refusal shows that the store is
    // consulted at each attempt and not once at the start.
    TryPassword(lock, kPassword);
    QCOMPARE(ErrorText(lock), TranslateKey("Main.Invalid Password!"));
    QVERIFY(lock.isVisible());
    TryPassword(lock, "Changed-2day");
    QVERIFY(!lock.isVisible());
}

void tst_LockScreen::nothingButThePasswordCloses()
{
    LockFixture lockFixture("guard");
    CLockDialog lock(nullptr);
    lock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lock));
    // isVisibleTo() asks about the button's own hidden state relative to the dialog, so the result
    // does not depend on whether the dialog is on the screen.
    QVERIFY(!Child<QToolButton>(lock, "close")->isVisibleTo(&lock));
    QTest::keyClick(&lock, Qt::Key_Escape);
    QVERIFY(lock.isVisible());
    QVERIFY(!lock.close());
    QVERIFY(lock.isVisible());
    // As the window manager asks.
    QCloseEvent event;
    // A close event starts out accepted, so it comes back refused only if the dialog ignores it.
    // sendEvent() delivers it at once, and the flag can be read on the next line.
    QApplication::sendEvent(&lock, &event);
    QVERIFY(!event.isAccepted());
    lock.reject();
    QVERIFY(lock.isVisible());
    TryPassword(lock, kPassword);
    QVERIFY(!lock.isVisible());
}

void tst_LockScreen::execEndsOnlyWithThePassword()
{
    LockFixture lockFixture("guard");
    int triesBefore = 0;
    // Has to be set up before exec(), which does not return until the dialog ends. The lambda
    // tries Escape, close() and a wrong password, and only then the right one.
    ModalAnswer<CLockDialog> answer([&](CLockDialog* lock) {
        QTest::keyClick(lock, Qt::Key_Escape);
        lock->close();
        TryPassword(*lock, "wrong");
        // Noted here and compared after exec(): a failed check inside the lambda would leave only
        // the lambda, with the dialog still running.
        triesBefore = lock->isVisible() ? 1 : 0;
        TryPassword(*lock, kPassword);
    });
    CLockDialog lock(nullptr);
    QCOMPARE(lock.exec(), int(QDialog::Accepted));
    QCOMPARE(triesBefore, 1);
    QCOMPARE(answer.Count(), 1);
}

QTEST_MAIN(tst_LockScreen)
}  // namespace tst_lockscreen

#include "tst_lockscreen.moc"
