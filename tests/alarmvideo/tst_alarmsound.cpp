// The alarm tone on the test audio server: the pop-up plays the alarm type's file into a sink of
// this test's own, and the sink's monitor, recorded with parec, carries that tone or silence.

#include "AlarmVideoFixture.h"

#include "CAlarmSound.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_alarmsound {


constexpr int kWait_ms = 20000;
constexpr int kRate_hz = 8000;
// Louder than this is sound; the tones peak near 16000.
constexpr int kSilence = 200;
// Far longer than every wait: the sink falls quiet within one only when the tone is cut short.
constexpr int kLongTone_s = 60;
constexpr int kLongTonePitch_hz = 440;
// The pitches of the tone generator's files.
const QMap<QString, int> kPitches = {{"alarm sensor.wav", 660}, {"motion detect.wav", 880}, {"video shelter.wav", 990},
                                     {"video lost.wav", 550},   {"diskfull.wav", 500},       {"disconnect.wav", 1320}};

QString AudioServer()
{
    return qEnvironmentVariable("WELO_TEST_PULSE_SERVER");
}

// Power of one frequency in the samples (Goertzel).
double PowerAt(const std::vector<int16_t>& samples, int pitch_hz)
{
    const double coefficient = 2 * std::cos(2 * M_PI * pitch_hz / kRate_hz);
    double previous = 0;
    double beforePrevious = 0;
    for (int16_t sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// parec on a sink's monitor, 8 kHz mono 16-bit, for as long as it lives. The null sink hands its
// monitor the first samples up to two seconds after parec connects, so one recording serves
// every row.
class MonitorRecording
{
public:
    explicit MonitorRecording(const QString& sink)
        : m_sink(sink)
    {
        QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { m_bytes += m_parec.readAllStandardOutput(); });
        Start();
    }
    // Whether samples come. A busy server refuses connections while five others wait to be
    // taken: a parec it refused is started again.
    bool Flowing()
    {
        if (m_parec.state() == QProcess::NotRunning && m_bytes.isEmpty())
            Start();
        return SampleCount() > 0;
    }
    ~MonitorRecording()
    {
        m_parec.kill();
        m_parec.waitForFinished();
    }
    int SampleCount() const { return static_cast<int>(m_bytes.size() / 2); }
    // The samples from the first'th on.
    std::vector<int16_t> Samples(int first) const
    {
        std::vector<int16_t> samples(static_cast<size_t>(std::max(0, SampleCount() - first)));
        if (!samples.empty())
            memcpy(samples.data(), m_bytes.constData() + first * 2, samples.size() * 2);
        return samples;
    }
    int LoudSampleCount(int first) const
    {
        int loud = 0;
        for (int16_t sample : Samples(first))
            loud += std::abs(sample) > kSilence ? 1 : 0;
        return loud;
    }
    // Whether the last count samples are all silent.
    bool QuietFor(int count) const { return SampleCount() >= count && LoudSampleCount(SampleCount() - count) == 0; }

private:
    void Start()
    {
        m_parec.start(QStringLiteral("parec"), {"--server=" + AudioServer(), "--device=" + m_sink + ".monitor", "--raw",
                                                 "--format=s16le", "--rate=8000", "--channels=1", "--latency-msec=20"});
    }

    QString m_sink;
    QProcess m_parec;
    QByteArray m_bytes;
};

// A 16-bit mono PCM WAV file of a sine tone at 8 kHz.
QByteArray SineWave(int pitch_hz, int length_s)
{
    QByteArray samples(kRate_hz * length_s * 2, Qt::Uninitialized);
    for (int index = 0; index < kRate_hz * length_s; ++index) {
        const auto sample = static_cast<qint16>(8000 * std::sin(2 * M_PI * pitch_hz * index / kRate_hz));
        qToLittleEndian(sample, samples.data() + index * 2);
    }
    QByteArray head(44, '\0');
    char* at = head.data();
    memcpy(at, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(36 + samples.size()), at + 4);
    memcpy(at + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, at + 16);
    qToLittleEndian<quint16>(1, at + 20);
    qToLittleEndian<quint16>(1, at + 22);
    qToLittleEndian<quint32>(kRate_hz, at + 24);
    qToLittleEndian<quint32>(kRate_hz * 2, at + 28);
    qToLittleEndian<quint16>(2, at + 32);
    qToLittleEndian<quint16>(16, at + 34);
    memcpy(at + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(samples.size()), at + 40);
    return head + samples;
}

// A thread joined however the test ends.
struct JoinedThread
{
    std::thread thread;
    ~JoinedThread()
    {
        if (thread.joinable())
            thread.join();
    }
};

// Runs pactl with the arguments; false when it failed. A busy server refuses any connection while
// five others wait to be taken: a refused pactl is run again, for a while.
bool Pactl(const QStringList& arguments, QString* output = nullptr)
{
    QDeadlineTimer deadline(kWait_ms);
    do {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), QStringList{"--server=" + AudioServer()} + arguments);
        if (!pactl.waitForFinished(kWait_ms))
            return false;
        if (pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0) {
            if (output)
                *output = QString::fromLatin1(pactl.readAllStandardOutput()).trimmed();
            return true;
        }
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}


