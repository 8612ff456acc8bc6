// Live streams, talk and PTZ through NySDK, checked against what the simulator received.

#include "H264TestDecoder.h"
#include "NySdkTestRig.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_nysdklive {


// One callback call, with the bytes copied out of the library's buffer.
struct Frame
{
    int handle = 0;
    int type = 0;
    QByteArray data;
};

// The user object of both callbacks. Live frames and talk audio are kept in separate lists so that
// counting one is not disturbed by the other.
struct Recorder
{
    Collected<Frame> frames;
    Collected<Frame> talk;
};

int OnLiveData(int real_play, int data_type, const unsigned char* buffer, int length, void* user)
{
    // The QByteArray constructor copies length bytes, so the recorded frame stays valid after the
    // callback returns. The user pointer must be the Recorder given when the stream was started.
    static_cast<Recorder*>(user)->frames.Add(
        Frame{real_play, data_type, QByteArray(reinterpret_cast<const char*>(buffer), length)});
    return 0;
}

void OnTalkAudio(int talk, const char* data, int length, int data_type, void* user)
{
    static_cast<Recorder*>(user)->talk.Add(Frame{talk, data_type, QByteArray(data, length)});
}

// A talk packet as the client builds it: 00 00 01 F0, audio code, 2, length (LE), payload.
QByteArray TalkPacket(unsigned char code, const QByteArray& payload)
{
    // The length goes in low byte first: 160 bytes give A0 00, and 300 would give 2C 01. Two bytes
    // hold at most 65535, so a payload must not be longer than that.
    QByteArray packet(8, '\0');
    packet[2] = 0x01;
    packet[3] = static_cast<char>(0xF0);
    packet[4] = static_cast<char>(code);
    packet[5] = 2;
    packet[6] = static_cast<char>(payload.size() & 0xFF);
    packet[7] = static_cast<char>(payload.size() >> 8);
    return packet + payload;
}

constexpr int kWait_ms = 20000;
constexpr int kFramesToDecode = 30;


// One login and one recorder serve all cases, which run in the order declared. The release case
// has to stay last: it leaves a stream open in the device library and replaces the SDK's adapter.
class tst_NySdkLive : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Runs before each test and each data row, so frame counts start from zero and a wait cannot
    // be satisfied by an earlier case's frames.
    void init();
    void cleanupTestCase();
    void liveFramesDecodeToTheStreamSize_data();
    void liveFramesDecodeToTheStreamSize();
    void keyFrameEverySecondWithParameterSets();
    void audioFollowsTheSwitch();
    void unknownChannelIsRefusedWithTheLibraryError();
    void talkIsEchoed();
    void ptzTranslation_data();
    void ptzTranslation();
    void mouseClickReachesTheDevice();
    void releaseTakesBackTheRelaysOfRunningStreams();

private:
    QString LastPtz() const;
    int PtzCount() const;

    NySdkTestRig m_rig;
    Recorder m_recorder;
    int m_login = 0;
};

void tst_NySdkLive::initTestCase()
{
    QVERIFY2(m_rig.Start(), qPrintable(m_rig.sim.Output()));
    m_login = m_rig.Login(1);
    QVERIFY(m_login != 0);
}

void tst_NySdkLive::init()
{
    m_recorder.frames.Clear();
    m_recorder.talk.Clear();
}

void tst_NySdkLive::cleanupTestCase()
{
    // m_login stays 0 if the login failed, and then there is nothing to log out. The logout has to
    // come before the SDK is released.
    if (m_login)
        m_rig.sdk.Brav_Logout(m_login);
    m_rig.sdk.Brav_UnInitSDK();
}

void tst_NySdkLive::liveFramesDecodeToTheStreamSize_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("stream");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Streams 0 and 1 both mean the main stream, 2 and 3 the sub stream. Each row uses a different
    // channel, so the channel check on the frame headers would also notice a mix-up of channels.
    QTest::newRow("stream 1: main") << 0 << 1 << NySdkTestRig::kMainWidth << NySdkTestRig::kMainHeight;
    QTest::newRow("stream 0: main") << 1 << 0 << NySdkTestRig::kMainWidth << NySdkTestRig::kMainHeight;
    QTest::newRow("stream 2: sub") << 2 << 2 << NySdkTestRig::kSubWidth << NySdkTestRig::kSubHeight;
    QTest::newRow("stream 3: sub") << 3 << 3 << NySdkTestRig::kSubWidth << NySdkTestRig::kSubHeight;
}

