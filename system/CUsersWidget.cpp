/*
 * Builds the users page, fills its tree from the role and user stores and shows the selected
 * record in the information pane. The tree's current item drives that pane: Updatewidget takes its
 * name, looks up the record, decodes the menu rights with that name and loads the channel trees.
 * SelectRightsTab keeps the tabs of both panes in step. In the other direction, MenuRightsText and
 * CollectChannelRights turn the edit pane's boxes and trees back into rights in their stored form.
 */
#include "CUsersWidget.h"
#include "WheelNeedsFocus.h"

#include "CEditDelegate.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "CUserDeviceTree.h"
#include "CUsertreewidget.h"
#include "FlowLayout.h"
#include "GuiThread.h"
#include "PasswordRules.h"
#include "SkinStyleSheet.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kFiveBlanks = QStringLiteral("     ");

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// The position in this table is the rights kind. Tab, tree and stacked page of one kind share the
// index 0 to 4, so a new order here must be matched in the form's name tables.
const char* const kTabKeys[CUsersWidget::kRightsKinds] = {LANG_KEY("User.Preview"), LANG_KEY("User.Playback"),
                                                          LANG_KEY("User.Backup"), LANG_KEY("User.PTZ"),
                                                          LANG_KEY("User.E_focus")};

} // namespace

