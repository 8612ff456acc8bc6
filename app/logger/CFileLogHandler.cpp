/*
 * Writes log records to dated files through a buffer, or straight to standard error. publish
 * formats a record, fills the buffer and flushes it through WriteBuffer; after a flush the file is
 * exchanged for a new one once it has reached its size limit. Opening a file also deletes older
 * ones of the same base name while the folder total is too large. m_nFd steers all of this: a
 * negative value means no file, and STDERR_FILENO bypasses the buffer and is not closed.
 */
#include "CFileLogHandler.h"

#include "LogClock.h"
#include "LogLevel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string FileNameAt(const std::string& basePath, const LogTime& now)
{
    const time_t seconds = static_cast<time_t>(now.seconds);
    tm local{};
    localtime_r(&seconds, &local);
    char suffix[64] = {};
    // The name has a resolution of one second, so two calls within the same second give the same
    // file.
    snprintf(suffix, sizeof(suffix), "_%02d_%02d_%02d_%02d_%02d_%02d.log", local.tm_year + 1900, local.tm_mon + 1,
             local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return basePath + suffix;
}

// "<base>_YYYY_MM_DD_HH_MM_SS.log", as FileNameAt names them: nothing else in the folder is touched.
bool IsLogFileOf(const std::string& baseName, const std::string& name)
{
    const std::string prefix = baseName + '_';
    const std::string suffix = ".log";
    // The stamp is 4 digits for the year, five fields of 2 digits and five underscores: 4 + 10 + 5
    // = 19.
    const size_t stampLength = 19;
    if (name.size() != prefix.size() + stampLength + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    const std::string stamp = name.substr(prefix.size(), stampLength);
    return std::all_of(stamp.begin(), stamp.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '_'; });
}

} // namespace

CFileLogHandler::CFileLogHandler(int threshold, const std::string& basePath, int64_t maxFileSize_bytes,
                                 bool toStandardError, bool verbose, int64_t maxFolderSize_bytes)
    : CLogHandler(threshold, verbose)
    , m_strBasePath(basePath)
    , m_nMaxFileSize_bytes(maxFileSize_bytes)
    , m_nMaxFolderSize_bytes(maxFolderSize_bytes)
{
    // CreateFolders splits at "/" only, so backslashes are converted before it runs.
    std::replace(m_strBasePath.begin(), m_strBasePath.end(), '\\', '/');
    if (toStandardError) {
        m_nFd = STDERR_FILENO;
        return;
    }
    if (threshold == LOG_OFF)
        return;
    if (CreateFolders()) {
        OpenNewFile();
        // OpenNewFile does nothing further after a failed open, so errno still holds the reason
        // here.
        if (m_nFd < 0)
            m_strOpenFailure = m_strFileName + ": " + std::strerror(errno);
    }
    m_pBuffer.reset(new char[kBufferSize_bytes]);
    m_nBufferCapacity_bytes = kBufferSize_bytes;
}

CFileLogHandler::~CFileLogHandler()
{
    // Must come before CloseFile, since WriteBuffer needs the open descriptor to write what still
    // waits.
    Flush();
    CloseFile();
}

void CFileLogHandler::SetBufferSize(size_t capacity_bytes)
{
    // The new buffer starts empty and the old one's contents go with it; call Flush first if text
    // is waiting.
    m_nBufferCapacity_bytes = std::max(capacity_bytes, kMinBufferSize_bytes);
    m_pBuffer.reset(new char[m_nBufferCapacity_bytes]);
    m_nBufferUsed_bytes = 0;
}

