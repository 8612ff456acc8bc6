/*
 * Moves XML documents between disk and tinyxml2 so that unreadable content is kept under another
 * name instead of being lost. Loading reads the whole file, parses it and on failure hands the
 * path to SetXmlFileAside; writing streams the document into a replacement file.
 */
#include "XmlFile.h"

#include "FileReplace.h"
#include "SetAsideName.h"
#include "XmlStreamPrinter.h"

#include <QFile>
#include <QtDebug>

#include <tinyxml2.h>

XmlLoadResult LoadXmlFile(tinyxml2::XMLDocument& document, const QString& path, QString& keptAs)
{
    keptAs.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        document.Clear();
        return XmlLoadResult::Missing;
    }
    const QByteArray content = file.readAll();
    // Closed before parsing because a failed parse renames the file, which Windows refuses while
    // it is open. An empty file fails to parse too and is set aside likewise.
    file.close();
    if (document.Parse(content.constData(), static_cast<size_t>(content.size())) == tinyxml2::XML_SUCCESS)
        return XmlLoadResult::Loaded;

    // Copied first, since Clear also resets the document's error.
    const QString error = QString::fromUtf8(document.ErrorStr());
    document.Clear();
    return SetXmlFileAside(path, error, keptAs) ? XmlLoadResult::SetAside : XmlLoadResult::Corrupt;
}

bool SetXmlFileAside(const QString& path, const QString& reason, QString& keptAs)
{
    const QString aside = SetAsideName(path, QStringLiteral(".corrupt-"));
    // QFile::rename does not overwrite an existing target but fails, and keptAs then stays as it
    // was.
    if (!QFile::rename(path, aside)) {
        qWarning("%s cannot be read (%s) nor renamed to %s", qPrintable(path), qPrintable(reason), qPrintable(aside));
        return false;
    }
    keptAs = aside;
    qWarning("%s cannot be read (%s); kept as %s", qPrintable(path), qPrintable(reason), qPrintable(aside));
    return true;
}

bool KeepXmlFileAs(const QString& path, const QString& marker, QString& keptAs)
{
    const QString aside = SetAsideName(path, marker);
    if (!QFile::rename(path, aside)) {
        qWarning("%s cannot be renamed to %s", qPrintable(path), qPrintable(aside));
        return false;
    }
    keptAs = aside;
    return true;
}

bool WriteXmlFile(const tinyxml2::XMLDocument& document, const QString& path)
{
    // Its callers say the failure in their own terms.
    return ReplaceFileWith(path,
                           [&document](QIODevice& file) {
                               // The result of Finish decides whether the write counts as
                               // complete.
                               XmlStreamPrinter printer(file);
                               document.Print(&printer);
                               return printer.Finish();
                           })
        .isEmpty();
}

bool ReadXmlFile(tinyxml2::XMLDocument& document, const QString& path)
{
    QString keptAs;
    // A malformed file is still renamed here; the caller gets false and does not learn the new
    // name.
    return LoadXmlFile(document, path, keptAs) == XmlLoadResult::Loaded;
}

tinyxml2::XMLElement* StartXmlDocument(tinyxml2::XMLDocument& document, const char* rootName)
{
    // The declaration goes in first because XML allows it only at the start. The document owns
    // both nodes, so the returned root is valid only as long as the document.
    document.InsertEndChild(document.NewDeclaration());
    tinyxml2::XMLElement* root = document.NewElement(rootName);
    document.InsertEndChild(root);
    return root;
}
