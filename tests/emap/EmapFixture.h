#pragma once

// A throw-away installation for the e-map tests: the dark skin, a store of three devices
// ("Gate" 1, an unnamed device 2 at 10.0.0.2, "Yard" 5, "Far" 1001) and a maps folder for generated pictures.

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FixtureTree.h"
#include "MapFile.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <tinyxml2.h>

#include <initializer_list>
#include <utility>

class EmapFixture
{
public:
    EmapFixture()
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n[style]\nstyle=1\n");
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"),
                         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"1001\"/>\n<OrgInfo>\n"
                         "<Org ID=\"0\" OrgID=\"0\" OrgName=\"Root\" OrgType=\"0\"></Org>\n</OrgInfo>\n<DeviceInfo>\n" +
                             Device(1, "Gate", "10.0.0.1") + Device(2, "", "10.0.0.2") + Device(5, "Yard", "10.0.0.5") +
                             Device(1001, "Far", "10.0.0.9") +
                             "</DeviceInfo>\n");
        m_tree.WriteFile(QStringLiteral("ResourcesBlank/Qss/dialogsheet.qss"), "QDialog { background: #202020; }\n");
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        CDataCenter::GetInstance()->LoadAll();
    }
    ~EmapFixture()
    {
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    QString MapsFolder() const { return m_tree.OrgFolder() + QStringLiteral("/maps/"); }
    const FixtureTree& Tree() const { return m_tree; }

    // A plan of that size in the maps folder: a light floor with a dark frame.
    void WritePicture(const QString& name, QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(230, 230, 220));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::darkGray, 8));
        painter.drawRect(image.rect().adjusted(4, 4, -4, -4));
        painter.end();
        m_tree.WriteFile(QStringLiteral("Organization/maps/") + name, PngBytes(image));
    }

private:
    static QByteArray Device(int id, const char* name, const char* address)
    {
        return QByteArray("<Device ID=\"") + QByteArray::number(id) + "\" bIp=\"0\" MAC=\"\" DevName=\"" + name +
               "\" Adress=\"" + address +
               "\" Port=\"80\" UserName=\"admin\" PassWord=\"secret\" TotalChannel=\"4\""
               " DigitChannel=\"0\" AlarmChannel=\"2\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/>\n";
    }

    static QByteArray PngBytes(const QImage& image)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return png;
    }

    FixtureTree m_tree;
};

// Builds elements of a map document by hand.
namespace MapXml {

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

// A new element of the document, not linked anywhere.
inline tinyxml2::XMLElement* New(tinyxml2::XMLDocument& document, const char* name, Attributes attributes)
{
    tinyxml2::XMLElement* element = document.NewElement(name);
    for (const auto& [attribute, value] : attributes)
        element->SetAttribute(attribute, value);
    return element;
}

// A new last child of the parent.
inline tinyxml2::XMLElement* Add(tinyxml2::XMLElement* parent, const char* name, Attributes attributes)
{
    tinyxml2::XMLElement* element = New(*parent->GetDocument(), name, attributes);
    parent->InsertEndChild(element);
    return element;
}

// The number of children of that name.
inline int Count(const tinyxml2::XMLElement* parent, const char* name)
{
    int count = 0;
    for (const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement(name) : nullptr; e;
         e = e->NextSiblingElement(name))
        ++count;
    return count;
}

} // namespace MapXml
