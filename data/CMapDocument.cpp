/*
 * Loads the map file, completes its basic structure and writes it back. Load has to come first: it
 * sets the element pointers the accessors hand out and decides whether Save may write.
 */
#include "CMapDocument.h"

#include "MapFile.h"

#include <algorithm>

CMapDocument::CMapDocument(const QString& mapsFolder)
    : m_strPath(mapsFolder + QStringLiteral("map.info"))
{
}

XmlLoadResult CMapDocument::Load()
{
    // Clearing the document destroys its nodes, so elements fetched before a Load must not be used
    // after it.
    m_document.Clear();
    m_root = m_globalId = m_imgInfo = m_mapInfo = nullptr;
    const XmlLoadResult result = LoadXmlFile(m_document, m_strPath, m_strKeptAs);
    // A file that stays in place unread must never be written over.
    m_bWritable = result != XmlLoadResult::Corrupt;
    m_root = m_document.FirstChildElement();
    if (!m_root) {
        m_root = m_document.NewElement("EMAPDATA");
        m_document.InsertEndChild(m_root);
    }
    m_globalId = Container("GlobalID");
    // An id already in the file is kept, because starting over would give out picture ids a second
    // time.
    if (!m_globalId->Attribute("id"))
        m_globalId->SetAttribute("id", kMapFirstGlobalId);
    m_imgInfo = Container("IMGINFO");
    m_mapInfo = Container("MAPINFO");
    return result;
}

tinyxml2::XMLElement* CMapDocument::Container(const char* name)
{
    tinyxml2::XMLElement* element = m_root->FirstChildElement(name);
    if (!element) {
        element = m_document.NewElement(name);
        m_root->InsertEndChild(element);
    }
    return element;
}

bool CMapDocument::Save()
{
    // The root is null until Load has run, which keeps an unloaded document from replacing the
    // file.
    return m_bWritable && m_root && WriteXmlFile(m_document, m_strPath);
}

int CMapDocument::LastPictureId() const
{
    return MapAttributeInt(m_globalId, "id");
}

int CMapDocument::HighestDeviceId() const
{
    int highest = 0;
    for (const tinyxml2::XMLElement* scene = m_mapInfo ? m_mapInfo->FirstChildElement("SCENE") : nullptr; scene;
         scene = scene->NextSiblingElement("SCENE")) {
        for (const tinyxml2::XMLElement* label = scene->FirstChildElement("IDEV"); label;
             label = label->NextSiblingElement("IDEV"))
            highest = std::max(highest, MapAttributeInt(label, "id"));
    }
    return highest;
}
