/*
 * Appends one line for each call to the file named by the environment, and does nothing when none
 * is named.
 */
#include "ConfigureLog.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <mutex>

void ConfigureLogCall(const char* function, const QString& arguments)
{
    static std::mutex s_mutex;
    const QString path = qEnvironmentVariable("NY_CONFIGURE_LOG");
    if (path.isEmpty())
        return;
    const QCoreApplication* app = QCoreApplication::instance();
    // Without an application object the thread counts as "other".
    const bool gui = app && QThread::currentThread() == app->thread();
    QString line = QString::fromLatin1(function) + (gui ? QLatin1String(" gui") : QLatin1String(" other"));
    if (!arguments.isEmpty())
        line += QLatin1Char(' ') + arguments;
    line += QLatin1Char('\n');
    // Held from open to write, so lines of concurrent calls do not mix.
    std::lock_guard<std::mutex> lock(s_mutex);
    QFile file(path);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(line.toUtf8());
}
