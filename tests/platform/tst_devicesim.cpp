// The simulator as a process: its control socket and the faults it injects, seen through the
// device library stand-in.

#include "DeviceSimProcess.h"
#include "NetSdkModule.h"
#include "NyStreamFormat.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <cstring>

namespace {

// What the relay callback saw. The test polls it while frames still arrive, so both sides hold the
// mutex.
struct FrameLog
{
    QMutex mutex;
    // Holds one entry for each frame, sound included, so its indexes do not match those of
    // videoTimes_ms.
    QList<int> types;
    QList<qint64> videoTimes_ms;

    int Count()
    {
        QMutexLocker lock(&mutex);
        return static_cast<int>(types.size());
    }
};

// Relay callback with the log as its user pointer. A frame too short for a header still counts by
// its type but adds no time.
int OnFrame(int /*real_play*/, NetSdkFrameData* data, void* user)
{
    auto* log = static_cast<FrameLog*>(user);
    QMutexLocker lock(&log->mutex);
    log->types.append(data->data_type);
    NyFrameHeader header{};
    if (data->data_type != NY_FRAME_AUDIO && data->length >= int(sizeof(header))) {
        // Copied out rather than read through a cast pointer, as the buffer need not be aligned
        // for the header.
        std::memcpy(&header, data->buffer, sizeof(header));
        log->videoTimes_ms.append(qint64(header.pts_ms));
    }
    return 1;
}

// An upper limit for a slow machine. The waits end as soon as their condition holds.
constexpr int kWait_ms = 20000;
// Frame periods of 40 ms the simulator holds back while the test looks for a stray frame.
constexpr int kHeldPeriods = 10;
constexpr qint64 kFramePeriod_ms = 40;
// Long enough for the simulator to owe more frames than it catches up with.
constexpr int kFrozen_ms = 400;

} // namespace

// The tests share one simulator with one device. They run in the order declared, and each puts the
// device back online, unstalled and without streams for the next. The command test comes first
// because it expects counts of zero.
class tst_DeviceSim : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void controlCommands_data();
    void controlCommands();
    void stalledChannelSendsNothingThenResumesAtAKeyFrame();
    void liveFramesKeepTheirTimesWhenCaughtUp();
    void offlineDeviceCannotBeReachedUntilOnline();
    void forgottenLoginOpensNoStreamWhileItsLinkStays();
    void takenPortLeavesOnlyThatDeviceOffline();

private:
    struct LiveCounts
    {
        // Stays -1 when the simulator's answer can't be read, which keeps a failed question apart
        // from a true count of 0.
        qint64 sent = -1;
        qint64 held = -1;
    };

    int Login(int* flag);
    // A login with channel 0's main stream relayed into the log, once ten frames came.
    struct Live
    {
        int login = 0;
        int stream = 0;
        // The library is given this log's address for the relay, so a Live has to stay in place
        // until Unwatch() has ended it.
        FrameLog log;
    };
    bool Watch(Live* live);
    // Ends the relay, the stream and the login.
    bool Unwatch(Live* live);
    // What the simulator counts for the live streams of device 1's channel.
    LiveCounts Counts(int channel) const;

    DeviceSimProcess m_sim;
};

// Port 0 lets the system choose a free port, which the tests then ask for with DevicePort(1). The
// device has two channels, 0 and 1, so channel 9 serves as the missing one.
void tst_DeviceSim::initTestCase()
{
    QVERIFY(m_sim.Start(R"({"devices": [{"id": 1, "port": 0, "password": "pw", "analog_channels": 2,
                                         "main_stream": "176x144", "sub_stream": "176x144"}]})"));
}

void tst_DeviceSim::cleanupTestCase()
{
    m_sim.Stop();
}

// Returns the login's handle, or 0 when it failed; the flag then tells why.
int tst_DeviceSim::Login(int* flag)
{
    unsigned char info[NETSDK_DEVICE_INFO_BYTES] = {};
    return NetSdk_Ord5("127.0.0.1", m_sim.DevicePort(1), "admin", "pw", info, 1, flag, 0, 0);
}

