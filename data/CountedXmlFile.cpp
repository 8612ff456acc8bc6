/*
 * Loads an XML file whose records take their ids from a counter element, and finds, lists and
 * appends those records. A Load or LoadOrCreate must have succeeded before any search or append,
 * because these use the root pointer without testing it. Changes stay in the document in memory
 * until Save writes it out. The element pointers handed out belong to that document and end with
 * it or with the next load.
 */
#include "CountedXmlFile.h"

#include "XmlFile.h"
#include "XmlValues.h"

#include <QFile>
#include <QMap>

#include <algorithm>

namespace {

const char* const kCounter = "MaxID";
const char* const kCounterValue = "value";
const char* const kId = "id";

// Stops descending at a match, so an element nested in another of the same name is not collected.
// FindElement has the same limit, which keeps both searches to the same set of elements.
void CollectUnder(tinyxml2::XMLElement* node, const char* element, QList<tinyxml2::XMLElement*>& found)
{
    if (qstrcmp(node->Value(), element) == 0) {
        found.append(node);
        return;
    }
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
        CollectUnder(child, element, found);
}

// The number a canonical positive decimal id text stands for, 0 for any other text.
int CanonicalId(const char* text)
{
    if (!text || *text < '1' || *text > '9')
        return 0;
    const QByteArray id(text);
    bool ok = false;
    const int value = id.toInt(&ok, 10);
    // Writing the number back and comparing it refuses text that converts but is not in the plain
    // form. "12" gives 12, "12:3" fails to convert and gives 0, and "012" was already refused by
    // its first digit.
    return ok && QByteArray::number(value) == id ? value : 0;
}

} // namespace

CountedXmlFile::CountedXmlFile(const QString& path, const CountedXmlLayout& layout)
    : m_strPath(path)
    , m_layout(layout)
{
}

bool CountedXmlFile::Load()
{
    // Reset first, since reading into the document again invalidates the elements of an earlier
    // load.
    m_root = nullptr;
    if (m_strPath.isEmpty() || !ReadXmlFile(m_document, m_strPath))
        return false;
    m_root = m_document.FirstChildElement(m_layout.root);
    if (!m_root) {
        m_document.Clear();
        QString keptAs;
        SetXmlFileAside(m_strPath, QStringLiteral("no %1 element").arg(QLatin1String(m_layout.root)), keptAs);
    }
    return m_root != nullptr;
}

bool CountedXmlFile::LoadOrCreate()
{
    if (Load())
        return true;
    // Whatever was there is kept aside by now; a file still in place must not be replaced.
    if (m_strPath.isEmpty() || QFile::exists(m_strPath))
        return false;
    // The result of the write is not looked at here; the Load after it decides, and fails when no
    // usable file came about.
    WriteDefault(m_strPath, m_layout);
    return Load();
}

bool CountedXmlFile::WriteDefault(const QString& path, const CountedXmlLayout& layout)
{
    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = document.NewElement(layout.root);
    document.InsertEndChild(root);
    // 0 suits both kinds of counter: the first record gets id 1 under LastIdGiven and id 0 under
    // NextIdToGive.
    root->InsertNewChildElement(kCounter)->SetAttribute(kCounterValue, "0");
    for (const char* container : layout.containers)
        root->InsertNewChildElement(container);
    return WriteXmlFile(document, path);
}

bool CountedXmlFile::Save() const
{
    return WriteXmlFile(m_document, m_strPath);
}

tinyxml2::XMLElement* CountedXmlFile::FindElement(tinyxml2::XMLElement* node, const char* element,
                                                  const char* attribute, const QByteArray& value)
{
    if (qstrcmp(node->Value(), element) == 0) {
        if (!attribute || !*attribute || value.isEmpty())
            return node;
        const char* text = node->Attribute(attribute);
        return text && value == text ? node : nullptr;
    }
    for (tinyxml2::XMLElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (tinyxml2::XMLElement* found = FindElement(child, element, attribute, value))
            return found;
    }
    return nullptr;
}

