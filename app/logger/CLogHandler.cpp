/*
 * Stores a handler's threshold and verbosity and renders records as text; Format does not test the
 * threshold.
 */
#include "CLogHandler.h"

#include "LogLevel.h"

#include <ctime>

CLogHandler::CLogHandler(int threshold, bool verbose)
    : m_bVerbose(verbose)
    , m_nThreshold(threshold)
{
}

std::string CLogHandler::Format(const CLogRecord& record) const
{
    if (!m_bVerbose)
        return record.m_strMessage + "\n";

    const time_t created = static_cast<time_t>(record.m_tCreated.seconds);
    tm local{};
    // localtime_r fills the local tm, where localtime would share one static result between
    // threads.
    localtime_r(&created, &local);
    char time[64] = {};
    strftime(time, sizeof(time), "%d/%m/%Y %H:%M:%S.", &local);

    std::string text;
    // Only a capacity hint to avoid regrowth: a long logger name may exceed it, and the string
    // then grows.
    text.reserve(160 + record.m_strMessage.size() + record.m_strSourceFile.size());
    text += "Logger name: " + record.m_strLoggerName;
    text += "\nLevel: " + std::string(LogLevelName(record.m_nLevel));
    text += "\nTime: " + std::string(time) + std::to_string(record.m_tCreated.milliseconds);
    text += "\nSequence: " + std::to_string(record.m_nSequence);
    text += "\nSource file: " + record.m_strSourceFile;
    text += "\nSource line: " + std::to_string(record.m_nSourceLine);
    // The second line feed leaves a blank line between records.
    text += "\nMessage: " + record.m_strMessage + "\n\n";
    return text;
}
