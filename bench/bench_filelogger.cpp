// Writes 100 000 short records through the process-wide logger (long form, 1 MiB files) and
// through a short-form file handler, and prints the times.
#include "CFileLogHandler.h"
#include "CLogManager.h"
#include "LogLevel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kRecords = 100000;

void Report(const char* what, qint64 elapsed_ns, const QString& folder)
{
    qint64 bytes = 0;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files)
        bytes += file.size();
    std::printf("%-40s %8.1f ms total, %6.2f us a record, %lld files, %.1f MiB\n", what, elapsed_ns / 1e6,
                elapsed_ns / 1e3 / kRecords, static_cast<long long>(files.size()), bytes / 1048576.0);
}
} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path()))
        return 1;

    QElapsedTimer timer;
    timer.start();
    CLogManager* manager = CLogManager::GetInstance();
    for (int i = 0; i < kRecords; ++i)
        manager->LogFormat(LOG_INFO, __FILE__, __LINE__, "record %d: camera 12 online", i);
    CLogManager::ReleaseInstance();
    Report("CLogManager::LogFormat, long form:", timer.nsecsElapsed(), dir.path() + "/log");

    timer.restart();
    {
        CFileLogHandler handler(LOG_ALL, (dir.path() + "/short/Log").toStdString(), CLogManager::kMaxFileSize_bytes,
                                false, false);
        for (int i = 0; i < kRecords; ++i) {
            CLogRecord record(LOG_INFO, "bench", "camera 12 online", __FILE__, __LINE__);
            handler.publish(record);
        }
    }
    Report("CFileLogHandler::publish, short form:", timer.nsecsElapsed(), dir.path() + "/short");
    return 0;
}
