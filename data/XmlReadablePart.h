#pragma once

#include <QByteArray>

namespace tinyxml2 {
class XMLDocument;
} // namespace tinyxml2

// What a cut or damaged XML text still holds: the longest part that ends with a complete tag
// and, with the elements still open there closed, is well-formed. Only elements written whole
// are kept; one cut inside its tag is dropped with everything after it. Empty when no such part
// exists.
QByteArray ReadableXmlPart(const QByteArray& content);

// Parses ReadableXmlPart of the text into the document; false (document empty) when there is
// none.
bool ParseReadableXmlPart(tinyxml2::XMLDocument& document, const QByteArray& content);
