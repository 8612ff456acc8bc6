// The users page's edit pane: its four modes, the offered rights, the role choice and the
// password fields with their strength meter.
#include "CUsersWidget.h"

#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CUserDeviceTree.h"
#include "CUsertreewidget.h"
#include "FlowLayout.h"
#include "PasswordRules.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kFiveBlanks = QStringLiteral("     ");
// Stands in the password fields for the stored password, which is never put there.
const QString kPasswordPlaceholder = QStringLiteral("********");

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

QString RoleOfUser(const QString& userName)
{
    return XMLRoleInfo::GetRoleNameById(XMLUserInfo::GetUserRoleId(userName));
}

// The role's name is both the lookup key and the cipher key, so the stored text decodes only under
// the name it was saved with.
int RoleMask(const QString& roleName)
{
    return DecodeMenuRights(XMLRoleInfo::GetRoleRight(roleName), roleName);
}

} // namespace

bool CUsersWidget::IsEditedItemUser() const
{
    const QTreeWidgetItem* item = userstree->currentItem();
    return item && item->parent();
}

// Gives the name as the tree holds it, which can differ from the one typed in lineName_2 while a
// record is being renamed.
QString CUsersWidget::CurrentName() const
{
    const QTreeWidgetItem* item = userstree->currentItem();
    return item ? item->text(0) : QString();
}

// Page 1 is the edit pane. The left column is disabled so that the user can't move the tree's
// current item, which Updatelistcheck reads again whenever another role is chosen.
void CUsersWidget::OpenEditPane(const char* titleKey, const char* captionKey)
{
    stackedRight->setCurrentIndex(1);
    wndLeftContainer->setEnabled(false);
    labTitle_2->setText(kFiveBlanks + Tr(titleKey));
    labName_2->setText(Tr(captionKey));
}

void CUsersWidget::ShowUserWidgets(bool show)
{
    for (QWidget* widget : std::initializer_list<QWidget*>{labRole_2, comRole_2, labPassword_2, linePassword_2,
                                                           labGrade1_2, labGrade2_2, labGrade3_2, labConfirm_2,
                                                           lineConfirm_2})
        widget->setVisible(show);
}

// A right gets a box when it is offered at all, its bit is in offeredMask and, if it is
// admin-only, withUserRight is set. With checkAll the checkedMask has no effect. For freely
// offered rights of bits 1, 2 and 4, offeredMask 3 and checkedMask 6 give boxes for 1 and 2, with
// only 2 checked.
void CUsersWidget::ReplaceMenuRightChecks(int offeredMask, bool withUserRight, bool checkAll, int checkedMask)
{
    while (!menuRightChecks.isEmpty())
        delete menuRightChecks.takeLast();
    for (const MenuRight& right : kMenuRights) {
        if (right.offer == MenuRight::NeverOffered || (right.offer == MenuRight::AdminOnly && !withUserRight) ||
            (offeredMask & right.bit) == 0)
            continue;
        auto* box = new QCheckBox(Tr(right.key), wndRight_2);
        box->setChecked(checkAll || (checkedMask & right.bit) != 0);
        // clicked comes from the user and not from setChecked, so CheckAllMenuRights doesn't run
        // stateCheckAll after each single box, while the count is still partial.
        connect(box, &QCheckBox::clicked, this, &CUsersWidget::stateCheckAll);
        menuRightChecks.append(box);
    }
    editRightsLayout->AddFixedSizeWidgets({menuRightChecks.begin(), menuRightChecks.end()}, kRightItemSize);
    stateCheckAll();
}

void CUsersWidget::LoadEditTrees(int editable, const QMap<QString, QString>& allowed,
                                 const QMap<QString, QString>& checked)
{
    for (int kind = 0; kind < kRightsKinds; ++kind)
        editTrees[kind]->LoadRights(kind, editable, allowed, checked);
}

