// The load gauge on a scripted sampler: bar colours and the busy signal, the lasting-CPU and
// own-memory reports, the memory column read from the report, the end of its worker; and the
// /proc sampler on fixture files.
#include "CPUandRAM.h"
#include "CProcLoadSampler.h"
#include "WidgetFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include <atomic>
#include <mutex>

// Replaces the machine with a ScriptedSampler so that loads are exact. ScriptedGauge builds the
// gauge, which takes its first sample at once, and then stops the timers; after that a test sets
// the loads and calls TimerUpdate for each further sample. The own-memory report comes from a
// worker thread, so tests wait for it through the counters in WorkerLog. The last three tests
// leave the gauge out and read CProcLoadSampler directly, on fixture files or on the real /proc.
class tst_LoadGauge : public QObject
{
    Q_OBJECT
private slots:
    void barsAndBusySignal_data();
    void barsAndBusySignal();
    void lastingCpuIsReported_data();
    void lastingCpuIsReported();
    void ownMemoryIsReported_data();
    void ownMemoryIsReported();
    void unreadableTimesKeepTheLastReading();
    void destroyedWhileSampling();
    void hidesOnFocusLoss();
    void pressElsewhereHides_data();
    void pressElsewhereHides();
    void procSamplerReadsTheFiles();
    void procSamplerWithoutFiles();
    void procSamplerOnThisMachine();
};

namespace {

// How the own-memory reports go, kept beyond the sampler's life.
struct WorkerLog
{
    // Stands for a slow look-up of the process, long enough to be caught in the middle.
    std::atomic<bool> slowReports{false};
    // Counted before the slow wait, while the other counter rises after it. Equal counts therefore
    // mean that no report is in progress.
    std::atomic<int> reportsStarted{0};
    std::atomic<int> reportsReturned{0};
};

// A machine whose CPU and memory load the test sets. Each reading of the times advances them by
// one hundred ticks, the set percentage of them busy.
class ScriptedSampler : public CLoadSampler
{
public:
    // The log is shared because the gauge destroys the sampler, and destroyedWhileSampling still
    // has to read the counters after that.
    explicit ScriptedSampler(std::shared_ptr<WorkerLog> log = std::make_shared<WorkerLog>())
        : m_log(std::move(log))
    {
    }

    // The loads are atomic so that a test can change them while the gauge's worker is running.
    std::atomic<int> cpuPercent{0};
    std::atomic<int> memoryPercent{0};
    std::atomic<bool> timesReadable{true};

    void SetReport(const QString& report)
    {
        // A string cannot be exchanged atomically, and the worker may be copying it while the test
        // sets a new one.
        const std::lock_guard<std::mutex> lock(m_reportMutex);
        m_report = report;
    }
    const WorkerLog& Log() const { return *m_log; }

    bool ReadSystemTimes(SystemTimes& times) override
    {
        // A failed reading leaves the caller's times alone and does not advance the running
        // totals.
        if (!timesReadable)
            return false;
        const quint64 busy = static_cast<quint64>(cpuPercent.load());
        // Kernel time includes the idle time, so total is kernel plus user. At 81 percent one
        // reading adds 19 idle, 19 kernel and 81 user: a total of 100, less 19 idle, gives 81
        // busy.
        m_times.idle += 100 - busy;
        m_times.kernel += 100 - busy;
        m_times.user += busy;
        times = m_times;
        return true;
    }
    int ReadMemoryLoad() override { return memoryPercent; }
    QString ReadOwnMemoryReport() override
    {
        // Counted before the pause so that a test can tell when the worker is in the middle of a
        // report.
        ++m_log->reportsStarted;
        if (m_log->slowReports)
            QThread::msleep(200);
        QString report;
        {
            const std::lock_guard<std::mutex> lock(m_reportMutex);
            report = m_report;
        }
        ++m_log->reportsReturned;
        return report;
    }

private:
    std::shared_ptr<WorkerLog> m_log;
    SystemTimes m_times;
    std::mutex m_reportMutex;
    QString m_report;
};

// A gauge on a scripted sampler whose first sample (taken while it is built) reads the given
// loads; the timers are stopped so that only the test takes samples.
struct ScriptedGauge
{
    WidgetFixture context;
    // Not owned: the gauge holds the sampler, so this pointer is invalid once the gauge is reset.
    ScriptedSampler* sampler = nullptr;
    std::unique_ptr<CPUandRAM> gauge;

