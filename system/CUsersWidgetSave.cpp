// The users page's Save and Cancel, and the deletion and moving of users and roles from the tree.
#include "CUsersWidget.h"

#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CUsertreewidget.h"
#include "LoginSession.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

// Names both the user and the role that deleteRoleOrUser() refuses to delete; slo_drop() also
// leaves the channel rights alone for the role of this name.
const QString kAdmin = QStringLiteral("admin");
constexpr int kPasswordMinChars = 8;

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// True only when exec() returns 1. Every other result counts as a no, and the callers then return
// before they change anything.
bool Ask(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.ShowCancel();
    return box.exec() == 1;
}

// The role id as the stores keep it: an unsigned decimal text, 0 when it is none.
int RoleIdNumber(const QString& roleName)
{
    // toUInt() clears ok for an empty text or one that is no number, so "12" gives 12 and "" gives
    // 0.
    bool ok = false;
    const uint id = XMLRoleInfo::GetRoleIdByName(roleName).toUInt(&ok);
    return ok ? static_cast<int>(id) : 0;
}

// The name takes part in the enciphering, so a text made for one name has to be made anew for
// another. A null string means that the encryption failed.
QString CipherOf(const QString& plain, const QString& name)
{
    QByteArray cipherText;
    if (!EncryptPassword(plain.toUtf8(), cipherText, name.toUtf8()))
        return QString();
    return QString::fromLatin1(cipherText);
}

} // namespace

// Blocks until the message is closed. It returns nothing, so a void handler can leave with "return
// Refuse(...)", and it does not switch the page, so a refused form stays open.
void CUsersWidget::Refuse(const QString& text)
{
    CInformation box(nullptr);
    box.SetText(text);
    box.exec();
}

// Ends an edit whose write succeeded: back to page 0, the left side usable again, and the tree
// brought in line with the stores.
void CUsersWidget::ReturnToInfo()
{
    stackedRight->setCurrentIndex(0);
    wndLeftContainer->setEnabled(true);
    RefreshTree();
}

// The first check that fails supplies the message. On success pwd receives the enciphered text, on
// failure it is left as it was. The name must be the one about to be saved, because the cipher
// depends on it. The last check counts UTF-8 bytes, not characters: eight "é" take 16 bytes.
bool CUsersWidget::CheckPassword(const QString& name, QString& pwd)
{
    const QString password = linePassword_2->text();
    const char* problem = nullptr;
    if (password.isEmpty())
        problem = LANG_KEY("User.Password should not be empty!");
    else if (password.size() < kPasswordMinChars)
        problem = LANG_KEY("User.Password should not be less than 8 characters!");
    // Longer passwords cannot be typed at login.
    else if (password.size() > kPasswordMaxChars)
        problem = LANG_KEY("User.Password should not be more than 32 characters!");
    else if (lineConfirm_2->text().isEmpty())
        problem = LANG_KEY("User.Please confirm password!");
    else if (lineConfirm_2->text() != password)
        problem = LANG_KEY("User.Password is noy same!");
    else if (passwordGrade < 2)
        problem = LANG_KEY("User.Please enter a min of two different types of character!");
    // The stored text would not decipher whole again.
    else if (password.toUtf8().size() + name.toUtf8().size() > kNamePasswordMaxBytes)
        problem = LANG_KEY("User.The name is too long!");
    if (problem) {
        Refuse(Tr(problem));
        return false;
    }
    pwd = CipherOf(password, name);
    return true;
}

// Any mode other than the two role modes and ADD_USER is saved as a change to an existing user.
void CUsersWidget::save()
{
    if (editMode == EDIT_ROLE || editMode == ADD_ROLE)
        SaveRole(editMode == ADD_ROLE);
    else
        SaveUser(editMode == ADD_USER);
}

