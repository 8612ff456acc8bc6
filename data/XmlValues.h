#pragma once

namespace tinyxml2 {
class XMLElement;
}

// Numbers in the client's XML files are read with the conversion of the C library's atoi as
// the files' first writer had it: leading white space skipped, an optional sign, the digits
// that follow; 0 without digits; values beyond the int range clamp to its ends.
int ParseXmlDecimal(const char* text);

// Reads a number attribute; false when the attribute is missing.
bool QueryXmlDecimal(const tinyxml2::XMLElement* element, const char* name, int& value);

// The attribute's text, empty when the attribute is missing.
const char* XmlAttributeText(const tinyxml2::XMLElement* element, const char* name);

// Writes an id as unsigned decimal: a negative value becomes its two's-complement value
// (-1 is written 4294967295).
void SetXmlUnsigned(tinyxml2::XMLElement* element, const char* name, int value);
