#pragma once

#include <mutex>

// The lock of the alarm pop-up's cell records (CGlobalContext::GetAlarmWndInfo). The pop-up reads
// and writes them on the GUI thread, the device handler on the message pump (start time, resets),
// so both do it under this lock. It is never held while posting a message or emitting a signal:
// a receiver may come back for the lock.
std::unique_lock<std::mutex> LockAlarmWnds();
