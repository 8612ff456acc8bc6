/*
 * Queues a call to the GUI thread and blocks the worker until the result arrives or a stop is
 * seen.
 */
#include "GuiThreadCall.h"

#include "CStopEvent.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// How often a waiting worker looks at its stop event.
constexpr auto kStopCheckPeriod = std::chrono::milliseconds(20);

// Shared by the waiting worker and the queued call, so it outlives whichever finishes first.
struct PendingCall
{
    std::mutex mutex;
    std::condition_variable done;
    bool bDone = false;
    int nResult = 0;
};

} // namespace

bool RunOnGuiThread(std::function<int()> call, CStopEvent& stop, int& result)
{
    QCoreApplication* application = QCoreApplication::instance();
    // Queuing from the GUI thread itself would deadlock, as the wait would block the loop that
    // runs the call.
    if (!application || QThread::currentThread() == application->thread()) {
        result = call();
        return true;
    }
    auto pending = std::make_shared<PendingCall>();
    QMetaObject::invokeMethod(
        application,
        [pending, call = std::move(call)] {
            const int value = call();
            {
                std::lock_guard<std::mutex> lock(pending->mutex);
                pending->nResult = value;
                pending->bDone = true;
            }
            pending->done.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock<std::mutex> lock(pending->mutex);
    // The wait releases the lock so the call can store its result; a finished call wins over a
    // stop.
    while (!pending->done.wait_for(lock, kStopCheckPeriod, [&] { return pending->bDone; })) {
        if (stop.IsSet())
            return false;
    }
    result = pending->nResult;
    return true;
}
