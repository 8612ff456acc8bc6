#include "PlaySdkExitScenarios.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <memory>
#include <vector>

// The program ends right after using sound or capture on a real audio server, however much it
// left open; the SDK ends its streams and main loop itself and the program must exit cleanly.
// Each ending runs in a child process under the test audio server of scripts/run-tests.sh.
namespace {

constexpr int kChildWait_ms = 60000;
// The faults of an ending depend on timing: many rounds catch one that passes by luck. They run
// all at once, so that their connections also meet at the sound server, which lets only five
// wait to be taken and refuses the rest.
constexpr int kRounds = 20;
constexpr int kAtOnce = 20;

} // namespace

class tst_playsdkexit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exitsCleanlyRightAfterAudio_data();
    void exitsCleanlyRightAfterAudio();

private:
    QProcessEnvironment m_environment;
};

void tst_playsdkexit::initTestCase()
{
    const QByteArray server = qgetenv("WELO_TEST_PULSE_SERVER");
    if (server.isEmpty())
        QSKIP("no test audio server (WELO_TEST_PULSE_SERVER is unset; scripts/run-tests.sh starts one)");
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromLocal8Bit(server));
}

void tst_playsdkexit::exitsCleanlyRightAfterAudio_data()
{
    QTest::addColumn<QString>("scenario");
    for (const QString& name : PlaySdkExitScenarios::Names())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_playsdkexit::exitsCleanlyRightAfterAudio()
{
    QFETCH(QString, scenario);
    for (int round = 0; round < kRounds; round += kAtOnce) {
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < kAtOnce; ++i) {
            children.push_back(std::make_unique<QProcess>());
            QProcess& child = *children.back();
            child.setProcessEnvironment(m_environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {QString::fromLatin1(PlaySdkExitScenarios::kOption), scenario});
        }
        for (const auto& child : children) {
            QVERIFY2(child->waitForFinished(kChildWait_ms), "the program did not end");
            QCOMPARE(child->exitStatus(), QProcess::NormalExit);
            QCOMPARE(child->exitCode(), 0);
        }
    }
}

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (PlaySdkExitScenarios::RunIfAsked(argc, argv, &exitCode))
        return exitCode;
    QCoreApplication app(argc, argv);
    tst_playsdkexit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playsdkexit.moc"
