// A user store nobody can log in with: one cut short is set aside and replaced by an empty one,
// and the operator is told which file was kept and offered the first-run wizard.
#include "CInitLanguage.h"
#include "LockedOutNotice.h"
#include "LoginFixture.h"

#include <QDir>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_lockedout {

namespace {
const QString kPassword = QStringLiteral("Gate-k33per");
} // namespace

class tst_LockedOut : public QObject
{
    Q_OBJECT
private slots:
    void notice_data();
    void notice();
};

void tst_LockedOut::notice_data()
{
    QTest::addColumn<int>("cut_bytes"); // -1 keeps the store whole
    QTest::addColumn<bool>("withAdmin");
    QTest::addColumn<QString>("cause");
    QTest::newRow("store cut short") << 150 << true << TranslateKey("Login.The user file could not be read and was set aside:");
    QTest::newRow("store without accounts") << -1 << false << TranslateKey("Login.The user file holds no account.");
    QTest::newRow("store with the administrator") << -1 << true << QString();
}

void tst_LockedOut::notice()
{
    QFETCH(int, cut_bytes);
    QFETCH(bool, withAdmin);
    QFETCH(QString, cause);
    LoginFixture fixture;
    XMLUserInfo::CreateDefault();
    if (withAdmin)
        LoginFixture::AddUser("admin", kPassword, 1, ALL_MENU_RIGHTS);
    const QString userFile = fixture.OrgFile("userinfo.xml");
    const QByteArray cut = fixture.Tree().ReadFile("Organization/userinfo.xml").left(cut_bytes);
    if (cut_bytes >= 0)
        fixture.Tree().WriteFile("Organization/userinfo.xml", cut);
    // What the data store does at start-up.
    XMLUserInfo store;

    const QString notice = LockedOutNotice(userFile);
    if (cause.isEmpty()) {
        QCOMPARE(notice, QString());
        return;
    }
    QVERIFY2(notice.startsWith(cause), qPrintable(notice));
    QVERIFY(notice.endsWith(
        TranslateKey("Login.Nobody can log in. Set up the administrator again with the first-run wizard?")));
    const QStringList kept = QDir(fixture.Tree().OrgFolder()).entryList({"userinfo.xml.corrupt-*"});
    QCOMPARE(kept.size(), cut_bytes >= 0 ? 1 : 0);
    if (kept.isEmpty())
        return;
    // The notice names the file that holds the accounts, and that file is kept as it was.
    const QString keptPath = fixture.OrgFile(kept.constFirst());
    QVERIFY2(notice.contains(QDir::toNativeSeparators(keptPath)), qPrintable(notice));
    QCOMPARE(fixture.Tree().ReadFile("Organization/" + kept.constFirst()), cut);
    QVERIFY(!XMLUserInfo::HasUsers());
}

QTEST_MAIN(tst_LockedOut)
}  // namespace tst_lockedout

#include "tst_lockedout.moc"
