/*
 * Loads the device records of data.xml into a map keyed by device ID, and tells whether two such
 * records would reach a device by the same connection data.
 */
#include "VaultixDeviceBook.h"

#include "DeviceXmlElements.h"
#include "FixedText.h"

#include <tinyxml2.h>

QMap<int, DEVICEFIELDS> ReadDeviceBook(const QString& dataFile, QStringList* journal)
{
    QMap<int, DEVICEFIELDS> devices;
    tinyxml2::XMLDocument document;
    // A file that fails to load gives an empty map, the same as one without devices; the journal
    // line tells them apart.
    if (document.LoadFile(dataFile.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
        journal->append(QStringLiteral("devices cannot be read from %1").arg(dataFile));
        return devices;
    }
    // data.xml has several top-level elements; the devices are under DeviceInfo.
    const tinyxml2::XMLElement* list = document.FirstChildElement(DataXml::kDeviceInfo);
    for (const tinyxml2::XMLElement* element = list ? list->FirstChildElement(DataXml::kDevice) : nullptr; element;
         element = element->NextSiblingElement(DataXml::kDevice)) {
        DEVICEINFO device;
        // ID 0 is passed over, and of two records with one ID the first in the file stays.
        if (ReadDeviceElement(element, device) == 0 && device.ID != 0 && !devices.contains(device.ID))
            devices.insert(device.ID, device);
    }
    journal->append(QStringLiteral("devices %1").arg(devices.size()));
    return devices;
}

bool SameDeviceLink(const DEVICEFIELDS& a, const DEVICEFIELDS& b)
{
    // The name counts as well, so renaming a device makes its link a different one.
    return FixedText(a.Adress) == FixedText(b.Adress) && a.Port == b.Port && a.bIp == b.bIp && a.DevFac == b.DevFac &&
           FixedText(a.UserName) == FixedText(b.UserName) && FixedText(a.PassWord) == FixedText(b.PassWord) &&
           FixedText(a.DevName) == FixedText(b.DevName);
}