// The form comes first because later steps use its widgets. The rights maps and flow layouts must
// exist before RefreshTree, which ends by filling the information pane through Updatewidget. The
// form's own signals are connected after that, so the first filling runs without their slots.
CUsersWidget::CUsersWidget(QWidget* parent)
    : QWidget(parent)
{
    ASSERT_GUI_THREAD();
    BuildForm();
    // This single pair goes to LoadRights in place of a stored channel list, for the admin record
    // and where a role or user may be given any channel.
    allRightsMap.insert(kAdmin, kAdmin);
    newRecordMap.insert(QStringLiteral("add"), QStringLiteral("add"));

    infoRightsLayout = new FlowLayout(wndRight_1, -1, -1, -1);
    editRightsLayout = new FlowLayout(wndRight_2, -1, -1, -1);
    for (FlowLayout* flow : {infoRightsLayout, editRightsLayout})
        flow->setContentsMargins(0, 0, 0, 0);

    const CGlobalContext* context = CGlobalContext::GetInstance();
    setStyleSheet(ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/usersheet.qss"), context->m_strSkinPath));

    // The partial state is needed for when some of the rights' boxes are checked and others are
    // not; stateCheckAll sets it.
    checkRightAll_2->setTristate(true);
    QValidator* validator = MakePasswordValidator(this);
    linePassword_2->setValidator(validator);
    lineConfirm_2->setValidator(validator);
    SetTexts();

    userstree->setHeaderHidden(true);
    userstree->setMouseTracking(true);
    // One delegate for the page's life: each rebuild of the tree keeps it and its connections.
    treeDelegate = new CEditDelegate(userstree);
    userstree->setItemDelegateForColumn(0, treeDelegate);
    connect(treeDelegate, &CEditDelegate::edit, this, &CUsersWidget::Updatewidgetedit);
    connect(treeDelegate, &CEditDelegate::click, this, &CUsersWidget::Updatewidget);

    RefreshTree();
    lineSearch->SetTreeWidget(userstree);
    // Kinds 2 to 4 lose only their tab buttons. Their trees are still built and loaded, and
    // CollectChannelRights still reads them.
    for (int kind = 2; kind < kRightsKinds; ++kind) {
        infoTabs[kind]->hide();
        editTabs[kind]->hide();
    }
    ConnectSignals();
    WheelNeedsFocus(this);
}

CUsersWidget::~CUsersWidget() = default;

void CUsersWidget::SetTexts()
{
    setWindowTitle(QStringLiteral("CUser"));
    CInitLanguage::GetInstance()->TranslateWindowTitle(this);
    labTitle->setText(QStringLiteral("    ") + Tr(LANG_KEY("User.User And Rule")));
    labTitle_2->setText(kFiveBlanks + Tr(LANG_KEY("User.Rule Info")));
    btnAddRole->setToolTip(Tr(LANG_KEY("User.Add Rule")));
    btnAddUser->setToolTip(Tr(LANG_KEY("User.Add User")));
    btnDel->setToolTip(Tr(LANG_KEY("User.Delete Curren User or Rule")));
    labRole_1->setText(Tr(LANG_KEY("User.Role:")));
    labRole_2->setText(Tr(LANG_KEY("User.Role:")));
    labRemake_1->setText(Tr(LANG_KEY("User.Remake:")));
    labRemark_2->setText(Tr(LANG_KEY("User.Remake:")));
    labMenuRight_1->setText(Tr(LANG_KEY("User.Menu Rights:")));
    labMenuRight_2->setText(Tr(LANG_KEY("User.MenuRights:")));
    labChannel_1->setText(Tr(LANG_KEY("User.Channel Rights:")));
    labChannel_2->setText(Tr(LANG_KEY("User.Channel Rights:")));
    for (int kind = 0; kind < kRightsKinds; ++kind) {
        infoTabs[kind]->setText(Tr(kTabKeys[kind]));
        editTabs[kind]->setText(Tr(kTabKeys[kind]));
    }
    labPassword_2->setText(Tr(LANG_KEY("User.Password:")));
    labConfirm_2->setText(Tr(LANG_KEY("User.Confirm:")));
    checkRightAll_2->setText(Tr(LANG_KEY("User.Check All")));
    btnSave->setText(Tr(LANG_KEY("User.Save")));
    btnCancel->setText(Tr(LANG_KEY("User.Cancel")));
}

// Only the first password field feeds the strength meter, while focus on either one calls
// clearPassword. The tab buttons of both panes share btnclick, which tells them apart by sender.
void CUsersWidget::ConnectSignals()
{
    connect(checkRightAll_2, &QCheckBox::stateChanged, this, &CUsersWidget::onStateChanged);
    connect(linePassword_2, &QLineEdit::textChanged, this, &CUsersWidget::GradeChanged);
    connect(linePassword_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(lineConfirm_2, &CPasswordlineEdit::sig_focusIn, this, &CUsersWidget::clearPassword);
    connect(btnAddRole, &QPushButton::clicked, this, &CUsersWidget::addRole);
    connect(btnAddUser, &QPushButton::clicked, this, &CUsersWidget::addUser);
    connect(btnDel, &QPushButton::clicked, this, &CUsersWidget::deleteRoleOrUser);
    connect(btnCancel, &QPushButton::clicked, this, &CUsersWidget::quit);
    connect(btnSave, &QPushButton::clicked, this, &CUsersWidget::save);
    for (int kind = 0; kind < kRightsKinds; ++kind) {
        connect(infoTabs[kind], &QPushButton::clicked, this, &CUsersWidget::btnclick);
        connect(editTabs[kind], &QPushButton::clicked, this, &CUsersWidget::btnclick);
    }
    connect(userstree, &CUsertreewidget::sig_drop, this, &CUsersWidget::slo_drop);
    connect(comRole_2, &QComboBox::currentIndexChanged, this, &CUsersWidget::Updatelistcheck);
}

// clear() deletes the items, so no item pointer may be kept across a call. Users become children
// of their role's item, and that depth is what later tells a user from a role. Without any role
// there is no current item, and the closing Updatewidget then blanks the information pane.
void CUsersWidget::RefreshTree()
{
    ASSERT_GUI_THREAD();
    userstree->clear();
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const int slice = context->m_nStyle == 1 ? 0 : 2;
    const QIcon roleIcon(context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/User/TreeRole.png"), 3, slice));
    const QIcon userIcon(context->GetHSlicePixmap(context->m_strSkinPath + QStringLiteral("/User/TreeUser.png"), 3, slice));
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;

    // Both lists are keyed by the id's text, so they come in string order of the ids.
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);
    QList<QTreeWidgetItem*> roleItems;
    for (auto role = roles.cbegin(); role != roles.cend(); ++role) {
        auto* roleItem = new QTreeWidgetItem;
        roleItem->setText(0, role.value());
        roleItem->setToolTip(0, role.value());
        roleItem->setIcon(0, roleIcon);
        roleItem->setFlags(flags);
        QMap<QString, QString> users;
        XMLUserInfo::GetUserList(users, role.key());
        for (const QString& user : users) {
            auto* userItem = new QTreeWidgetItem(roleItem);
            userItem->setText(0, user);
            userItem->setToolTip(0, user);
            userItem->setIcon(0, userIcon);
            userItem->setFlags(flags);
        }
        roleItems.append(roleItem);
    }
    userstree->addTopLevelItems(roleItems);
    if (!roleItems.isEmpty())
        userstree->setCurrentItem(roleItems.first());
    userstree->expandAll();
    Updatewidget();
}

// Returns to the information page and its first tab and reads the record afresh from the stores.
// With no current item the role branch runs with empty texts, so the pane doesn't keep the last
// record.
void CUsersWidget::Updatewidget()
{
    SelectRightsTab(0);
    stackedRight->setCurrentIndex(0);
    const QTreeWidgetItem* item = userstree->currentItem();
    const QString name = item ? item->text(0) : QString();
    const bool isUser = item && item->parent();
    QString rightText;
    QMap<QString, QString> channels;
    if (isUser) {
        labTitle_2->setText(kFiveBlanks + Tr(LANG_KEY("User.User Info")));
        labName_1->setText(Tr(LANG_KEY("User.User Name:")));
        labRole_1->show();
        lineRole_1->show();
        UserInfo_t user;
        XMLUserInfo::GetUser(name, user);
        lineRole_1->setText(XMLRoleInfo::GetRoleNameById(QString::number(user.roleID)));
        lineRemark_1->setText(user.desc);
        rightText = user.right;
        channels = user.chnl;
    } else {
        labTitle_2->setText(kFiveBlanks + Tr(LANG_KEY("User.Rule Info")));
        labName_1->setText(Tr(LANG_KEY("User.Rule Name:")));
        labRole_1->hide();
        lineRole_1->hide();
        lineRemark_1->setText(item ? XMLRoleInfo::GetRoleDesc(name) : QString());
        if (item) {
            rightText = XMLRoleInfo::GetRoleRight(name);
            XMLRoleInfo::GetRoleInfo(channels, name);
        }
    }
    linename_1->setText(name);

    // The rights text is enciphered with the record's own name, so it has to be decoded with the
    // name it was stored under.
    const int mask = DecodeMenuRights(rightText, name);
    while (!menuRightLabels.isEmpty())
        delete menuRightLabels.takeLast();
    for (const MenuRight& right : kMenuRights) {
        // An admin-only right is listed here for whoever holds it, unlike in the edit pane. A mask
        // of 5 gives labels for the rights of bits 1 and 4, unless they are never offered.
        if (right.offer != MenuRight::NeverOffered && (mask & right.bit) != 0)
            menuRightLabels.append(new QLabel(Tr(right.key), wndRight_1));
    }
    infoRightsLayout->AddFixedSizeWidgets({menuRightLabels.begin(), menuRightLabels.end()}, kRightItemSize);

    // The same map serves as the allowed and the checked set, and the 0 asks for trees that can't
    // be edited.
    const QMap<QString, QString>& shown = name == kAdmin ? allRightsMap : channels;
    for (int kind = 0; kind < kRightsKinds; ++kind)
        infoTrees[kind]->LoadRights(kind, 0, shown, shown);
}

// All tabs first go back to the resting style, so at most one per pane is highlighted. An index
// such as -1 stops after that, and the channel stacks keep their current page.
void CUsersWidget::SelectRightsTab(int index)
{
    const bool dark = CGlobalContext::GetInstance()->m_nStyle == 1;
    const QString selectedBack = dark ? QStringLiteral("2A2E33") : QStringLiteral("c4cbd5");
    const QString text = dark ? QStringLiteral("b1b1b1") : QStringLiteral("787878");
    const QString selectedText = dark ? QStringLiteral("ffffff") : QStringLiteral("000000");
    const QString rest = QStringLiteral("QPushButton{background-color: transparent;color:#%1;}").arg(text);
    for (int kind = 0; kind < kRightsKinds; ++kind) {
        infoTabs[kind]->setStyleSheet(rest);
        editTabs[kind]->setStyleSheet(rest);
    }
    if (index < 0 || index >= kRightsKinds)
        return;
    const QString selected =
        QStringLiteral("QPushButton{background-color: #%1;color:#%2;}").arg(selectedBack, selectedText);
    infoTabs[index]->setStyleSheet(selected);
    editTabs[index]->setStyleSheet(selected);
    stackedChannel_1->setCurrentIndex(index);
    stackedChannel_2->setCurrentIndex(index);
}

// sender() is set only while a signal is being delivered, so a direct call finds no match and
// changes nothing.
void CUsersWidget::btnclick()
{
    for (int kind = 0; kind < kRightsKinds; ++kind) {
        if (sender() == infoTabs[kind] || sender() == editTabs[kind]) {
            SelectRightsTab(kind);
            return;
        }
    }
}

// The text is the only link from a box back to its right, so the box must have been labelled in
// the language in use now. An unknown label leaves the mask as it is.
void CUsersWidget::AddMenuRightBit(int& mask, const QString& label)
{
    for (const MenuRight& right : kMenuRights) {
        if (Tr(right.key) == label)
            mask |= right.bit;
    }
}

// The mask is built from the boxes alone, so a right without a box is not in the result; checked
// boxes for bits 1 and 4 give 5. The name comes from the field and not from the tree, because the
// text must later decode under the name being saved.
QString CUsersWidget::MenuRightsText() const
{
    int mask = 0;
    for (const QCheckBox* box : menuRightChecks) {
        if (box->isChecked())
            AddMenuRightBit(mask, box->text());
    }
    return EncodeMenuRights(mask, lineName_2->text());
}

// Kind 0 is collected straight into out. Each later kind fills a fresh map that is then merged, so
// a channel checked in two trees keeps the bits of both.
void CUsersWidget::CollectChannelRights(QMap<QString, QString>& out) const
{
    editTrees[0]->CollectRights(out);
    for (int kind = 1; kind < kRightsKinds; ++kind) {
        QMap<QString, QString> rights;
        editTrees[kind]->CollectRights(rights);
        MergeChannelRights(out, rights);
    }
}
