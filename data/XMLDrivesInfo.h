#pragma once

#include <QString>
#include <QStringList>

// A list of paths (drives or folders) without duplicates, with an XML file of its own.
class XMLDrivesInfo
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;
    static constexpr int kDriveWithoutPath = -202;

    // A repeated path is kept once; the list is unchanged when the file cannot be read.
    int Load(const QString& filePath);
    int Save(const QString& filePath) const;

    // True when appended, false when the list already holds the path (compared exactly).
    bool Add(const QString& path);
    bool Contains(const QString& path) const { return m_paths.contains(path); }
    void Remove(const QString& path);
    void Clear();
    // 0 and the first path; -1 when the list is empty.
    int GetFirst(QString& path);
    // 0 and the next path; -1 at the end, also when the walk already was there.
    int GetNext(QString& path);

private:
    int Current(QString& path) const;

    QStringList m_paths;
    qsizetype m_cursor = 0;
};
