// A device's live stream through NySDK, fed into the play SDK as the client feeds it: the
// pictures arrive at the size the simulator encodes for the chosen stream.

#include "NySdkTestRig.h"
#include "PlayApi.h"
#include "PlaySdkProbe.h"

#include <QtTest>

namespace {

constexpr int kPort = 3;
constexpr int kWait_ms = 20000;
constexpr int kPictures = 30;

// One open play-SDK stream port, closed again whatever the test's outcome.
struct PlayPort
{
    explicit PlayPort(PlaySdkProbe* probe)
        : open(PlayApi_OpenStreamEx(kPort, 7680000, 0, &PlaySdkProbe::OnPicture, true, probe) &&
               PlayApi_StartPlay(kPort, 0))
    {
    }
    ~PlayPort()
    {
        PlayApi_StopPlay(kPort);
        PlayApi_CloseStream(kPort);
    }
    const bool open;
};

// NySDK relays data only to a callback registered with a user value.
int FeedPlaySdk(int, int, const unsigned char* buffer, int length, void*)
{
    // A full buffer refuses the data; the live path drops it like a congested network would.
    PlayApi_InputData(kPort, buffer, length, 0);
    return 0;
}

} // namespace

class tst_NySdkPlaySdk : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void liveStreamDecodesToTheStreamSize_data();
    void liveStreamDecodesToTheStreamSize();

private:
    NySdkTestRig m_rig;
    int m_login = 0;
};

void tst_NySdkPlaySdk::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.sim.Output()));
    m_login = m_rig.Login(1);
    QVERIFY(m_login != 0);
}

void tst_NySdkPlaySdk::cleanupTestCase()
{
    if (m_login)
        m_rig.sdk.Brav_Logout(m_login);
    m_rig.sdk.Brav_UnInitSDK();
}

void tst_NySdkPlaySdk::liveStreamDecodesToTheStreamSize_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<QSize>("size");
    QTest::newRow("main stream") << 1 << QSize(NySdkTestRig::kMainWidth, NySdkTestRig::kMainHeight);
    QTest::newRow("sub stream") << 3 << QSize(NySdkTestRig::kSubWidth, NySdkTestRig::kSubHeight);
}

void tst_NySdkPlaySdk::liveStreamDecodesToTheStreamSize()
{
    QFETCH(int, stream);
    QFETCH(QSize, size);
    PlaySdkProbe probe;
    probe.SetExpectedPort(kPort);
    PlayPort port(&probe);
    QVERIFY(port.open);

    int error = -1;
    const int handle = m_rig.sdk.Brav_StartRealPlay(m_login, 0, stream, 0, &FeedPlaySdk, &port, &error);
    QVERIFY(handle != 0);
    QTRY_VERIFY_WITH_TIMEOUT(probe.Pictures() >= kPictures, kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopRealPlay(handle, m_login, 0));

    QCOMPARE(probe.SizeRuns(), QList<QSize>{size});
    QCOMPARE(probe.Malformed(), 0);
}

QTEST_GUILESS_MAIN(tst_NySdkPlaySdk)
#include "tst_nysdkplaysdk.moc"
