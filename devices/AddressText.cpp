/*
 * Tests a dotted address in two steps: the pattern fixes the shape, the loop the range, so 256
 * passes only the first.
 */
#include "AddressText.h"

#include <QRegularExpression>

bool IsDottedIpv4(const QString& text)
{
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = dotted.match(text);
    if (!match.hasMatch())
        return false;
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 255)
            return false;
    }
    return true;
}
