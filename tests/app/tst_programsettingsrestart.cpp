// The real program restarts itself when the settings dialog asks it to: a change of language
// saved in the dialog, with the restart question accepted, ends the program and starts it again,
// and the new run comes up with its main window once the first has let go of the organisation
// folder. The operator is a small library preloaded into the program.
#include "ProgramInstallation.h"

#include <QtTest>
#include <csignal>

using namespace ProgramInstallation;

namespace {

constexpr int kWait_ms = 30000;
const QByteArray kOtherLanguage = "Second";

// The process ids noted with the given word, in the order the runs noted them.
QList<qint64> Noted(const FixtureTree& tree, const QByteArray& word)
{
    QList<qint64> pids;
    for (const QByteArray& line : tree.ReadFile("operator.log").split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 2 && fields.first() == word)
            pids.append(fields.last().toLongLong());
    }
    return pids;
}

bool Running(qint64 pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

// The skins and two languages of the shipped run tree.
bool LinkRunTree(const FixtureTree& tree)
{
    const QString dist = qEnvironmentVariable("WELO_DIST_DIR");
    for (const QString& skin : {QStringLiteral("ResourcesBlank"), QStringLiteral("ResourcesWhite")}) {
        if (!QFile::link(dist + '/' + skin, tree.Root() + '/' + skin))
            return false;
    }
    QFile english(dist + "/Language/English.ini");
    if (!english.open(QIODevice::ReadOnly))
        return false;
    const QByteArray texts = english.readAll();
    tree.WriteFile("Language/English.ini", texts);
    QByteArray other = texts;
    other.replace("Language=English", "Language=" + kOtherLanguage);
    tree.WriteFile("Language/" + kOtherLanguage + ".ini", other);
    return other != texts;
}

// Ends whatever run of the program is still up when the test ends, however it ends; a noted id
// now used by another program is left alone.
struct RunsEnder
{
    const FixtureTree& tree;
    const QString program;
    ~RunsEnder()
    {
        for (qint64 pid : Noted(tree, "start")) {
            if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == program)
                ::kill(pid_t(pid), SIGKILL);
        }
    }
};

} // namespace

class tst_ProgramSettingsRestart : public QObject
{
    Q_OBJECT
private slots:
    void languageChangeStartsTheProgramAgain();
};

void tst_ProgramSettingsRestart::languageChangeStartsTheProgramAgain()
{
    FixtureTree tree;
    tree.WriteConfig(WriteAdministrator(tree) + "[System]\nLanguage=English\n[style]\nstyle=2\n");
    QVERIFY(LinkRunTree(tree));
    const QString program = CopyProgram(tree);
    QVERIFY(!program.isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LD_PRELOAD", RESTART_OPERATOR_LIBRARY);
    // An address-sanitized program would refuse a library loaded ahead of its runtime.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    environment.insert("WELO_TEST_OPERATOR_LOG", tree.Root() + "/operator.log");
    const RunsEnder ender{tree, QFileInfo(program).canonicalFilePath()};

    QProcess welo;
    welo.setProcessChannelMode(QProcess::ForwardedChannels);
    welo.setProcessEnvironment(environment);
    welo.start(program, {});
    QVERIFY(welo.waitForStarted());
    const qint64 first = welo.processId();
    QTRY_VERIFY2_WITH_TIMEOUT(Noted(tree, "restart") == QList<qint64>{first}, tree.ReadFile("operator.log").constData(),
                              kWait_ms);
    QVERIFY(welo.waitForFinished(kWait_ms));
    QCOMPARE(welo.exitStatus(), QProcess::NormalExit);
    QCOMPARE(welo.exitCode(), 0);
    QVERIFY2(tree.ReadFile("Organization/Config.ini").contains("Language=" + kOtherLanguage),
             tree.ReadFile("Organization/Config.ini").constData());

    // A second run, not refused by the first's hold on the organisation folder.
    QTRY_COMPARE_WITH_TIMEOUT(Noted(tree, "start").size(), 2, kWait_ms);
    const qint64 second = Noted(tree, "start").last();
    QVERIFY(second != first);
    QTRY_COMPARE_WITH_TIMEOUT(Noted(tree, "window"), (QList<qint64>{first, second}), kWait_ms);
    QCOMPARE(Noted(tree, "restart").size(), 1);

    ::kill(pid_t(second), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(!Running(second), kWait_ms);
    QVERIFY2(!QFile::exists(tree.OrgFolder() + "/Welo.lock"), "the second run released the instance lock");
    QCOMPARE(Noted(tree, "start").size(), 2);
}

QTEST_GUILESS_MAIN(tst_ProgramSettingsRestart)
#include "tst_programsettingsrestart.moc"