bool CFileLogHandler::CreateFolders()
{
    // Creates each folder that ends at a slash; what follows the last slash is the start of the
    // file name. For "/var/log/app" the prefixes are an empty one, "/var" and "/var/log".
    for (size_t slash = m_strBasePath.find('/'); slash != std::string::npos;
         slash = m_strBasePath.find('/', slash + 1)) {
        const std::string folder = m_strBasePath.substr(0, slash);
        struct stat info
        {};
        // An empty prefix is the root of an absolute path.
        if (folder.empty() || stat(folder.c_str(), &info) == 0)
            continue;
        if (mkdir(folder.c_str(), 0777) != 0) {
            m_strOpenFailure = folder + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

void CFileLogHandler::OpenNewFile()
{
    m_strFileName = FileNameAt(m_strBasePath, LogClockNow());
    // O_APPEND keeps existing contents when the name is already there, as after a second open
    // within one second.
    m_nFd = open(m_strFileName.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_nFd >= 0)
        KeepFolderWithinLimit();
}

void CFileLogHandler::KeepFolderWithinLimit()
{
    if (m_nMaxFolderSize_bytes <= 0)
        return;
    namespace fs = std::filesystem;
    const fs::path base(m_strBasePath);
    const fs::path folder = base.has_parent_path() ? base.parent_path() : fs::path(".");
    // The file just opened is counted in the total but must not be deleted while it is being
    // written.
    const std::string current = fs::path(m_strFileName).filename().string();
    std::vector<std::pair<std::string, int64_t>> files; // name, size
    int64_t total_bytes = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code sizeError;
        const uintmax_t size = entry.file_size(sizeError);
        if (!IsLogFileOf(base.filename().string(), name) || sizeError)
            continue;
        files.emplace_back(name, static_cast<int64_t>(size));
        total_bytes += static_cast<int64_t>(size);
    }
    // The names end in the time they were opened, so by name the oldest come first.
    std::sort(files.begin(), files.end());
    // Deletes from the oldest until the total fits. With a limit of 100 and sizes 60, 50 and a
    // current file of 10, the total of 120 drops to 60 after the first and the loop ends.
    for (const auto& [name, size] : files) {
        if (total_bytes <= m_nMaxFolderSize_bytes)
            break;
        if (name == current)
            continue;
        // Only a file really removed lowers the total; after a failure the loop goes on to the
        // next one.
        if (fs::remove(folder / name, error))
            total_bytes -= size;
    }
}

void CFileLogHandler::CloseFile()
{
    if (m_nFd == STDERR_FILENO)
        return;
    if (m_nFd >= 0)
        close(m_nFd);
    m_nFd = -1;
}

size_t CFileLogHandler::AppendToBuffer(const char* data, size_t length)
{
    // Copies only what fits and returns that count, so the caller has to deal with the remainder.
    const size_t copied = std::min(length, FreeBufferSpace());
    std::memcpy(m_pBuffer.get() + m_nBufferUsed_bytes, data, copied);
    m_nBufferUsed_bytes += copied;
    return copied;
}

int CFileLogHandler::Flush()
{
    return WriteBuffer(true);
}

int CFileLogHandler::WriteBuffer(bool reopenOnError)
{
    if (m_nFd < 0 || m_nFd == STDERR_FILENO || !m_pBuffer)
        return -1;
    ssize_t written = -1;
    do {
        written = write(m_nFd, m_pBuffer.get(), m_nBufferUsed_bytes);
    } while (written < 0 && errno == EINTR);
    // A write may take only part of the buffer. The remainder moves to the front and goes out
    // first next time, so the byte order is kept.
    if (written >= 0) {
        const size_t rest = m_nBufferUsed_bytes - static_cast<size_t>(written);
        std::memmove(m_pBuffer.get(), m_pBuffer.get() + written, rest);
        m_nBufferUsed_bytes = rest;
        return 0;
    }
    // Saved at once, because close may change errno.
    const int writeError = errno;
    CloseFile();
    // On a full disk a new file would not help, so none is opened and the handler stays without a
    // file.
    if (writeError == ENOSPC)
        return -2;
    // One new file per failed write: a device that keeps failing must not recurse without end.
    if (!reopenOnError)
        return -1;
    OpenNewFile();
    // The buffer was not touched by the failed write, so its text goes to the new file. If that
    // could not be opened, the check at the top returns -1.
    return WriteBuffer(false);
}

bool CFileLogHandler::FlushAndRollOver()
{
    if (Flush() < 0)
        return false;
    struct stat info
    {};
    // The size is tested after the write, so a file may pass the limit by what the last flush
    // added.
    if (m_nFd >= 0 && fstat(m_nFd, &info) == 0 && info.st_size >= m_nMaxFileSize_bytes) {
        CloseFile();
        OpenNewFile();
    }
    return true;
}

bool CFileLogHandler::publish(CLogRecord& record)
{
    if (m_nThreshold == LOG_OFF || record.m_nLevel < m_nThreshold)
        return true;
    // Numbers are given after the threshold test, so records filtered out leave no gaps.
    record.m_nSequence = m_nSequence++;
    const std::string text = Format(record);

    if (m_nFd == STDERR_FILENO) {
        const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
        return written == static_cast<ssize_t>(text.size());
    }
    // With no file open the record is dropped and still reported as handled.
    if (m_nFd < 0)
        return true;

    // Usually the whole record fits and is written at once. With 4096 bytes free and flushes that
    // write everything, a record of 10000 goes out as 4096 and 4096, and the last 1808 stay in the
    // buffer.
    size_t done = AppendToBuffer(text.data(), text.size());
    if ((done > 0 || FreeBufferSpace() == 0) && !FlushAndRollOver())
        return false;
    // A record longer than the buffer can still take goes out in buffer-sized pieces, so that
    // nothing is cut off or written past the buffer.
    while (text.size() - done > FreeBufferSpace()) {
        const size_t copied = AppendToBuffer(text.data() + done, text.size() - done);
        // No progress means the flush made no room; leaving the loop prevents it from running
        // forever.
        if (copied == 0)
            break;
        done += copied;
        if (!FlushAndRollOver())
            return false;
    }
    // The rest waits in the buffer for the next record's flush.
    AppendToBuffer(text.data() + done, text.size() - done);
    return true;
}
