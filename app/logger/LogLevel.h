#pragma once

// Record levels in ascending order of severity. A handler's threshold LOG_OFF turns it off.
enum LogLevel {
    LOG_ALL = 0,
    LOG_FINEST = 1,
    LOG_FINER = 2,
    LOG_FINE = 3,
    LOG_CONFIG = 4,
    LOG_INFO = 5,
    LOG_WARNING = 6,
    LOG_SEVERE = 7,
    LOG_OFF = 8,
};

// "ALL" .. "OFF"; the empty text for a value outside the levels.
const char* LogLevelName(int level);
