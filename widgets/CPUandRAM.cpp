/*
 * Samples the machine's load on a one-second GUI timer and shows it as two coloured bars, while a
 * worker thread stores the program's own memory in an atomic that the timer reads. CPU load comes
 * from the difference between successive counter readings. The same timer step counts samples over
 * the limits and emits the signals. The window closes when it loses the focus or, through an
 * application-wide event filter held while it is shown, on a press elsewhere.
 */
#include "CPUandRAM.h"

#include "CGlobalContext.h"
#include "CProcLoadSampler.h"
#include "ui_CPUandRAM.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>

#include <chrono>

namespace {

constexpr int UPDATE_PERIOD_MS = 1000;
constexpr int REPAINT_PERIOD_MS = 1000;
constexpr std::chrono::milliseconds MEMORY_SAMPLE_PERIOD(1000);

// Both limits are strict: a reading of exactly 80 still draws yellow, and exactly 50 keeps the
// calm colour.
constexpr int BUSY_PERCENT = 80;
constexpr int MODERATE_PERCENT = 50;
constexpr int CPU_FULL_PERCENT = 90;
constexpr int OWN_MEMORY_FULL_MB = 700;
// A lasting condition is reported at its third sample, then every ten samples.
constexpr int ALARM_SAMPLES = 2;
// Subtracted from the count at each report: a count of 3 drops to -7 and needs ten more samples
// over the limit to reach 3 again.
constexpr int ALARM_REPEAT_SAMPLES = 10;

const char* const RED_BAR_SHEET =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: red;}";
const char* const YELLOW_BAR_SHEET =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: yellow;}";
const char* const GREEN_CPU_BAR_SHEET =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: green;}";
const char* const GREEN_MEMORY_BAR_SHEET =
    "QProgressBar {background-color:transparent;border-radius: 1px;}QProgressBar::chunk {background-color: #1ff474;}";

} // namespace

// The sampler serves two threads: the GUI thread reads system times and memory load while the
// worker reads the memory report, so it must bear both at once.
CPUandRAM::CPUandRAM(QWidget* parent, Qt::WindowFlags flags, std::unique_ptr<CLoadSampler> sampler)
    : QWidget(parent, flags)
    , m_ui(std::make_unique<Ui::CPUandRAMClass>())
    , m_sampler(sampler ? std::move(sampler) : std::make_unique<CProcLoadSampler>())
{
    m_repaintTimer = new QTimer(this);
    connect(m_repaintTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_repaintTimer->start(REPAINT_PERIOD_MS);

    // Takes the baseline for the first difference. If it fails, the previous counters stay 0 and
    // the first reading averages over the counters' whole run.
    CLoadSampler::SystemTimes first;
    if (m_sampler->ReadSystemTimes(first)) {
        m_prevIdle = first.idle;
        m_prevKernel = first.kernel;
        m_prevUser = first.user;
    }

    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::Popup | Qt::ToolTip);
    TimerUpdate();

    m_updateTimer = new QTimer(this);
    connect(m_updateTimer, &QTimer::timeout, this, &CPUandRAM::TimerUpdate);
    m_updateTimer->start(UPDATE_PERIOD_MS);

    setAttribute(Qt::WA_TranslucentBackground);
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    // Without the picture the gauge keeps the form's own size rather than shrink to nothing.
    if (m_background.load(skin + QStringLiteral("/TabImages/menu_background.png")))
        resize(m_background.size());
    setStyleSheet(
        QStringLiteral("QDialog{border:none;background-color:transparent;border-image:url(") + skin +
        QStringLiteral("/TabImages/menu_background.png);}QLabel{border:0px solid ;background-color:transparent;"
                       "color:#EEEEEE}"));
    setFocusPolicy(Qt::StrongFocus);

    m_worker.SetThreadFuncs(&CPUandRAM::RunMemoryWorker, this, &CPUandRAM::StopMemoryWorker);
    m_worker.start(QThread::InheritPriority);
}

CPUandRAM::~CPUandRAM()
{
    StopMonitor();
    m_worker.Stop();
    m_worker.wait();
    // Pairs with the store at the end of the worker: the wait orders the worker's last steps
    // before this point too, but through primitives a thread checker cannot follow.
    m_workerEnded.load(std::memory_order_acquire);
}

void CPUandRAM::StopMonitor()
{
    if (m_updateTimer->isActive())
        m_updateTimer->stop();
}

// Kernel time is taken to include idle time, so kernel plus user is the whole interval.
// Differences of idle 600, kernel 700 and user 300 give (1000 - 600) / 1000 * 100 + 0.5 = 40.5,
// which the caller cuts to 40. A failed read repeats the last reading and leaves the counters, so
// the next difference spans the longer interval.
double CPUandRAM::ReadCpu()
{
    CLoadSampler::SystemTimes now;
    if (!m_sampler->ReadSystemTimes(now))
        return m_lastCpu;
    // Signed differences: a counter that went back gives a reading below 0, taken as 1 below.
    const double idle = static_cast<double>(static_cast<qint64>(now.idle - m_prevIdle));
    const double kernel = static_cast<double>(static_cast<qint64>(now.kernel - m_prevKernel));
    const double user = static_cast<double>(static_cast<qint64>(now.user - m_prevUser));
    m_prevIdle = now.idle;
    m_prevKernel = now.kernel;
    m_prevUser = now.user;

    const double total = kernel + user;
    double reading = 0.0;
    if (total != 0.0) {
        const double rounded = (total - idle) / total * 100.0 + 0.5;
        reading = static_cast<int>(rounded) != 0 ? rounded : 0.0;
    }
    // The added half lifts a fully busy 100 to 100.5, hence the cap.
    if (reading > 100.0)
        reading = 100.0;
    else if (reading < 0.0)
        reading = 1.0;
    m_lastCpu = reading;
    return reading;
}

