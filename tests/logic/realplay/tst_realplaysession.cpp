// One live stream worker on its own: the stall check's grace, a full decode pool, and the names
// of the files live view writes.
#include "CDecodeManager.h"
#include "CRealPlaySession.h"
#include "CaptureFileNames.h"
#include "RealPlayRig.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_realplaysession {

namespace {

constexpr int kWait_ms = 20000;
constexpr int kPeriod_ms = 100;

} // namespace

class tst_RealPlaySession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stallCheckForgivesTheFirstSilentCheck();
    void fullDecodePoolFailsTheStart();
    void safeFileNamePart_data();
    void safeFileNamePart();
    void recordFileName();
    void freeFilePathNumbersRepeats();

private:
    // Declared before the window, so on destruction the window goes first and the rig is still
    // there meanwhile.
    RealPlayRig m_rig;
    std::unique_ptr<TestWindow> m_window;
};

void tst_RealPlaySession::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.Failure()));
    m_window = std::make_unique<TestWindow>();
}

void tst_RealPlaySession::stallCheckForgivesTheFirstSilentCheck()
{
    // The stall is set before the session starts, so no packet slips in and the count below is
    // still 0.
    QVERIFY(m_rig.Sim().Control(QStringLiteral("stall 1 1 on")).startsWith(QLatin1String("OK")));
    CRealPlaySession session(1, 1, m_rig.Environment(kPeriod_ms));
    session.SetStreamType(1);
    QCOMPARE(session.StartRealPlay(m_window->Key(), m_window->Widget().winId(), 0, 1), 0);
    QCOMPARE(session.GetPacketCount(), 0);
    // The first check without a packet is forgiven (0), the second reports the stall (1), and the
    // report starts the grace over, so the third gives 0 again.
    QCOMPARE(session.StallCheck(), 0);
    QCOMPARE(session.StallCheck(), 1);
    QCOMPARE(session.StallCheck(), 0);
    QVERIFY(m_rig.Sim().Control(QStringLiteral("stall 1 1 off")).startsWith(QLatin1String("OK")));
    QTRY_VERIFY_WITH_TIMEOUT(session.GetPacketCount() > 0, kWait_ms);
    // Once packets have arrived the same check gives 2, which tells a flowing stream from a silent
    // one still within its grace.
    QCOMPARE(session.StallCheck(), 2);
    QCOMPARE(session.StopRealPlay(&m_window->Widget(), 0), 0);
    QCOMPARE(session.GetSdkHandle(), 0);
    QCOMPARE(session.GetDecodeChannel(), -1);
}

void tst_RealPlaySession::fullDecodePoolFailsTheStart()
{
    CDecodeManager& pool = m_rig.DecodePool();
    // With each live channel marked as taken, the start below finds none to decode on.
    for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number)
        pool.SetChannelFree(number, false);
    CRealPlaySession session(1, 0, m_rig.Environment(kPeriod_ms));
    session.SetStreamType(1);
    const int result = session.StartRealPlay(m_window->Key(), m_window->Widget().winId(), 0, 1);
    // The channels are given back before the comparisons: a failing QCOMPARE returns at once and
    // would leave the rig's pool full for the tests that follow.
    for (int number = 0; number < CDecodeManager::LIVE_CHANNEL_COUNT; ++number)
        pool.SetChannelFree(number, true);
    QCOMPARE(result, CRealPlaySession::kStartFailed);
    QCOMPARE(session.GetDecodeChannel(), -1);
}

void tst_RealPlaySession::safeFileNamePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Gate 1"
                           << "Gate 1";
    // Six characters, "../../", become six underscores: both dots of a pair are replaced as well
    // as the slash.
    QTest::newRow("parent folder") << "../../etc"
                                   << "______etc";
    QTest::newRow("separators") << "a/b\\c"
                                << "a_b_c";
    QTest::newRow("reserved") << "a<b>c:d\"e|f?g*h"
                              << "a_b_c_d_e_f_g_h";
    // The line feed and the delete character (0x7f) each turn into one underscore.
    QTest::newRow("control") << QString("a\nb") + QChar(0x7f) << "a_b_";
    // A single dot stays; only dots next to each other are replaced, one underscore for each.
    QTest::newRow("dots inside") << "v1.2..3"
                                 << "v1.2__3";
}

void tst_RealPlaySession::safeFileNamePart()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(SafeFileNamePart(text), safe);
}

void tst_RealPlaySession::recordFileName()
{
    // Built as local time, so the date and time expected in the names hold in whatever time zone
    // the test runs.
    const qint64 time_s = QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)).toSecsSinceEpoch();
    // The leading number is padded to two digits, while the number after the name is counted from
    // 0 and written from 1: 0 gives 1, and 9 below gives 10.
    QCOMPARE(RecordFileName(3, QStringLiteral("Gate"), 0, time_s, QStringLiteral(".h264")),
             QStringLiteral("03_Gate_1_20210305_140709.h264"));
    // "../Gate" becomes "___Gate", which with the separator after 12 makes four underscores.
    QCOMPARE(RecordFileName(12, QStringLiteral("../Gate"), 9, time_s, QStringLiteral(".avi")),
             QStringLiteral("12____Gate_10_20210305_140709.avi"));
}

void tst_RealPlaySession::freeFilePathNumbersRepeats()
{
    QTemporaryDir folder;
    const QString name = QStringLiteral("[RealCapture][Gate_1]20200304_050607.jpg");
    QCOMPARE(FreeFilePath(folder.path(), name), folder.path() + '/' + name);
    // The unnamed QFile closes at the end of the statement and leaves an empty file, enough to
    // make the name taken.
    QFile(folder.path() + '/' + name).open(QIODevice::WriteOnly);
    // The unnumbered file counts as the first, so the next is numbered 2, ahead of the extension.
    QCOMPARE(FreeFilePath(folder.path(), name), folder.path() + "/[RealCapture][Gate_1]20200304_050607_2.jpg");
}

QTEST_MAIN(tst_RealPlaySession)
}  // namespace tst_realplaysession

#include "tst_realplaysession.moc"
