#pragma once

#include "CLogHandler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Writes records through a buffer into files named after the base path and the time they were
// opened, starting a new file when one reaches the maximum size; or straight to standard error.
// With a folder limit, the oldest of those files in the folder are deleted as each new one is
// opened, so that together they stay within it: a client that runs for months keeps its disk.
class CFileLogHandler : public CLogHandler
{
public:
    static constexpr size_t kBufferSize_bytes = 102400;
    static constexpr size_t kMinBufferSize_bytes = 3072;

    // Base paths may use backslashes as folder separators.
    CFileLogHandler(int threshold, const std::string& basePath, int64_t maxFileSize_bytes, bool toStandardError,
                    bool verbose, int64_t maxFolderSize_bytes = 0);
    ~CFileLogHandler() override;

    bool publish(CLogRecord& record) override;

    // Replaces the buffer by an empty one of the given capacity (at least kMinBufferSize_bytes).
    void SetBufferSize(size_t capacity_bytes);

    // The file being written, empty before the first one was opened.
    const std::string& FileName() const { return m_strFileName; }
    // Why the first file could not be made: the path and the system's reason; empty when it was.
    const std::string& OpenFailure() const { return m_strOpenFailure; }
    size_t BufferedBytes() const { return m_nBufferUsed_bytes; }

private:
    bool CreateFolders();
    void OpenNewFile();
    // Deletes the oldest files of this base path until the rest fit the folder limit.
    void KeepFolderWithinLimit();
    void CloseFile();
    size_t AppendToBuffer(const char* data, size_t length);
    size_t FreeBufferSpace() const { return m_nBufferCapacity_bytes - m_nBufferUsed_bytes; }
    // Writes the buffer out: 0, -1 when there is nothing to write to, -2 when the disk is full.
    int Flush();
    int WriteBuffer(bool reopenOnError);
    // Flushes, then moves on to a new file once the current one reached the maximum size.
    bool FlushAndRollOver();

    std::string m_strBasePath;
    std::string m_strFileName;
    std::string m_strOpenFailure;
    int64_t m_nMaxFileSize_bytes = 0;
    int64_t m_nMaxFolderSize_bytes = 0; // 0: no limit
    std::unique_ptr<char[]> m_pBuffer;
    size_t m_nBufferCapacity_bytes = 0;
    size_t m_nBufferUsed_bytes = 0;
    int m_nFd = -1;
};