void tst_NySdkLive::liveFramesDecodeToTheStreamSize()
{
    QFETCH(int, channel);
    QFETCH(int, stream);
    QFETCH(int, width);
    QFETCH(int, height);
    int error = -1;
    const int handle = m_rig.sdk.Brav_StartRealPlay(m_login, channel, stream, 0, &OnLiveData, &m_recorder, &error);
    QVERIFY(handle != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.frames.Count() >= kFramesToDecode, kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopRealPlay(handle, m_login, channel));

    const QList<Frame> frames = m_recorder.frames.Items();
    // A decoder can only begin at a key frame, so the very first frame delivered must be one.
    QCOMPARE(frames.first().type, int(NY_FRAME_KEY));
    H264TestDecoder decoder;
    for (const Frame& frame : frames) {
        QCOMPARE(frame.handle, handle);
        NyFrameHeader header{};
        QByteArray payload;
        QVERIFY(ParseNyFrame(reinterpret_cast<const unsigned char*>(frame.data.constData()), frame.data.size(), &header,
                             &payload));
        QCOMPARE(int(header.channel), channel);
        QCOMPARE(int(header.codec), int(NY_CODEC_H264));
        QCOMPARE(int(header.width), width);
        QVERIFY(decoder.Decode(payload));
    }
    // One picture per frame: nothing is lost or held back, and no audio is mixed in while its
    // switch is off.
    QCOMPARE(decoder.Pictures(), frames.size());
    QCOMPARE(decoder.Width(), width);
    QCOMPARE(decoder.Height(), height);
    // The device notices the closed stream a little later than the call returns, so the count is
    // polled rather than read once.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig.sim.Control(QStringLiteral("sessions 1")).contains(QLatin1String("streams=0")),
                             kWait_ms);
}

void tst_NySdkLive::keyFrameEverySecondWithParameterSets()
{
    int error = -1;
    const int handle = m_rig.sdk.Brav_StartRealPlay(m_login, 0, 1, 0, &OnLiveData, &m_recorder, &error);
    QVERIFY(handle != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.frames.Count() >= 60, kWait_ms);
    // Asked for only after 60 frames have been recorded, so the extra key frame cannot fall among
    // the 60 that are examined below.
    QCOMPARE(m_rig.sdk.Brav_MakeKeyFrame(m_login, 0, 1), 1);
    // Login and channel are given as 0 here; the handle alone is enough to stop the stream.
    QVERIFY(m_rig.sdk.Brav_StopRealPlay(handle, 0, 0));

    const QList<Frame> frames = m_recorder.frames.Items();
    QList<int> keys;
    for (int index = 0; index < 60; ++index) {
        NyFrameHeader header{};
        QByteArray payload;
        QVERIFY(ParseNyFrame(reinterpret_cast<const unsigned char*>(frames[index].data.constData()),
                             frames[index].data.size(), &header, &payload));
        if (header.type != NY_FRAME_KEY)
            continue;
        keys << index;
        // SPS (7) and PPS (8) come with every key frame.
        QVERIFY(payload.contains(QByteArray("\x00\x00\x01\x67", 4)) ||
                payload.contains(QByteArray("\x00\x00\x00\x01\x67", 5)));
        QVERIFY(payload.contains(QByteArray("\x00\x00\x01\x68", 4)) ||
                payload.contains(QByteArray("\x00\x00\x00\x01\x68", 5)));
    }
    // At 25 frames a second, a key frame each second falls on every 25th index.
    QCOMPARE(keys, (QList<int>{0, 25, 50}));
}

void tst_NySdkLive::audioFollowsTheSwitch()
{
    int error = -1;
    const int handle = m_rig.sdk.Brav_StartRealPlay(m_login, 0, 1, 0, &OnLiveData, &m_recorder, &error);
    QVERIFY(handle != 0);
    QCOMPARE(m_rig.sdk.BRAV_AudioEnableSend(handle, true), 1);
    // Counts afresh on every call, because frames keep arriving while the wait below polls it.
    auto audio_frames = [this] {
        int count = 0;
        for (const Frame& frame : m_recorder.frames.Items())
            count += frame.type == NY_FRAME_AUDIO ? 1 : 0;
        return count;
    };
    QTRY_VERIFY_WITH_TIMEOUT(audio_frames() >= 3, kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopRealPlay(handle, 0, 0));
    for (const Frame& frame : m_recorder.frames.Items()) {
        if (frame.type != NY_FRAME_AUDIO)
            continue;
        NyFrameHeader header{};
        QByteArray payload;
        QVERIFY(ParseNyFrame(reinterpret_cast<const unsigned char*>(frame.data.constData()), frame.data.size(), &header,
                             &payload));
        QCOMPARE(int(header.codec), int(NY_CODEC_G711A));
        // G.711 uses one byte per sample: 8000 * 0.04 = 320.
        QCOMPARE(payload.size(), 320); // 40 ms at 8 kHz
    }
}

