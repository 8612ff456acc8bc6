#pragma once

#include <QThread>

// A thread that runs one stored plain function with one argument. Owners keep their own stop
// flag: they set it, then wait for the thread.
class CMyThread : public QThread
{
    Q_OBJECT
public:
    using ThreadFunc = void (*)(void*);

    explicit CMyThread(QObject* parent = nullptr);
    // A thread still running is asked to quit and waited for (bounded) rather than left to
    // abort the process.
    ~CMyThread() override;

    void SetThreadFunc(ThreadFunc func, void* arg);
    void SetThreadFuncs(ThreadFunc func, void* arg, ThreadFunc stopFunc);
    // Calls the stop function on the caller's thread, then quits the event loop; does not wait.
    void Stop();

    static void Sleep(unsigned long milliseconds);

    static constexpr unsigned long kDestroyWait_ms = 5000;

protected:
    void run() override;

private:
    ThreadFunc m_pThreadFunc = nullptr;
    void* m_pArg = nullptr;
    ThreadFunc m_pStopFunc = nullptr;
};