// All checks come before the single write, so a refusal leaves the store untouched and the form
// open.
void CUsersWidget::SaveRole(bool adding)
{
    const QString name = lineName_2->text();
    // The name the record still has in the store. Finding it there is no duplicate while the role
    // keeps its name.
    const QString oldName = CurrentName();
    // An empty name would match any record in the store's lookup.
    if (!name.isEmpty() && !XMLRoleInfo::GetRoleIdByName(name).isEmpty() && (adding || name != oldName))
        return Refuse(Tr(LANG_KEY("User.Role name existed.")));
    if (name.isEmpty())
        return Refuse(Tr(LANG_KEY("User.Role name should not be empty!")));
    // An empty text stops the save before anything is written.
    const QString right = MenuRightsText();
    if (right.isEmpty())
        return Refuse(Tr(LANG_KEY("User.The name is too long!")));
    QMap<QString, QString> chnl;
    CollectChannelRights(chnl);
    bool written = false;
    if (adding) {
        RoleInfo_t role;
        role.name = name;
        role.desc = lineRemark_2->toPlainText();
        role.right = right;
        role.chnl = chnl;
        written = XMLRoleInfo::AddRole(role);
    } else {
        // The id is looked up by the old name, since the store does not know a new one yet.
        written = XMLRoleInfo::ModifyRole(XMLRoleInfo::GetRoleIdByName(oldName), name, lineRemark_2->toPlainText(),
                                          right, chnl);
    }
    if (!written)
        return Refuse(Tr(LANG_KEY("User.The change could not be written to the file.")));
    ReturnToInfo();
}

// Writes in one of three ways: a new user is added whole, a change that keeps both name and
// password goes through ModifyUser(), which takes no password, and any other change passes pwd to
// ModifyUserWithPassword().
void CUsersWidget::SaveUser(bool adding)
{
    const QString name = lineName_2->text();
    const QString oldName = CurrentName();
    if (!name.isEmpty() && XMLUserInfo::UserExists(name) && (adding || name != oldName))
        return Refuse(Tr(LANG_KEY("User.User name existed.")));
    if (name.isEmpty())
        return Refuse(Tr(LANG_KEY("User.User name should not be empty!")));

    QString pwd;
    // A new user has no stored password to keep, so adding always goes through CheckPassword().
    const bool keepPassword = !adding && passwordUntouched;
    if (keepPassword) {
        // The stored password is enciphered with the name: under a new name it is enciphered
        // again, so the account still logs in.
        pwd = XMLUserInfo::GetUserPassword(oldName);
        if (name != oldName) {
            QByteArray plain;
            if (DecryptPassword(pwd.toLatin1(), plain, oldName.toUtf8())) {
                // The same limit as in CheckPassword(). plain already holds UTF-8 bytes, so only
                // the name needs converting before the sizes are added.
                if (plain.size() + name.toUtf8().size() > kNamePasswordMaxBytes)
                    return Refuse(Tr(LANG_KEY("User.The name is too long!")));
                pwd = CipherOf(QString::fromUtf8(plain), name);
            }
        }
    } else if (!CheckPassword(name, pwd)) {
        return;
    }
    const QString right = MenuRightsText();
    if (right.isEmpty())
        return Refuse(Tr(LANG_KEY("User.The name is too long!")));
    QMap<QString, QString> chnl;
    CollectChannelRights(chnl);
    const int roleId = RoleIdNumber(comRole_2->currentText());
    const QString desc = lineRemark_2->toPlainText();

    bool written = false;
    if (adding) {
        UserInfo_t user;
        user.name = name;
        user.pwd = pwd;
        user.roleID = roleId;
        user.right = right;
        user.desc = desc;
        user.chnl = chnl;
        written = XMLUserInfo::AddUser(user);
    } else if (keepPassword && name == oldName) {
        written = XMLUserInfo::ModifyUser(XMLUserInfo::GetUserId(oldName), name, roleId, desc, right, chnl);
    } else {
        written =
            XMLUserInfo::ModifyUserWithPassword(XMLUserInfo::GetUserId(oldName), name, roleId, pwd, desc, right, chnl);
    }
    if (!written)
        return Refuse(Tr(LANG_KEY("User.The change could not be written to the file.")));
    ReturnToInfo();
}

