/*
 * Reads and writes integer attributes of tinyxml2 elements. The query keeps a missing attribute
 * apart from one that parses to 0, and leaves the caller's value untouched when it is missing.
 */
#include "XmlValues.h"

#include <tinyxml2.h>

#include <cctype>
#include <climits>

int ParseXmlDecimal(const char* text)
{
    if (!text)
        return 0;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    long long magnitude = 0;
    // The wider type can hold 2147483648, the magnitude of INT_MIN. Stopping at the limit keeps
    // longer digit strings from overflowing: "-2147483649" ends at 2147483648 and returns INT_MIN.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude >= limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

bool QueryXmlDecimal(const tinyxml2::XMLElement* element, const char* name, int& value)
{
    const char* text = element->Attribute(name);
    if (!text)
        return false;
    value = ParseXmlDecimal(text);
    return true;
}

const char* XmlAttributeText(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? text : "";
}

void SetXmlUnsigned(tinyxml2::XMLElement* element, const char* name, int value)
{
    element->SetAttribute(name, static_cast<unsigned>(value));
}
