/*
 * Reads and writes an INI file through QSettings while matching names regardless of letter case.
 * Two hashes map lower-case names to the spelling in use, one for full keys and one for groups.
 * The constructor fills them from the file; Value and SetValue turn the caller's names into the
 * stored spelling through ActualKey. SetValue and Remove must keep the hashes in step with the
 * settings, or later lookups would miss keys or find removed ones.
 */
#include "CIniFile.h"

namespace {
// Without a group the key stands alone, with no leading slash.
QString JoinKey(const QString& group, const QString& key)
{
    return group.isEmpty() ? key : group + QLatin1Char('/') + key;
}
} // namespace

CIniFile::CIniFile(const QString& path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    IndexKeys();
}

CIniFile::~CIniFile() = default;

QString CIniFile::FilePath() const
{
    return m_settings->fileName();
}

void CIniFile::IndexKeys()
{
    m_actualKeys.clear();
    m_actualGroups.clear();
    const QStringList keys = m_settings->allKeys();
    for (const QString& actual : keys) {
        const QString lower = actual.toLower();
        // When two keys differ only in case, the first one listed is kept.
        if (!m_actualKeys.contains(lower))
            m_actualKeys.insert(lower, actual);
        const int slash = actual.indexOf(QLatin1Char('/'));
        // A key without a slash has no group to record.
        if (slash > 0 && !m_actualGroups.contains(lower.left(slash)))
            m_actualGroups.insert(lower.left(slash), actual.left(slash));
    }
}

// Tries the full key, then the group alone, then the caller's own spelling. With "System/Language"
// stored, "SYSTEM" and "language" give "System/Language", while "system" and a new key "Port" give
// "System/Port", so no second section differing in case appears.
QString CIniFile::ActualKey(const QString& group, const QString& key) const
{
    const QString wanted = JoinKey(group, key);
    const auto found = m_actualKeys.constFind(wanted.toLower());
    if (found != m_actualKeys.constEnd())
        return found.value();
    const auto groupFound = m_actualGroups.constFind(group.toLower());
    if (!group.isEmpty() && groupFound != m_actualGroups.constEnd())
        return JoinKey(groupFound.value(), key);
    return wanted;
}

QVariant CIniFile::Value(const QString& group, const QString& key) const
{
    return m_settings->value(ActualKey(group, key));
}

QString CIniFile::Text(const QString& group, const QString& key) const
{
    return Value(group, key).toString();
}

bool CIniFile::Contains(const QString& group, const QString& key) const
{
    return m_actualKeys.contains(JoinKey(group, key).toLower());
}

void CIniFile::SetValue(const QString& group, const QString& key, const QVariant& value)
{
    const QString actual = ActualKey(group, key);
    m_settings->setValue(actual, value);
    // Indexed at once, so a new key can be found before Sync.
    m_actualKeys.insert(actual.toLower(), actual);
    const int slash = actual.indexOf(QLatin1Char('/'));
    if (slash > 0 && !m_actualGroups.contains(actual.left(slash).toLower()))
        m_actualGroups.insert(actual.left(slash).toLower(), actual.left(slash));
}

void CIniFile::Remove(const QString& group, const QString& key)
{
    const QString lower = JoinKey(group, key).toLower();
    const auto found = m_actualKeys.constFind(lower);
    if (found == m_actualKeys.constEnd())
        return;
    m_settings->remove(found.value());
    // The group's spelling stays in m_actualGroups, so a key added to it later reuses that
    // spelling.
    m_actualKeys.remove(lower);
}

bool CIniFile::Sync()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
