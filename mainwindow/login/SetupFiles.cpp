/*
 * Loads the file to see whether it holds records, and renames it only if it does.
 */
#include "SetupFiles.h"

#include "XmlFile.h"

#include <tinyxml2.h>

namespace {
// The counted files keep their records in containers below the root ("Users" > "User").
bool HoldsRecords(const tinyxml2::XMLDocument& document)
{
    const tinyxml2::XMLElement* root = document.RootElement();
    for (const tinyxml2::XMLElement* container = root ? root->FirstChildElement() : nullptr; container;
         container = container->NextSiblingElement()) {
        // One element two levels below the root is enough; an empty container such as "Users"
        // without a "User" does not count, nor does a missing root.
        if (container->FirstChildElement())
            return true;
    }
    return false;
}
} // namespace

bool SetAsideFileWithRecords(const QString& path)
{
    tinyxml2::XMLDocument document;
    QString keptAs;
    const XmlLoadResult loaded = LoadXmlFile(document, path, keptAs);
    if (loaded == XmlLoadResult::Corrupt)
        return false;
    // Nothing to keep, so the caller may write the path.
    if (loaded != XmlLoadResult::Loaded || !HoldsRecords(document))
        return true;
    return KeepXmlFileAs(path, QStringLiteral(".before-setup-"), keptAs);
}
