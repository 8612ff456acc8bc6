// The users page: the information pane of a role and of a user, the edit pane adding a user with
// the strength meter lit, and the edit pane of the role "admin".
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "DeviceRef.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QLineEdit>

namespace {

// The name also marks a finished staging, since StageAccounts() looks this role up to decide
// whether it has already run.
const QString kOperators = QStringLiteral("Operators");

void AddRole(const QString& name, int mask, const QString& desc, const QMap<QString, QString>& chnl)
{
    RoleInfo_t role;
    role.name = name;
    // The rights are encoded together with the role's name, so the name passed here must be the
    // one stored in role.name.
    role.right = EncodeMenuRights(mask, name);
    role.desc = desc;
    role.chnl = chnl;
    XMLRoleInfo::AddRole(role);
}

void AddUser(const QString& name, int mask, const QString& desc, const QMap<QString, QString>& chnl)
{
    UserInfo_t user;
    user.name = name;
    QByteArray pwd;
    // The user's name goes into the encryption as well, so a password encrypted for one name must
    // not be copied to a user of another.
    EncryptPassword(QByteArrayLiteral("night.Owl7"), pwd, name.toUtf8());
    user.pwd = QString::fromLatin1(pwd);
    // The Operators role has to exist before a user is added: an empty id would turn into 0 here
    // without any error.
    user.roleID = XMLRoleInfo::GetRoleIdByName(kOperators).toInt();
    user.right = EncodeMenuRights(mask, name);
    user.desc = desc;
    user.chnl = chnl;
    XMLUserInfo::AddUser(user);
}

// The role "admin" with the gallery's administrator, and operators with rights on the first
// demo device; made once per run.
void StageAccounts()
{
    // Each page of this group calls in here, so the second and later calls in a process must not
    // add the accounts again.
    if (!XMLRoleInfo::GetRoleIdByName(kOperators).isEmpty())
        return;
    AddRole(QStringLiteral("admin"), ALL_MENU_RIGHTS, QStringLiteral("admin role"), {});
    const QString admin = QStringLiteral("admin");
    // The administrator is changed rather than added: it keeps its name and its present rights and
    // is tied to the role made just above, whose id can only be looked up after AddRole().
    XMLUserInfo::ModifyUser(XMLUserInfo::GetUserId(admin), admin, XMLRoleInfo::GetRoleIdByName(admin).toInt(),
                            QStringLiteral("admin user"), XMLUserInfo::GetUserRight(admin), {});
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef first(store->GetFirstDevice());
    // With no device in the store the rights are still built, on the id "1".
    const QString device = first ? QString::number(first->ID) : QStringLiteral("1");
    // A key is the device id, a colon and the channel, so a first device with id 7 gives "7:0",
    // "7:1" and "7:2".
    const QMap<QString, QString> channels{{device + ":0", "3"}, {device + ":1", "1"}, {device + ":2", "1"}};
    AddRole(kOperators, 0x8000 | 0x4000 | 0x0100 | 0x0001, QStringLiteral("Day and night shifts"), channels);
    // Both users hold a part of the role's mask and channels: op1 has 0xC000 out of the role's
    // 0xC101 and two of its three channels.
    AddUser(QStringLiteral("op1"), 0x8000 | 0x4000, QStringLiteral("Night shift, gate house"),
            {{device + ":0", "3"}, {device + ":1", "1"}});
    AddUser(QStringLiteral("op2"), 0x8000, QStringLiteral("Day shift"), {{device + ":0", "1"}});
}

// Builds the page once the accounts are staged, so that they are there when its tree is first
// filled, and selects the first row whose whole text is the given name, at any depth. "admin"
// names both a role and a user, so there the order of the matches decides. Without a match the
// page keeps its own selection.
CUsersWidget* Page(const QString& current)
{
    StageAccounts();
    auto* page = new CUsersWidget;
    const auto found = page->UsersTree()->findItems(current, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        page->UsersTree()->setCurrentItem(found.first());
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("users_role_info", QSize(965, 662), false, [](PageGalleryHost&) -> QWidget* {
    CUsersWidget* page = Page(kOperators);
    page->Updatewidget();
    return page;
});
REGISTER_GALLERY_PAGE("users_user_info", QSize(965, 662), false, [](PageGalleryHost&) -> QWidget* {
    CUsersWidget* page = Page(QStringLiteral("op1"));
    page->Updatewidget();
    return page;
});
REGISTER_GALLERY_PAGE("users_add_user", QSize(965, 662), false, [](PageGalleryHost&) -> QWidget* {
    CUsersWidget* page = Page(kOperators);
    page->addUser();
    // The fields are filled after addUser(), so that nothing it does to the pane can wipe the
    // text. They are found by object name, which must stay in step with the widget's form.
    page->findChild<QLineEdit*>(QStringLiteral("lineName_2"))->setText(QStringLiteral("op3"));
    for (const char* field : {"linePassword_2", "lineConfirm_2"})
        page->findChild<QLineEdit*>(QLatin1String(field))->setText(QStringLiteral("Gate.House7"));
    return page;
});
REGISTER_GALLERY_PAGE("users_edit_admin_role", QSize(965, 662), false, [](PageGalleryHost&) -> QWidget* {
    CUsersWidget* page = Page(QStringLiteral("admin"));
    page->Updatewidgetedit();
    return page;
});