class tst_AlarmSound : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void toneOfTheAlarmType_data();
    void toneOfTheAlarmType();
    void newToneCutsThePlayingOneShort();
    void playDoesNotWaitForTheToneBefore();
    void readsOnlyPcmWaves_data();
    void readsOnlyPcmWaves();

private:
    QString m_sink;
    QString m_module;
    std::unique_ptr<MonitorRecording> m_recording;
};

void tst_AlarmSound::initTestCase()
{
    if (AudioServer().isEmpty())
        return;
    if (QStandardPaths::findExecutable("parec").isEmpty() || QStandardPaths::findExecutable("pactl").isEmpty())
        return;
    // A sink of this process alone, so other tests' sound on the shared server stays out.
    m_sink = QStringLiteral("welo_alarm_%1").arg(QCoreApplication::applicationPid());
    QVERIFY2(Pactl({"load-module", "module-null-sink", "sink_name=" + m_sink}, &m_module) && !m_module.isEmpty(),
             "pactl could not load a null sink");
    qputenv("PULSE_SINK", m_sink.toLatin1());
    m_recording = std::make_unique<MonitorRecording>(m_sink);
    QTRY_VERIFY_WITH_TIMEOUT(m_recording->Flowing(), kWait_ms);
}

void tst_AlarmSound::cleanupTestCase()
{
    m_recording.reset();
    if (!m_module.isEmpty())
        QVERIFY2(Pactl({"unload-module", m_module}), "pactl could not unload the null sink");
}

void tst_AlarmSound::toneOfTheAlarmType_data()
{
    QTest::addColumn<int>("alarmType");
    QTest::addColumn<bool>("linkageSound");
    QTest::addColumn<bool>("soundSwitch");
    QTest::addColumn<QString>("file"); // under resources/sound/en; "missing" names none there
    QTest::addColumn<int>("pitch_hz");  // 0: silence

    QTest::newRow("motion") << 1 << true << true << "motion detect.wav" << 880;
    QTest::newRow("alarm input") << 0 << true << true << "alarm sensor.wav" << 660;
    QTest::newRow("disconnection") << 7 << true << true << "disconnect.wav" << 1320;
    QTest::newRow("linkage without sound") << 1 << false << true << "motion detect.wav" << 0;
    QTest::newRow("switch off") << 1 << true << false << "motion detect.wav" << 0;
    QTest::newRow("type 9") << 9 << true << true << "motion detect.wav" << 0;
    QTest::newRow("missing file") << 1 << true << true << "missing" << 0;
}

void tst_AlarmSound::toneOfTheAlarmType()
{
    QFETCH(int, alarmType);
    QFETCH(bool, linkageSound);
    QFETCH(bool, soundSwitch);
    QFETCH(QString, file);
    QFETCH(int, pitch_hz);
    if (AudioServer().isEmpty())
        QSKIP("no test audio server (WELO_TEST_PULSE_SERVER is unset; scripts/run-tests.sh starts one)");
    if (m_sink.isEmpty())
        QSKIP("parec or pactl is not installed");

    AlarmVideoFixture f;
    CGlobalContext* context = f.Store().Context();
    const QString path = qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/sound/en/" + file;
    QCOMPARE(QFile::exists(path), file != "missing");
    // Type 9 has no key: its path stays empty whatever the others hold.
    for (int type = 0; type < ALARM_SOUND_COUNT; ++type)
        context->m_strAlarmSound[size_t(type)] = type == 9 ? QString() : path;
    context->m_bAlarmSound = soundSwitch ? 1 : 0;

    // The tone of the row before has gone once the sink has been silent longer than the gaps
    // between a tone's beeps.
    MonitorRecording& recording = *m_recording;
    QTRY_VERIFY_WITH_TIMEOUT(recording.QuietFor(kRate_hz * 3 / 10), kWait_ms);
    const int before = recording.SampleCount();
    auto linkage = AlarmVideoFixture::Linkage(f.DevId(), false);
    linkage->Sound = linkageSound ? 1 : 0;
    QCOMPARE(f.Dialog().OnAlarm(1, f.DevId(), 0, alarmType, linkage.get()), 0);

    if (pitch_hz == 0) {
        // Well past the time a tone would need to reach the sink.
        QTRY_VERIFY_WITH_TIMEOUT(recording.SampleCount() - before > kRate_hz * 3 / 2, kWait_ms);
        QCOMPARE(recording.LoudSampleCount(before), 0);
        return;
    }
    // Most of the three beeps (0.6 s of tone).
    QTRY_VERIFY_WITH_TIMEOUT(recording.LoudSampleCount(before) > kRate_hz / 2, kWait_ms);
    const std::vector<int16_t> samples = recording.Samples(before);
    int loudest = 0;
    double loudestPower = -1;
    for (int pitch : kPitches) {
        const double power = PowerAt(samples, pitch);
        if (power > loudestPower) {
            loudestPower = power;
            loudest = pitch;
        }
    }
    QCOMPARE(loudest, pitch_hz);
}

