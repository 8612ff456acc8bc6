// The real program run twice in a throw-away installation: the tabs, the windows playing and the
// tour running when it quits are back at its next start, the windows opened by the live page's
// reconnect timer once the device has logged in. The program reads a calm machine's load, since
// a quit on a busy one keeps the last windows file.
#include "CProcLoadSampler.h"
#include "DeviceSimProcess.h"
#include "ProgramInstallation.h"
#include "ProgramSimDevice.h"

#include <QtTest>
#include <csignal>

using namespace ProgramInstallation;
using namespace ProgramSimDevice;

namespace {

constexpr int kWait_ms = 30000;
constexpr int kChannels = 4;

// Tour plan 1: one task showing the four channels for an hour.
QByteArray SchemeFile()
{
    QByteArray windows;
    for (int channel = 0; channel < kChannels; ++channel)
        windows += "<Window wndNO=\"" + QByteArray::number(channel + 1) + "\"><Channel id=\"1\" no=\"" +
                   QByteArray::number(channel) + "\" subStream=\"0\" timeSpan=\"3600\" presetPos=\"0\"/></Window>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MonitorScheme><Plans idCreator=\"1\">"
           "<Plan idPlan=\"1\" name=\"hall\"><Task id=\"1\" name=\"all\" windows=\"4\" time=\"3600\">" +
           windows + "</Task></Plan></Plans></MonitorScheme>";
}

QByteArray Wnd(int channel)
{
    return "<Wnd WndNo=\"" + QByteArray::number(channel) + "\" RealPlayType=\"0\" DevID=\"1\" ChannelNo=\"" +
           QByteArray::number(channel) + "\" PlayStatus=\"1\" ShowType=\"0\" NerverFocus=\"0\"/>";
}

// The four live windows, as the quit writes them.
QByteArray AllWnds()
{
    QByteArray wnds;
    for (int channel = 0; channel < kChannels; ++channel)
        wnds += Wnd(channel);
    return wnds;
}

// What the previous run left; the comment shows whether the program wrote the file again.
QByteArray SeededPreview(const QByteArray& monitor, const QByteArray& wnds)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- seeded -->\n<preview><monitor " + monitor + ">" + wnds +
           "</monitor></preview>\n";
}

// Marks a file the last run wrote, so the next quit shows whether it wrote it again.
void MarkSeeded(const FixtureTree& tree, const QString& file)
{
    QByteArray content = tree.ReadFile(file);
    content.insert(content.indexOf('\n') + 1, "<!-- seeded -->\n");
    tree.WriteFile(file, content);
}

// A folder standing for /proc whose processor times never move, so the program's load gauge reads
// a calm machine however busy this one is; memory readings are the machine's own.
bool WriteCalmLoadSource(const FixtureTree& tree)
{
    tree.WriteFile("proc/stat", "cpu  1000 0 1000 100000 0 0 0 0 0 0\n");
    // /proc/self names whichever process reads it, so the program reads its own status.
    return QFile::link(QStringLiteral("/proc/meminfo"), tree.Root() + "/proc/meminfo") &&
           QFile::link(QStringLiteral("/proc/self"), tree.Root() + "/proc/self");
}

} // namespace

class tst_ProgramRestart : public QObject
{
    Q_OBJECT
private slots:
    void windowsTabsAndTourComeBack_data();
    void windowsTabsAndTourComeBack();
};

void tst_ProgramRestart::windowsTabsAndTourComeBack_data()
{
    QTest::addColumn<QByteArray>("monitor");
    QTest::addColumn<QByteArray>("wnds");
    QTest::newRow("live windows") << QByteArray("ScreenNumber=\"1\" bProj=\"0\" ProjName=\"\"") << AllWnds();
    // The tour shows the four channels in its own cells, which the file does not keep.
    QTest::newRow("tour") << QByteArray("ScreenNumber=\"1\" bProj=\"1\" ProjName=\"1\"") << QByteArray();
}

void tst_ProgramRestart::windowsTabsAndTourComeBack()
{
    QFETCH(QByteArray, monitor);
    QFETCH(QByteArray, wnds);
    DeviceSimProcess sim;
    QVERIFY2(sim.Start(kSimConfig), qPrintable(sim.Output()));
    FixtureTree tree;
    tree.WriteConfig(WriteAdministrator(tree) +
                     "[Basic]\nInit=2\nRecoverPreview=true\n[System]\nLanguage=English\n[style]\nstyle=2\n");
    tree.WriteFile("Organization/data.xml", DataFile(sim.DevicePort(1)));
    tree.WriteFile("Organization/MonitorScheme.xml", SchemeFile());
    tree.WriteFile("Organization/lastPage.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- seeded -->\n"
                                                "<LastPage><Page No=\"-1\" Current=\"1\" X=\"0\" Y=\"0\">"
                                                "<Tab tabType=\"0\"/><Tab tabType=\"2\"/></Page></LastPage>\n");
    tree.WriteFile("Organization/preview.xml", SeededPreview(monitor, wnds));
    QVERIFY(QFile::link(qEnvironmentVariable("WELO_DIST_DIR") + "/bin/SDK", tree.ProgramFolder() + "/SDK"));
    const QString program = CopyProgram(tree);
    QVERIFY(!program.isEmpty());

    QVERIFY(WriteCalmLoadSource(tree));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(CProcLoadSampler::kFolderVariable), tree.Root() + "/proc");

    for (int run = 1; run <= 2; ++run) {
        if (run > 1) {
            MarkSeeded(tree, "Organization/preview.xml");
            MarkSeeded(tree, "Organization/lastPage.xml");
        }
        QProcess welo;
        welo.setProcessChannelMode(QProcess::ForwardedChannels);
        welo.setProcessEnvironment(environment);
        welo.start(program, {});
        QVERIFY(welo.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(Streams(sim), kChannels, kWait_ms);
        ::kill(pid_t(welo.processId()), SIGTERM);
        QVERIFY(welo.waitForFinished(kWait_ms));
        QCOMPARE(welo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(welo.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(Streams(sim), 0, kWait_ms);

        const QByteArray preview = tree.ReadFile("Organization/preview.xml");
        QVERIFY2(!preview.contains("seeded"), "the quit writes the windows again");
        QVERIFY2(preview.contains("<monitor " + monitor), preview.constData());
        QCOMPARE(preview.count("<Wnd "), wnds.count("<Wnd "));
        for (int channel = 0; channel < wnds.count("<Wnd "); ++channel)
            QVERIFY2(preview.contains(Wnd(channel)), qPrintable(QStringLiteral("run %1, window %2:\n%3")
                                                                     .arg(run)
                                                                     .arg(channel)
                                                                     .arg(QString::fromUtf8(preview))));
        const QByteArray lastPage = tree.ReadFile("Organization/lastPage.xml");
        QVERIFY2(!lastPage.contains("seeded"), lastPage.constData());
        QVERIFY2(lastPage.contains("<Page No=\"-1\" Current=\"1\"") && lastPage.contains("<Tab tabType=\"0\"/>") &&
                     lastPage.contains("<Tab tabType=\"2\"/>"),
                 lastPage.constData());
    }
}

QTEST_MAIN(tst_ProgramRestart)
#include "tst_programrestart.moc"
