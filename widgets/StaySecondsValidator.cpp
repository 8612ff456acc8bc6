/*
 * Sorts typed text into refused, unfinished and acceptable, checking its form before its value.
 */
#include "StaySecondsValidator.h"

#include <algorithm>

namespace {

constexpr int kMaxDigits = 5;

} // namespace

StaySecondsValidator::StaySecondsValidator(QObject* parent, int maxSeconds)
    : QValidator(parent)
    , m_maxSeconds(maxSeconds)
{
}

QValidator::State StaySecondsValidator::validate(QString& input, int&) const
{
    if (input.isEmpty())
        return Intermediate;
    const bool digitsOnly = std::all_of(input.cbegin(), input.cend(),
                                        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    // At most five digits reach toInt, so it cannot overflow.
    if (!digitsOnly || input.size() > kMaxDigits || input.front() == QLatin1Char('0'))
        return Invalid;
    const int seconds = input.toInt();
    if (seconds > m_maxSeconds)
        return Invalid;
    // With the default maximum, "4" may stand because "45" can follow, while "50000" was refused
    // above.
    return seconds < kMinSeconds ? Intermediate : Acceptable;
}
