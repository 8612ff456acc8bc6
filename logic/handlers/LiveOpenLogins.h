#pragma once

#include "ReopenTarget.h"

#include <QMutex>
#include <QtGlobal>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The login each live window's last open went out on. A link that drops while an open is on its
// way may fail the open before the device is seen lost; the window, closed by the failure, is to
// wait for its device once that login turns out lost. A failed open is kept for kFailedOpenKept_ms
// after its failure, the time within which a lost link is seen: a login that outlives it failed
// the open for a reason of its own.
//
// Windows are named page x 1000 + index. Every function takes the lock: the GUI thread opens and
// closes windows while the message pump handles the answers and the devices' losses.
class LiveOpenLogins
{
public:
    static constexpr qint64 kFailedOpenKept_ms = 30000;

    struct Open
    {
        ReopenTarget target;
        int loginHandle = 0;
        int32_t number = 0; // the open's number (NumberOpen)
    };

    // An open went out for the window; it replaces what was kept for it.
    void Sent(int wndNo, const Open& open);
    // The window's open of that number, while it is kept and has not failed.
    bool Find(int wndNo, int32_t number, Open* open) const;
    // The window's open of that number failed while its login stood: kept until that login is
    // lost or its time is over.
    void Failed(int wndNo, int32_t number, qint64 now_ms);
    // The window's open of that number was answered otherwise: nothing is kept for it.
    void Answered(int wndNo, int32_t number);
    void Forget(int wndNo);
    void ForgetDevice(int devId);
    void ForgetAll();
    // Takes out the opens of the device that failed on the lost login within their time: the
    // windows that are to wait for the device, with what they open again.
    std::vector<std::pair<int, ReopenTarget>> TakeFailedOn(int devId, int loginHandle, qint64 now_ms);

private:
    struct Entry
    {
        Open open;
        bool failed = false;
        qint64 failed_ms = 0;
    };

    mutable QMutex m_mutex;
    std::map<int, Entry> m_opens;
};
