#pragma once

#include <QString>

// Where the load gauge reads the machine's load. The gauge calls the first two on the GUI
// thread and the third on its worker, so an implementation must allow that.
class CLoadSampler
{
public:
    // Cumulative processor times since boot, in the source's own ticks. Kernel time includes
    // idle time, so kernel + user is the whole.
    struct SystemTimes
    {
        quint64 idle = 0;
        quint64 kernel = 0;
        quint64 user = 0;
    };

    virtual ~CLoadSampler() = default;

    // False when the times cannot be read.
    virtual bool ReadSystemTimes(SystemTimes& times) = 0;
    // Physical memory in use, in percent; 0 when it cannot be read.
    virtual int ReadMemoryLoad() = 0;
    // A report on the program's own memory whose first "<number> K" is its resident size in
    // kilobytes, digits possibly grouped with ","; empty when it cannot be read.
    virtual QString ReadOwnMemoryReport() = 0;
};
