#include "XMLRoleInfo.h"

#include "CGlobalContext.h"
#include "CountedXmlFile.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

namespace {

const char* const kRoot = "RoleInfo";
const char* const kRoles = "Roles";
const char* const kRole = "Role";
const char* const kChannel = "chnl";

CountedXmlFile RoleFile()
{
    return CountedXmlFile(CGlobalContext::GetInstance()->m_strRoleFilePath, kRoot);
}

QString RoleAttribute(const char* key, const QString& value, const char* attribute)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return QString();
    return AttributeText(file.Find(kRole, key, value), attribute);
}

void WriteChannels(tinyxml2::XMLElement* role, const QMap<QString, QString>& chnl)
{
    for (auto entry = chnl.cbegin(); entry != chnl.cend(); ++entry) {
        tinyxml2::XMLElement* channel = role->InsertNewChildElement(kChannel);
        channel->SetAttribute("id", entry.key().toUtf8().constData());
        channel->SetAttribute("right", entry.value().toUtf8().constData());
    }
}

} // namespace

void XMLRoleInfo::CreateDefault()
{
    CountedXmlFile::WriteDefault(CGlobalContext::GetInstance()->m_strRoleFilePath, kRoot, {kRoles});
}

QString XMLRoleInfo::GetRoleNameById(const QString& id)
{
    return RoleAttribute("id", id, "name");
}

QString XMLRoleInfo::GetRoleIdByName(const QString& name)
{
    return RoleAttribute("name", name, "id");
}

QString XMLRoleInfo::GetRoleRight(const QString& name)
{
    return RoleAttribute("name", name, "right");
}

QString XMLRoleInfo::GetRoleDesc(const QString& name)
{
    return RoleAttribute("name", name, "desc");
}

void XMLRoleInfo::GetRoleInfo(QMap<QString, QString>& rights, const QString& name)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return;
    const tinyxml2::XMLElement* role = file.Find(kRole, "name", name);
    for (const tinyxml2::XMLElement* entry = role ? role->FirstChildElement() : nullptr; entry;
         entry = entry->NextSiblingElement())
        rights.insert(AttributeText(entry, "id"), AttributeText(entry, "right"));
}

bool XMLRoleInfo::GetRoleList(QMap<QString, QString>& roles)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return false;
    for (const tinyxml2::XMLElement* role : file.WalkById(kRole))
        roles.insert(AttributeText(role, "id"), AttributeText(role, "name"));
    return true;
}

void XMLRoleInfo::AddRole(RoleInfo_t role)
{
    CountedXmlFile file = RoleFile();
    if (!file.LoadOrCreate({kRoles}))
        return;
    tinyxml2::XMLElement* element = file.Container(kRoles)->InsertNewChildElement(kRole);
    const int id = file.RaiseCounter({kRole}, 0) + 1;
    element->SetAttribute("id", id);
    element->SetAttribute("name", role.name.toUtf8().constData());
    element->SetAttribute("right", role.right.toUtf8().constData());
    element->SetAttribute("desc", role.desc.toUtf8().constData());
    WriteChannels(element, role.chnl);
    file.Save();
}

void XMLRoleInfo::ModifyRole(const QString& id, const QString& name, const QString& desc, const QString& right,
                             const QMap<QString, QString>& chnl)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return;
    if (tinyxml2::XMLElement* role = file.Find(kRole, "id", id)) {
        ReplaceAttribute(role, "name", name);
        ReplaceAttribute(role, "desc", desc);
        ReplaceAttribute(role, "right", right);
        XMLUserInfo::RestrictUsersOfRole(id, DecodeMenuRights(right, name));
        role->DeleteChildren();
        WriteChannels(role, chnl);
    }
    file.Save();
}

void XMLRoleInfo::DeleteRole(const QString& name)
{
    // Without this check the users whose role id is empty would go.
    const QString id = GetRoleIdByName(name);
    if (id.isEmpty())
        return;
    XMLUserInfo::DeleteUsersOfRole(id);
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return;
    if (tinyxml2::XMLElement* role = file.Find(kRole, "name", name)) {
        role->Parent()->DeleteChild(role);
        file.Save();
    }
}
