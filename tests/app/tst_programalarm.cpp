// The real program in a throw-away installation hears its devices' alarms: an alarm input of the
// simulator's device, linked to the alarm pop-up, makes the program open the linked channel live.
// The alarms come through the callbacks the device-login module sets on the network SDKs, which
// must be loaded by then.
#include "DeviceSimProcess.h"
#include "ProgramInstallation.h"
#include "ProgramSimDevice.h"

#include <QtTest>
#include <csignal>

using namespace ProgramInstallation;
using namespace ProgramSimDevice;

namespace {

constexpr int kWait_ms = 30000;
constexpr int kAttempt_ms = 5000;
constexpr int kAttempts = 3;

// Alarm input 0 of device 1 opens channel 2 in the pop-up's first cell, every day all day.
QByteArray AlarmLinkFile()
{
    QByteArray week;
    for (int day = 0; day < 7; ++day)
        week += "<Time Week=\"" + QByteArray::number(day) +
                "\" BeginHour=\"0\" BeginSec=\"0\" BeginMin=\"0\" EndHour=\"23\" EndSec=\"59\" EndMin=\"59\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AlarmLink><AlarmDevice DevID=\"1\" Channel=\"0\" "
           "ChannelType=\"1\"><AlarmSensor AlarmRecord=\"0\" TimeBefore=\"10\" TimeAfter=\"60\" Emap=\"0\" "
           "Capture=\"0\" Sound=\"0\" WndCount=\"4\" Open=\"1\">" +
           week +
           "<Policy DevID=\"1\" Channel=\"2\" window=\"0\" Prepoint=\"0\" stayTime=\"60\" Decoder=\"0\" "
           "DecoderChanner=\"0\" Stream=\"2\"/></AlarmSensor></AlarmDevice></AlarmLink>\n";
}

} // namespace

class tst_ProgramAlarm : public QObject
{
    Q_OBJECT
private slots:
    void alarmInputOpensItsLinkedChannel();
};

void tst_ProgramAlarm::alarmInputOpensItsLinkedChannel()
{
    DeviceSimProcess sim;
    QVERIFY2(sim.Start(kSimConfig), qPrintable(sim.Output()));
    FixtureTree tree;
    tree.WriteConfig(WriteAdministrator(tree) + "[Alarm]\nPopDialog=true\nAcceptAll=true\n[System]\nLanguage=English\n"
                                                "[style]\nstyle=2\n");
    tree.WriteFile("Organization/data.xml", DataFile(sim.DevicePort(1)));
    tree.WriteFile("Organization/alarmlink.xml", AlarmLinkFile());
    QVERIFY(QFile::link(qEnvironmentVariable("WELO_DIST_DIR") + "/bin/SDK", tree.ProgramFolder() + "/SDK"));
    const QString program = CopyProgram(tree);
    QVERIFY(!program.isEmpty());

    QProcess welo;
    welo.setProcessChannelMode(QProcess::ForwardedChannels);
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(Logins(sim), 1, kWait_ms);
    QCOMPARE(Streams(sim), 0);
    // The device takes the program's alarm subscription just after its login: an alarm raised
    // in between is not heard, so it is raised again.
    bool opened = false;
    for (int attempt = 0; attempt < kAttempts && !opened; ++attempt) {
        QVERIFY(sim.Control(QStringLiteral("alarm 1 0 input on")).startsWith(QLatin1String("OK")));
        opened = QTest::qWaitFor([&] { return Streams(sim) == 1; }, kAttempt_ms);
        QVERIFY(sim.Control(QStringLiteral("alarm 1 0 input off")).startsWith(QLatin1String("OK")));
    }
    QVERIFY2(opened, "the alarm opened its linked channel");

    ::kill(pid_t(welo.processId()), SIGTERM);
    QVERIFY(welo.waitForFinished(kWait_ms));
    QCOMPARE(welo.exitStatus(), QProcess::NormalExit);
    QTRY_COMPARE_WITH_TIMEOUT(Streams(sim), 0, kWait_ms);
}

QTEST_GUILESS_MAIN(tst_ProgramAlarm)
#include "tst_programalarm.moc"