// editMode must be set before the call, because the closing Updatelistcheck chooses the boxes by
// it.
void CUsersWidget::FillRoleChoice(const QString& preselected)
{
    {
        // The explicit call below settles the pane once the list is whole.
        const QSignalBlocker blocker(comRole_2);
        comRole_2->clear();
        QPixmap spacer(1, 24);
        spacer.fill(Qt::transparent);
        const QIcon icon(spacer);
        comRole_2->setIconSize(QSize(1, 24));
        QMap<QString, QString> roles;
        XMLRoleInfo::GetRoleList(roles);
        // Inserting at 0 reverses the map's order: roles with the ids 1, 2 and 3 appear as 3, 2,
        // 1.
        for (const QString& role : roles)
            comRole_2->insertItem(0, icon, role);
        // findText gives -1 for a role that isn't in the list, which qMax turns into the first
        // entry.
        comRole_2->setCurrentIndex(qMax(0, comRole_2->findText(preselected)));
    }
    Updatelistcheck(0);
}

void CUsersWidget::addRole()
{
    editMode = ADD_ROLE;
    OpenEditPane(LANG_KEY("User.Rule Add"), LANG_KEY("User.Rule Name:"));
    ShowUserWidgets(false);
    lineName_2->clear();
    lineRemark_2->clear();
    // A new role starts with its offered rights checked; the admin-only ones get no box.
    ReplaceMenuRightChecks(ALL_MENU_RIGHTS, false, true, 0);
    lineName_2->setEnabled(true);
    lineRemark_2->setEnabled(true);
    wndRight_2->setEnabled(true);
    LoadEditTrees(1, allRightsMap, newRecordMap);
}

void CUsersWidget::addUser()
{
    // Clearing a password field that is already empty emits no textChanged, so the meter and the
    // grade are reset by hand.
    for (QLabel* bar : {labGrade1_2, labGrade2_2, labGrade3_2})
        bar->setStyleSheet(QStringLiteral("background-color:transparent;"));
    editMode = ADD_USER;
    passwordGrade = 0;
    OpenEditPane(LANG_KEY("User.User Add"), LANG_KEY("User.User Name:"));
    ShowUserWidgets(true);
    // The new user starts in the selected role or, if a user is selected, in that user's role.
    const QString role = IsEditedItemUser() ? RoleOfUser(CurrentName()) : CurrentName();
    lineName_2->clear();
    lineRemark_2->clear();
    linePassword_2->clear();
    lineConfirm_2->clear();
    FillRoleChoice(role);
    for (QWidget* widget : std::initializer_list<QWidget*>{lineName_2, lineRemark_2, wndRight_2, comRole_2})
        widget->setEnabled(true);
}

void CUsersWidget::Updatewidgetedit()
{
    const QString name = CurrentName();
    if (name.isEmpty())
        return;
    if (IsEditedItemUser()) {
        editMode = EDIT_USER;
        OpenEditPane(LANG_KEY("User.User Edit"), LANG_KEY("User.User Name:"));
        ShowUserWidgets(true);
        // Set before the placeholder goes in, so that GradeChanged doesn't grade the eight
        // asterisks.
        passwordUntouched = true;
        UserInfo_t user;
        XMLUserInfo::GetUser(name, user);
        const QString role = XMLRoleInfo::GetRoleNameById(QString::number(user.roleID));
        lineName_2->setText(name);
        lineRemark_2->setPlainText(user.desc);
        linePassword_2->setText(kPasswordPlaceholder);
        lineConfirm_2->setText(kPasswordPlaceholder);
        // Must run before the trees are loaded below: its Updatelistcheck fills them from
        // newRecordMap, which the user's own channels then replace.
        FillRoleChoice(role);
        const bool editable = name != kAdmin;
        for (QWidget* widget :
             std::initializer_list<QWidget*>{lineName_2, lineRemark_2, wndRight_2, comRole_2, checkRightAll_2})
            widget->setEnabled(editable);
        if (!editable) {
            LoadEditTrees(0, allRightsMap, allRightsMap);
        } else if (role == kAdmin) {
            LoadEditTrees(1, allRightsMap, user.chnl);
        } else {
            // A user's trees are bounded by the channels of the role, while a role, further down,
            // may be given any channel.
            QMap<QString, QString> roleRights;
            XMLRoleInfo::GetRoleInfo(roleRights, role);
            LoadEditTrees(1, roleRights, user.chnl);
        }
        return;
    }

    editMode = EDIT_ROLE;
    OpenEditPane(LANG_KEY("User.Rule Edit"), LANG_KEY("User.Rule Name:"));
    ShowUserWidgets(false);
    lineName_2->setText(name);
    lineRemark_2->setPlainText(XMLRoleInfo::GetRoleDesc(name));
    const bool isAdmin = name == kAdmin;
    ReplaceMenuRightChecks(ALL_MENU_RIGHTS, isAdmin, false, RoleMask(name));
    for (QWidget* widget : std::initializer_list<QWidget*>{lineName_2, lineRemark_2, wndRight_2, checkRightAll_2})
        widget->setEnabled(!isAdmin);
    if (isAdmin) {
        LoadEditTrees(0, allRightsMap, allRightsMap);
    } else {
        QMap<QString, QString> roleRights;
        XMLRoleInfo::GetRoleInfo(roleRights, name);
        LoadEditTrees(1, allRightsMap, roleRights);
    }
}