void CPUandRAM::StyleBar(QProgressBar* bar, int percent, const char* calmSheet)
{
    const char* sheet = calmSheet;
    if (percent > BUSY_PERCENT)
        sheet = RED_BAR_SHEET;
    else if (percent > MODERATE_PERCENT)
        sheet = YELLOW_BAR_SHEET;
    bar->setStyleSheet(QString::fromLatin1(sheet));
    bar->setValue(percent);
}

void CPUandRAM::TimerUpdate()
{
    const int cpu = static_cast<int>(ReadCpu());
    StyleBar(m_ui->pgbCPU, cpu, GREEN_CPU_BAR_SHEET);
    m_ui->labncpu->setText(QString::number(cpu) + QLatin1Char('%'));

    const int memory = m_sampler->ReadMemoryLoad();
    StyleBar(m_ui->pgbRAM, memory, GREEN_MEMORY_BAR_SHEET);
    m_ui->labnram->setText(QString::number(memory) + QLatin1Char('%'));

    // One update within the limit sets the count back to 0, also from the negative values after a
    // report. The worker's last value counts again if no newer one has come.
    m_memoryAlarmCount = m_ownMemoryMB.load() > OWN_MEMORY_FULL_MB ? m_memoryAlarmCount + 1 : 0;
    m_cpuAlarmCount = cpu > CPU_FULL_PERCENT ? m_cpuAlarmCount + 1 : 0;

    if (memory > BUSY_PERCENT || cpu > BUSY_PERCENT)
        emit sig_red();
    else
        emit sig_normal();

    if (m_memoryAlarmCount > ALARM_SAMPLES) {
        emit sig_full(true);
        m_memoryAlarmCount -= ALARM_REPEAT_SAMPLES;
    }
    if (m_cpuAlarmCount > ALARM_SAMPLES) {
        emit sig_full(false);
        m_cpuAlarmCount -= ALARM_REPEAT_SAMPLES;
    }
}

// Takes the first number followed by one whitespace character and a K, after removing the commas:
// "716,800 K" gives 716800 / 1024 = 700, which is not above the limit. A report without such a
// number gives 0.
int CPUandRAM::MemoryReportToMB(const QString& report)
{
    QString text = report;
    text.remove(QLatin1Char(','));
    static const QRegularExpression memoryColumn(QStringLiteral("(\\d+)(\\s)(K)"));
    const QRegularExpressionMatch match = memoryColumn.match(text);
    if (!match.hasMatch())
        return 0;
    return static_cast<int>(match.captured(1).toLongLong() / 1024);
}

void CPUandRAM::RunMemoryWorker(void* gauge)
{
    auto* self = static_cast<CPUandRAM*>(gauge);
    {
        std::unique_lock<std::mutex> lock(self->m_stopMutex);
        while (!self->m_stopWorker) {
            // The report is read without the lock, so a stop request need not wait for it; a
            // request made meanwhile is seen by the predicate before the wait sleeps.
            lock.unlock();
            self->m_ownMemoryMB.store(MemoryReportToMB(self->m_sampler->ReadOwnMemoryReport()));
            lock.lock();
            self->m_stopCondition.wait_for(lock, MEMORY_SAMPLE_PERIOD, [self] { return self->m_stopWorker; });
        }
    }
    self->m_workerEnded.store(true, std::memory_order_release);
}

void CPUandRAM::StopMemoryWorker(void* gauge)
{
    auto* self = static_cast<CPUandRAM*>(gauge);
    {
        // Without the lock, the flag and the notice could fall between the worker's check and its
        // sleep, and the stop would wait out the sample period.
        const std::lock_guard<std::mutex> lock(self->m_stopMutex);
        self->m_stopWorker = true;
    }
    self->m_stopCondition.notify_all();
}

void CPUandRAM::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hide();
}

void CPUandRAM::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
}

void CPUandRAM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    setFocus();
    // The gauge's window kind never gets the focus on some desktops, so losing it cannot be
    // relied on to close the gauge: a press anywhere else does.
    qApp->installEventFilter(this);
}

void CPUandRAM::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool CPUandRAM::eventFilter(QObject* watched, QEvent* event)
{
    // The press still goes on to its target. The toggle area is left out because hiding the gauge
    // here first could make the icon's owner open it again.
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (!frameGeometry().contains(at) && !m_toggleArea.contains(at))
            hide();
    }
    return QWidget::eventFilter(watched, event);
}