// Each step runs only if the one before gave a handle. Waiting for ten frames makes sure the
// stream is really flowing before a test disturbs it.
bool tst_DeviceSim::Watch(Live* live)
{
    int flag = 0;
    live->login = Login(&flag);
    NetSdkLiveRequest request{};
    live->stream = live->login != 0 ? NetSdk_Ord14(live->login, &request, 0) : 0;
    return live->stream != 0 && NetSdk_Ord19(live->stream, &OnFrame, &live->log) &&
           QTest::qWaitFor([live] { return live->log.Count() >= 10; }, kWait_ms);
}

// Undoes Watch() in reverse: the relay goes first so that the log gets no more frames, then the
// stream, then the login that carried it. A failing step stops the rest.
bool tst_DeviceSim::Unwatch(Live* live)
{
    return NetSdk_Ord20(live->stream, &OnFrame, &live->log) && NetSdk_Ord15(live->stream) && NetSdk_Ord6(live->login);
}

// Reads the two numbers from the control answer: "OK sent=120 held=0" gives {120, 0}, while an ERR
// answer matches nothing and gives {-1, -1}.
tst_DeviceSim::LiveCounts tst_DeviceSim::Counts(int channel) const
{
    static const QRegularExpression answer(QStringLiteral("^OK sent=(\\d+) held=(\\d+)$"));
    const QRegularExpressionMatch match = answer.match(m_sim.Control(QStringLiteral("livesent 1 %1").arg(channel)));
    if (!match.hasMatch())
        return {};
    return LiveCounts{match.captured(1).toLongLong(), match.captured(2).toLongLong()};
}

// Runs once the simulator is up, since the first row contains the port it got. The rows with zero
// logins, streams and sent frames hold only as long as no test has opened a stream.
void tst_DeviceSim::controlCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::newRow("list") << "list" << QStringLiteral("OK 1:%1:1").arg(m_sim.DevicePort(1));
    QTest::newRow("sessions") << "sessions 1"
                              << "OK logins=0 streams=0 talks=0 talkframes=0";
    QTest::newRow("alarm by name") << "alarm 1 1 motion on"
                                   << "OK";
    QTest::newRow("alarm by number") << "alarm 1 0 30 off"
                                     << "OK";
    QTest::newRow("alarm on a missing channel") << "alarm 1 9 motion on"
                                                << "ERR no such channel";
    QTest::newRow("unknown alarm kind") << "alarm 1 0 smoke on"
                                        << "ERR unknown alarm kind";
    QTest::newRow("unknown device") << "drop 9"
                                    << "ERR no such device";
    QTest::newRow("stall needs on or off") << "stall 1 0 maybe"
                                           << "ERR bad arguments";
    QTest::newRow("download limit") << "stalldownload 1 0 45"
                                    << "OK";
    // Also takes back the limit set by the row before, so later tests find the channel unlimited.
    QTest::newRow("download limit lifted") << "stalldownload 1 0 off"
                                           << "OK";
    // The limit goes up to 100, so this is the first value past it.
    QTest::newRow("download limit above 100") << "stalldownload 1 0 101"
                                              << "ERR bad arguments";
    QTest::newRow("download limit not a number") << "stalldownload 1 0 half"
                                                 << "ERR bad arguments";
    QTest::newRow("download limit on a missing channel") << "stalldownload 1 9 45"
                                                         << "ERR bad arguments";
    QTest::newRow("live counts before any stream") << "livesent 1 1"
                                                   << "OK sent=0 held=0";
    QTest::newRow("live counts of a missing channel") << "livesent 1 9"
                                                      << "ERR no such channel";
    QTest::newRow("refused searches on a missing channel") << "refusesearch 1 9 on"
                                                           << "ERR no such channel";
    QTest::newRow("refused searches need on or off") << "refusesearch 1 0 soon"
                                                     << "ERR bad arguments";
    QTest::newRow("unknown command") << "reboot 1"
                                     << "ERR unknown command";
    QTest::newRow("empty line") << ""
                                << "ERR empty command";
    QTest::newRow("empty PTZ log") << "ptz 1"
                                   << "OK ";
    QTest::newRow("empty talk log") << "talklog 1"
                                    << "OK ";
    QTest::newRow("talk log cleared") << "talkclear 1"
                                      << "OK";
}

