#include "CMyThread.h"

#include <QDebug>

CMyThread::CMyThread(QObject* parent)
    : QThread(parent)
{
}

CMyThread::~CMyThread()
{
    if (!isRunning())
        return;
    exit(0);
    if (wait(kDestroyWait_ms))
        return;
    // The thread function ignores its owner's stop flag. Destroying a running QThread would
    // abort the whole process, so end this one thread instead.
    qWarning("CMyThread: thread function did not return within %lu ms; terminating it", kDestroyWait_ms);
    terminate();
    wait();
}

void CMyThread::SetThreadFunc(ThreadFunc func, void* arg)
{
    m_pThreadFunc = func;
    m_pArg = arg;
}

void CMyThread::SetThreadFuncs(ThreadFunc func, void* arg, ThreadFunc stopFunc)
{
    m_pThreadFunc = func;
    m_pArg = arg;
    m_pStopFunc = stopFunc;
}

void CMyThread::Stop()
{
    if (m_pStopFunc)
        m_pStopFunc(m_pArg);
    quit();
}

void CMyThread::Sleep(unsigned long milliseconds)
{
    QThread::msleep(milliseconds);
}

void CMyThread::run()
{
    if (m_pThreadFunc)
        m_pThreadFunc(m_pArg);
}
