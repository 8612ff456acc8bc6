// Writes 100 000 short records through the process-wide logger (long form, 1 MiB files) and
// through a short-form file handler, and prints the times.
#include "CFileLogHandler.h"
#include "CLogManager.h"
#include "LogLevel.h"
#include "LogLocation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int kRecords = 100000;

// Takes the time in nanoseconds and spreads it over kRecords: 250,000,000 ns prints as 250.0 ms in
// total and 2.50 us a record. The sizes come from the QFileInfo list, so the caller has to list
// the files after the writing has ended.
void Report(const char* what, qint64 elapsed_ns, const QFileInfoList& files)
{
    qint64 bytes = 0;
    for (const QFileInfo& file : files)
        bytes += file.size();
    std::printf("%-40s %8.1f ms total, %6.2f us a record, %lld files, %.1f MiB\n", what, elapsed_ns / 1e6,
                elapsed_ns / 1e3 / kRecords, static_cast<long long>(files.size()), bytes / 1048576.0);
}
} // namespace

int main()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // The process-wide logger writes into the program's own folder: only the files this run
    // made there are counted, and removed again.
    const QDir logFolder = QFileInfo(QString::fromStdString(ProgramLogBasePath())).absoluteDir();
    const bool folderExisted = logFolder.exists();
    // Taken before the logger is first asked for, and compared by name below: a file that was
    // already here is neither counted nor deleted, even if this run wrote to it.
    const QStringList earlier = logFolder.entryList(QDir::Files);

    QElapsedTimer timer;
    timer.start();
    CLogManager* manager = CLogManager::GetInstance();
    for (int i = 0; i < kRecords; ++i)
        manager->LogFormat(LOG_INFO, __FILE__, __LINE__, "record %d: camera 12 online", i);
    // Released inside the timed span, so the cost of shutting the logger down counts, and before
    // the folder is listed.
    CLogManager::ReleaseInstance();
    const qint64 longForm_ns = timer.nsecsElapsed();
    QFileInfoList written;
    for (const QFileInfo& file : logFolder.entryInfoList(QDir::Files)) {
        if (!earlier.contains(file.fileName()))
            written.append(file);
    }
    Report("CLogManager::LogFormat, long form:", longForm_ns, written);
    for (const QFileInfo& file : written)
        QFile::remove(file.filePath());
    // QDir::rmdir removes only an empty folder, so a file left in it keeps the folder.
    if (!folderExisted)
        logFolder.rmdir(logFolder.path());

    timer.restart();
    {
        // The enclosing block destroys the handler before the time is read and the files are
        // listed.
        CFileLogHandler handler(LOG_ALL, (dir.path() + "/short/Log").toStdString(), CLogManager::kMaxFileSize_bytes,
                                false, false);
        for (int i = 0; i < kRecords; ++i) {
            CLogRecord record(LOG_INFO, "bench", "camera 12 online", __FILE__, __LINE__);
            handler.publish(record);
        }
    }
    Report("CFileLogHandler::publish, short form:", timer.nsecsElapsed(),
           QDir(dir.path() + "/short").entryInfoList(QDir::Files));
    return 0;
}
