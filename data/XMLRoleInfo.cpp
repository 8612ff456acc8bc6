/*
 * Answers questions about roles and edits them, opening the role file anew in each operation. The
 * single-value lookups share one helper that finds a role by one attribute and returns another.
 * Edits work on the document in memory and reach the disk only with the closing Save. Changing or
 * deleting a role also reaches into the user file through XMLUserInfo, and that step must succeed
 * before the role file is saved.
 */
#include "XMLRoleInfo.h"

#include "CGlobalContext.h"
#include "ChannelRightsXml.h"
#include "CountedXmlFile.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

namespace {

const char* const kRoles = "Roles";
const char* const kRole = "Role";
const CountedXmlLayout kLayout{"RoleInfo", {kRoles}, {kRole}, CountedXmlLayout::LastIdGiven};

CountedXmlFile RoleFile()
{
    return CountedXmlFile(CGlobalContext::GetInstance()->m_strRoleFilePath, kLayout);
}

QString RoleAttribute(const char* key, const QString& value, const char* attribute)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return QString();
    return AttributeText(file.Find(kRole, key, value), attribute);
}

} // namespace

void XMLRoleInfo::CreateDefault()
{
    CountedXmlFile::WriteDefault(CGlobalContext::GetInstance()->m_strRoleFilePath, kLayout);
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
    ReadChannelRights(file.Find(kRole, "name", name), rights);
}

// Adds to the map without clearing it; a role whose id is already a key replaces that entry.
bool XMLRoleInfo::GetRoleList(QMap<QString, QString>& roles)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return false;
    for (const tinyxml2::XMLElement* role : file.WalkById(kRole))
        roles.insert(AttributeText(role, "id"), AttributeText(role, "name"));
    return true;
}

bool XMLRoleInfo::AddRole(RoleInfo_t role)
{
    CountedXmlFile file = RoleFile();
    if (!file.LoadOrCreate())
        return false;
    tinyxml2::XMLElement* element = file.AppendRecord(kRoles, kRole);
    element->SetAttribute("name", role.name.toUtf8().constData());
    element->SetAttribute("right", role.right.toUtf8().constData());
    element->SetAttribute("desc", role.desc.toUtf8().constData());
    WriteChannelRights(element, role.chnl);
    return file.Save();
}

bool XMLRoleInfo::ModifyRole(const QString& id, const QString& name, const QString& desc, const QString& right,
                             const QMap<QString, QString>& chnl)
{
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return false;
    // Looked up before the users are touched, so an unknown id changes neither file.
    tinyxml2::XMLElement* role = file.Find(kRole, "id", id);
    if (!role)
        return false;
    ReplaceAttribute(role, "name", name);
    ReplaceAttribute(role, "desc", desc);
    ReplaceAttribute(role, "right", right);
    // The mask is decoded with the new name, so the caller must have encoded the right text for
    // that name. On failure the changes above are dropped with the unsaved document.
    if (!XMLUserInfo::RestrictUsersOfRole(id, DecodeMenuRights(right, name)))
        return false;
    // The channel entries are replaced as a whole: a channel that chnl does not contain loses its
    // entry.
    role->DeleteChildren();
    WriteChannelRights(role, chnl);
    return file.Save();
}

bool XMLRoleInfo::DeleteRole(const QString& name)
{
    // Without this check the users whose role id is empty would go.
    const QString id = GetRoleIdByName(name);
    if (id.isEmpty())
        return false;
    // Users refer to the role by id, so they go while the role still exists. If this fails, the
    // role stays and the call can be repeated.
    if (!XMLUserInfo::DeleteUsersOfRole(id))
        return false;
    CountedXmlFile file = RoleFile();
    if (!file.Load())
        return false;
    tinyxml2::XMLElement* role = file.Find(kRole, "name", name);
    if (!role)
        return false;
    // Deleting the element through its parent also frees it, so role must not be used afterwards.
    role->Parent()->DeleteChild(role);
    return file.Save();
}

int XMLRoleInfo::HighestDeviceId()
{
    CountedXmlFile file = RoleFile();
    return file.Load() ? HighestChannelRightsDeviceId(file) : 0;
}
