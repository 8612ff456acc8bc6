/*
 * Turns command codes into control lines and back through one table, so both directions agree:
 * code 2 gives "qprocess::resum\n", and that line gives 2.
 */
#include "BackupCommands.h"

#include <iterator>

namespace {
// Indexed by command code; the spellings are the backup program's own.
const char* const kControlLines[] = {
    "qprocess::start\n", "qprocess::pause\n",   "qprocess::resum\n",
    "qprocess::quite\n", "qprocess::restart\n", "qprocess::status\n",
};
// Taken from the table, so both lookups stay inside it when lines are added.
constexpr int kCommandCount = static_cast<int>(std::size(kControlLines));
} // namespace

void BackupCmdToText(int code, QString& text)
{
    if (code >= 0 && code < kCommandCount)
        text = QLatin1String(kControlLines[code]);
}

void TextToBackupCmd(const QString& text, int& code)
{
    for (int candidate = 0; candidate < kCommandCount; ++candidate) {
        if (text == QLatin1String(kControlLines[candidate])) {
            code = candidate;
            return;
        }
    }
}
