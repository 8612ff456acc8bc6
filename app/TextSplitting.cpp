/*
 * Takes small two-part texts apart at their first separator, reporting through output parameters.
 */
#include "TextSplitting.h"

#include <cstdlib>

int SplitByColon(const QString& text, QString& left, QString& right)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return -1;
    left = text.left(colon);
    right = text.mid(colon + 1);
    return 0;
}

void ParseNumberPair(const QString& text, int* first, int* second)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    // Blanks are already gone here, so "1920 * 1080" is cut at index 4 and gives 1920 and 1080.
    const int star = compact.indexOf(QLatin1Char('*'));
    if (star <= 0)
        return;
    // Decimal with the C library's leniency: leading digits count, anything else gives 0.
    *first = std::atoi(compact.left(star).toLatin1().constData());
    *second = std::atoi(compact.mid(star + 1).toLatin1().constData());
}
