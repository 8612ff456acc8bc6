// What the device handler keeps of live windows' opens: which windows wait for their device when a
// login is lost, after their opens failed on it.

#include "LiveOpenLogins.h"

#include <QTest>

// Its own namespace: the tests of its folder may be compiled several to a unit.
namespace tst_liveopenlogins {

namespace {

constexpr int kDevice = 7;
constexpr int kOtherDevice = 8;
constexpr int kLogin = 41;
constexpr int kNewLogin = 42;
constexpr qint64 kFailed_ms = 1000000;

LiveOpenLogins::Open OpenOf(int devId, int channel, int login, int32_t number)
{
    LiveOpenLogins::Open open;
    open.target = ReopenTarget{devId, channel, 2, 1, 0};
    open.loginHandle = login;
    open.number = number;
    return open;
}

// The windows TakeFailedOn hands back, as "window:channel".
QStringList Waiting(LiveOpenLogins& opens, int devId, int login, qint64 now_ms)
{
    QStringList windows;
    for (const auto& [wndNo, target] : opens.TakeFailedOn(devId, login, now_ms))
        windows << QStringLiteral("%1:%2").arg(wndNo).arg(target.channel);
    return windows;
}

} // namespace

class tst_LiveOpenLogins : public QObject
{
    Q_OBJECT
private slots:
    void failedOpensOfTheLostLoginWait_data();
    void failedOpensOfTheLostLoginWait();
    void anOpenIsFoundByItsNumberUntilItFails();
};

void tst_LiveOpenLogins::failedOpensOfTheLostLoginWait_data()
{
    QTest::addColumn<int>("lostLogin");
    QTest::addColumn<qint64>("lost_ms");
    QTest::addColumn<QStringList>("waiting");
    // What a loss of the failed opens' login finds afterwards.
    QTest::addColumn<QStringList>("left");
    const QStringList window{QStringLiteral("1003:3")};
    QTest::newRow("lost at once") << kLogin << kFailed_ms << window << QStringList();
    QTest::newRow("lost at the end of the time")
        << kLogin << kFailed_ms + LiveOpenLogins::kFailedOpenKept_ms << window << QStringList();
    QTest::newRow("lost after the time") << kLogin << kFailed_ms + LiveOpenLogins::kFailedOpenKept_ms + 1
                                         << QStringList() << QStringList();
    QTest::newRow("another login lost") << kNewLogin << kFailed_ms << QStringList() << window;
}

void tst_LiveOpenLogins::failedOpensOfTheLostLoginWait()
{
    QFETCH(int, lostLogin);
    QFETCH(qint64, lost_ms);
    QFETCH(QStringList, waiting);
    QFETCH(QStringList, left);
    LiveOpenLogins opens;
    // Failed on the login; still on its way; failed on another device; failed, then forgotten
    // as the operator closed the window.
    opens.Sent(1003, OpenOf(kDevice, 3, kLogin, 11));
    opens.Sent(1004, OpenOf(kDevice, 4, kLogin, 12));
    opens.Sent(1005, OpenOf(kOtherDevice, 5, kLogin, 13));
    opens.Sent(1006, OpenOf(kDevice, 6, kLogin, 14));
    opens.Failed(1003, 11, kFailed_ms);
    opens.Failed(1005, 13, kFailed_ms);
    opens.Failed(1006, 14, kFailed_ms);
    opens.Forget(1006);
    QCOMPARE(Waiting(opens, kDevice, lostLogin, lost_ms), waiting);
    // Whatever was handed back or ran out is gone; the open on its way is still found.
    QCOMPARE(Waiting(opens, kDevice, kLogin, kFailed_ms), left);
    LiveOpenLogins::Open found;
    QVERIFY(opens.Find(1004, 12, &found));
    QCOMPARE(found.target.channel, 4);
}

void tst_LiveOpenLogins::anOpenIsFoundByItsNumberUntilItFails()
{
    LiveOpenLogins opens;
    LiveOpenLogins::Open found;
    opens.Sent(2010, OpenOf(kDevice, 1, kLogin, 20));
    // An older open of the window answers nothing that is kept.
    QVERIFY(!opens.Find(2010, 19, &found));
    opens.Failed(2010, 19, kFailed_ms);
    opens.Answered(2010, 19);
    QVERIFY(opens.Find(2010, 20, &found));
    QCOMPARE(found.loginHandle, kLogin);
    // A newer open replaces it.
    opens.Sent(2010, OpenOf(kDevice, 2, kNewLogin, 21));
    QVERIFY(!opens.Find(2010, 20, &found));
    QVERIFY(opens.Find(2010, 21, &found));
    opens.Failed(2010, 21, kFailed_ms);
    QVERIFY(!opens.Find(2010, 21, &found));
    QCOMPARE(Waiting(opens, kDevice, kNewLogin, kFailed_ms), QStringList{QStringLiteral("2010:2")});
    // Answered, or its device logged out: nothing is kept.
    opens.Sent(2011, OpenOf(kDevice, 3, kLogin, 22));
    opens.Answered(2011, 22);
    QVERIFY(!opens.Find(2011, 22, &found));
    opens.Sent(2012, OpenOf(kDevice, 4, kLogin, 23));
    opens.Failed(2012, 23, kFailed_ms);
    opens.ForgetDevice(kDevice);
    QCOMPARE(Waiting(opens, kDevice, kLogin, kFailed_ms), QStringList());
}

QTEST_MAIN(tst_LiveOpenLogins)
} // namespace tst_liveopenlogins

#include "tst_liveopenlogins.moc"
