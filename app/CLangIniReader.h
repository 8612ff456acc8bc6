#pragma once

#include <QMap>
#include <QString>

// A small line-based INI reader for language files: "[section]" lines and "key=value" lines,
// nothing trimmed, values cut at a second "=". Keys are "section/key", compared exactly.
class CLangIniReader
{
public:
    explicit CLangIniReader(const QString& path);

    QString Get(const QString& combinedKey) const;
    void Set(const QString& combinedKey, const QString& value);

private:
    void Parse();

    QString m_strPath;
    QMap<QString, QString> m_values;
};
