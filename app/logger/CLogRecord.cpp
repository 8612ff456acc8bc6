/*
 * Copies the caller's texts into the record and stamps it through LogClockNow, so a replaced clock
 * also sets record times.
 */
#include "CLogRecord.h"

CLogRecord::CLogRecord(int level, const std::string& loggerName, const std::string& message,
                       const std::string& sourceFile, int sourceLine)
    : m_nLevel(level)
    , m_strLoggerName(loggerName)
    , m_strMessage(message)
    , m_strSourceFile(sourceFile)
    , m_tCreated(LogClockNow())
    , m_nSourceLine(sourceLine)
{
}
