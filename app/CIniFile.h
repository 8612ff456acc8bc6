#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

// An INI file in Qt's INI format whose group and key names match without regard to letter case,
// as they do on Windows. The first spelling found in the file is kept when a key is rewritten.
class CIniFile
{
public:
    explicit CIniFile(const QString& path);
    ~CIniFile();

    QString FilePath() const;

    // The stored value, or an invalid variant when the key is absent. An empty group addresses
    // the keys that stand before any section.
    QVariant Value(const QString& group, const QString& key) const;
    QString Text(const QString& group, const QString& key) const;
    bool Contains(const QString& group, const QString& key) const;

    void SetValue(const QString& group, const QString& key, const QVariant& value);
    // Removes the key in whatever letter case the file spells it; nothing when it is absent.
    void Remove(const QString& group, const QString& key);

    // Writes pending changes to the file; false when the file could not be written.
    bool Sync();

private:
    QString ActualKey(const QString& group, const QString& key) const;
    void IndexKeys();

    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QString> m_actualKeys;   // lower-case "group/key" -> spelling in the file
    QHash<QString, QString> m_actualGroups; // lower-case group -> spelling in the file
};
