#pragma once

#include <QList>
#include <QString>

#include <initializer_list>
#include <tinyxml2.h>

// One of the XML files that hand out ids from a "MaxID" counter: userinfo.xml, roleinfo.xml
// and viewinfo.xml. Their stores keep nothing between calls: each operation opens the file
// in one of these, works on the document and writes it back.
//
// A file that exists but cannot be used (not well-formed, or without its root element) is
// renamed aside and reported, so that no later write replaces it and its records are kept.
class CountedXmlFile
{
public:
    CountedXmlFile(const QString& path, const char* rootName);

    // True when the file was loaded and has its root element.
    bool Load();
    // As Load; when there is no usable file, writes the default file with the given
    // containers and goes on with it. False only when an unusable file could not be set aside.
    bool LoadOrCreate(std::initializer_list<const char*> containers);
    // Writes a new file: declaration, root, "MaxID" with value "0", the empty containers.
    static bool WriteDefault(const QString& path, const char* rootName, std::initializer_list<const char*> containers);
    bool Save() const;

    tinyxml2::XMLElement* Root() const { return m_root; }
    // The first child element of the root of that name, appended when the file lacks it.
    tinyxml2::XMLElement* Container(const char* name);

    // The first element of that name, searched depth-first under each child of the root in
    // turn, that carries the attribute with the value (any element of the name when the
    // attribute or value is empty). An element of the name that does not match is not
    // searched inside.
    tinyxml2::XMLElement* Find(const char* element, const char* attribute, const QString& value) const;
    static tinyxml2::XMLElement* FindElement(tinyxml2::XMLElement* node, const char* element, const char* attribute,
                                             const QByteArray& value);
    // Every element of that name the search above can reach, in document order.
    QList<tinyxml2::XMLElement*> Collect(const char* element) const;

    // The counter's value. A file without it gets it rebuilt from the largest id of the given
    // elements plus nextAfterLargest, so that new ids never repeat one present.
    int Counter(std::initializer_list<const char*> idElements, int nextAfterLargest) const;
    // Raises the counter by one (creating it when missing) and returns its value before.
    int RaiseCounter(std::initializer_list<const char*> idElements, int nextAfterLargest);
    // The elements whose id is the decimal text of 1 up to the counter, in id order; of
    // several with one id the first in the document.
    QList<tinyxml2::XMLElement*> WalkById(const char* element) const;

private:
    QString m_strPath;
    const char* m_rootName = nullptr;
    tinyxml2::XMLDocument m_document;
    tinyxml2::XMLElement* m_root = nullptr;
};

// An attribute's text as a Qt string, empty when the attribute is missing.
QString AttributeText(const tinyxml2::XMLElement* element, const char* name);
// Sets an attribute only when the element already has it.
void ReplaceAttribute(tinyxml2::XMLElement* element, const char* name, const QString& value);
