#pragma once

#include <QMap>
#include <QString>

namespace tinyxml2 {
class XMLElement;
}

// One network SDK named in SDKInfo.xml. Texts are cut to 255 bytes.
struct NETSDKINFO
{
    int fac = 0;         // factory id, 0-9: the key of the entry
    int decode = 0;      // factory id of the play SDK that decodes this SDK's streams
    char path[256] = {}; // library file, relative to the SDK folder
    // Kept as read: a library finds its dependencies through its RUNPATH ($ORIGIN), so no
    // working folder is needed while it loads.
    char Dirpath[256] = {};
    char Info[256] = {}; // the SDK's name as the user sees it
};

// One play SDK named in SDKInfo.xml.
struct PLAYSDKINFO
{
    int fac = 0;
    char path[256] = {};
    char Dirpath[256] = {};
};

// The SDK description file "SDKInfo.xml": which network and play SDK libraries the client uses.
// Its two top-level elements "NetSDK" and "PlaySDK" each hold a "Total" element with the
// entries. Paths in it are relative to the folder of the file.
class CSdkInfoXml
{
public:
    enum { SDK_LOAD_OK = 0, SDK_NO_PATH = -101, SDK_FILE_UNREADABLE = -102, SDK_SECTION_MISSING = -201 };
    // Network factory ids are places of a ten-entry table; an entry outside them is refused.
    enum { NET_FACTORY_COUNT = 10 };

    // Clears the network entries and reads the file. Play entries are replaced by factory id and
    // otherwise kept. Every network entry kept is offered to the data store as an SDK factory.
    // SDK_LOAD_OK (also when a "Total" lacks "Number": no entries of that kind), or SDK_NO_PATH,
    // SDK_FILE_UNREADABLE (also a file that does not parse) or SDK_SECTION_MISSING (either
    // top-level element missing: nothing is read).
    int Load(const QString& path);

    const QMap<int, NETSDKINFO>& NetSdkInfos() const { return m_netSdkInfos; }
    const QMap<int, PLAYSDKINFO>& PlaySdkInfos() const { return m_playSdkInfos; }

    // A path from the file names something inside the SDK folder only: not absolute, no ".."
    // step. Anything else is refused, so the file cannot point the client at other libraries.
    static bool IsInsideSdkFolder(const QString& relativePath);

protected:
    void ReadNetEntries(const tinyxml2::XMLElement* total, const QString& sdkFolder);
    void ReadPlayEntries(const tinyxml2::XMLElement* total, const QString& sdkFolder);

    QString m_strPath;
    QMap<int, NETSDKINFO> m_netSdkInfos;
    QMap<int, PLAYSDKINFO> m_playSdkInfos;
};
