// The talk worker end to end: the test audio server's 440 Hz source captured through the play
// SDK, encoded, framed and sent through NySDK to the device simulator, which echoes it back.

#include "AudioServerStreams.h"
#include "CDataCenter.h"
#include "CPlaySdkApi.h"
#include "CTalkSession.h"
#include "G711Reference.h"
#include "MessageCapture.h"
#include "TalkRig.h"

#include <QProcess>
#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_talksession {

namespace {

// Generous: the audio server and the pactl probes crawl on a loaded machine.
constexpr int kWait_ms = 60000;
constexpr int kSampleRate_hz = 8000;
// Device numbers within the rig: the tests read the talk log and counters of device 1, while
// device 2 is the one whose talk is expected to be turned down.
constexpr int kSimulated = 1;
constexpr int kRefusing = 2;

} // namespace

class tst_TalkSession : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sineArrivesInFramesAndDecodesBack_data();
    void sineArrivesInFramesAndDecodesBack();
    void type3SendsEmptyFrames();
    void notLoggedInOpensNoMicrophone();
    void refusedTalkLeavesNothingOpen();
    void startAndStopOpenAndCloseInOrder();

private:
    std::unique_ptr<CTalkSession> NewSession(int simulated, int audioType);

    TalkRig m_rig;
    // Found out once in initTestCase. The tests that need a microphone skip with m_strNoSine as
    // the reason when it is false; notLoggedInOpensNoMicrophone runs either way.
    bool m_bHasSine = false;
    QString m_strNoSine;
};

void tst_TalkSession::initTestCase()
{
    QVERIFY2(m_rig.Start(1, 1), qPrintable(m_rig.Error()));
    m_bHasSine = TalkRig::HasTestSineSource(&m_strNoSine);
}

// Empties the packet log before each test, so TalkLog holds that test's packets only. The tests do
// not count on the talkframes counter being reset and compare it with a value read beforehand.
void tst_TalkSession::init()
{
    m_rig.ClearTalkLog(kSimulated);
}

// Returns a session that is set up but not started. It is handed pointers to the rig's managers,
// so it has to be gone before m_rig is.
std::unique_ptr<CTalkSession> tst_TalkSession::NewSession(int simulated, int audioType)
{
    auto session = std::make_unique<CTalkSession>(&m_rig.SdkManager(), &m_rig.DecodeManager());
    session->SetDeviceId(m_rig.DeviceId(simulated));
    session->SetAudioType(audioType);
    return session;
}

// Each row gives the audio type, the matching G.711 decoder and the exact 8 bytes expected in
// front of every packet's payload.
void tst_TalkSession::sineArrivesInFramesAndDecodesBack_data()
{
    QTest::addColumn<int>("audioType");
    QTest::addColumn<bool>("aLaw");
    QTest::addColumn<QByteArray>("header");
    QTest::newRow("A-law") << 2 << true << QByteArray::fromHex("000001F00E02E001");
    QTest::newRow("mu-law") << 4 << false << QByteArray::fromHex("000001F00A02A000");
}

void tst_TalkSession::sineArrivesInFramesAndDecodesBack()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QFETCH(int, audioType);
    QFETCH(bool, aLaw);
    QFETCH(QByteArray, header);
    // Bytes 6 and 7 hold the payload length, low byte first: E0 01 gives 0x01E0 = 480 and A0 00
    // gives 160. Without the quint8 casts a byte such as E0 would turn negative where char is
    // signed.
    const int payload_bytes = quint8(header[6]) | (quint8(header[7]) << 8);
    // G.711 takes one byte per sample, so a second is 8000 bytes; the division rounds up to whole
    // frames. A-law needs 17 frames (17 * 480 = 8160), mu-law exactly 50 (50 * 160 = 8000).
    const int framesPerSecond = (kSampleRate_hz + payload_bytes - 1) / payload_bytes;
    const int framesBefore = m_rig.SessionValue(kSimulated, QStringLiteral("talkframes"));

    auto session = NewSession(kSimulated, audioType);
    QVERIFY(session->Start());
    QVERIFY(session->GetTalkHandle() != 0);
    QCOMPARE(m_rig.SessionValue(kSimulated, QStringLiteral("talks")), 1);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_rig.SessionValue(kSimulated, QStringLiteral("talkframes")) - framesBefore >= framesPerSecond, kWait_ms);
    QVERIFY(session->Stop());
    QCOMPARE(session->GetTalkHandle(), 0);
    // Polled rather than compared at once, since the simulator may count the talk as ended a
    // little after Stop has returned.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig.SessionValue(kSimulated, QStringLiteral("talks")), 0, kWait_ms);

    QByteArray codes;
    const QList<QByteArray> packets = m_rig.TalkLog(kSimulated);
    QVERIFY(packets.size() >= framesPerSecond);
    for (const QByteArray& packet : packets) {
        QCOMPARE(packet.size(), payload_bytes + 8);
        QCOMPARE(packet.left(8), header);
        codes += packet.mid(8);
    }
    // Cut to exactly one second, because the A-law frames hold at least 8160 codes. The peak may
    // then lie between 430 and 450 Hz.
    const std::vector<int16_t> decoded = G711Reference::Decode(aLaw, codes.left(kSampleRate_hz));
    QCOMPARE(int(decoded.size()), kSampleRate_hz);
    const int peak_hz = G711Reference::PeakFrequency_hz(decoded);
    QVERIFY2(qAbs(peak_hz - 440) <= 10, qPrintable(QStringLiteral("peak at %1 Hz").arg(peak_hz)));
}

