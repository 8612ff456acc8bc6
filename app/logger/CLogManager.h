#pragma once

#include "CFileLogHandler.h"

#include <mutex>
#include <string>

// The process-wide logger "MulitCLog": hands every record to its handlers in slot order. Its
// own file handler writes everything, in the long form, to "log/ClienetLog_<time>.log" in the
// program's folder (ProgramLogBasePath), a new file at each 1 MiB, the oldest deleted to keep them
// within 64 MiB together.
class CLogManager
{
public:
    static constexpr int kHandlerSlots = 128;
    static constexpr int64_t kMaxFileSize_bytes = 1048576;
    static constexpr int64_t kMaxFolderSize_bytes = 64 * kMaxFileSize_bytes;
    static constexpr size_t kMessageBufferSize_bytes = 1024;

    static CLogManager* GetInstance();
    static void ReleaseInstance();

    // 1 when the handler is in a slot (already, or now in the first empty one); -1 when all
    // slots are taken. Handlers are not owned.
    int AddHandler(CLogHandler* handler);
    CLogHandler* GetHandler(int slot);
    CLogHandler* RemoveHandler(int slot);

    // The file being written; empty when none could be made, and then why (path and reason).
    const std::string& FileName() const { return m_fileHandler.FileName(); }
    const std::string& OpenFailure() const { return m_fileHandler.OpenFailure(); }

    bool Log(int level, const char* sourceFile, int line, const char* message);
    // The message is cut to kMessageBufferSize_bytes - 1 characters.
    bool LogFormat(int level, const char* sourceFile, int line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

private:
    CLogManager();
    ~CLogManager() = default;
    CLogManager(const CLogManager&) = delete;
    CLogManager& operator=(const CLogManager&) = delete;

    void PublishLocked(int level, const char* sourceFile, int line, const char* message);

    std::string m_strName;
    CLogHandler* m_handlers[kHandlerSlots] = {};
    std::mutex m_mutex;
    // Declared last, so destroyed first.
    CFileLogHandler m_fileHandler;
};
