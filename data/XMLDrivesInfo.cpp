/*
 * Keeps an ordered list of distinct paths and moves it to and from XML, one Drive element per path
 * with the text in its FilePath attribute. Loading and adding share one duplicate check. A single
 * cursor, kept in the object, serves the GetFirst and GetNext walk, so two walks cannot overlap.
 */
#include "XMLDrivesInfo.h"

#include "XmlFile.h"

#include <tinyxml2.h>

int XMLDrivesInfo::Load(const QString& filePath)
{
    if (filePath.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    if (!ReadXmlFile(document, filePath))
        return kFileError;
    // Emptied only after the file was read, so kFileError leaves the old paths in place; the later
    // error returns do not.
    Clear();
    const tinyxml2::XMLElement* root = document.FirstChildElement("DrivesInfo");
    if (!root)
        return kNoRoot;
    for (const tinyxml2::XMLElement* drive = root->FirstChildElement("Drive"); drive;
         drive = drive->NextSiblingElement("Drive")) {
        const char* path = drive->Attribute("FilePath");
        if (!path)
            return kDriveWithoutPath;
        Add(QString::fromUtf8(path));
    }
    return 0;
}

int XMLDrivesInfo::Save(const QString& filePath) const
{
    if (filePath.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = StartXmlDocument(document, "DrivesInfo");
    for (const QString& path : m_paths)
        root->InsertNewChildElement("Drive")->SetAttribute("FilePath", path.toUtf8().constData());
    return WriteXmlFile(document, filePath) ? 0 : kFileError;
}

bool XMLDrivesInfo::Add(const QString& path)
{
    if (m_paths.contains(path))
        return false;
    m_paths.append(path);
    return true;
}

void XMLDrivesInfo::Remove(const QString& path)
{
    const qsizetype index = m_paths.indexOf(path);
    if (index < 0)
        return;
    m_paths.removeAt(index);
    // Keeps the walk on the same path: with the cursor at 2, removing index 0 shifts that path to
    // 1, and the cursor follows.
    if (index < m_cursor)
        --m_cursor;
}

void XMLDrivesInfo::Clear()
{
    m_paths.clear();
    m_cursor = 0;
}

int XMLDrivesInfo::GetFirst(QString& path)
{
    m_cursor = 0;
    return Current(path);
}

int XMLDrivesInfo::GetNext(QString& path)
{
    if (m_cursor >= m_paths.size())
        return -1;
    ++m_cursor;
    return Current(path);
}

int XMLDrivesInfo::Current(QString& path) const
{
    if (m_cursor >= m_paths.size())
        return -1;
    path = m_paths.at(m_cursor);
    return 0;
}
