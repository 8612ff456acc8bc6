// Many endings of a program right after sound, talk or capture, and of the whole client: each
// scenario runs N child processes (--runs, 1000 by default), several at once (--parallel; those
// that capture sound one at a time, see PlaySdkExitScenarios::Captures), and prints its crashes
// per 1,000 exits. The play SDK scenarios need a sound server (run it under
// scripts/test-audio-server.sh); their children are forked by fork servers started before any
// thread, so each child starts with the SDK's libraries loaded instead of loading them again, and
// ends through exit() as a program does. The client scenario starts the run tree's Welo to its
// main window and ends it with SIGTERM, as a session does.
//
//   bench_exitstress [--runs N] [--parallel P] [--scenario NAME]...

#include "BenchGoal.h"
#include "BenchTiming.h"
#include "FixtureTree.h"
#include "ForkServer.h"
#include "PlaySdkExitScenarios.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const QString kClientScenario = QStringLiteral("client started and quit");
constexpr int kChildWait_ms = 60000;
constexpr int kClientStartWait_ms = 60000;
constexpr int kLockPoll_ms = 20;
constexpr int kQuitStep_ms = 100;
constexpr int kQuitSteps = 6;

struct Tally
{
    std::atomic<int> crashes{0};  // ended by a signal: the fault this bench counts
    std::atomic<int> failures{0}; // could not set up, a non-zero exit or no end in time
};

// In a child of a fork server: the scenario, as this program runs it when started with its name.
int RunScenarioChild(const std::string& scenario)
{
    static char program[] = "bench_exitstress";
    std::string option = PlaySdkExitScenarios::kOption;
    std::string name = scenario;
    char* arguments[] = {program, option.data(), name.data(), nullptr};
    int exitCode = PlaySdkExitScenarios::kFailed;
    PlaySdkExitScenarios::RunIfAsked(3, arguments, &exitCode);
    return exitCode;
}

// One ending of a play SDK scenario, in a child of the worker's fork server.
void RunSdkChild(ForkServer& server, const QString& scenario, Tally& tally)
{
    const int status = server.Run(scenario.toStdString(), kChildWait_ms);
    if (status == ForkServer::kTimedOut)
        ++tally.failures;
    else if (WIFSIGNALED(status))
        ++tally.crashes;
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ++tally.failures;
}

// The whole client in a throw-away installation of its own (one instance per organisation
// folder), up to its main window, then asked to stop.
class ClientSlot
{
public:
    bool Prepare()
    {
        m_tree.WriteConfig("[Login]\nAutoLogin=true\nUser=admin\n[style]\nstyle=2\n");
        m_program = m_tree.ProgramFolder() + QStringLiteral("/Welo");
        return QFile::copy(QStringLiteral(WELO_DIST_DIR "/bin/Welo"), m_program);
    }

    void RunOnce(Tally& tally)
    {
        const QString lock = m_tree.OrgFolder() + QStringLiteral("/Welo.lock");
        QProcess welo;
        welo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        welo.setStandardOutputFile(QProcess::nullDevice());
        welo.start(m_program, {});
        if (!welo.waitForStarted(kChildWait_ms)) {
            ++tally.failures;
            return;
        }
        // Without an event loop here, only the waits tell that the client ended early.
        const BenchClock::time_point start = BenchClock::now();
        bool ended = false;
        while (!QFile::exists(lock) && !ended && MillisecondsSince(start) < kClientStartWait_ms)
            ended = welo.waitForFinished(kLockPoll_ms);
        // Asked to stop at varied points: during start-up, on the login road, in the main window.
        if (!ended)
            ended = welo.waitForFinished(kQuitStep_ms * (m_runs++ % kQuitSteps));
        if (!ended) {
            ::kill(pid_t(welo.processId()), SIGTERM);
            ended = welo.waitForFinished(kChildWait_ms);
        }
        if (!ended) {
            welo.kill();
            welo.waitForFinished();
            ++tally.failures;
            return;
        }
        if (welo.exitStatus() == QProcess::CrashExit)
            ++tally.crashes;
        else if (welo.exitCode() != 0 || QFile::exists(lock))
            ++tally.failures;
    }

private:
    FixtureTree m_tree;
    QString m_program;
    int m_runs = 0;
};

void RunScenario(const QString& scenario, int runs, int parallel, std::vector<std::unique_ptr<ForkServer>>& servers)
{
    Tally tally;
    std::atomic<int> next{0};
    std::vector<std::unique_ptr<ClientSlot>> clients;
    if (scenario == kClientScenario) {
        for (int i = 0; i < parallel; ++i) {
            clients.push_back(std::make_unique<ClientSlot>());
            if (!clients.back()->Prepare()) {
                std::printf("%-40s could not copy %s\n", qPrintable(scenario), WELO_DIST_DIR "/bin/Welo");
                return;
            }
        }
    }
    const BenchClock::time_point start = BenchClock::now();
    std::vector<std::thread> workers;
    const int workerCount = PlaySdkExitScenarios::Captures(scenario) ? 1 : parallel;
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back([&, i] {
            while (next.fetch_add(1) < runs) {
                if (clients.empty())
                    RunSdkChild(*servers[size_t(i)], scenario, tally);
                else
                    clients[size_t(i)]->RunOnce(tally);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double elapsed_s = MillisecondsSince(start) / 1000.0;
    std::printf("%-40s %5d exits: %3d crashes (%.1f per 1,000), %3d other failures, %.0f s, %d at once\n",
                qPrintable(scenario), runs, tally.crashes.load(), 1000.0 * tally.crashes.load() / runs,
                tally.failures.load(), elapsed_s, workerCount);
    // An exit that crashes loses the session's last writes: none is the goal.
    const QString goal =
        QStringLiteral("exit_crashes_") + QString(scenario).replace(QLatin1Char(' '), QLatin1Char('_'));
    PrintGoalAtMost(qPrintable(goal), 1000.0 * tally.crashes.load() / runs, "per_1000", 0);
}

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (PlaySdkExitScenarios::RunIfAsked(argc, argv, &exitCode))
        return exitCode;
    // Read before the application object: the fork servers start before it and before any thread.
    int runs = 1000;
    int parallel = static_cast<int>(std::thread::hardware_concurrency());
    QStringList scenarios;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--parallel") == 0)
            parallel = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--scenario") == 0)
            scenarios << QString::fromLocal8Bit(argv[i + 1]);
    }
    if (runs <= 0 || parallel <= 0) {
        std::fprintf(stderr, "usage: bench_exitstress [--runs N] [--parallel P] [--scenario NAME]...\n");
        return 1;
    }
    if (scenarios.isEmpty())
        scenarios = PlaySdkExitScenarios::Names() << kClientScenario;
    std::vector<std::unique_ptr<ForkServer>> servers;
    std::vector<int> serverEnds;
    for (int i = 0; i < parallel; ++i) {
        servers.push_back(std::make_unique<ForkServer>());
        if (!servers.back()->Start(&RunScenarioChild, serverEnds)) {
            std::fprintf(stderr, "bench_exitstress: no fork server\n");
            return 1;
        }
    }
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        std::printf("PULSE_SERVER is unset: the default sound server is used, if there is one\n");
    std::printf("%d exits per scenario, %d at once\n", runs, parallel);
    for (const QString& scenario : std::as_const(scenarios))
        RunScenario(scenario, runs, parallel, servers);
    return 0;
}
