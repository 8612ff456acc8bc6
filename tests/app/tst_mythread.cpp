/*
 * Tests how CMyThread runs a plain function with a pointer argument, what Stop() does with and
 * without a stop function, and how the destructor treats a running thread. Each function reports
 * through a Work object that the test owns and that outlives the thread. The loop function ends
 * when the test raises the stop flag there.
 */
#include "CMyThread.h"

#include <QtTest>
#include <atomic>
#include <thread>

namespace {

struct Work
{
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> stopFuncCalled{false};
    // The two ids need no atomics: runThread is read after wait() has returned, and stopThread is
    // written and read on the test's own thread.
    Qt::HANDLE runThread = nullptr;
    Qt::HANDLE stopThread = nullptr;
};

void CountOnce(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    work->runThread = QThread::currentThreadId();
    ++work->calls;
}

void LoopUntilStopped(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    ++work->calls;
    while (!work->stop)
        CMyThread::Sleep(1);
}

// Records the call without raising the stop flag, so the loop runs on until the test ends it.
void RaiseStop(void* arg)
{
    auto* work = static_cast<Work*>(arg);
    work->stopThread = QThread::currentThreadId();
    work->stopFuncCalled = true;
}

} // namespace

class tst_MyThread : public QObject
{
    Q_OBJECT
private slots:
    void withoutFunctionFinishesAtOnce();
    void runsFunctionOnceOnItsOwnThread();
    void stopWithoutStopFunctionLeavesLoopRunning();
    void stopFunctionRunsOnCallerThread();
    void destroyingRunningThreadWaitsForIt();
};

void tst_MyThread::withoutFunctionFinishesAtOnce()
{
    CMyThread thread;
    thread.start();
    QVERIFY(thread.wait(1000));
}

void tst_MyThread::runsFunctionOnceOnItsOwnThread()
{
    Work work;
    CMyThread thread;
    thread.SetThreadFunc(CountOnce, &work);
    thread.start();
    QVERIFY(thread.wait(1000));
    QCOMPARE(work.calls.load(), 1);
    QVERIFY(work.runThread != QThread::currentThreadId());
}

void tst_MyThread::stopWithoutStopFunctionLeavesLoopRunning()
{
    Work work;
    CMyThread thread;
    thread.SetThreadFunc(LoopUntilStopped, &work);
    thread.start();
    QTRY_COMPARE(work.calls.load(), 1);
    thread.Stop();
    // A wait that times out after 100 ms shows the function still looping; Stop() alone did not
    // end it.
    QVERIFY(!thread.wait(100));
    work.stop = true;
    QVERIFY(thread.wait(1000));
}

void tst_MyThread::stopFunctionRunsOnCallerThread()
{
    Work work;
    CMyThread thread;
    thread.SetThreadFuncs(LoopUntilStopped, &work, RaiseStop);
    thread.start();
    thread.Stop();
    QVERIFY(work.stopFuncCalled);
    QCOMPARE(work.stopThread, QThread::currentThreadId());
    work.stop = true;
    QVERIFY(thread.wait(1000));
}

void tst_MyThread::destroyingRunningThreadWaitsForIt()
{
    Work work;
    auto* thread = new CMyThread;
    thread->SetThreadFunc(LoopUntilStopped, &work);
    thread->start();
    // Waits until the function has begun, so that the delete below meets a running thread and not
    // one still starting.
    QTRY_COMPARE(work.calls.load(), 1);
    // The flag has to come from another thread, because the delete blocks this one until the loop
    // ends.
    std::thread releaser([&work] {
        QThread::msleep(100);
        work.stop = true;
    });
    delete thread; // must neither abort the process nor return before the function ended
    releaser.join();
    QVERIFY(work.stop);
}

QTEST_GUILESS_MAIN(tst_MyThread)
#include "tst_mythread.moc"
