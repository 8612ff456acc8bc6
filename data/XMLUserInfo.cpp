/*
 * Looks up and edits user records, loading the user file anew in each operation. Lookups by name
 * share one helper, and both ways of modifying a user share another that differs only in whether
 * the password is replaced. Edits change the document in memory and count only once Save has
 * written it. XMLRoleInfo calls in here to delete or restrict the users of a role, and relies on
 * the result before it writes its own file. Only the handler for open failures lives on between
 * calls.
 */
#include "XMLUserInfo.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "ChannelRightsXml.h"
#include "CountedXmlFile.h"
#include "UserRights.h"

#include <QFile>
#include <QtDebug>

namespace {

const char* const kUsers = "Users";
const char* const kUser = "User";
const CountedXmlLayout kLayout{"UserInfo", {kUsers}, {kUser}, CountedXmlLayout::LastIdGiven};

std::function<void(const QString&)>& OpenFailureHandler()
{
    // Created at the first call, so it is ready whatever the order in which other static objects
    // are set up. The text goes through "%s" so that a percent sign in it is not taken as a
    // format.
    static std::function<void(const QString&)> handler = [](const QString& text) { qWarning("%s", qPrintable(text)); };
    return handler;
}

CountedXmlFile UserFile()
{
    return CountedXmlFile(CGlobalContext::GetInstance()->m_strUserFilePath, kLayout);
}

// Without a user file there are no users to change.
bool NoUserFile()
{
    return !QFile::exists(CGlobalContext::GetInstance()->m_strUserFilePath);
}

QString UserAttribute(const QString& name, const char* attribute)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return QString();
    return AttributeText(file.Find(kUser, "name", name), attribute);
}

// Finds the user by id, so the name itself may change. The right text must be encoded for the new
// name, because RestrictUsersOfRole decodes it with the name stored in the record.
bool Modify(const QString& id, const QString& name, int roleId, const QString* pwd, const QString& desc,
            const QString& right, const QMap<QString, QString>& chnl)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return false;
    tinyxml2::XMLElement* user = file.Find(kUser, "id", id);
    if (!user)
        return false;
    ReplaceAttribute(user, "name", name);
    ReplaceAttribute(user, "roleID", QString::number(roleId));
    ReplaceAttribute(user, "desc", desc);
    ReplaceAttribute(user, "right", right);
    // A null pwd leaves the stored password as it is, while a pointer to an empty string replaces
    // it.
    if (pwd)
        ReplaceAttribute(user, "pwd", *pwd);
    // The old channel entries go first, so that a channel absent from chnl does not keep its
    // entry.
    user->DeleteChildren();
    WriteChannelRights(user, chnl);
    return file.Save();
}

} // namespace

XMLUserInfo::XMLUserInfo()
{
    // The result is dropped: a constructor cannot return it, and the operations load the file
    // again and report failure themselves.
    UserFile().LoadOrCreate();
}

void XMLUserInfo::CreateDefault()
{
    CountedXmlFile::WriteDefault(CGlobalContext::GetInstance()->m_strUserFilePath, kLayout);
}

bool XMLUserInfo::UserExists(const QString& name)
{
    CountedXmlFile file = UserFile();
    return file.Load() && file.Find(kUser, "name", name);
}

bool XMLUserInfo::HasUsers()
{
    CountedXmlFile file = UserFile();
    return file.Load() && file.Find(kUser, nullptr, QString());
}

bool XMLUserInfo::GetUser(const QString& name, UserInfo_t& user)
{
    CountedXmlFile file = UserFile();
    // A file that cannot be loaded and a name that is not found both end as null, so the caller
    // cannot tell them apart. In both cases user stays untouched.
    const tinyxml2::XMLElement* element = file.Load() ? file.Find(kUser, "name", name) : nullptr;
    if (!element)
        return false;
    user.name = name;
    user.pwd = AttributeText(element, "pwd");
    // Text that is empty or not a number becomes 0.
    user.roleID = AttributeText(element, "roleID").toInt();
    user.right = AttributeText(element, "right");
    user.desc = AttributeText(element, "desc");
    // Cleared so that entries from an earlier user do not remain; GetUserInfo, in contrast, leaves
    // what its map already holds.
    user.chnl.clear();
    ReadChannelRights(element, user.chnl);
    return true;
}

QString XMLUserInfo::GetUserPassword(const QString& name)
{
    return UserAttribute(name, "pwd");
}

QString XMLUserInfo::GetUserRoleId(const QString& name)
{
    return UserAttribute(name, "roleID");
}

QString XMLUserInfo::GetUserId(const QString& name)
{
    return UserAttribute(name, "id");
}

QString XMLUserInfo::GetUserRight(const QString& name)
{
    return UserAttribute(name, "right");
}

QString XMLUserInfo::GetUserDesc(const QString& name)
{
    return UserAttribute(name, "desc");
}

void XMLUserInfo::GetUserInfo(QMap<QString, QString>& rights, const QString& name)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return;
    ReadChannelRights(file.Find(kUser, "name", name), rights);
}