void tst_DeviceSim::controlCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    // Trimming turns an expected "OK " of an empty log into "OK", the form in which the answer is
    // compared.
    QCOMPARE(m_sim.Control(command), answer.trimmed());
}

void tst_DeviceSim::stalledChannelSendsNothingThenResumesAtAKeyFrame()
{
    Live live;
    QVERIFY(Watch(&live));
    FrameLog& log = live.log;

    QCOMPARE(m_sim.Control(QStringLiteral("stall 1 0 on")), QStringLiteral("OK"));
    // The frames sent before the stall drain; then, while the simulator holds back frame after
    // frame, none is sent and none arrives.
    const LiveCounts atStall = Counts(0);
    // Frames already under way when the stall began may still come in. Once the log has as many as
    // were sent, any further frame would be a stray one.
    QTRY_COMPARE_WITH_TIMEOUT(log.Count(), int(atStall.sent), kWait_ms);
    const int stalled_at = log.Count();
    // Ten more held frames prove that the simulator kept running for about 10 * 40 = 400 ms of
    // stream time. A fixed sleep would not show that on a busy machine.
    QTRY_VERIFY_WITH_TIMEOUT(Counts(0).held >= atStall.held + kHeldPeriods, kWait_ms);
    QCOMPARE(Counts(0).sent, atStall.sent);
    QCOMPARE(log.Count(), stalled_at);

    QCOMPARE(m_sim.Control(QStringLiteral("stall 1 0 off")), QStringLiteral("OK"));
    QTRY_VERIFY_WITH_TIMEOUT(log.Count() > stalled_at, kWait_ms);
    {
        // Frames are arriving again, so the list is read under the lock. The block ends before
        // Unwatch(), which might otherwise wait for a callback that is itself waiting for this
        // mutex.
        QMutexLocker lock(&log.mutex);
        // The old count is the index of the first new frame: with 57 frames before, they fill 0 to
        // 56 and the next is at 57. It must be a key frame, as a decoder can't start from another.
        QCOMPARE(log.types.at(stalled_at), int(NY_FRAME_KEY));
    }
    QVERIFY(Unwatch(&live));
}

void tst_DeviceSim::liveFramesKeepTheirTimesWhenCaughtUp()
{
    Live live;
    QVERIFY(Watch(&live));
    FrameLog& log = live.log;
    // A simulator that did not run for a while sends the frames it owes at once. The freeze is
    // the fault itself: how long it lasts, not an event, makes frames owed.
    m_sim.Pause();
    // At 40 ms a frame, 400 ms leaves about ten frames owed.
    QTest::qSleep(kFrozen_ms);
    m_sim.Resume();
    const int before = log.Count();
    // Twenty frames are more than the ten or so owed, so the log covers the burst and the return
    // to the normal pace.
    QTRY_VERIFY_WITH_TIMEOUT(log.Count() >= before + 20, kWait_ms);
    // The relay ends before the log is locked for good below, so no callback is left waiting for
    // the mutex.
    QVERIFY(Unwatch(&live));

    // Each frame carries its own capture time: whole frame periods apart, never two alike.
    QMutexLocker lock(&log.mutex);
    for (int i = 1; i < log.videoTimes_ms.size(); ++i) {
        const qint64 step_ms = log.videoTimes_ms[i] - log.videoTimes_ms[i - 1];
        // Steps of 40 or 120 pass, since frames may be skipped when too many are owed. A step of
        // 0, -40 or 37 fails: two frames with one time, going backwards, or stamped when sent.
        QVERIFY2(step_ms > 0 && step_ms % kFramePeriod_ms == 0, qPrintable(QString::number(step_ms)));
    }
}

