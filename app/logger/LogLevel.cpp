/*
 * Looks up level names in a table that must keep the enum's order.
 */
#include "LogLevel.h"

const char* LogLevelName(int level)
{
    static const char* const names[] = {"ALL", "FINEST", "FINER", "FINE", "CONFIG", "INFO", "WARNING", "SEVERE", "OFF"};
    return level >= LOG_ALL && level <= LOG_OFF ? names[level] : "";
}