// Maps each name to its stored password text. The map is empty both when there are no users and
// when the file cannot be loaded; if a name occurs twice, the record walked last wins.
QMap<QString, QString> XMLUserInfo::StoredPasswords()
{
    QMap<QString, QString> passwords;
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return passwords;
    for (const tinyxml2::XMLElement* user : file.WalkById(kUser))
        passwords.insert(AttributeText(user, "name"), AttributeText(user, "pwd"));
    return passwords;
}

bool XMLUserInfo::GetUserList(QMap<QString, QString>& users, const QString& roleId)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return false;
    for (const tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        // Compared as text, so a stored "01" does not match "1". AddUser and Modify write the
        // number in plain decimal, which fits the ids passed here.
        if (AttributeText(user, "roleID") == roleId)
            users.insert(AttributeText(user, "id"), AttributeText(user, "name"));
    }
    return true;
}

bool XMLUserInfo::AddUser(UserInfo_t user)
{
    CountedXmlFile file = UserFile();
    if (!file.LoadOrCreate())
        return false;
    tinyxml2::XMLElement* element = file.AppendRecord(kUsers, kUser);
    element->SetAttribute("name", user.name.toUtf8().constData());
    element->SetAttribute("pwd", user.pwd.toUtf8().constData());
    element->SetAttribute("roleID", user.roleID);
    element->SetAttribute("right", user.right.toUtf8().constData());
    element->SetAttribute("desc", user.desc.toUtf8().constData());
    WriteChannelRights(element, user.chnl);
    return file.Save();
}

bool XMLUserInfo::ModifyUser(const QString& id, const QString& name, int roleId, const QString& desc,
                             const QString& right, const QMap<QString, QString>& chnl)
{
    return Modify(id, name, roleId, nullptr, desc, right, chnl);
}

bool XMLUserInfo::ModifyUserWithPassword(const QString& id, const QString& name, int roleId, const QString& pwd,
                                         const QString& desc, const QString& right, const QMap<QString, QString>& chnl)
{
    return Modify(id, name, roleId, &pwd, desc, right, chnl);
}

bool XMLUserInfo::SetUserPassword(const QString& name, const QString& pwd)
{
    CountedXmlFile file = UserFile();
    if (!file.Load()) {
        // Among the operations here only this one reports a failed load to the handler; the others
        // just return their failure value.
        OpenFailureHandler()(TranslateKey(QStringLiteral("Failed to open resource file in Chinese path")));
        return false;
    }
    tinyxml2::XMLElement* user = file.Find(kUser, "name", name);
    // A record without a pwd attribute is refused and not given one.
    if (!user || !user->Attribute("pwd"))
        return false;
    user->SetAttribute("pwd", pwd.toUtf8().constData());
    return file.Save();
}

bool XMLUserInfo::DeleteUser(const QString& name)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return false;
    tinyxml2::XMLElement* user = file.Find(kUser, "name", name);
    if (!user)
        return false;
    // This frees the element, so user must not be used after it.
    user->Parent()->DeleteChild(user);
    return file.Save();
}

bool XMLUserInfo::DeleteUsersOfRole(const QString& roleId)
{
    CountedXmlFile file = UserFile();
    // Having no user file counts as success, since no user can hold the role. A file that exists
    // but cannot be loaded gives false, which makes DeleteRole stop and keep the role.
    if (!file.Load())
        return NoUserFile();
    for (tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        if (AttributeText(user, "roleID") == roleId)
            user->Parent()->DeleteChild(user);
    }
    return file.Save();
}

// Takes away rights but never grants any: a user with mask 13 (binary 1101) under a menuMask of 7
// (0111) ends with 5 (0101). The caller passes the mask already decoded.
bool XMLUserInfo::RestrictUsersOfRole(const QString& roleId, int menuMask)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return NoUserFile();
    for (tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        if (AttributeText(user, "roleID") != roleId)
            continue;
        const QString name = AttributeText(user, "name");
        // The right text is bound to the user's name, so the same stored name has to serve for
        // decoding here and for encoding below.
        const int mask = DecodeMenuRights(AttributeText(user, "right"), name) & menuMask;
        user->SetAttribute("right", EncodeMenuRights(mask, name).toUtf8().constData());
    }
    // Saved even when no user has the role, so the result still tells whether the file could be
    // written.
    return file.Save();
}

void XMLUserInfo::SetOpenFailureHandler(std::function<void(const QString& text)> handler)
{
    // Replaces the handler for the whole program. It must hold something callable, because calling
    // an empty std::function throws. It runs on the thread that called SetUserPassword.
    OpenFailureHandler() = std::move(handler);
}

int XMLUserInfo::HighestDeviceId()
{
    CountedXmlFile file = UserFile();
    // A file that cannot be loaded gives 0, the same as a file without device ids.
    return file.Load() ? HighestChannelRightsDeviceId(file) : 0;
}
