/*
 * Turns a copied log table into an XML file. WriteLogXml first settles one distinct attribute name
 * per column, then builds the whole document in memory and hands the printed text over for
 * writing. Names and cell texts are cleaned here because tinyxml2 escapes markup but does not
 * check names or control characters.
 */
#include "LogExportXml.h"

#include "FileReplace.h"

#include <QSet>
#include <QtDebug>

#include <tinyxml2.h>

namespace {

bool IsNameStartChar(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." are accepted here but not at the start of a name.
bool IsNameChar(char32_t c)
{
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// XML 1.0 cannot carry other control characters, not even as references: a reader would refuse
// the whole file for one of them in a description.
QString XmlSafeText(const QString& text)
{
    QString safe;
    safe.reserve(text.size());
    // Goes by code points, so a surrogate pair is judged as one character. A 0x01 becomes a space.
    for (const char32_t c : text.toUcs4()) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (allowed)
            safe += QString::fromUcs4(&c, 1);
        else
            safe += QLatin1Char(' ');
    }
    return safe;
}

} // namespace

QString LogXmlAttributeName(const QString& header)
{
    QString name;
    bool first = true;
    // "2nd Type" gives "_nd_Type": a digit cannot start a name, and a space cannot stand anywhere
    // in it.
    for (const char32_t c : header.toUcs4()) {
        if (first ? IsNameStartChar(c) : IsNameChar(c))
            name += QString::fromUcs4(&c, 1);
        else
            name += QLatin1Char('_');
        first = false;
    }
    return name.isEmpty() ? QStringLiteral("_") : name;
}

bool WriteLogXml(const QString& path, const LogTableCopy& table)
{
    QList<QByteArray> names;
    QSet<QByteArray> used;
    for (int column = 0; column < table.headers.size(); ++column) {
        QByteArray name = LogXmlAttributeName(table.headers.at(column)).toUtf8();
        // Two headers of one name would leave one attribute for both columns.
        if (used.contains(name))
            name += '_' + QByteArray::number(column);
        // With "Type" in columns 0 and 3, the names are "Type" and "Type_3".
        used.insert(name);
        names << name;
    }

    tinyxml2::XMLDocument document;
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement("Loginfo");
    document.InsertEndChild(root);
    for (const QStringList& row : table.rows) {
        tinyxml2::XMLElement* element = document.NewElement("loginfo");
        // value() gives an empty text where a row is shorter than the headers, so every element
        // has all attributes. SetAttribute copies both strings, so the temporaries may go.
        for (int column = 0; column < names.size(); ++column)
            element->SetAttribute(names.at(column).constData(), XmlSafeText(row.value(column)).toUtf8().constData());
        root->InsertEndChild(element);
    }
    // CStrSize() counts the closing null, hence the minus one below. fromRawData() does not copy,
    // so the printer must outlive the write.
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);

    // Written aside and renamed on success, so a failed export leaves no half file behind.
    const FileReplaceError error =
        ReplaceFileContents(path, QByteArray::fromRawData(printer.CStr(), printer.CStrSize() - 1));
    if (!error.isEmpty())
        qWarning("The log cannot be exported to %s (%s)", qPrintable(path), qPrintable(error));
    return error.isEmpty();
}
