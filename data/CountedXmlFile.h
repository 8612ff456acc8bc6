#pragma once

#include <QList>
#include <QString>

#include <tinyxml2.h>

// The shape of one of the XML files that hand out ids from a "MaxID" counter.
struct CountedXmlLayout
{
    enum Counter {
        LastIdGiven,  // a new record gets the counter plus 1 (users, roles: ids from 1)
        NextIdToGive, // a new record gets the counter itself (views: ids from 0)
    };
    const char* root;
    // The containers of a new file, in file order.
    QList<const char*> containers;
    // The elements that carry ids drawn from the counter.
    QList<const char*> records;
    Counter counter;
};

// One of the files that hand out ids from a "MaxID" counter: userinfo.xml, roleinfo.xml and
// viewinfo.xml. Their stores keep nothing between calls: each operation opens the file in one
// of these, works on the document and writes it back.
//
// A file that exists but cannot be used (not well-formed, or without its root element) is
// renamed aside and reported, so that no later write replaces it and its records are kept.
class CountedXmlFile
{
public:
    CountedXmlFile(const QString& path, const CountedXmlLayout& layout);

    // True when the file was loaded and has its root element.
    bool Load();
    // As Load; when there is no usable file, writes the default file and goes on with it.
    // False only when an unusable file could not be set aside.
    bool LoadOrCreate();
    // Writes a new file: declaration, root, "MaxID" with value "0", the empty containers.
    static bool WriteDefault(const QString& path, const CountedXmlLayout& layout);
    bool Save() const;

    tinyxml2::XMLElement* Root() const { return m_root; }

    // The first element of that name, searched depth-first under each child of the root in
    // turn, that carries the attribute with the value (any element of the name when the
    // attribute or value is empty). An element of the name that does not match is not
    // searched inside.
    tinyxml2::XMLElement* Find(const char* element, const char* attribute, const QString& value) const;
    static tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* node, const char* element, const char* attribute,
                                             const QByteArray& value);

    // Appends a new record to the first container of that name (added when the file lacks
    // it), gives it the next id as its first attribute and raises the counter. A file without
    // a counter gets one rebuilt from the largest id present, so that no id repeats.
    tinyxml2::XMLElement* AppendRecord(const char* container, const char* element);
    // The records of that name whose id is the decimal text of 1 up to the counter, in id
    // order; of several with one id the first in the document.
    QList<tinyxml2::XMLElement*> WalkById(const char* element) const;
    // The largest number that the attribute of the elements of that name begins with (a channel
    // key "12:3" counts as 12); 0 when none is above 0.
    int HighestLeadingNumber(const char* element, const char* attribute) const;

private:
    // Every element of that name the search of Find can reach, in document order.
    QList<tinyxml2::XMLElement*> Collect(const char* element) const;
    int Counter() const;

    QString m_strPath;
    const CountedXmlLayout& m_layout;
    tinyxml2::XMLDocument m_document;
    tinyxml2::XMLElement* m_root = nullptr;
};

// An attribute's text as a Qt string, empty when the attribute or the element is missing.
QString AttributeText(const tinyxml2::XMLElement* element, const char* name);
// Sets an attribute only when the element already has it.
void ReplaceAttribute(tinyxml2::XMLElement* element, const char* name, const QString& value);