tinyxml2::XMLElement* CountedXmlFile::Find(const char* element, const char* attribute, const QString& value) const
{
    const QByteArray wanted = value.toUtf8();
    for (tinyxml2::XMLElement* child = m_root->FirstChildElement(); child; child = child->NextSiblingElement()) {
        if (tinyxml2::XMLElement* found = FindElement(child, element, attribute, wanted))
            return found;
    }
    return nullptr;
}

QList<tinyxml2::XMLElement*> CountedXmlFile::Collect(const char* element) const
{
    QList<tinyxml2::XMLElement*> found;
    for (tinyxml2::XMLElement* child = m_root->FirstChildElement(); child; child = child->NextSiblingElement())
        CollectUnder(child, element, found);
    return found;
}

int CountedXmlFile::Counter() const
{
    const tinyxml2::XMLElement* counter = Find(kCounter, nullptr, QString());
    int value = 0;
    if (counter && QueryXmlDecimal(counter, kCounterValue, value))
        return value;
    // Starts below 0 so that a file whose largest id is 0 can be told from one with no ids at all.
    int largest = -1;
    for (const char* element : m_layout.records) {
        for (const tinyxml2::XMLElement* record : Collect(element)) {
            if (record->Attribute(kId))
                largest = std::max(largest, ParseXmlDecimal(record->Attribute(kId)));
        }
    }
    if (largest < 0)
        return 0;
    // With a largest id of 7 this gives 7 under LastIdGiven and 8 under NextIdToGive; AppendRecord
    // then hands out 8 in both cases.
    return m_layout.counter == CountedXmlLayout::LastIdGiven ? largest : largest + 1;
}

tinyxml2::XMLElement* CountedXmlFile::AppendRecord(const char* container, const char* element)
{
    // Taken before the document is changed, so that a missing counter is rebuilt from the records
    // already present.
    const int value = Counter();
    tinyxml2::XMLElement* counter = Find(kCounter, nullptr, QString());
    if (!counter) {
        counter = m_document.NewElement(kCounter);
        m_root->InsertFirstChild(counter);
    }
    counter->SetAttribute(kCounterValue, value + 1);

    tinyxml2::XMLElement* holder = m_root->FirstChildElement(container);
    if (!holder)
        holder = m_root->InsertNewChildElement(container);
    tinyxml2::XMLElement* record = holder->InsertNewChildElement(element);
    // With a counter of 5 the new record gets 6 under LastIdGiven and 5 under NextIdToGive, while
    // the stored counter becomes 6 either way.
    record->SetAttribute(kId, m_layout.counter == CountedXmlLayout::LastIdGiven ? value + 1 : value);
    return record;
}

QList<tinyxml2::XMLElement*> CountedXmlFile::WalkById(const char* element) const
{
    const int highest = Counter();
    QMap<int, tinyxml2::XMLElement*> byId;
    for (tinyxml2::XMLElement* record : Collect(element)) {
        const int id = CanonicalId(record->Attribute(kId));
        // With a counter of 3 and records 3, 1, 1 and 9 in the document, the result is the first
        // record 1 and then record 3. Id 0 is left out, as are ids that are missing or not
        // canonical.
        if (id > 0 && id <= highest && !byId.contains(id))
            byId.insert(id, record);
    }
    // The map is sorted by key, which puts the records in id order whatever their order in the
    // document.
    return byId.values();
}

int CountedXmlFile::HighestLeadingNumber(const char* element, const char* attribute) const
{
    int highest = 0;
    for (const tinyxml2::XMLElement* found : Collect(element))
        highest = std::max(highest, ParseXmlDecimal(found->Attribute(attribute)));
    return highest;
}

QString AttributeText(const tinyxml2::XMLElement* element, const char* name)
{
    return element ? QString::fromUtf8(XmlAttributeText(element, name)) : QString();
}

void ReplaceAttribute(tinyxml2::XMLElement* element, const char* name, const QString& value)
{
    if (element->Attribute(name))
        element->SetAttribute(name, value.toUtf8().constData());
}