void tst_NySdkLive::unknownChannelIsRefusedWithTheLibraryError()
{
    int error = -1;
    QCOMPARE(m_rig.sdk.Brav_StartRealPlay(m_login, 9, 1, 0, &OnLiveData, &m_recorder, &error), 0);
    QCOMPARE(error, 3); // the library's "no such channel"
    // Reset so that the second check cannot pass on a code left by the first call.
    error = -1;
    QCOMPARE(m_rig.sdk.Brav_StartRealPlay(987654, 0, 1, 0, &OnLiveData, &m_recorder, &error), 0);
    QCOMPARE(error, 1); // the library's "invalid handle"
}

void tst_NySdkLive::talkIsEchoed()
{
    const int talk = m_rig.sdk.Brav_StartTalk(m_login, nullptr, &OnTalkAudio, &m_recorder);
    QVERIFY(talk != 0);
    const QByteArray payload(160, '\x55');
    // Audio code 14 goes out in the packet and has to come back as NY_CODEC_G711A in the echo's
    // frame header.
    const QByteArray packet = TalkPacket(14, payload);
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_rig.sdk.Brav_SendTalkData(talk, packet.constData(), packet.size()));
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder.talk.Count(), 3, kWait_ms);
    const Frame echo = m_recorder.talk.Items().first();
    QCOMPARE(echo.handle, talk);
    QCOMPARE(echo.type, int(NY_FRAME_AUDIO));
    NyFrameHeader header{};
    QByteArray echoed;
    QVERIFY(ParseNyFrame(reinterpret_cast<const unsigned char*>(echo.data.constData()), echo.data.size(), &header,
                         &echoed));
    QCOMPARE(int(header.codec), int(NY_CODEC_G711A));
    QCOMPARE(echoed, payload);
    QVERIFY(m_rig.sim.Control(QStringLiteral("sessions 1")).contains(QLatin1String("talkframes=3")));
    const QString hex = QString::fromLatin1(packet.toHex());
    // The device must have received the whole packets, 8 header bytes and 160 of payload,
    // unchanged and in full three times.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("talklog 1")), QStringList({"OK", hex, hex, hex}).join(QLatin1Char(' ')));
    QCOMPARE(m_rig.sim.Control(QStringLiteral("talkclear 1")), QStringLiteral("OK"));
    QCOMPARE(m_rig.sim.Control(QStringLiteral("talklog 1")), QStringLiteral("OK"));
    QCOMPARE(m_rig.sdk.Brav_StopTalk(talk, 0), 1);
    QVERIFY(!m_rig.sdk.Brav_SendTalkData(talk, packet.constData(), packet.size()));
}

QString tst_NySdkLive::LastPtz() const
{
    // The answer lists the commands after its status, separated by spaces, so the last field is
    // the newest one.
    return m_rig.sim.Control(QStringLiteral("ptz 1")).section(QLatin1Char(' '), -1);
}

int tst_NySdkLive::PtzCount() const
{
    // One is taken off for the status word: a bare "OK" gives 0, and "OK" with two commands gives
    // 2.
    return m_rig.sim.Control(QStringLiteral("ptz 1")).split(QLatin1Char(' '), Qt::SkipEmptyParts).size() - 1;
}

