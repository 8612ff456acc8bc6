#pragma once

#include <QHash>
#include <QString>

// The screen's texts from a language file: the "key=text" lines of its [String] section. A key
// without a text shows as its part after the first dot.
class ConfigureTexts
{
public:
    // False when the file cannot be read; the texts then stay as they were.
    bool Load(const QString& path);
    QString Text(const char* key) const;

private:
    QHash<QString, QString> m_texts;
};
