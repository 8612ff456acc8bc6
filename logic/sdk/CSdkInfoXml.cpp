/*
 * Reads the SDK description file into two maps keyed by factory id, one for network and one for
 * play SDKs. Load parses the whole file in memory, requires both sections, then passes each
 * "Total" element to its reader. The readers share one counted walk over the entries and one check
 * for companion files, and an entry that fails a check is skipped without failing the load. No
 * library is loaded here.
 */
#include "CSdkInfoXml.h"

#include "CDataCenter.h"
#include "FixedText.h"
#include "XmlValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml2.h>

using tinyxml2::XMLElement;

namespace {

// Hands each of the first "Number" children with the tag to the reader; none without "Number".
template <typename Reader>
void ForEachCountedEntry(const XMLElement* total, const char* tag, Reader reader)
{
    int number = 0;
    if (!QueryXmlDecimal(total, "Number", number))
        return;
    int taken = 0;
    // Only elements with the tag are counted, and one that the reader refuses still uses up a
    // place. With Number 2 and three entries, a refused first entry leaves just the second; the
    // third is not reached. Zero or a negative Number yields none.
    for (const XMLElement* element = total->FirstChildElement(tag); element && taken < number;
         element = element->NextSiblingElement(tag), ++taken)
        reader(element);
}

bool SdkFileExists(const QString& sdkFolder, const char* relativePath)
{
    const QString path = QString::fromUtf8(relativePath);
    // The containment test comes first, so a path that leads outside is refused before the file
    // system is asked about it.
    return CSdkInfoXml::IsInsideSdkFolder(path) && QFileInfo::exists(sdkFolder + QLatin1Char('/') + path);
}

// A library that is present needs every "Filepath" file beside it. An absent library is kept
// without looking at them: its load fails later and leaves its factory without a binder.
bool CompanionFilesPresent(const XMLElement* element, const QString& sdkFolder, const char* libraryPath)
{
    if (!SdkFileExists(sdkFolder, libraryPath))
        return true;
    for (const XMLElement* file = element->FirstChildElement("Filepath"); file;
         file = file->NextSiblingElement("Filepath")) {
        const char* path = file->Attribute("path");
        // A "Filepath" without its path attribute counts as a missing file and drops the whole
        // entry.
        if (!path || !SdkFileExists(sdkFolder, path))
            return false;
    }
    return true;
}

} // namespace

int CSdkInfoXml::Load(const QString& path)
{
    m_strPath = path;
    // Cleared before the first check, so every failing return leaves the network map empty while
    // earlier play entries stay.
    m_netSdkInfos.clear();
    if (path.isEmpty())
        return SDK_NO_PATH;

    // Without the file no device can be reached; the log says why.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("%s cannot be read (%s): no device SDK is loaded", qPrintable(path), qPrintable(file.errorString()));
        return SDK_FILE_UNREADABLE;
    }
    const QByteArray content = file.readAll();
    tinyxml2::XMLDocument document;
    if (document.Parse(content.constData(), static_cast<size_t>(content.size())) != tinyxml2::XML_SUCCESS) {
        qWarning("%s cannot be read (%s): no device SDK is loaded", qPrintable(path), document.ErrorStr());
        return SDK_FILE_UNREADABLE;
    }

    const XMLElement* netSdk = document.FirstChildElement("NetSDK");
    const XMLElement* playSdk = document.FirstChildElement("PlaySDK");
    if (!netSdk || !playSdk) {
        // When both elements are missing, the message names only NetSDK.
        qWarning("%s lacks its %s element: no device SDK is loaded", qPrintable(path), netSdk ? "PlaySDK" : "NetSDK");
        return SDK_SECTION_MISSING;
    }

    const QString sdkFolder = QFileInfo(path).absolutePath();
    if (const XMLElement* total = netSdk->FirstChildElement("Total"))
        ReadNetEntries(total, sdkFolder);
    if (const XMLElement* total = playSdk->FirstChildElement("Total"))
        ReadPlayEntries(total, sdkFolder);
    return SDK_LOAD_OK;
}

void CSdkInfoXml::ReadNetEntries(const XMLElement* total, const QString& sdkFolder)
{
    ForEachCountedEntry(total, "NetSDKName", [&](const XMLElement* element) {
        NETSDKINFO entry;
        CopyFixedText(entry.path, XmlAttributeText(element, "path"));
        QueryXmlDecimal(element, "fac", entry.fac);
        CopyFixedText(entry.Dirpath, XmlAttributeText(element, "Dirpath"));
        CopyFixedText(entry.Info, XmlAttributeText(element, "Info"));
        if (!QueryXmlDecimal(element, "decode", entry.decode))
            return;
        // CSdkManager uses fac as an index into an array of NET_FACTORY_COUNT places, so this
        // check keeps that index valid: 9 passes, 10 and -1 do not.
        if (entry.fac < 0 || entry.fac >= NET_FACTORY_COUNT)
            return;
        if (!CompanionFilesPresent(element, sdkFolder, entry.path))
            return;
        // insert replaces, so of two entries with the same fac the later one wins, here and in the
        // data store call below.
        m_netSdkInfos.insert(entry.fac, entry);

        SDKFACINFO factory;
        factory.fac = entry.fac;
        CopyFixedText(factory.Info, entry.Info);
        CDataCenter::GetInstance()->SetSdkFactory(entry.fac, factory);
    });
}

void CSdkInfoXml::ReadPlayEntries(const XMLElement* total, const QString& sdkFolder)
{
    ForEachCountedEntry(total, "PlaySDKName", [&](const XMLElement* element) {
        PLAYSDKINFO entry;
        CopyFixedText(entry.path, XmlAttributeText(element, "path"));
        QueryXmlDecimal(element, "fac", entry.fac);
        const char* dirpath = element->Attribute("Dirpath");
        if (!dirpath)
            return;
        CopyFixedText(entry.Dirpath, dirpath);
        if (!CompanionFilesPresent(element, sdkFolder, entry.path))
            return;
        // No range check on fac is needed for storage: play entries and their binders live in
        // maps, not in a fixed table.
        m_playSdkInfos.insert(entry.fac, entry);
    });
}

bool CSdkInfoXml::IsInsideSdkFolder(const QString& relativePath)
{
    QString path = relativePath;
    // Backslashes become slashes first, so that "a\..\b" is split into steps and its ".." is
    // found.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool driveLetter = path.size() >= 2 && path.at(1) == QLatin1Char(':');
    if (path.startsWith(QLatin1Char('/')) || driveLetter)
        return false;
    // Whole steps are compared: "lib/../x.so" is refused, while "lib/a..b.so" passes.
    return !path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}