// A new user starts with the offered rights of the role checked, an existing one with the stored
// rights as far as the role has them. Role mask 3 and user mask 6 give boxes for bits 1 and 2,
// with only 2 checked. The trees start from newRecordMap either way. The index is ignored, since
// the role is read from the combo box.
void CUsersWidget::Updatelistcheck(int /*index*/)
{
    const QString role = comRole_2->currentText();
    const int roleMask = RoleMask(role);
    const bool isAdminRole = role == kAdmin;
    if (editMode == ADD_USER) {
        ReplaceMenuRightChecks(roleMask, isAdminRole, true, 0);
    } else if (editMode == EDIT_USER) {
        const QString user = CurrentName();
        ReplaceMenuRightChecks(roleMask, isAdminRole, false,
                               DecodeMenuRights(XMLUserInfo::GetUserRight(user), user));
    } else {
        ReplaceMenuRightChecks(0, false, false, 0);
    }
    if (isAdminRole) {
        LoadEditTrees(1, allRightsMap, newRecordMap);
    } else {
        QMap<QString, QString> roleRights;
        XMLRoleInfo::GetRoleInfo(roleRights, role);
        LoadEditTrees(1, roleRights, newRecordMap);
    }
}

// The zero test comes first, so an empty list counts as unchecked and not as all checked. With 2
// of 5 boxes checked the state is partial.
void CUsersWidget::stateCheckAll()
{
    int checked = 0;
    for (const QCheckBox* box : menuRightChecks)
        checked += box->isChecked() ? 1 : 0;
    Qt::CheckState state = Qt::PartiallyChecked;
    if (checked == 0)
        state = Qt::Unchecked;
    else if (checked == menuRightChecks.size())
        state = Qt::Checked;
    checkRightAll_2->setCheckState(state);
}

// The partial state changes no box, since stateCheckAll sets it when the boxes differ. When that
// method sets one of the other two states, the boxes already agree with it, so the calls here
// alter nothing and the exchange ends.
void CUsersWidget::onStateChanged(int state)
{
    if (state == Qt::Checked)
        CheckAllMenuRights();
    else if (state == Qt::Unchecked)
        UncheckAllMenuRights();
}

void CUsersWidget::CheckAllMenuRights()
{
    for (QCheckBox* box : menuRightChecks)
        box->setChecked(true);
}

void CUsersWidget::UncheckAllMenuRights()
{
    for (QCheckBox* box : menuRightChecks)
        box->setChecked(false);
}

void CUsersWidget::GradeChanged(QString text)
{
    if (passwordUntouched)
        return;
    passwordGrade = PasswordGrade(text);
    ShowGrade();
}

void CUsersWidget::ShowGrade()
{
    QLabel* const bars[3] = {labGrade1_2, labGrade2_2, labGrade3_2};
    ShowPasswordGradeBars(bars, passwordGrade);
}

// Focus on either field empties both, once for each user opened for editing. The flag falls last,
// so the textChanged from these clears is still ignored by GradeChanged. After that, typed text
// survives further changes of focus.
void CUsersWidget::clearPassword()
{
    if (!passwordUntouched)
        return;
    linePassword_2->clear();
    lineConfirm_2->clear();
    passwordUntouched = false;
}
