// The talk module behind the logic hub: one talk at a time, its answers, and its end when the
// device is stopped or lost. Devices 1 and 2 talk; device 3 refuses talk.

#include "HubTestClient.h"
#include "TalkRig.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_devtalkmdl {

namespace {

constexpr int kWait_ms = 10000;
constexpr int kUnknownDevice = 9999;

} // namespace

class tst_DevTalkMdl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void unknownDeviceIsAnsweredMinusOne();
    void talkThatCannotStartIsAnsweredMinusThree();
    void stopWhileIdleIsAnsweredZero();
    void unknownRequestIsAnsweredMinusOne();
    void secondStartIsRefusedAndTheFirstTalkGoesOn();
    void stopForAnotherDeviceIsRefusedAndTheTalkGoesOn();
    void stopNotificationEndsTheTalk();
    void lostDeviceEndsOnlyItsOwnTalk();

private:
    int Ask(int msgId, int simulated, int audioType = 2);
    void Notify(int msgId, int simulated);
    int Talks(int simulated) const { return m_rig.SessionValue(simulated, QStringLiteral("talks")); }

    TalkRig m_rig;
    std::unique_ptr<HubTestClient> m_hub;
    bool m_bHasSine = false;
    QString m_strNoSine;
};

void tst_DevTalkMdl::initTestCase()
{
    QVERIFY2(m_rig.Start(2, 1), qPrintable(m_rig.Error()));
    m_bHasSine = TalkRig::HasTestSineSource(&m_strNoSine);
    m_hub = std::make_unique<HubTestClient>(m_rig.TalkModule());
}

void tst_DevTalkMdl::cleanupTestCase()
{
    m_hub.reset(); // the module's destructor ends a talk still running
    QTRY_COMPARE_WITH_TIMEOUT(Talks(1) + Talks(2), 0, kWait_ms);
}

void tst_DevTalkMdl::cleanup()
{
    // Whatever a test left running ends here: a stop of the talking device is answered 0.
    for (int simulated : {1, 2}) {
        if (Talks(simulated) > 0)
            QCOMPARE(Ask(MSG_TALK_STOP, simulated), 0);
    }
}

int tst_DevTalkMdl::Ask(int msgId, int simulated, int audioType)
{
    const int deviceId = simulated > 0 ? m_rig.DeviceId(simulated) : kUnknownDevice;
    return m_hub->Request(TalkRig::TalkMessage(msgId, deviceId, audioType)).nResult;
}

void tst_DevTalkMdl::Notify(int msgId, int simulated)
{
    m_hub->Notify(TalkRig::TalkMessage(msgId, m_rig.DeviceId(simulated), 0));
}

void tst_DevTalkMdl::unknownDeviceIsAnsweredMinusOne()
{
    QCOMPARE(Ask(MSG_TALK_START, 0), -1);
}

void tst_DevTalkMdl::talkThatCannotStartIsAnsweredMinusThree()
{
    QCOMPARE(Ask(MSG_TALK_START, 3), -3);
    // No worker was kept: a stop for any device finds the module idle.
    QCOMPARE(Ask(MSG_TALK_STOP, 1), 0);
}

void tst_DevTalkMdl::stopWhileIdleIsAnsweredZero()
{
    QCOMPARE(Ask(MSG_TALK_STOP, 2), 0);
}

void tst_DevTalkMdl::unknownRequestIsAnsweredMinusOne()
{
    QCOMPARE(Ask(MSG_TALK_DEVICE_LOST + 1, 1), -1);
}

void tst_DevTalkMdl::secondStartIsRefusedAndTheFirstTalkGoesOn()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QCOMPARE(Ask(MSG_TALK_START, 1), 0);
    QCOMPARE(Ask(MSG_TALK_START, 2), -2);
    QCOMPARE(Ask(MSG_TALK_START, 1), -2);
    QCOMPARE(Talks(1), 1);
    QCOMPARE(Talks(2), 0);
    QCOMPARE(Ask(MSG_TALK_STOP, 1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Talks(1), 0, kWait_ms);
}

void tst_DevTalkMdl::stopForAnotherDeviceIsRefusedAndTheTalkGoesOn()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QCOMPARE(Ask(MSG_TALK_START, 1), 0);
    QCOMPARE(Ask(MSG_TALK_STOP, 2), -1);
    QCOMPARE(Talks(1), 1);
}

void tst_DevTalkMdl::stopNotificationEndsTheTalk()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QCOMPARE(Ask(MSG_TALK_START, 2), 0);
    Notify(MSG_TALK_STOP, 2);
    // Taken in order: the start after the notification finds the module idle again.
    QCOMPARE(Ask(MSG_TALK_START, 1), 0);
    QTRY_COMPARE_WITH_TIMEOUT(Talks(2), 0, kWait_ms);
}

void tst_DevTalkMdl::lostDeviceEndsOnlyItsOwnTalk()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QCOMPARE(Ask(MSG_TALK_START, 2), 0);
    // The user interface reports a lost connection to the hub, which tells the talk module.
    Notify(MSG_DEVICE_DISCONNECTED, 1);
    QCOMPARE(Ask(MSG_TALK_STOP, 1), -1); // device 2 still talks
    QCOMPARE(Talks(2), 1);
    Notify(MSG_DEVICE_DISCONNECTED, 2);
    QCOMPARE(Ask(MSG_TALK_STOP, 1), 0); // taken after the loss: nothing talks any more
    QTRY_COMPARE_WITH_TIMEOUT(Talks(2), 0, kWait_ms);
}

QTEST_MAIN(tst_DevTalkMdl)
}  // namespace tst_devtalkmdl

#include "tst_devtalkmdl.moc"