void tst_NySdkLive::ptzTranslation_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("c");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("sent"); // channel:command:value1:value2:value3:stop; empty: refused

    // The speed comes from B, squeezed into a smaller range: 6 and 7 both become 4, and 0 becomes
    // 1 in the row for 32. A moves to the second value.
    QTest::newRow("up: speed from B") << 0 << 3 << 6 << 0 << false << "2:0:4:3:0:0";
    QTest::newRow("right, stopping") << 3 << 1 << 7 << 2 << true << "2:3:4:1:2:1";
    // Both speeds come from B here, and A, 9, is dropped; only C is passed through.
    QTest::newRow("33 with B=6: outside 6 with 4, 4, C") << 33 << 9 << 6 << 5 << false << "2:6:4:4:5:0";
    QTest::newRow("32: outside 4") << 32 << 0 << 0 << 0 << false << "2:4:1:1:0:0";
    // From here on the values are not scaled. Zoom, preset, 45 and 68 send them as B, A, C, while
    // 14 and 39 keep the order A, B, C.
    QTest::newRow("zoom 4: B, A, C") << 4 << 1 << 2 << 3 << false << "2:9:2:1:3:0";
    QTest::newRow("preset 12") << 12 << 5 << 0 << 0 << false << "2:17:0:5:0:0";
    QTest::newRow("14 runs") << 14 << 1 << 2 << 3 << false << "2:28:1:2:3:0";
    // The stop flag selects a different device command for 14, 29 instead of 28, besides being
    // passed on itself.
    QTest::newRow("14 with stop") << 14 << 1 << 2 << 3 << true << "2:29:1:2:3:1";
    QTest::newRow("tour 39") << 39 << 7 << 8 << 9 << false << "2:30:7:8:9:0";
    QTest::newRow("function 45") << 45 << 1 << 2 << 0 << false << "2:25:2:1:0:0";
    QTest::newRow("68") << 68 << 1 << 2 << 0 << false << "2:32:2:1:0:0";
    // Refused commands must return false and send nothing to the device.
    QTest::newRow("10 refused") << 10 << 0 << 0 << 0 << false << "";
    QTest::newRow("15 refused") << 15 << 0 << 0 << 0 << false << "";
    QTest::newRow("16 refused") << 16 << 0 << 0 << 0 << false << "";
    QTest::newRow("36 refused") << 36 << 0 << 0 << 0 << false << "";
}

void tst_NySdkLive::ptzTranslation()
{
    QFETCH(int, command);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, c);
    QFETCH(bool, stop);
    QFETCH(QString, sent);
    // The log is emptied for each row, so the count below covers this row's command alone.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("ptzclear 1")), QStringLiteral("OK"));
    BRAV_PTZ_PARAM param{};
    param.nValue1 = a;
    param.nValue2 = b;
    param.nValue3 = c;
    param.byStop = stop ? 1 : 0;
    // The 2 is the channel, which is why each expected text begins with 2.
    QCOMPARE(m_rig.sdk.Brav_SendPtzCtrl(m_login, 2, command, &param, nullptr, 0, false), !sent.isEmpty());
    QCOMPARE(PtzCount(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(LastPtz(), sent);
}

void tst_NySdkLive::mouseClickReachesTheDevice()
{
    const char mouse_event[16] = {};
    QCOMPARE(m_rig.sdk.BRAV_MouseClick(m_login, mouse_event), 1);
    QCOMPARE(m_rig.sdk.BRAV_MouseClick(m_login, nullptr), 0);
}

// After the release, a stream that is still running must not call back any more. The handle is
// deliberately not stopped first, since stopping it would remove the very situation under test.
void tst_NySdkLive::releaseTakesBackTheRelaysOfRunningStreams()
{
    int error = -1;
    const int handle = m_rig.sdk.Brav_StartRealPlay(m_login, 1, 1, 0, &OnLiveData, &m_recorder, &error);
    QVERIFY(handle != 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder.frames.Count() >= 3, kWait_ms);
    // The stream stays open in the device library, but nothing may reach the freed adapter.
    m_rig.sdk.Brav_UnInitSDK();
    // Counted after the release has returned, so frames delivered up to that moment are allowed
    // and only later ones fail the case.
    const int released_at = m_recorder.frames.Count();
    QTest::qWait(400); // ten frame periods
    QCOMPARE(m_recorder.frames.Count(), released_at);
    // A fresh adapter serves the same login.
    QVERIFY(m_rig.sdk.Brav_InitSDK(0));
    // The login belongs to the device library and survives the change of adapter, so m_login works
    // without logging in again, and cleanupTestCase can still log it out.
    BRAV_PTZ_PARAM param{};
    QVERIFY(m_rig.sdk.Brav_SendPtzCtrl(m_login, 0, 0, &param, nullptr, 0, false));
}

QTEST_GUILESS_MAIN(tst_NySdkLive)
}  // namespace tst_nysdklive

#include "tst_nysdklive.moc"
