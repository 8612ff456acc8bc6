/*
 * Reads the language file line by line into a table and looks texts up in it.
 */
#include "ConfigureTexts.h"

#include <QFile>
#include <QTextStream>

bool ConfigureTexts::Load(const QString& path)
{
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Filled aside and then swapped in whole, so keys of the former language do not linger.
    QHash<QString, QString> texts;
    QTextStream in(&file);
    bool inStrings = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inStrings = line == QLatin1String("[String]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Splits at the first '=', so "a=b=c" gives "b=c"; a line with no key is skipped.
        if (inStrings && equals > 0)
            texts.insert(line.left(equals), line.mid(equals + 1));
    }
    m_texts = std::move(texts);
    return true;
}

QString ConfigureTexts::Text(const char* key) const
{
    const QString name = QString::fromLatin1(key);
    const auto found = m_texts.constFind(name);
    if (found != m_texts.constEnd())
        return *found;
    // Without a dot, -1 + 1 gives 0: the whole key.
    return name.mid(name.indexOf(QLatin1Char('.')) + 1);
}
