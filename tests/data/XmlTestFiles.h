#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <tinyxml2.h>

// Hand-written XML files for the tests of the XML stores, and the outline of what a store wrote.
namespace XmlTestFiles {

// The declaration the client's XML files begin with.
inline const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// Writes a document of the declaration and the root element around the given content; the
// path, or an empty one when it cannot be written.
inline QByteArray WriteDocument(const QString& path, const QByteArray& root, const QByteArray& inside)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QByteArray();
    file.write(kDeclaration.toUtf8() + "\n<" + root + ">" + inside + "</" + root + ">\n");
    return path.toUtf8();
}

inline void AddElements(const tinyxml2::XMLElement* element, int depth, QStringList& lines)
{
    for (; element; element = element->NextSiblingElement()) {
        QString line = QString(depth * 2, QLatin1Char(' ')) + QString::fromUtf8(element->Name());
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a; a = a->Next())
            line += QStringLiteral(" %1=%2").arg(QString::fromUtf8(a->Name()), QString::fromUtf8(a->Value()));
        lines << line;
        AddElements(element->FirstChildElement(), depth + 1, lines);
    }
}

// The file's declaration, then every element in document order with its attributes in order,
// indented two spaces a level; {"unreadable"} when it cannot be parsed.
inline QStringList Outline(const QByteArray& path)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.constData()) != tinyxml2::XML_SUCCESS)
        return {QStringLiteral("unreadable")};
    QStringList lines;
    if (const tinyxml2::XMLDeclaration* declaration = document.FirstChild()->ToDeclaration())
        lines << QStringLiteral("<?%1?>").arg(QString::fromUtf8(declaration->Value()));
    AddElements(document.RootElement(), 0, lines);
    return lines;
}

} // namespace XmlTestFiles
