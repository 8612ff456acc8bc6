// The bridge between the window and the logic: numbering of requests, matching of responses,
// notifications passing through unchanged.

#include "ConfigureMessages.h"
#include "MainWindowRig.h"

#include <QtTest>

// Each test builds a MainWindowRig, posts records through the window's PostLogicMsg and checks
// what comes back as signals or stays among the context's pending requests. PtzRequest and
// ResponseTo build the records. Two tests leave the hub running, so that a real module answers or
// takes the message. The other two release the hub and push the response by hand, which puts the
// number and the moment of the answer under the test's control.
class tst_MainWindowBridge : public QObject
{
    Q_OBJECT
private slots:
    void requestsGetTheirOwnNumbers();
    void notificationKeepsItsNumber();
    void strayResponsesAreDropped_data();
    void strayResponsesAreDropped();
    void answersNobodyWaitsFor_data();
    void answersNobodyWaitsFor();
};

namespace {
Inner_Msg_t PtzRequest(int msgId, int channel)
{
    Inner_Msg_t request{};
    request.nMsgId = msgId;
    request.nMsgType = INNER_MSG_REQUEST;
    // A negative number, so a test that finds nSeq above 0 after posting knows that the window
    // wrote its own number into the record.
    request.nSeq = -5;
    WriteMsg(PtzCommandMsg{channel, 0, 0, 3, 0}, request);
    return request;
}

Inner_Msg_t ResponseTo(const Inner_Msg_t& request, int seq)
{
    // The copy keeps the id and parameters of the request, so a test can vary the number alone.
    Inner_Msg_t response = request;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nSeq = seq;
    return response;
}
} // namespace

void tst_MainWindowBridge::requestsGetTheirOwnNumbers()
{
    MainWindowRig rig;
    Inner_Msg_t first = PtzRequest(MSG_PTZ_MOVE, 1);
    Inner_Msg_t second = PtzRequest(MSG_PTZ_MOVE, 2);
    rig.Window()->PostLogicMsg(first);
    rig.Window()->PostLogicMsg(second);
    QVERIFY(first.nSeq > 0);
    QVERIFY(second.nSeq > 0);
    QVERIFY(first.nSeq != second.nSeq);
    // Only the number changed in the caller's record.
    QCOMPARE(first.nParam[0], 1);
    QCOMPARE(first.nMsgType, int(INNER_MSG_REQUEST));

    // The configuration module answers both through the hub; each answer meets its own request.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Args("sig_ptzOnLogicMsgAck").size(), 2, 10000);
    // Each entry holds id/number/channel on both sides of the comma. An answer paired with the
    // other request would show channel 1 on one side and 2 on the other.
    QStringList expected{QStringLiteral("%1/%2/1,%1/%2/1").arg(MSG_PTZ_MOVE).arg(first.nSeq),
                         QStringLiteral("%1/%2/2,%1/%2/2").arg(MSG_PTZ_MOVE).arg(second.nSeq)};
    QStringList got = rig.Args("sig_ptzOnLogicMsgAck");
    // The two answers may arrive in either order, so both lists are sorted before they are
    // compared.
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

void tst_MainWindowBridge::notificationKeepsItsNumber()
{
    MainWindowRig rig;
    Inner_Msg_t notify{};
    notify.nMsgId = MSG_CFG_MOUSE_CLICK;
    notify.nMsgType = INNER_MSG_NOTIFY;
    notify.nSeq = 4242;
    rig.Window()->PostLogicMsg(notify);
    QCOMPARE(notify.nSeq, 4242);
    // The module takes the message on its own time, and front() on an empty log would be
    // undefined, so the wait comes first.
    QVERIFY(rig.ConfigureModule()->log.WaitForCount(1));
    const Received arrived = rig.ConfigureModule()->log.Entries().front();
    QCOMPARE(arrived.envelope.nMsgId, int(MSG_CFG_MOUSE_CLICK));
    QCOMPARE(arrived.envelope.nSeq, 4242);
    QCOMPARE(arrived.envelope.nSrcModule, int(MODULE_GUI));
    // Not remembered as a request.
    Inner_Msg_t pending{};
    QCOMPARE(rig.Context()->TakePendingRequest(4242, pending), -1);
}

void tst_MainWindowBridge::strayResponsesAreDropped_data()
{
    QTest::addColumn<bool>("reuse");
    QTest::newRow("number never given") << false;
    QTest::newRow("number already answered") << true;
}

void tst_MainWindowBridge::strayResponsesAreDropped()
{
    QFETCH(bool, reuse);
    MainWindowRig rig;
    // No hub: the request is only numbered and remembered, and the test plays the answer.
    rig.Context()->ReleaseLogicMdl();
    Inner_Msg_t request = PtzRequest(MSG_PTZ_LENS, 7);
    rig.Window()->PostLogicMsg(request);
    // Only one request has been posted, so its number plus 1000 belongs to none.
    const int seq = reuse ? request.nSeq : request.nSeq + 1000;
    if (reuse) {
        // The first answer uses up the remembered request, so the equal one pushed below finds
        // nothing to match.
        rig.Push(ResponseTo(request, seq));
        QVERIFY(rig.WaitDispatched());
        QCOMPARE(rig.Signals(), QStringList{"sig_ptzOnLogicMsgAck"});
        rig.ClearSignals();
    }
    rig.Push(ResponseTo(request, seq));
    // That no signal came means something only once the pushed record has been dispatched.
    QVERIFY(rig.WaitDispatched());
    QCOMPARE(rig.Signals(), QStringList());
}

void tst_MainWindowBridge::answersNobodyWaitsFor_data()
{
    QTest::addColumn<int>("msgId");
    QTest::newRow("delete PTZ tour") << int(MSG_PTZ_DEL_TOUR);
    QTest::newRow("playback control") << int(MSG_PLAYBACK_CONTROL);
}

void tst_MainWindowBridge::answersNobodyWaitsFor()
{
    QFETCH(int, msgId);
    MainWindowRig rig;
    rig.Context()->ReleaseLogicMdl();
    Inner_Msg_t request = PtzRequest(msgId, 1);
    rig.Window()->PostLogicMsg(request);
    rig.Push(ResponseTo(request, request.nSeq));
    QVERIFY(rig.WaitDispatched());
    QCOMPARE(rig.Signals(), QStringList());
    // Its request is gone all the same.
    Inner_Msg_t pending{};
    // -1 says that nothing is remembered under this number: the answer took the request out
    // although no signal followed.
    QCOMPARE(rig.Context()->TakePendingRequest(request.nSeq, pending), -1);
}

QTEST_MAIN(tst_MainWindowBridge)
#include "tst_mainwindowbridge.moc"
