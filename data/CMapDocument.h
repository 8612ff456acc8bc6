#pragma once

#include "XmlFile.h"

#include <QString>

#include <tinyxml2.h>

// The e-map's map.info in memory: the pictures (IMGINFO), the maps built on them (MAPINFO) and
// the last picture id given out (GlobalID). The viewer and the editor each hold one; only the
// editor saves. GUI thread.
//
// A file that does not parse is set aside as map.info.corrupt-<time>, so the next save cannot
// overwrite it; when it cannot be set aside, this document refuses to save.
class CMapDocument
{
public:
    // The document of <maps folder>/map.info; nothing is read until Load.
    explicit CMapDocument(const QString& mapsFolder);
    CMapDocument(const CMapDocument&) = delete;
    CMapDocument& operator=(const CMapDocument&) = delete;

    // Reads the file. Without a usable file the document is the empty structure (GlobalID 10000,
    // empty IMGINFO and MAPINFO, no declaration); a file lacking one of the three gets it added.
    XmlLoadResult Load();
    // Writes the whole document; the file is replaced only when the new one is complete. False
    // when it cannot be written, or when an unreadable file could not be set aside.
    bool Save();

    tinyxml2::XMLDocument& Document() { return m_document; }
    QString FilePath() const { return m_strPath; }
    // Where an unreadable file was put aside by the last Load; empty otherwise.
    QString KeptAs() const { return m_strKeptAs; }

    // The document's first element, whatever its name.
    tinyxml2::XMLElement* Root() const { return m_root; }
    tinyxml2::XMLElement* GlobalId() const { return m_globalId; }
    tinyxml2::XMLElement* ImgInfo() const { return m_imgInfo; }
    tinyxml2::XMLElement* MapInfo() const { return m_mapInfo; }
    // GlobalID's id: the last picture id given out.
    int LastPictureId() const;
    // The highest device id a device label of any map carries; 0 when none is above 0.
    int HighestDeviceId() const;

private:
    tinyxml2::XMLElement* Container(const char* name);

    QString m_strPath;
    QString m_strKeptAs;
    tinyxml2::XMLDocument m_document;
    bool m_bWritable = true;
    tinyxml2::XMLElement* m_root = nullptr;
    tinyxml2::XMLElement* m_globalId = nullptr;
    tinyxml2::XMLElement* m_imgInfo = nullptr;
    tinyxml2::XMLElement* m_mapInfo = nullptr;
};