// Without a yes the edit simply goes on. Otherwise the page switches as in ReturnToInfo(), but
// ends in Updatewidget() instead of RefreshTree().
void CUsersWidget::quit()
{
    if (!Ask(Tr(LANG_KEY("User.Exit without save?"))))
        return;
    stackedRight->setCurrentIndex(0);
    wndLeftContainer->setEnabled(true);
    Updatewidget();
}

// The protected records are refused before the question is asked, so a yes is always followed by
// an attempt to delete. Without a current name nothing happens.
void CUsersWidget::deleteRoleOrUser()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    const QString loggedIn = CGlobalContext::GetInstance()->currentUser;
    bool done = false;
    if (IsEditedItemUser()) {
        if (name == kAdmin)
            return Refuse(Tr(LANG_KEY("User.Admin user can not be deleted.")));
        if (name == loggedIn)
            return Refuse(Tr(LANG_KEY("User.The logged-in user can not be deleted.")));
        if (!Ask(Tr(LANG_KEY("User.Delete User ")) + name + QLatin1Char('?')))
            return;
        done = XMLUserInfo::DeleteUser(name);
    } else {
        if (name == kAdmin)
            return Refuse(Tr(LANG_KEY("User.Admin role can not be deleted.")));
        // Deleting a role takes its users along, so the role of the logged-in user is protected
        // like the user. The test for an empty name comes first, so that no lookup is made without
        // one.
        if (!loggedIn.isEmpty() && XMLUserInfo::GetUserRoleId(loggedIn) == XMLRoleInfo::GetRoleIdByName(name))
            return Refuse(Tr(LANG_KEY("User.The role of the logged-in user can not be deleted.")));
        if (!Ask(Tr(LANG_KEY("User.Delete")) + name + Tr(LANG_KEY("User.role and all users under this role?"))))
            return;
        done = XMLRoleInfo::DeleteRole(name);
    }
    if (!done)
        Refuse(Tr(LANG_KEY("User.The change could not be written to the file.")));
    // Runs after a failed deletion too.
    RefreshTree();
}

// Moves the item first, then works out the rights the user keeps and writes them under the new
// role.
void CUsersWidget::slo_drop(QTreeWidgetItem* userItem, QTreeWidgetItem* roleItem)
{
    // A user item has a parent and a role item has none. Any other pair, such as a user dropped on
    // a user, is ignored.
    if (!userItem || !roleItem || !userItem->parent() || roleItem->parent())
        return;
    // addChild() ignores an item that still has a parent, so the item has to be taken out first.
    userItem->parent()->removeChild(userItem);
    roleItem->addChild(userItem);

    const QString userName = userItem->text(0);
    const QString roleName = roleItem->text(0);
    UserInfo_t user;
    XMLUserInfo::GetUser(userName, user);
    // Each rights text is decoded with the name of its own record, and the result is encoded with
    // the user's name again. Only menu rights set in both masks remain: user 0b0110 and role
    // 0b0011 leave 0b0010.
    const int userMask = DecodeMenuRights(user.right, userName);
    const int roleMask = DecodeMenuRights(XMLRoleInfo::GetRoleRight(roleName), roleName);
    const QString right = EncodeMenuRights(userMask & roleMask, userName);
    if (roleName != kAdmin) {
        QMap<QString, QString> roleRights;
        XMLRoleInfo::GetRoleInfo(roleRights, roleName);
        IntersectChannelRights(roleRights, user.chnl);
    }
    // An empty rights text ends the condition early, so it is never written to the store.
    if (right.isEmpty() || !XMLUserInfo::ModifyUser(XMLUserInfo::GetUserId(userName), userName,
                                                    RoleIdNumber(roleName), user.desc, right, user.chnl)) {
        Refuse(Tr(LANG_KEY("User.The change could not be written to the file.")));
        // The tree shows again what the stores hold.
        RefreshTree();
    }
}
