/*
 * Builds the path of the maps folder and checks what comes out of a map file: numbers are clamped
 * into int range, image names must be bare.
 */
#include "MapFile.h"

#include "CGlobalContext.h"

#include <tinyxml2.h>

#include <climits>
#include <cstdlib>

QString MapsFolder()
{
    return CGlobalContext::GetInstance()->m_strOrgPath + QStringLiteral("/maps/");
}

int MapAttributeInt(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element ? element->Attribute(name) : nullptr;
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    // Where long has 64 bits, 3000000000 would not survive the cast, so it becomes INT_MAX.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

bool IsBareMapImageName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}
