/*
 * Builds data.xml texts from small pieces, sets up an installation folder around them and reads
 * back what the store saved. A test nests Org, Device and Video texts into File, hands the result
 * to DataStoreFixture, calls LoadStore and later parses DataFile with SavedDataXml. The store and
 * the context are shared by the whole process, so two fixtures must not be alive at once.
 */
#pragma once

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <QByteArray>
#include <QString>

#include <tinyxml2.h>

// Hand-written data.xml pieces for the store's tests.
namespace DataXmlText {

// "secret" as the store writes it under the default key. Written out, since the fixtures are made
// before the cipher's key is sure to be.
inline constexpr char kStoredSecret[] = "{BF}43BF2CE5346B7A034B5451856FE97D11";

// A device as the store writes it, its password "secret" enciphered.
inline QByteArray Device(int id, int orgId, const char* address, int port, int bIp = 0, const char* mac = "")
{
    // The address and MAC go in unescaped, so they must not hold a quote, & or <. The name follows
    // the id: 3 gives "dev3".
    return QByteArray("<Device ID=\"") + QByteArray::number(id) + "\" bIp=\"" + QByteArray::number(bIp) + "\" MAC=\"" +
           mac + "\" DevName=\"dev" + QByteArray::number(id) + "\" Adress=\"" + address + "\" Port=\"" +
           QByteArray::number(port) +
           "\" UserName=\"admin\" PassWord=\"" + kStoredSecret +
           "\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"2\""
           " DevFac=\"0\" DevType=\"1\" OrgID=\"" +
           QByteArray::number(orgId) + "\"/>\n";
}

inline QByteArray Org(int id, int parentId, const char* name, const QByteArray& inside = QByteArray())
{
    // The parent id is written as given and not compared with the nesting, so a test can make the
    // two disagree.
    return QByteArray("<Org ID=\"") + QByteArray::number(id) + "\" OrgID=\"" + QByteArray::number(parentId) +
           "\" OrgName=\"" + name + "\" OrgType=\"0\">" + inside + "</Org>\n";
}

// The "ID" here is the device's, so the channels of one device share it and a search by ID finds
// the first of them.
inline QByteArray Video(int deviceId, int channel, int orgId)
{
    return QByteArray("<Video ID=\"") + QByteArray::number(deviceId) + "\" ChannelNo=\"" + QByteArray::number(channel) +
           "\" OrgID=\"" + QByteArray::number(orgId) + "\"/>\n";
}

inline QByteArray File(int globalId, const QByteArray& orgs, const QByteArray& devices,
                       const QByteArray& videos = QByteArray())
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"" + QByteArray::number(globalId) +
                      "\"/>\n<OrgInfo>\n" + orgs + "</OrgInfo>\n<DeviceInfo>\n" + devices + "</DeviceInfo>\n";
    // Without videos the whole section is left out, not written empty.
    if (!videos.isEmpty())
        text += "<VideoChannelInfo>\n" + videos + "</VideoChannelInfo>\n";
    return text;
}

} // namespace DataXmlText

// A throw-away installation whose organisation folder holds the given data.xml, with the
// context pointed at it and no store yet.
class DataStoreFixture
{
public:
    explicit DataStoreFixture(const QByteArray& dataXml = QByteArray())
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n");
        // Empty text means no data.xml at all, not an empty file.
        if (!dataXml.isEmpty())
            m_tree.WriteFile(QStringLiteral("Organization/data.xml"), dataXml);
        // A store left from an earlier test goes before the context moves, or LoadStore could hand
        // out the old one.
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    // The store is released before the context. The folder is a member and outlives this body, so
    // it still exists during both calls.
    ~DataStoreFixture()
    {
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    // Each call loads again. The pointer is not the caller's to delete and must not be used after
    // the fixture is gone.
    CDataCenter* LoadStore() const
    {
        CDataCenter* store = CDataCenter::GetInstance();
        store->LoadAll();
        return store;
    }

    QString DataPath() const { return m_tree.OrgFolder() + QStringLiteral("/data.xml"); }
    QByteArray DataFile() const { return m_tree.ReadFile(QStringLiteral("Organization/data.xml")); }
    const FixtureTree& Tree() const { return m_tree; }

private:
    FixtureTree m_tree;
};

// Reads back what a test's store wrote.
class SavedDataXml
{
public:
    // A parse error is not reported here; ask IsValid before trusting a null or a 0 from the
    // others.
    explicit SavedDataXml(const QByteArray& text) { m_doc.Parse(text.constData(), static_cast<size_t>(text.size())); }

    bool IsValid() const { return !m_doc.Error(); }
    // Looks at the top level only, unlike Find and Count.
    const tinyxml2::XMLElement* Container(const char* name) const { return m_doc.FirstChildElement(name); }

    // The element of that kind ("Device", "Org" or "Video") whose "ID" is the id, anywhere.
    const tinyxml2::XMLElement* Find(const char* name, int id) const { return FindIn(m_doc.RootElement(), name, id); }
    int Count(const char* name) const { return CountIn(&m_doc, name); }
    int GlobalId() const
    {
        const tinyxml2::XMLElement* element = m_doc.FirstChildElement("GlobalID");
        // Gives -1 both for a missing element and for an ID that is no number.
        return element ? element->IntAttribute("ID", -1) : -1;
    }

private:
    // Searches depth first: an element, then what is inside it, then its next sibling, so the
    // first match in document order wins. Starting from the first top-level element also covers
    // the sections beside it.
    static const tinyxml2::XMLElement* FindIn(const tinyxml2::XMLElement* from, const char* name, int id)
    {
        for (const tinyxml2::XMLElement* e = from; e; e = e->NextSiblingElement()) {
            // A missing attribute would read as 0 and match id 0, hence the check that it is
            // there.
            if (std::strcmp(e->Name(), name) == 0 && e->Attribute("ID") && e->Int64Attribute("ID") == id)
                return e;
            if (const tinyxml2::XMLElement* inside = FindIn(e->FirstChildElement(), name, id))
                return inside;
        }
        return nullptr;
    }
    // Takes a node so that counting can start at the document itself. Nested matches count as
    // well: an Org inside an Org gives 2.
    static int CountIn(const tinyxml2::XMLNode* node, const char* name)
    {
        int count = 0;
        for (const tinyxml2::XMLElement* e = node->FirstChildElement(); e; e = e->NextSiblingElement())
            count += (std::strcmp(e->Name(), name) == 0 ? 1 : 0) + CountIn(e, name);
        return count;
    }

    tinyxml2::XMLDocument m_doc;
};
