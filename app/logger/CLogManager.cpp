/*
 * Keeps one logger for the process and passes each message to the handlers in its slot array. Log
 * and LogFormat take the instance's mutex, then PublishLocked builds a single record that the
 * occupied slots receive in turn. A separate mutex guards creation and release, so a pointer from
 * GetInstance is valid only until ReleaseInstance deletes the object.
 */
#include "CLogManager.h"

#include "LogLevel.h"
#include "LogLocation.h"

#include <cstdarg>
#include <cstdio>

namespace {
CLogManager* g_logManager = nullptr;
// Creation and release may come from any thread.
std::mutex g_instanceMutex;
} // namespace

CLogManager* CLogManager::GetInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_logManager)
        g_logManager = new CLogManager;
    return g_logManager;
}

void CLogManager::ReleaseInstance()
{
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_logManager;
    g_logManager = nullptr;
}

CLogManager::CLogManager()
    : m_strName("MulitCLog")
    , m_fileHandler(LOG_ALL, ProgramLogBasePath(), kMaxFileSize_bytes, false, true, kMaxFolderSize_bytes)
{
    // Slot 0 starts with the built-in handler, so handlers added later follow it; being a member,
    // it outlives its removal from the slot.
    m_handlers[0] = &m_fileHandler;
}

int CLogManager::AddHandler(CLogHandler* handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The whole array is searched before a free slot is taken: with A, empty, B in the slots,
    // adding B again returns 1 and leaves slot 1 empty.
    for (CLogHandler* present : m_handlers) {
        if (present == handler)
            return 1;
    }
    for (CLogHandler*& slot : m_handlers) {
        if (!slot) {
            slot = handler;
            return 1;
        }
    }
    return -1;
}

CLogHandler* CLogManager::GetHandler(int slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return slot >= 0 && slot < kHandlerSlots ? m_handlers[slot] : nullptr;
}

CLogHandler* CLogManager::RemoveHandler(int slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot < 0 || slot >= kHandlerSlots)
        return nullptr;
    CLogHandler* removed = m_handlers[slot];
    m_handlers[slot] = nullptr;
    return removed;
}

bool CLogManager::Log(int level, const char* sourceFile, int line, const char* message)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    PublishLocked(level, sourceFile, line, message);
    return true;
}

bool CLogManager::LogFormat(int level, const char* sourceFile, int line, const char* format, ...)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    char message[kMessageBufferSize_bytes] = {};
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    PublishLocked(level, sourceFile, line, message);
    return true;
}

// The caller must hold m_mutex, which is not recursive, so a handler must not call Log from its
// publish.
void CLogManager::PublishLocked(int level, const char* sourceFile, int line, const char* message)
{
    // Null texts become empty ones, since a std::string cannot be built from a null pointer.
    CLogRecord record(level, m_strName, message ? message : "", sourceFile ? sourceFile : "", line);
    for (CLogHandler* handler : m_handlers) {
        if (handler)
            handler->publish(record);
    }
}
