/*
 * Loads a whole language file into a map once, from the constructor, and answers each later lookup
 * from memory. Parse hands its pairs to Set, so a repeated key keeps its last value. A path that
 * is empty or cannot be opened leaves the map empty, and Get then returns an empty string.
 */
#include "CLangIniReader.h"

#include <QFile>
#include <QTextStream>

CLangIniReader::CLangIniReader(const QString& path)
    : m_strPath(path)
{
    Parse();
}

QString CLangIniReader::Get(const QString& combinedKey) const
{
    return m_values.value(combinedKey);
}

void CLangIniReader::Set(const QString& combinedKey, const QString& value)
{
    m_values.insert(combinedKey, value);
}

void CLangIniReader::Parse()
{
    if (m_strPath.isEmpty())
        return;
    QFile file(m_strPath);
    if (!file.open(QIODevice::ReadOnly))
        return;

    // A byte-order mark selects its encoding; anything else is read as UTF-8.
    QTextStream in(&file);
    in.setAutoDetectUnicode(true);

    QString section;
    QString line;
    while (in.readLineInto(&line)) {
        // The brackets may stand anywhere, so a line "a=[b]" opens the section "a=b" and stores no
        // value.
        if (line.contains(QLatin1Char('[')) && line.contains(QLatin1Char(']'))) {
            section = line;
            section.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const int secondEquals = line.indexOf(QLatin1Char('='), equals + 1);
        const QString key = line.left(equals);
        const QString value = secondEquals < 0 ? line.mid(equals + 1) : line.mid(equals + 1, secondEquals - equals - 1);
        // Keys above the first section line are stored with an empty section, as "/key".
        Set(section + QLatin1Char('/') + key, value);
    }
}