// A tone still playing is cut short by the next alarm's, which is heard instead.
void tst_AlarmSound::newToneCutsThePlayingOneShort()
{
    if (AudioServer().isEmpty())
        QSKIP("no test audio server (WELO_TEST_PULSE_SERVER is unset; scripts/run-tests.sh starts one)");
    if (m_sink.isEmpty())
        QSKIP("parec or pactl is not installed");
    QTemporaryDir folder;
    QFile longTone(folder.filePath(QStringLiteral("long.wav")));
    QVERIFY(longTone.open(QIODevice::WriteOnly));
    QVERIFY(longTone.write(SineWave(kLongTonePitch_hz, kLongTone_s)) > 0);
    longTone.close();
    const QString shortTone = qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/sound/en/disconnect.wav";
    const int shortTonePitch_hz = kPitches.value(QStringLiteral("disconnect.wav"));

    MonitorRecording& recording = *m_recording;
    QTRY_VERIFY_WITH_TIMEOUT(recording.QuietFor(kRate_hz * 3 / 10), kWait_ms);
    const int before = recording.SampleCount();
    CAlarmSound sound;
    QVERIFY(sound.Play(longTone.fileName()));
    QTRY_VERIFY_WITH_TIMEOUT(recording.LoudSampleCount(before) > kRate_hz / 2, kWait_ms);
    QVERIFY(sound.Play(shortTone));
    const int cutAt = recording.SampleCount();
    QTRY_VERIFY_WITH_TIMEOUT(recording.QuietFor(kRate_hz), kWait_ms);
    const std::vector<int16_t> samples = recording.Samples(cutAt);
    QVERIFY(PowerAt(samples, shortTonePitch_hz) > PowerAt(samples, kLongTonePitch_hz));
}

// A tone whose sound server takes its time to answer (a busy one, or one that has hung) does not
// hold up the alarms after it: the GUI thread only hands each tone over.
void tst_AlarmSound::playDoesNotWaitForTheToneBefore()
{
    const QString tone = qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/sound/en/disconnect.wav";
    std::atomic<int> played{0};
    CAlarmSound sound;
    // Made before the server, so that it is joined after the server has closed its connections,
    // which ends the tone's wait for an answer.
    JoinedThread alarms;
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const QByteArray server = qgetenv("PULSE_SERVER");
    const auto restore = qScopeGuard([&server] { qputenv("PULSE_SERVER", server); });
    qputenv("PULSE_SERVER", "tcp:127.0.0.1:" + QByteArray::number(silent.serverPort()));
    QVERIFY(sound.Play(tone));
    QTRY_VERIFY_WITH_TIMEOUT(silent.hasPendingConnections(), kWait_ms);
    alarms.thread = std::thread([&] {
        for (int alarm = 0; alarm < 3; ++alarm) {
            sound.Play(tone);
            ++played;
        }
    });
    QTRY_COMPARE_WITH_TIMEOUT(played.load(), 3, kWait_ms);
}

void tst_AlarmSound::readsOnlyPcmWaves_data()
{
    QTest::addColumn<QByteArray>("head"); // RIFF, WAVE and fmt chunk without the data chunk
    QTest::addColumn<bool>("valid");

    const auto fmt = [](quint16 format, quint16 channels, quint16 bits) {
        QByteArray chunk("fmt ");
        chunk += QByteArray::fromRawData("\x10\0\0\0", 4);
        const quint32 rate = 8000;
        chunk += QByteArray(reinterpret_cast<const char*>(&format), 2);
        chunk += QByteArray(reinterpret_cast<const char*>(&channels), 2);
        chunk += QByteArray(reinterpret_cast<const char*>(&rate), 4);
        chunk += QByteArray(8, '\0');
        chunk.replace(chunk.size() - 2, 2, QByteArray(reinterpret_cast<const char*>(&bits), 2));
        return chunk;
    };
    QTest::newRow("16-bit mono") << fmt(1, 1, 16) << true;
    QTest::newRow("8-bit stereo") << fmt(1, 2, 8) << true;
    QTest::newRow("float samples") << fmt(3, 1, 32) << false;
    QTest::newRow("24-bit") << fmt(1, 1, 24) << false;
    QTest::newRow("no format chunk") << QByteArray() << false;
}

void tst_AlarmSound::readsOnlyPcmWaves()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, valid);
    QByteArray data("data");
    data += QByteArray::fromRawData("\x04\0\0\0", 4);
    data += QByteArray(4, '\x10');
    const QByteArray body = "WAVE" + head + data;
    const quint32 size = quint32(body.size());
    const QByteArray file = "RIFF" + QByteArray(reinterpret_cast<const char*>(&size), 4) + body;
    CAlarmSound::Wave wave;
    QCOMPARE(CAlarmSound::ReadWave(file, wave), valid);
    if (valid)
        QCOMPARE(wave.samples, QByteArray(4, '\x10'));
    // Cut anywhere, the file is refused.
    QVERIFY(!CAlarmSound::ReadWave(file.left(file.size() - 2), wave));
}

QTEST_MAIN(tst_AlarmSound)
}  // namespace tst_alarmsound

#include "tst_alarmsound.moc"
