#pragma once

#include "CLoadSampler.h"
#include "CMyThread.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class QProgressBar;
class QTimer;
namespace Ui {
class CPUandRAMClass;
}

// The main window's load gauge: a small pop-up with the machine's CPU and memory load as two
// bars, refreshed every second. It also reports a busy machine (above 80 %), a CPU that stays
// above 90 % and the program's own memory staying above 700 MB.
class CPUandRAM : public QWidget
{
    Q_OBJECT
public:
    // Without a sampler the gauge reads /proc.
    explicit CPUandRAM(QWidget* parent = nullptr, Qt::WindowFlags flags = {},
                       std::unique_ptr<CLoadSampler> sampler = nullptr);
    // Stops the memory worker and waits for it, so it never outlives the gauge.
    ~CPUandRAM() override;

    void StopMonitor();
    // Presses inside this global rectangle (the icon that opens and closes the gauge) are left
    // to its owner; any other press outside the gauge closes it.
    void SetToggleArea(const QRect& area) { m_toggleArea = area; }
    // The program's memory in MB as the worker last sampled it.
    int OwnMemoryMB() const { return m_ownMemoryMB.load(); }
    // Whether the CPU or the program's memory is counting samples over its limit.
    bool Overloaded() const { return m_memoryAlarmCount != 0 || m_cpuAlarmCount != 0; }

signals:
    void sig_normal();
    void sig_red();
    // True: the program's memory stayed above 700 MB; false: the CPU stayed above 90 %.
    void sig_full(bool memory);

public slots:
    void TimerUpdate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    double ReadCpu();
    static void StyleBar(QProgressBar* bar, int percent, const char* calmSheet);
    static int MemoryReportToMB(const QString& report);
    static void RunMemoryWorker(void* gauge);
    static void StopMemoryWorker(void* gauge);

    const std::unique_ptr<Ui::CPUandRAMClass> m_ui;
    const std::unique_ptr<CLoadSampler> m_sampler;
    QTimer* m_updateTimer = nullptr;
    QTimer* m_repaintTimer = nullptr;
    double m_lastCpu = 0.0;
    int m_memoryAlarmCount = 0;
    // Written by the worker, read by TimerUpdate on the GUI thread.
    std::atomic<int> m_ownMemoryMB{0};
    int m_cpuAlarmCount = 0;
    // The worker's stop request; declared before the worker so it outlives the thread object.
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    bool m_stopWorker = false;
    std::atomic<bool> m_workerEnded{false};
    CMyThread m_worker;
    quint64 m_prevIdle = 0;
    quint64 m_prevKernel = 0;
    quint64 m_prevUser = 0;
    QPixmap m_background;
    QRect m_toggleArea;
};