void tst_DeviceSim::offlineDeviceCannotBeReachedUntilOnline()
{
    QCOMPARE(m_sim.Control(QStringLiteral("offline 1")), QStringLiteral("OK"));
    // Starts at a value that is neither result, so the check shows that the login really set the
    // flag.
    int flag = -1;
    QCOMPARE(Login(&flag), 0);
    QCOMPARE(flag, int(NETSDK_FLAG_UNREACHABLE));
    QCOMPARE(m_sim.Control(QStringLiteral("online 1")), QStringLiteral("OK"));
    const int login = Login(&flag);
    QVERIFY(login != 0);
    QCOMPARE(flag, int(NETSDK_FLAG_CONNECTED));
    QVERIFY(NetSdk_Ord6(login));
}

// The device forgets the login while its connection stays up. A new stream on it is refused with
// 0, but the stream opened before goes on, and both handles can still be closed normally.
void tst_DeviceSim::forgottenLoginOpensNoStreamWhileItsLinkStays()
{
    int flag = 0;
    const int login = Login(&flag);
    QVERIFY(login != 0);
    NetSdkLiveRequest request{};
    const int before = NetSdk_Ord14(login, &request, 0);
    QVERIFY(before != 0);
    QCOMPARE(m_sim.Control(QStringLiteral("expire 1")), QStringLiteral("OK"));
    // The sessions answer is split at its spaces next: field 0 is "OK", and fields 1 and 2 are the
    // logins and streams, so the talk counts are left out.
    QCOMPARE(NetSdk_Ord14(login, &request, 0), 0);
    // The login's link and the stream it had stay until the connections drop.
    QCOMPARE(m_sim.Control(QStringLiteral("sessions 1")).section(QLatin1Char(' '), 1, 2),
             QStringLiteral("logins=1 streams=1"));
    QVERIFY(NetSdk_Ord15(before));
    QVERIFY(NetSdk_Ord6(login));
    // A new login streams again.
    const int again = Login(&flag);
    QVERIFY(again != 0);
    const int stream = NetSdk_Ord14(again, &request, 0);
    QVERIFY(stream != 0);
    QVERIFY(NetSdk_Ord15(stream));
    QVERIFY(NetSdk_Ord6(again));
}

// A listening socket holds the port before a second simulator is started on it. The simulator must
// start all the same, with device 1 offline and device 2 usable; the shared simulator is not
// involved.
void tst_DeviceSim::takenPortLeavesOnlyThatDeviceOffline()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    const quint16 taken = holder.serverPort();
    DeviceSimProcess sim;
    QVERIFY(sim.Start(QStringLiteral(R"({"devices": [{"id": 1, "port": %1, "password": "pw", "analog_channels": 1},
                                                    {"id": 2, "port": 0, "password": "pw", "analog_channels": 1}]})")
                          .arg(taken)
                          .toUtf8()));
    // Port 0 is how a device that isn't listening is reported.
    QCOMPARE(sim.DevicePort(1), quint16(0));
    QVERIFY(sim.DevicePort(2) != 0);
    unsigned char info[NETSDK_DEVICE_INFO_BYTES] = {};
    int flag = -1;
    const int login = NetSdk_Ord5("127.0.0.1", sim.DevicePort(2), "admin", "pw", info, 1, &flag, 0, 0);
    QVERIFY(login != 0);
    QCOMPARE(flag, int(NETSDK_FLAG_CONNECTED));
    QVERIFY(NetSdk_Ord6(login));
    // Once the port is free, the device comes online on it.
    holder.close();
    // The device tries its configured port again, not a new one, as the plain connection to the
    // same number shows.
    QCOMPARE(sim.Control(QStringLiteral("online 1")), QStringLiteral("OK"));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, taken);
    QVERIFY(socket.waitForConnected(kWait_ms));
    sim.Stop();
}

// Only an event loop is needed here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_DeviceSim)
#include "tst_devicesim.moc"
