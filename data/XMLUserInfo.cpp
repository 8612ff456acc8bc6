#include "XMLUserInfo.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CountedXmlFile.h"
#include "UserRights.h"

#include <QtDebug>

namespace {

const char* const kRoot = "UserInfo";
const char* const kUsers = "Users";
const char* const kUser = "User";
const char* const kChannel = "chnl";

std::function<void(const QString&)>& OpenFailureHandler()
{
    static std::function<void(const QString&)> handler = [](const QString& text) { qWarning("%s", qPrintable(text)); };
    return handler;
}

CountedXmlFile UserFile()
{
    return CountedXmlFile(CGlobalContext::GetInstance()->m_strUserFilePath, kRoot);
}

QString UserAttribute(const QString& name, const char* attribute)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return QString();
    return AttributeText(file.Find(kUser, "name", name), attribute);
}

void WriteChannels(tinyxml2::XMLElement* user, const QMap<QString, QString>& chnl)
{
    for (auto entry = chnl.cbegin(); entry != chnl.cend(); ++entry) {
        tinyxml2::XMLElement* channel = user->InsertNewChildElement(kChannel);
        channel->SetAttribute("id", entry.key().toUtf8().constData());
        channel->SetAttribute("right", entry.value().toUtf8().constData());
    }
}

void Modify(const QString& id, const QString& name, int roleId, const QString* pwd, const QString& desc,
            const QString& right, const QMap<QString, QString>& chnl)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return;
    if (tinyxml2::XMLElement* user = file.Find(kUser, "id", id)) {
        ReplaceAttribute(user, "name", name);
        ReplaceAttribute(user, "roleID", QString::number(roleId));
        ReplaceAttribute(user, "desc", desc);
        ReplaceAttribute(user, "right", right);
        if (pwd)
            ReplaceAttribute(user, "pwd", *pwd);
        user->DeleteChildren();
        WriteChannels(user, chnl);
    }
    file.Save();
}

} // namespace

XMLUserInfo::XMLUserInfo()
{
    UserFile().LoadOrCreate({kUsers});
}

void XMLUserInfo::CreateDefault()
{
    CountedXmlFile::WriteDefault(CGlobalContext::GetInstance()->m_strUserFilePath, kRoot, {kUsers});
}

bool XMLUserInfo::UserExists(const QString& name)
{
    CountedXmlFile file = UserFile();
    return file.Load() && file.Find(kUser, "name", name);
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
    const tinyxml2::XMLElement* user = file.Find(kUser, "name", name);
    for (const tinyxml2::XMLElement* entry = user ? user->FirstChildElement() : nullptr; entry;
         entry = entry->NextSiblingElement())
        rights.insert(AttributeText(entry, "id"), AttributeText(entry, "right"));
}

bool XMLUserInfo::GetUserList(QMap<QString, QString>& users, const QString& roleId)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return false;
    for (const tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        if (AttributeText(user, "roleID") == roleId)
            users.insert(AttributeText(user, "id"), AttributeText(user, "name"));
    }
    return true;
}

void XMLUserInfo::AddUser(UserInfo_t user)
{
    CountedXmlFile file = UserFile();
    if (!file.LoadOrCreate({kUsers}))
        return;
    tinyxml2::XMLElement* element = file.Container(kUsers)->InsertNewChildElement(kUser);
    const int id = file.RaiseCounter({kUser}, 0) + 1;
    element->SetAttribute("id", id);
    element->SetAttribute("name", user.name.toUtf8().constData());
    element->SetAttribute("pwd", user.pwd.toUtf8().constData());
    element->SetAttribute("roleID", user.roleID);
    element->SetAttribute("right", user.right.toUtf8().constData());
    element->SetAttribute("desc", user.desc.toUtf8().constData());
    WriteChannels(element, user.chnl);
    file.Save();
}

void XMLUserInfo::ModifyUser(const QString& id, const QString& name, int roleId, const QString& desc,
                             const QString& right, const QMap<QString, QString>& chnl)
{
    Modify(id, name, roleId, nullptr, desc, right, chnl);
}

void XMLUserInfo::ModifyUserWithPassword(const QString& id, const QString& name, int roleId, const QString& pwd,
                                         const QString& desc, const QString& right, const QMap<QString, QString>& chnl)
{
    Modify(id, name, roleId, &pwd, desc, right, chnl);
}

bool XMLUserInfo::SetUserPassword(const QString& name, const QString& pwd)
{
    CountedXmlFile file = UserFile();
    if (!file.Load()) {
        OpenFailureHandler()(TranslateKey(QStringLiteral("Failed to open resource file in Chinese path")));
        return false;
    }
    tinyxml2::XMLElement* user = file.Find(kUser, "name", name);
    if (!user || !user->Attribute("pwd"))
        return false;
    user->SetAttribute("pwd", pwd.toUtf8().constData());
    file.Save();
    return true;
}

void XMLUserInfo::DeleteUser(const QString& name)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return;
    tinyxml2::XMLElement* user = file.Find(kUser, "name", name);
    if (!user)
        return;
    user->Parent()->DeleteChild(user);
    file.Save();
}

void XMLUserInfo::DeleteUsersOfRole(const QString& roleId)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return;
    for (tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        if (AttributeText(user, "roleID") == roleId)
            user->Parent()->DeleteChild(user);
    }
    file.Save();
}

void XMLUserInfo::RestrictUsersOfRole(const QString& roleId, int menuMask)
{
    CountedXmlFile file = UserFile();
    if (!file.Load())
        return;
    for (tinyxml2::XMLElement* user : file.WalkById(kUser)) {
        if (AttributeText(user, "roleID") != roleId)
            continue;
        const QString name = AttributeText(user, "name");
        const int mask = DecodeMenuRights(AttributeText(user, "right"), name) & menuMask;
        user->SetAttribute("right", EncodeMenuRights(mask, name).toUtf8().constData());
    }
    file.Save();
}

void XMLUserInfo::SetOpenFailureHandler(std::function<void(const QString& text)> handler)
{
    OpenFailureHandler() = std::move(handler);
}
