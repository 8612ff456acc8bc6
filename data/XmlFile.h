#pragma once

#include <QString>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// Loading and writing the client's XML files.
enum class XmlLoadResult {
    Loaded,
    Missing,  // no file, or it cannot be read
    SetAside, // the file exists but is not well-formed: it was renamed and the document is empty
    Corrupt,  // as SetAside, but the file could not be renamed: it must not be written over
};

// Loads a file into the document. A file that cannot be parsed is never left where a later
// save would overwrite it: it is renamed "<path>.corrupt-<yyyyMMdd-HHmmss>", the new name goes
// to keptAs and a warning is logged.
XmlLoadResult LoadXmlFile(tinyxml2::XMLDocument& document, const QString& path, QString& keptAs);

// Renames a file that exists but cannot be used to "<path>.corrupt-<yyyyMMdd-HHmmss>", so a later
// save does not write over it; the new name goes to keptAs and a warning is logged. False when
// it could not be renamed.
bool SetXmlFileAside(const QString& path, const QString& reason, QString& keptAs);

// Renames a file that is about to be replaced to "<path><marker><yyyyMMdd-HHmmss>" (with "-<n>"
// added when that name is taken); the new name goes to keptAs. False when it could not be renamed.
bool KeepXmlFileAs(const QString& path, const QString& marker, QString& keptAs);

// Writes the document through a temporary file that replaces the old one only when complete,
// so a crash or a full disk never leaves a truncated file. False when it cannot be written.
bool WriteXmlFile(const tinyxml2::XMLDocument& document, const QString& path);

// LoadXmlFile for callers that only ask whether the document is there.
bool ReadXmlFile(tinyxml2::XMLDocument& document, const QString& path);

// Starts a new document: the declaration (version "1.0", encoding "UTF-8") and the root
// element, which it returns.
tinyxml2::XMLElement* StartXmlDocument(tinyxml2::XMLDocument& document, const char* rootName);
