#pragma once

#include "CLogRecord.h"

#include <string>

// A destination for log records that drops those below its level threshold.
class CLogHandler
{
public:
    CLogHandler(int threshold, bool verbose);
    virtual ~CLogHandler() = default;

    // False when the record could not be written.
    virtual bool publish(CLogRecord& record) = 0;

protected:
    // The long form with every field, or the short form: the message and a line feed.
    std::string Format(const CLogRecord& record) const;

    bool m_bVerbose = false;
    unsigned m_nSequence = 0;
    int m_nThreshold = 0;
};