    ScriptedGauge(int cpu, int memory, const QString& report = QString(),
                  std::shared_ptr<WorkerLog> log = std::make_shared<WorkerLog>())
    {
        auto owned = std::make_unique<ScriptedSampler>(std::move(log));
        // The pointer must be taken before ownership moves into the gauge. The loads are also set
        // first, because the gauge takes a sample inside its constructor.
        sampler = owned.get();
        sampler->cpuPercent = cpu;
        sampler->memoryPercent = memory;
        sampler->SetReport(report);
        gauge = std::make_unique<CPUandRAM>(nullptr, Qt::WindowFlags(), std::move(owned));
        gauge->StopMonitor();
    }

    QString Sheet(const char* bar) const { return gauge->findChild<QProgressBar*>(QLatin1String(bar))->styleSheet(); }
    QString Label(const char* label) const { return gauge->findChild<QLabel*>(QLatin1String(label))->text(); }
};

QString ChunkColour(const QString& sheet)
{
    // Captures the text between "background-color: " and the semicolon. If the sheet has no such
    // chunk rule, the result is an empty string and the colour comparison fails.
    static const QRegularExpression chunk(QStringLiteral("::chunk \\{background-color: ([^;]+);\\}"));
    return chunk.match(sheet).captured(1);
}

void WriteProcFile(const QString& folder, const QString& name, const QByteArray& content)
{
    // Creates the file's own folder too, which "self/status" needs.
    QDir(folder).mkpath(QFileInfo(folder + QLatin1Char('/') + name).path());
    QFile file(folder + QLatin1Char('/') + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

// The rows sit on both sides of the limits: up to 50 calm, 51 to 80 yellow, from 81 red. The calm
// colour differs between the bars. One red bar is enough for the busy signal.
void tst_LoadGauge::barsAndBusySignal_data()
{
    QTest::addColumn<int>("cpu");
    QTest::addColumn<int>("memory");
    QTest::addColumn<QString>("cpuColour");
    QTest::addColumn<QString>("memoryColour");
    QTest::addColumn<bool>("busy");

    QTest::newRow("cpu 80: yellow, normal") << 80 << 10 << "yellow"
                                            << "#1ff474" << false;
    QTest::newRow("cpu 81: red, busy") << 81 << 10 << "red"
                                       << "#1ff474" << true;
    QTest::newRow("cpu 50: green") << 50 << 50 << "green"
                                   << "#1ff474" << false;
    QTest::newRow("cpu 51: yellow") << 51 << 51 << "yellow"
                                    << "yellow" << false;
    QTest::newRow("memory 80: yellow, normal") << 0 << 80 << "green"
                                               << "yellow" << false;
    QTest::newRow("memory 81: red, busy") << 0 << 81 << "green"
                                          << "red" << true;
    QTest::newRow("cpu 100") << 100 << 100 << "red"
                             << "red" << true;
}

void tst_LoadGauge::barsAndBusySignal()
{
    QFETCH(int, cpu);
    QFETCH(int, memory);
    QFETCH(QString, cpuColour);
    QFETCH(QString, memoryColour);
    QFETCH(bool, busy);

    ScriptedGauge g(0, 0);
    // The spies are attached after the first sample, so they count just the one taken below.
    QSignalSpy red(g.gauge.get(), &CPUandRAM::sig_red);
    QSignalSpy normal(g.gauge.get(), &CPUandRAM::sig_normal);
    g.sampler->cpuPercent = cpu;
    g.sampler->memoryPercent = memory;
    g.gauge->TimerUpdate();

    QCOMPARE(ChunkColour(g.Sheet("pgbCPU")), cpuColour);
    QCOMPARE(ChunkColour(g.Sheet("pgbRAM")), memoryColour);
    QCOMPARE(g.gauge->findChild<QProgressBar*>(QStringLiteral("pgbCPU"))->value(), cpu);
    QCOMPARE(g.gauge->findChild<QProgressBar*>(QStringLiteral("pgbRAM"))->value(), memory);
    QCOMPARE(g.Label("labncpu"), QString::number(cpu) + QLatin1Char('%'));
    QCOMPARE(g.Label("labnram"), QString::number(memory) + QLatin1Char('%'));
    // One sample sends exactly one of the two signals.
    QCOMPARE(red.count(), busy ? 1 : 0);
    QCOMPARE(normal.count(), busy ? 0 : 1);
}

void tst_LoadGauge::lastingCpuIsReported_data()
{
    QTest::addColumn<QList<int>>("cpuPerSample");
    QTest::addColumn<QList<int>>("reportedAt");

    // More than 90 percent counts as full. The third such sample in a row is reported, and then
    // every tenth after it: 3, 13, 23.
    QTest::newRow("91 % for 23 samples") << QList<int>(23, 91) << QList<int>{3, 13, 23};
    // The 50 ends the run after two samples. Counting starts again at sample 4, so the third in a
    // row is sample 6.
    QTest::newRow("one calm sample starts over") << QList<int>{91, 91, 50, 91, 91, 91} << QList<int>{6};
    QTest::newRow("90 % never") << QList<int>(12, 90) << QList<int>{};
}

void tst_LoadGauge::lastingCpuIsReported()
{
    QFETCH(QList<int>, cpuPerSample);
    QFETCH(QList<int>, reportedAt);

    // The gauge takes sample 1 while it is built.
    ScriptedGauge g(cpuPerSample.first(), 0);
    QList<int> reports;
    int sample = 1;
    connect(g.gauge.get(), &CPUandRAM::sig_full, this, [&](bool memory) {
        // The signal's flag tells memory from CPU, and false means CPU.
        QVERIFY(!memory);
        // Reads the number of the sample in progress through the captured reference, which works
        // because the signal is sent within TimerUpdate.
        reports << sample;
    });
    // The loop must reuse the outer variable; a new one declared here would leave the slot
    // recording 1 for good. Sample n takes element n - 1, as the list counts from zero.
    for (sample = 2; sample <= cpuPerSample.size(); ++sample) {
        g.sampler->cpuPercent = cpuPerSample.at(sample - 1);
        g.gauge->TimerUpdate();
    }
    QCOMPARE(reports, reportedAt);
}

void tst_LoadGauge::ownMemoryIsReported_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<int>("megabytes");
    QTest::addColumn<int>("fullReports");

    // 717,824 K divided by 1024 is 701, just over the limit of 700. The numbers 4242 and 1 earlier
    // in the line must not be taken for the memory.
    QTest::newRow("701 MB") << "Welo.exe 4242 Console 1 717,824 K" << 701 << 1;
    QTest::newRow("700 MB") << "716,800 K" << 700 << 0;
    // 12,345 divided by 1024 is 12.06, and the fraction is dropped.
    QTest::newRow("12,345 K") << "12,345 K" << 12 << 0;
    QTest::newRow("no memory column") << "INFO: No tasks are running." << 0 << 0;
    QTest::newRow("lower-case unit") << "VmRSS: 900000 kB" << 0 << 0;
}

void tst_LoadGauge::ownMemoryIsReported()
{
    QFETCH(QString, report);
    QFETCH(int, megabytes);
    QFETCH(int, fullReports);

    ScriptedGauge g(0, 0, report);
    QSignalSpy full(g.gauge.get(), &CPUandRAM::sig_full);
    // Waiting for a report comes first: the rows that expect 0 megabytes would otherwise pass
    // before the worker had delivered anything.
    QTRY_VERIFY(g.sampler->Log().reportsReturned >= 1);
    QTRY_COMPARE(g.gauge->OwnMemoryMB(), megabytes);

    // The sample taken while building saw no memory yet; these are samples 2 to 4.
    for (int i = 0; i < 3; ++i)
        g.gauge->TimerUpdate();
    // Three samples in a row above the limit give one report, the same count of three as for the
    // CPU. The CPU is at 0 and adds none.
    QCOMPARE(full.count(), fullReports);
    if (fullReports > 0)
        QCOMPARE(full.at(0).at(0).toBool(), true);
}

void tst_LoadGauge::unreadableTimesKeepTheLastReading()
{
    ScriptedGauge g(0, 0);
    g.sampler->cpuPercent = 60;
    g.gauge->TimerUpdate();
    g.sampler->timesReadable = false;
    g.sampler->cpuPercent = 95;
    g.gauge->TimerUpdate();
    // The reading of 95 percent never reached the gauge, so the label still shows the last value
    // it could measure.
    QCOMPARE(g.Label("labncpu"), QStringLiteral("60%"));
}

void tst_LoadGauge::destroyedWhileSampling()
{
    // A worker left running would be cut off by its thread object, with this warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("did not return")));
    const auto log = std::make_shared<WorkerLog>();
    // Set before the gauge exists so that the very first report is already slow.
    log->slowReports = true;
    {
        ScriptedGauge g(0, 0, QStringLiteral("1,024 K"), log);
        // Once a report has started, the worker stays in its pause of 200 ms, which gives the
        // reset below time to hit it midway.
        QTRY_VERIFY(log->reportsStarted >= 1);
        g.gauge.reset();
    }
    // The gauge waited for the report in progress and took no further one.
    QCOMPARE(log->reportsReturned.load(), log->reportsStarted.load());
}

void tst_LoadGauge::hidesOnFocusLoss()
{
    ScriptedGauge g(0, 0);
    g.gauge->show();
    QVERIFY(g.gauge->isVisible());
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    // The event is sent directly, so the test does not depend on the gauge ever getting the focus.
    QApplication::sendEvent(g.gauge.get(), &focusOut);
    QVERIFY(!g.gauge->isVisible());
}

void tst_LoadGauge::pressElsewhereHides_data()
{
    QTest::addColumn<QPoint>("press"); // in the other window
    QTest::addColumn<bool>("shown");
    QTest::newRow("anywhere else") << QPoint(300, 200) << false;
    QTest::newRow("on the icon that toggles it") << QPoint(15, 15) << true;
}

void tst_LoadGauge::pressElsewhereHides()
{
    QFETCH(QPoint, press);
    QFETCH(bool, shown);
    ScriptedGauge g(0, 0);
    QWidget window;
    window.setGeometry(0, 0, 400, 300);
    window.show();
    // The window needs its final place on the screen before its points are turned into global
    // coordinates.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The area covers the window's first 30 by 30 pixels, in global coordinates: the press at (15,
    // 15) falls inside and the one at (300, 200) outside. The gauge is moved below it, to y 40, so
    // that it does not cover the icon.
    g.gauge->SetToggleArea(QRect(window.mapToGlobal(QPoint(0, 0)), QSize(30, 30)));
    g.gauge->move(window.mapToGlobal(QPoint(10, 40)));
    g.gauge->show();
    // The gauge's window kind may never get the focus, so no focus loss can close it here.
    QTest::mouseClick(&window, Qt::LeftButton, {}, press);
    QCOMPARE(g.gauge->isVisible(), shown);
    // Presses on the gauge itself leave it up.
    if (shown) {
        QTest::mouseClick(g.gauge.get(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(g.gauge->isVisible());
    }
}

void tst_LoadGauge::procSamplerReadsTheFiles()
{
    QTemporaryDir proc;
    WriteProcFile(proc.path(), QStringLiteral("stat"),
                  "cpu  100 20 30 400 50 6 7 8 9 10\ncpu0 50 10 15 200 25 3 3 4 4 5\nintr 12345\n");
    WriteProcFile(proc.path(), QStringLiteral("meminfo"),
                  "MemTotal:        8000000 kB\nMemFree:          1000000 kB\nMemAvailable:    2000000 kB\n");
    WriteProcFile(proc.path(), QStringLiteral("self/status"),
                  "Name:\tWelo\nVmPeak:\t  900000 kB\nVmRSS:\t   12345 kB\n");

    CProcLoadSampler sampler(proc.path());
    CLoadSampler::SystemTimes times;
    QVERIFY(sampler.ReadSystemTimes(times));
    // idle + iowait; system + irq + softirq + steal + the idle; user + nice.
    QCOMPARE(times.idle, quint64(450));
    // The kernel part is 30 + 6 + 7 + 8 = 51, plus the idle 450. The last two numbers of the line,
    // 9 and 10, and the cpu0 line do not count.
    QCOMPARE(times.kernel, quint64(51 + 450));
    QCOMPARE(times.user, quint64(120));
    // Taken from MemAvailable: 6,000,000 of 8,000,000 kB are in use, which is 75 percent. MemFree
    // would have given more than 87.
    QCOMPARE(sampler.ReadMemoryLoad(), 75);
    // The value comes from VmRSS and not from the peak, and its unit is rewritten to the capital K
    // that the gauge looks for.
    QCOMPARE(sampler.ReadOwnMemoryReport(), QStringLiteral("12345 K"));
}

// Covers a cpu line with too few numbers, a total of zero that must not be divided by, and a
// status file that does not exist.
void tst_LoadGauge::procSamplerWithoutFiles()
{
    QTemporaryDir proc;
    WriteProcFile(proc.path(), QStringLiteral("stat"), "cpu  1 2\n");
    WriteProcFile(proc.path(), QStringLiteral("meminfo"), "MemTotal: 0 kB\nMemAvailable: 0 kB\n");
    CProcLoadSampler sampler(proc.path());
    CLoadSampler::SystemTimes times;
    QVERIFY(!sampler.ReadSystemTimes(times));
    QCOMPARE(sampler.ReadMemoryLoad(), 0);
    QVERIFY(sampler.ReadOwnMemoryReport().isEmpty());
}

void tst_LoadGauge::procSamplerOnThisMachine()
{
    // Without a folder argument the sampler reads the running system. The real values are unknown,
    // so just their ranges and the report's form can be checked.
    CProcLoadSampler sampler;
    CLoadSampler::SystemTimes times;
    QVERIFY(sampler.ReadSystemTimes(times));
    QVERIFY(times.kernel >= times.idle);
    const int memory = sampler.ReadMemoryLoad();
    QVERIFY(memory > 0 && memory <= 100);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d+ K$")).match(sampler.ReadOwnMemoryReport()).hasMatch());
}

QTEST_MAIN(tst_LoadGauge)
#include "tst_loadgauge.moc"
