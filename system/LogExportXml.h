#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The texts of a log table as shown: the header of each column and the cells of each row.
struct LogTableCopy
{
    QStringList headers;
    QList<QStringList> rows;
};

// A header text made into an XML attribute name: every character a name may not hold at its
// place (a colon included, which would read as a namespace prefix) becomes "_"; an empty text
// gives "_".
QString LogXmlAttributeName(const QString& header);

// Writes the table as the log export: root "Loginfo", one "loginfo" element per row from the top,
// one attribute per column named after its header (a name met before gets "_" and the column's
// number added). False when the file could not be written whole: a file there before is kept and
// why is logged. Any thread.
bool WriteLogXml(const QString& path, const LogTableCopy& table);
