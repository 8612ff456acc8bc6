#include "NyTestStream.h"
#include "PlayApi.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstring>

// The program ends right after using sound or capture on a real audio server: the SDK's audio
// thread shuts down while Qt's PulseAudio objects go, and the program must still exit cleanly.
// Each ending runs in a child process (this executable with kScenarioOption) under the test audio
// server of scripts/run-tests.sh.
namespace {

const char kScenarioOption[] = "--exit-scenario";
constexpr int kScenarioFailed = 2;
constexpr int kTalkPort = 99;
constexpr int kChildWait_ms = 60000;
// The faults of an ending depend on timing: several rounds catch one that passes by luck.
constexpr int kRounds = 5;

int Capture(const char*, int, void*)
{
    return 0;
}

bool OpenTalkPortWithSound()
{
    if (!PlayApi_OpenStream(kTalkPort, nullptr, 0, 1024000) || !PlayApi_StartPlay(kTalkPort, 0)
        || !PlayApi_PlaySound(kTalkPort))
        return false;
    const std::vector<uint8_t> audio = NyTestStream::AudioFrame(1600000000000, 320);
    return PlayApi_InputData(kTalkPort, audio.data(), int(audio.size()), 0);
}

bool RunScenario(const QByteArray& name)
{
    if (name == "sound closed") {
        return OpenTalkPortWithSound() && PlayApi_StopSoundShare(kTalkPort) && PlayApi_StopSound()
            && PlayApi_StopPlay(kTalkPort) && PlayApi_CloseStream(kTalkPort);
    }
    if (name == "capture left open")
        return PlayApi_OpenAudioRecord(&Capture, 16, 8000, 960, 0, nullptr);
    return false;
}

// The child: the scenario, then straight out through the application's end.
int RunScenarioProcess(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return RunScenario(QByteArray(argv[2])) ? 0 : kScenarioFailed;
}

} // namespace

class tst_playsdkexit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitsCleanlyRightAfterAudio_data();
    void exitsCleanlyRightAfterAudio();

private:
    QByteArray m_server;
};

void tst_playsdkexit::initTestCase()
{
    m_server = qgetenv("WELO_TEST_PULSE_SERVER");
}

void tst_playsdkexit::exitsCleanlyRightAfterAudio_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("sound port closed just before the end") << QStringLiteral("sound closed");
    QTest::newRow("capture still open at the end") << QStringLiteral("capture left open");
}

void tst_playsdkexit::exitsCleanlyRightAfterAudio()
{
    if (m_server.isEmpty())
        QSKIP("no test audio server (WELO_TEST_PULSE_SERVER is unset; scripts/run-tests.sh starts one)");
    QFETCH(QString, scenario);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(m_server));
    for (int round = 0; round < kRounds; ++round) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kScenarioOption), scenario});
        QVERIFY2(child.waitForFinished(kChildWait_ms), "the program did not end");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kScenarioOption) == 0)
        return RunScenarioProcess(argc, argv);
    QCoreApplication app(argc, argv);
    tst_playsdkexit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playsdkexit.moc"
