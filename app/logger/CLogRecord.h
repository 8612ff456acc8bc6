#pragma once

#include "LogClock.h"

#include <string>

// One log record; its time is taken when it is built, its sequence number by the handler that
// publishes it.
struct CLogRecord
{
    CLogRecord(int level, const std::string& loggerName, const std::string& message, const std::string& sourceFile,
               int sourceLine);

    int m_nLevel = 0;
    std::string m_strLoggerName;
    std::string m_strMessage;
    std::string m_strSourceFile;
    LogTime m_tCreated;
    unsigned m_nSequence = 0;
    int m_nSourceLine = 0;
};
