#pragma once

#include "USERLISTINFO.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

// userlist.xml: user names with numeric ids, and the counter new ids are taken from.
class XMLUserList
{
public:
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kNoRoot = -201;
    static constexpr int kMissingId = -401;
    static constexpr int kMissingName = -402;

    // Entries read before an error stay; the list is unchanged when the file cannot be read.
    int Load(const QString& path);
    int Save(const QString& path) const;

    // Compares names without regard to letter case.
    bool Exists(const QString& name) const;
    // -1 when the name exists; otherwise the id the entry got (the counter, then raised).
    int Add(USERLISTINFO entry);
    // Erases the first entry, in id order, of exactly that name.
    int DeleteByName(const QString& name);
    int DeleteById(int userId);
    int GetById(int userId, USERLISTINFO& entry) const;
    int GetFirst(USERLISTINFO& entry);
    // Moves on, erasing the entry it leaves when asked to; -1 at the end.
    int GetNext(USERLISTINFO& entry, bool eraseCurrent);
    // Erases every entry; the counter stays.
    int Clear();
    void CopyFrom(const XMLUserList& other);
    std::unique_ptr<XMLUserList> Clone() const;

    int GlobalID() const { return m_nGlobalId; }

private:
    QMap<int, USERLISTINFO> m_entries;
    // The id of the walk's current entry; none once the walk reached the end.
    std::optional<int> m_cursor;
    int m_nGlobalId = 1;
};
