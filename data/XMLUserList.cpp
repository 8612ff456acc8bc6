/*
 * Keeps users in memory, ordered by id, and moves them to and from a tinyxml2 document. Load
 * replaces the list and, where the file holds one, the id counter; Save writes both back, so the
 * ids Add gives out continue after a reload. GetFirst and GetNext share one cursor that holds an
 * id instead of an iterator, so entries may be deleted in the middle of a walk.
 */
#include "XMLUserList.h"

#include "FixedText.h"
#include "XmlFile.h"
#include "XmlValues.h"

#include <tinyxml2.h>

int XMLUserList::Load(const QString& path)
{
    if (path.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    if (!ReadXmlFile(document, path))
        return kFileError;
    // Emptied only once the file has parsed: an unreadable file leaves list and walk alone, while
    // a missing root leaves the list empty.
    m_entries.clear();
    m_cursor.reset();
    const tinyxml2::XMLElement* root = document.FirstChildElement("Userinfo");
    if (!root)
        return kNoRoot;
    // Without this element the counter keeps the value it had before the load.
    if (const tinyxml2::XMLElement* counter = root->FirstChildElement("GlobalID")) {
        if (!QueryXmlDecimal(counter, "ID", m_nGlobalId))
            return kMissingId;
    }
    for (const tinyxml2::XMLElement* user = root->FirstChildElement("User"); user;
         user = user->NextSiblingElement("User")) {
        USERLISTINFO entry;
        if (!QueryXmlDecimal(user, "UserID", entry.UserID))
            return kMissingId;
        const char* name = user->Attribute("UserName");
        if (!name)
            return kMissingName;
        CopyFixedText(entry.UserName, name);
        m_entries.insert(entry.UserID, entry);
    }
    return 0;
}

int XMLUserList::Save(const QString& path) const
{
    if (path.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = StartXmlDocument(document, "Userinfo");
    root->InsertNewChildElement("GlobalID")->SetAttribute("ID", m_nGlobalId);
    for (const USERLISTINFO& entry : m_entries) {
        tinyxml2::XMLElement* user = root->InsertNewChildElement("User");
        user->SetAttribute("UserID", entry.UserID);
        user->SetAttribute("UserName", FixedText(entry.UserName).constData());
    }
    return WriteXmlFile(document, path) ? 0 : kFileError;
}

bool XMLUserList::Exists(const QString& name) const
{
    for (const USERLISTINFO& entry : m_entries) {
        if (QString::fromUtf8(FixedText(entry.UserName)).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int XMLUserList::Add(USERLISTINFO entry)
{
    if (Exists(QString::fromUtf8(FixedText(entry.UserName))))
        return -1;
    // With the counter at 5 the entry gets id 5 and the counter becomes 6, whatever id the caller
    // passed in. The counter has to stay above the ids in use, because insert replaces an entry of
    // the same key.
    entry.UserID = m_nGlobalId++;
    m_entries.insert(entry.UserID, entry);
    return entry.UserID;
}

int XMLUserList::DeleteByName(const QString& name)
{
    // Letter case counts here, unlike in Exists: with "Anna" stored, "anna" exists but is not
    // deleted.
    const QByteArray wanted = name.toUtf8();
    for (auto entry = m_entries.cbegin(); entry != m_entries.cend(); ++entry) {
        if (FixedText(entry->UserName) == wanted)
            return DeleteById(entry.key());
    }
    return -1;
}

int XMLUserList::DeleteById(int userId)
{
    // A walk standing on the entry goes on from the entry after its id.
    return m_entries.remove(userId) == 0 ? -1 : 0;
}

int XMLUserList::GetById(int userId, USERLISTINFO& entry) const
{
    const auto found = m_entries.constFind(userId);
    if (found == m_entries.cend())
        return -1;
    entry = *found;
    return 0;
}

int XMLUserList::GetFirst(USERLISTINFO& entry)
{
    if (m_entries.isEmpty()) {
        m_cursor.reset();
        return -1;
    }
    m_cursor = m_entries.firstKey();
    entry = m_entries.first();
    return 0;
}

int XMLUserList::GetNext(USERLISTINFO& entry, bool eraseCurrent)
{
    if (!m_cursor)
        return -1;
    const int left = *m_cursor;
    // Seeks the next greater id, which works even when the current entry is already gone: with ids
    // 1, 3 and 7 and the cursor at 3, the walk goes to 7. On the last entry the result is -1 and
    // the caller's record stays untouched, yet eraseCurrent still removes that entry.
    const auto next = m_entries.upperBound(left);
    m_cursor = next == m_entries.cend() ? std::nullopt : std::optional<int>(next.key());
    if (next != m_entries.cend())
        entry = *next;
    if (eraseCurrent)
        m_entries.remove(left);
    return m_cursor ? 0 : -1;
}

int XMLUserList::Clear()
{
    m_entries.clear();
    m_cursor.reset();
    return 0;
}

void XMLUserList::CopyFrom(const XMLUserList& other)
{
    m_entries = other.m_entries;
    m_nGlobalId = other.m_nGlobalId;
    m_cursor.reset();
}

std::unique_ptr<XMLUserList> XMLUserList::Clone() const
{
    auto copy = std::make_unique<XMLUserList>();
    copy->CopyFrom(*this);
    return copy;
}
