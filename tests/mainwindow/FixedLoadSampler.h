#pragma once

#include "CLoadSampler.h"

#include <QString>

#include <mutex>
#include <utility>

// A machine whose load stays where the test set it: each reading of the times advances them by
// one hundred ticks, the given percentage of them busy. The test may set another load meanwhile.
class FixedLoadSampler : public CLoadSampler
{
public:
    FixedLoadSampler(int cpuPercent, QString ownMemoryReport)
        : m_cpuPercent(cpuPercent)
        , m_ownMemoryReport(std::move(ownMemoryReport))
    {
    }

    bool ReadSystemTimes(SystemTimes& times) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_times.idle += static_cast<quint64>(100 - m_cpuPercent);
        m_times.kernel += static_cast<quint64>(100 - m_cpuPercent);
        m_times.user += static_cast<quint64>(m_cpuPercent);
        times = m_times;
        return true;
    }
    void SetCpuPercent(int cpuPercent)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_cpuPercent = cpuPercent;
    }
    int ReadMemoryLoad() override { return 30; }
    // On the gauge's worker.
    QString ReadOwnMemoryReport() override { return m_ownMemoryReport; }

private:
    int m_cpuPercent;
    const QString m_ownMemoryReport;
    std::mutex m_mutex;
    SystemTimes m_times;
};
