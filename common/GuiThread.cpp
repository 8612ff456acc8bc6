/*
 * Compares the calling thread with the one the application object belongs to.
 */
#include "GuiThread.h"

#include <QCoreApplication>
#include <QThread>

bool IsGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return !application || QThread::currentThread() == application->thread();
}