void tst_TalkSession::type3SendsEmptyFrames()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    const int framesBefore = m_rig.SessionValue(kSimulated, QStringLiteral("talkframes"));
    MessageCapture printed;
    auto session = NewSession(kSimulated, 3);
    QVERIFY(session->Start());
    // The binder traces every send's result: an empty frame is refused by the library, "0".
    QByteArray output;
    // The output is gathered over the polls, so the five refused sends may be spread over several
    // takes. They show the worker really is sending, without which the unchanged frame count below
    // would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT((output += printed.Take()).count("--------0\n") >= 5, kWait_ms);
    QCOMPARE(m_rig.SessionValue(kSimulated, QStringLiteral("talks")), 1);
    session->Stop();
    QCOMPARE(m_rig.SessionValue(kSimulated, QStringLiteral("talkframes")), framesBefore);
}

void tst_TalkSession::notLoggedInOpensNoMicrophone()
{
    CDataCenter* const store = CDataCenter::GetInstance();
    const int deviceId = m_rig.DeviceId(kSimulated);
    store->SetDeviceStatus(deviceId, 3);
    auto session = NewSession(kSimulated, 2);
    const bool started = session->Start();
    // Status 2 is put back before the first check: a failing QVERIFY returns from the test at once
    // and would leave the device in status 3 for the tests that follow.
    store->SetDeviceStatus(deviceId, 2);
    QVERIFY(!started);
    QVERIFY(!m_rig.PlaySdk().PlayApi_CloseAudioRecord()); // no capture was open
}

void tst_TalkSession::refusedTalkLeavesNothingOpen()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    auto session = NewSession(kRefusing, 2);
    // The refusal comes from the device, so what the session had opened by then must be undone:
    // the talk handle, the capture, the play port and the streams at the audio server are checked
    // in turn.
    QVERIFY(!session->Start());
    QCOMPARE(session->GetTalkHandle(), 0);
    QVERIFY(!m_rig.PlaySdk().PlayApi_CloseAudioRecord());
    QVERIFY(!m_rig.PlaySdk().PlayApi_StopPlay(session->GetPlayPort())); // the play port is closed
    QTRY_VERIFY_WITH_TIMEOUT(AudioServerStreams::OfThisProcess().isEmpty(), kWait_ms);
}

void tst_TalkSession::startAndStopOpenAndCloseInOrder()
{
    if (!m_bHasSine)
        QSKIP(qPrintable(m_strNoSine));
    QProcess events;
    events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
    if (!events.waitForStarted())
        QSKIP("pactl is not installed");
    // A client connecting shows that the subscription listens; until then, connect again.
    const auto connectOnce = [] {
        QProcess client;
        client.setStandardOutputFile(QProcess::nullDevice());
        client.start(QStringLiteral("pactl"), {QStringLiteral("stat")});
        client.waitForFinished();
    };
    QByteArray seen;
    // The comma expression connects a new client on every poll and then adds what pactl has
    // printed. Everything stays in seen, as the order of the streams is read from it at the end.
    QTRY_VERIFY_WITH_TIMEOUT((connectOnce(), (seen += events.readAllStandardOutput()).contains("Event")), kWait_ms);

    auto session = NewSession(kSimulated, 2);
    QVERIFY(session->Start());
    QStringList streams;
    QTRY_COMPARE_WITH_TIMEOUT((streams = AudioServerStreams::OfThisProcess()).size(), 2, kWait_ms);
    const QString capture = streams.filter(QStringLiteral("source-output")).value(0);
    const QString playback = streams.filter(QStringLiteral("sink-input")).value(0);
    QVERIFY(!capture.isEmpty() && !playback.isEmpty());
    session->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(AudioServerStreams::OfThisProcess().isEmpty(), kWait_ms);
    // The line end belongs to the pattern: without it, a stream numbered 1 would also be found in
    // the line for number 12.
    const QByteArray captureRemoved = "'remove' on " + capture.toUtf8() + '\n';
    const QByteArray playbackRemoved = "'remove' on " + playback.toUtf8() + '\n';
    // The left operand does the reading and runs on every poll, so the right one can search the
    // same updated text.
    QTRY_VERIFY_WITH_TIMEOUT(
        (seen += events.readAllStandardOutput()).contains(captureRemoved) && seen.contains(playbackRemoved), kWait_ms);
    events.kill();
    events.waitForFinished();

    QStringList order;
    for (const QString& line : QString::fromUtf8(seen).split(QLatin1Char('\n'))) {
        for (const QString& stream : {capture, playback}) {
            // A line such as "Event 'new' on source-output #12" becomes "new source-output": the
            // event is the text between the first two quotes, the kind is the stream's first word.
            // Other events, such as 'change', and streams of other clients are passed over.
            if (line.endsWith(QLatin1Char(' ') + stream) && (line.contains("'new'") || line.contains("'remove'")))
                order << line.section(QLatin1Char('\''), 1, 1) + QLatin1Char(' ') +
                             stream.section(QLatin1Char(' '), 0, 0);
        }
    }
    QCOMPARE(order, QStringList({"new source-output", "new sink-input", "remove source-output", "remove sink-input"}));
}

QTEST_MAIN(tst_TalkSession)
}  // namespace tst_talksession

#include "tst_talksession.moc"
