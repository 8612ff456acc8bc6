// The users page over real role and user files: the tree and information pane, the edit pane's
// modes, saving with its refusals, deleting and moving users between roles.
#include "CUserDeviceTree.h"
#include "CUsersWidget.h"
#include "CUsertreewidget.h"
#include "FileSizeLimit.h"
#include "ModalAnswer.h"
#include "PasswordCipher.h"
#include "TreeItemRoles.h"
#include "UserRights.h"
#include "UserStoreFixture.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>


using RightsMap = QMap<QString, QString>;

// Each test fills the stores first and builds the page afterwards, since the page takes its tree
// from them. Where a test changes the stores behind the page's back, it has to call RefreshTree.
// Widgets are reached by object name: those ending in _1 belong to the information pane, those in
// _2 to the edit pane.
class tst_UsersPage : public QObject
{
    Q_OBJECT
private slots:
    void treeListsRolesInStringOrder();
    void infoPane_data();
    void infoPane();
    void tabsSwitchBothPanes_data();
    void tabsSwitchBothPanes();
    void editModes_data();
    void editModes();
    void roleChoiceOrderAndChange();
    void placeholderUntilFirstFocus();
    void meter_data();
    void meter();
    void saveRefusals_data();
    void saveRefusals();
    void adminRoleSavedUnchanged();
    void addRoleAndUser();
    void untouchedPasswordAndRename();
    void failedWriteKeepsPane();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteRoleWithUsers();
    void cancelChangesNothing();
    void moveNarrowsRights_data();
    void moveNarrowsRights();
};

namespace {

// Bits of the menu mask, matching the boxes Live view, Playback and Log. They have nothing to do
// with the small channel masks such as "3".
constexpr int LIVE = 0x8000;
constexpr int PLAYBACK = 0x4000;
constexpr int LOG = 0x0100;

// A failing QVERIFY in a helper leaves only the helper: the test is marked as failed but runs on
// with the role missing.
void AddRole(const QString& name, int mask, const RightsMap& chnl = {})
{
    RoleInfo_t role;
    role.name = name;
    // The mask is encoded together with the name, so it can be read back only with the same name.
    // The same holds for users below.
    role.right = EncodeMenuRights(mask, name);
    role.desc = name + QStringLiteral(" role");
    role.chnl = chnl;
    QVERIFY(XMLRoleInfo::AddRole(role));
}

// The user name goes into the cipher text as a suffix, so the same password is stored differently
// for each user and has to be encrypted again on a rename.
QString Cipher(const QString& plain, const QString& suffix)
{
    QByteArray text;
    EncryptPassword(plain.toUtf8(), text, suffix.toUtf8());
    return QString::fromLatin1(text);
}

QString Decipher(const QString& stored, const QString& suffix)
{
    QByteArray plain;
    // A failed decryption gives a null string, which cannot equal the password a test expects.
    return DecryptPassword(stored.toLatin1(), plain, suffix.toUtf8()) ? QString::fromUtf8(plain) : QString();
}

void AddUser(const QString& name, const QString& role, int mask, const RightsMap& chnl = {})
{
    UserInfo_t user;
    user.name = name;
    user.pwd = Cipher(QStringLiteral("secret12"), name);
    // The id is looked up by name, so the role must have been added before its users.
    user.roleID = XMLRoleInfo::GetRoleIdByName(role).toInt();
    user.right = EncodeMenuRights(mask, name);
    user.desc = name + QStringLiteral(" remark");
    user.chnl = chnl;
    QVERIFY(XMLUserInfo::AddUser(user));
}

// admin (1) with the user admin; "guards" (2) with op1 and op2; "viewers" (3) with none.
void StandardStores()
{
    AddRole("admin", ALL_MENU_RIGHTS);
    // Bit 1 is Preview and bit 2 is Playback: the role offers channels 12:0 and 12:1 for Preview,
    // but only 12:0 for Playback.
    AddRole("guards", LIVE | PLAYBACK, RightsMap{{"12:0", "3"}, {"12:1", "1"}});
    AddRole("viewers", LIVE | LOG);
    AddUser("admin", "admin", ALL_MENU_RIGHTS);
    AddUser("op1", "guards", LIVE | PLAYBACK, RightsMap{{"12:0", "3"}});
    // op2 holds less than its role, with Live view only and no channel. This lets the tests tell
    // the rights a role offers from those its user has.
    AddUser("op2", "guards", LIVE);
}

// The search goes through a role before its users, so "admin" gives the role. The user admin is
// reached as child(0) of that item. Returns nullptr when the name is not in the tree.
QTreeWidgetItem* Item(const CUsersWidget& page, const QString& name)
{
    const QList<QTreeWidgetItem*> found = page.UsersTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Selects the item and then calls the page's slot directly, so the tests need no simulated click
// on the tree.
void Show(CUsersWidget& page, const QString& name)
{
    page.UsersTree()->setCurrentItem(Item(page, name));
    page.Updatewidget();
}

void Edit(CUsersWidget& page, const QString& name)
{
    page.UsersTree()->setCurrentItem(Item(page, name));
    page.Updatewidgetedit();
}

template <class T>
T* Child(const QWidget& page, const char* name)
{
    // findChild searches the whole subtree and gives nullptr for an unknown name or a wrong type;
    // callers use the result unchecked.
    return page.findChild<T*>(QLatin1String(name));
}

QStringList LabelTexts(const CUsersWidget& page)
{
    QStringList texts;
    for (const QLabel* label : page.MenuRightLabels())
        texts << label->text();
    return texts;
}

// "+" after checked boxes, "-" after disabled ones.
QStringList BoxTexts(const CUsersWidget& page)
{
    QStringList texts;
    // The "+" comes before the "-", so a box that is both checked and disabled ends in "+-".
    for (const QCheckBox* box : page.MenuRightChecks())
        texts << box->text() + (box->isChecked() ? "+" : "") + (box->isEnabled() ? "" : "-");
    return texts;
}

// Gives the keys of the checked channels in tree order. An item without a check box reads as
// unchecked, so a read-only tree gives an empty list.
QStringList CheckedChannels(const CUserDeviceTree* tree)
{
    QStringList keys;
    for (QTreeWidgetItemIterator it(tree->TreeWidget()); *it; ++it) {
        if ((*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL && (*it)->checkState(0) == Qt::Checked)
            keys << QStringLiteral("%1:%2").arg((*it)->data(0, TREE_DEVICE_ROLE).toInt()).arg((*it)->data(0, TREE_ID_ROLE).toInt());
    }
    return keys;
}

int ChannelCount(const CUserDeviceTree* tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree->TreeWidget()); *it; ++it)
        count += (*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL ? 1 : 0;
    return count;
}

// Sends the event straight to the field, so the result does not depend on whether the window
// system gives the test window the focus. sendEvent returns after delivery, which lets the event
// live on the stack.
void Focus(QWidget* field)
{
    QFocusEvent event(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(field, &event);
}

void TypePassword(CUsersWidget& page, const QString& password, const QString& confirm)
{
    auto* field = Child<QLineEdit>(page, "linePassword_2");
    // The focus must come before the text: the first focus empties both password fields and would
    // wipe out what was typed.
    Focus(field);
    field->setText(password);
    Child<QLineEdit>(page, "lineConfirm_2")->setText(confirm);
}

int StoredMask(const QString& user)
{
    // Decoding needs the name the mask was stored under, so after a rename this must be called
    // with the new one.
    return DecodeMenuRights(XMLUserInfo::GetUserRight(user), user);
}

RightsMap StoredChannels(const QString& user)
{
    RightsMap rights;
    XMLUserInfo::GetUserInfo(rights, user);
    return rights;
}

QStringList Roles()
{
    QMap<QString, QString> roles;
    XMLRoleInfo::GetRoleList(roles);
    // The map is sorted by its string keys, so the order is fixed but follows the text and not the
    // number.
    return roles.values();
}

QStringList UsersOf(const QString& role)
{
    QMap<QString, QString> users;
    XMLUserInfo::GetUserList(users, XMLRoleInfo::GetRoleIdByName(role));
    return users.values();
}

} // namespace

void tst_UsersPage::treeListsRolesInStringOrder()
{
    UserStoreFixture fixture;
    for (int id = 1; id <= 10; ++id)
        AddRole(QStringLiteral("r%1").arg(id), LIVE);
    // Ten roles are added and seven deleted again to leave the ids 1, 2 and 10, the smallest set
    // in which string order (1, 10, 2) differs from number order.
    for (int id = 3; id <= 9; ++id)
        XMLRoleInfo::DeleteRole(QStringLiteral("r%1").arg(id));
    for (int i = 1; i <= 11; ++i)
        AddUser(QStringLiteral("u%1").arg(i), "r2", LIVE);
    CUsersWidget page;
    CUsertreewidget* tree = page.UsersTree();
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("r1"));
    QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("r10"));
    QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("r2"));
    // The same holds for users: u1 is followed by u10 and u11, and u2 comes only after them.
    QCOMPARE(tree->topLevelItem(2)->child(1)->text(0), QStringLiteral("u10"));
    // A new page selects its first role and already shows it, without any call from outside.
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QCOMPARE(Child<QLabel>(page, "linename_1")->text(), QStringLiteral("r1"));
}

void tst_UsersPage::infoPane_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("roleShown");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<int>("previewChannels");
    // One channel, because the user's own map counts here: op1 has only 12:0, although its role
    // also has 12:1.
    QTest::newRow("user with own rights") << "op1" << true << "guards" << "op1 remark"
                                          << QStringList{"Live view", "Playback"} << 1;
    // Both channels of the role have bit 1, as 3 is 2 + 1, hence two channels under Preview.
    QTest::newRow("role") << "guards" << false << "" << "guards role" << QStringList{"Live view", "Playback"} << 2;
    // 65535 holds the four never-offered bits: they never show.
    QTest::newRow("admin role: twelve labels, every channel")
        << "admin" << false << "" << "admin role"
        << QStringList{"Live view",  "Playback", "Event",          "Log",   "Devices",              "Device configuration",
                       "Event configuration", "Tours and tasks", "Record plan", "Users", "System configuration", "E-map"}
        << 12;
}

void tst_UsersPage::infoPane()
{
    QFETCH(QString, name);
    QFETCH(bool, roleShown);
    QFETCH(QString, role);
    QFETCH(QString, remark);
    QFETCH(QStringList, labels);
    QFETCH(int, previewChannels);
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    // isVisible is false for any widget inside a hidden window, so the page has to be shown before
    // visibility can be checked.
    page.show();
    Show(page, name);
    // Index 0 of the right stack is the information pane, index 1 the edit pane.
    QCOMPARE(page.RightStack()->currentIndex(), 0);
    QCOMPARE(Child<QLabel>(page, "linename_1")->text(), name);
    QCOMPARE(Child<QLabel>(page, "lineRole_1")->isVisible(), roleShown);
    if (roleShown)
        QCOMPARE(Child<QLabel>(page, "lineRole_1")->text(), role);
    QCOMPARE(Child<QLabel>(page, "lineRemark_1")->text(), remark);
    QCOMPARE(LabelTexts(page), labels);
    QCOMPARE(ChannelCount(page.InfoTree(0)), previewChannels);
    // Read-only trees: nothing shows as checked.
    QCOMPARE(CheckedChannels(page.InfoTree(1)), QStringList{});
}

void tst_UsersPage::tabsSwitchBothPanes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("rest");
    QTest::newRow("dark") << 1 << "QPushButton{background-color: #2A2E33;color:#ffffff;}"
                          << "QPushButton{background-color: transparent;color:#b1b1b1;}";
    QTest::newRow("light") << 2 << "QPushButton{background-color: #c4cbd5;color:#000000;}"
                           << "QPushButton{background-color: transparent;color:#787878;}";
}

void tst_UsersPage::tabsSwitchBothPanes()
{
    QFETCH(int, style);
    QFETCH(QString, selected);
    QFETCH(QString, rest);
    // The fixture takes the style number, and it is set before the page is built, so that the page
    // can choose its colours from it.
    UserStoreFixture fixture(style);
    StandardStores();
    CUsersWidget page;
    page.show();
    QVERIFY(!page.InfoTab(2)->isVisible());
    QVERIFY(!page.EditTab(4)->isVisible());
    QTest::mouseClick(page.InfoTab(1), Qt::LeftButton);
    QCOMPARE(Child<QStackedWidget>(page, "stackedChannel_1")->currentIndex(), 1);
    // The click was on a tab of the information pane; the edit pane's stack and tab must follow,
    // so both panes stay on the same kind of channel right.
    QCOMPARE(Child<QStackedWidget>(page, "stackedChannel_2")->currentIndex(), 1);
    QCOMPARE(page.InfoTab(1)->styleSheet(), selected);
    QCOMPARE(page.EditTab(1)->styleSheet(), selected);
    QCOMPARE(page.InfoTab(0)->styleSheet(), rest);
    // Showing another role or user returns to the first tab.
    Show(page, "op1");
    QCOMPARE(Child<QStackedWidget>(page, "stackedChannel_2")->currentIndex(), 0);
}

void tst_UsersPage::editModes_data()
{
    // Says how editModes gets into the pane: "+role" and "+user name" add, "admin/admin" edits the
    // user admin, and a bare name edits that role or user.
    QTest::addColumn<QString>("open");
    // The expected EditMode: 1 edits a role, 2 edits a user, 3 adds a role and 4 adds a user.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("nameEnabled");
    QTest::addColumn<bool>("passwordShown");
    QTest::addColumn<QString>("roleChoice");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QStringList>("checked");

    const QStringList eleven{"Live view", "Playback", "Event", "Log", "Devices", "Device configuration",
                             "Event configuration", "Tours and tasks", "Record plan", "System configuration", "E-map"};
    QStringList twelve = eleven;
    // Position 9 lies between Record plan and System configuration, where the page shows the Users
    // box. Only the admin records have it.
    twelve.insert(9, "Users");
    // replaceInStrings changes twelve itself, so the user admin row below also gets the texts with
    // "+-". That has no effect, since editModes checks the boxes of that row in its own loop and
    // does not compare the texts.
    QTest::newRow("role admin: twelve checked, disabled")
        << "admin" << 1 << twelve.replaceInStrings(QRegularExpression("$"), "+-") << false << false << "" << 12
        << QStringList{};
    QTest::newRow("role guards: eleven, no Users")
        << "guards" << 1 << QStringList(eleven).replaceInStrings(QRegularExpression("^(Live view|Playback)$"), "\\1+")
        << true << false << "" << 12 << QStringList{"12:0", "12:1"};
    QTest::newRow("user admin: only the passwords") << "admin/admin" << 2 << twelve << false << true << "admin" << 12
                                                    << QStringList{};
    // The boxes and channels on offer come from the role guards, the check marks from the user:
    // Playback is offered but unchecked, and neither of the two Preview channels is checked.
    QTest::newRow("user op2: its role's rights, its own checked")
        << "op2" << 2 << QStringList{"Live view+", "Playback"} << true << true << "guards" << 2 << QStringList{};
    // A new user starts with all menu rights of the role checked but with none of its channels.
    // Being on op1 preselects op1's role, not op1's own rights.
    QTest::newRow("add user under op1: role guards preselected")
        << "+user op1" << 4 << QStringList{"Live view+", "Playback+"} << true << true << "guards" << 2 << QStringList{};
    // A new role has no role above it to limit it: eleven boxes, all checked, and all twelve
    // channels on offer with none checked.
    QTest::newRow("add role") << "+role" << 3 << QStringList(eleven).replaceInStrings(QRegularExpression("$"), "+")
                              << true << false << "" << 12 << QStringList{};
}

void tst_UsersPage::editModes()
{
    QFETCH(QString, open);
    QFETCH(int, mode);
    QFETCH(QStringList, boxes);
    QFETCH(bool, nameEnabled);
    QFETCH(bool, passwordShown);
    QFETCH(QString, roleChoice);
    QFETCH(int, channels);
    QFETCH(QStringList, checked);
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    page.show();
    if (open == "+role") {
        page.addRole();
    } else if (open.startsWith("+user ")) {
        // mid(6) cuts off "+user " with its blank, which leaves the name of the item to select
        // first.
        Show(page, open.mid(6));
        page.addUser();
    } else if (open == "admin/admin") {
        // Looking up "admin" would give the role, so the user is taken as its first child.
        page.UsersTree()->setCurrentItem(Item(page, "admin")->child(0));
        page.Updatewidgetedit();
    } else {
        Edit(page, open);
    }
    QCOMPARE(page.EditMode(), mode);
    QCOMPARE(page.RightStack()->currentIndex(), 1);
    // The left side with the tree is locked while the edit pane is open, so the selection cannot
    // change under a half-finished edit.
    QVERIFY(!Child<QWidget>(page, "wndLeftContainer")->isEnabled());
    if (open == "admin/admin") {
        for (const QCheckBox* box : page.MenuRightChecks())
            QVERIFY(!box->isEnabled());
        QVERIFY(Child<QLineEdit>(page, "linePassword_2")->isEnabled());
        QVERIFY(!Child<QComboBox>(page, "comRole_2")->isEnabled());
        QVERIFY(!Child<QTextEdit>(page, "lineRemark_2")->isEnabled());
    } else {
        QCOMPARE(BoxTexts(page), boxes);
    }
    QCOMPARE(Child<QLineEdit>(page, "lineName_2")->isEnabled(), nameEnabled);
    QCOMPARE(Child<QLineEdit>(page, "linePassword_2")->isVisible(), passwordShown);
    // The role choice matters only where a user is edited, which are the same modes that show the
    // password fields.
    if (passwordShown)
        QCOMPARE(Child<QComboBox>(page, "comRole_2")->currentText(), roleChoice);
    QCOMPARE(ChannelCount(page.EditTree(0)), channels);
    QCOMPARE(CheckedChannels(page.EditTree(0)), checked);
}

void tst_UsersPage::roleChoiceOrderAndChange()
{
    UserStoreFixture fixture;
    AddRole("admin", ALL_MENU_RIGHTS);
    // The ids run from 1 for admin to 12 for r12. Only r12 has the Log right, so that a change of
    // role shows in the boxes.
    for (int id = 2; id <= 12; ++id)
        AddRole(QStringLiteral("r%1").arg(id), id == 12 ? (LIVE | LOG) : LIVE,
                RightsMap{{"12:0", "1"}, {"13:0", "3"}});
    AddUser("op1", "r2", LIVE, RightsMap{{"12:0", "1"}});
    CUsersWidget page;
    Edit(page, "op1");
    auto* combo = Child<QComboBox>(page, "comRole_2");
    QStringList order;
    for (int i = 0; i < combo->count(); ++i)
        order << combo->itemText(i);
    // The combo box lists the roles by descending id compared as text: 9 down to 2, then 12, 11,
    // 10 and finally 1, which is admin.
    QCOMPARE(order, (QStringList{"r9", "r8", "r7", "r6", "r5", "r4", "r3", "r2", "r12", "r11", "r10", "admin"}));
    QCOMPARE(combo->currentText(), QStringLiteral("r2"));
    QCOMPARE(CheckedChannels(page.EditTree(0)), QStringList{"12:0"});

    // Another role: exactly its rights, and no channel checked any more.
    combo->setCurrentIndex(combo->findText("r12"));
    // Live view stays checked, while Log, which op1's own mask lacks, is offered unchecked.
    QCOMPARE(BoxTexts(page), (QStringList{"Live view+", "Log"}));
    QCOMPARE(CheckedChannels(page.EditTree(0)), QStringList{});
    // For Playback only 13:0 is offered, since its mask 3 has bit 2; 12:0 has mask 1.
    QCOMPARE(ChannelCount(page.EditTree(1)), 1);
}

void tst_UsersPage::placeholderUntilFirstFocus()
{
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    Edit(page, "op1");
    auto* password = Child<QLineEdit>(page, "linePassword_2");
    auto* confirm = Child<QLineEdit>(page, "lineConfirm_2");
    const QString stored = XMLUserInfo::GetUserPassword("op1");
    QVERIFY(!password->text().isEmpty());
    QVERIFY(password->text() != stored);
    QCOMPARE(confirm->text(), password->text());
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    Focus(confirm);
    QVERIFY(password->text().isEmpty());
    QVERIFY(confirm->text().isEmpty());
    // Only the first focus empties them.
    password->setText("typed1234");
    Focus(password);
    QCOMPARE(password->text(), QStringLiteral("typed1234"));
}

void tst_UsersPage::meter_data()
{
    QTest::addColumn<QString>("password");
    // The grade counts the kinds of character used: lower case, upper case, digits and
    // punctuation.
    QTest::addColumn<int>("grade");
    QTest::addColumn<int>("lit");
    QTest::newRow("lower case") << "abcdefgh" << 1 << 1;
    QTest::newRow("with digits") << "abcd1234" << 2 << 2;
    // Grades 2 and 3 both light two bars, so the number of bars alone does not give the grade.
    QTest::newRow("plus upper case") << "abCD1234" << 3 << 2;
    QTest::newRow("plus punctuation") << "abCD12.!" << 4 << 3;
    QTest::newRow("empty") << "" << 0 << 0;
}

void tst_UsersPage::meter()
{
    QFETCH(QString, password);
    QFETCH(int, grade);
    QFETCH(int, lit);
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    Show(page, "guards");
    page.addUser();
    // A single letter first brings the meter to grade 1, so the row without a password must bring
    // it back to 0 and cannot pass on the starting state alone.
    TypePassword(page, "x", "");
    TypePassword(page, password, "");
    QCOMPARE(page.PasswordGradeValue(), grade);
    int litBars = 0;
    for (const char* bar : {"labGrade1_2", "labGrade2_2", "labGrade3_2"}) {
        const QImage shown = Child<QLabel>(page, bar)->grab().toImage();
        // A bar is judged by the colour at its centre as it is drawn, which leaves the test
        // independent of how the label gets its colour.
        litBars += shown.pixelColor(shown.rect().center()) == QColor(237, 70, 2) ? 1 : 0;
    }
    QCOMPARE(litBars, lit);
}

void tst_UsersPage::saveRefusals_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty user name") << "+user" << "" << "abcd1234" << "abcd1234" << "The user name must not be empty.";
    QTest::newRow("taken user name") << "+user" << "op2" << "abcd1234" << "abcd1234"
                                     << "A user of this name exists already.";
    // Both the name and the password are wrong here; the expected message shows that the name is
    // checked first.
    QTest::newRow("admin is taken") << "+user" << "admin" << "" << "" << "A user of this name exists already.";
    QTest::newRow("empty password") << "+user" << "op3" << "" << "" << "Password should not be empty!";
    // Too short and wrongly confirmed at once: the length has to be reported before the
    // confirmation.
    QTest::newRow("7 characters, wrong confirmation")
        << "+user" << "op3" << "abc1234" << "zzz" << "Password should not be less than 8 characters!";
    // 30 letters and 3 digits make 33 characters, one above the limit. The confirmation matches,
    // so only the length can be refused.
    QTest::newRow("33 characters") << "+user" << "op3" << QString(30, 'a') + "123" << QString(30, 'a') + "123"
                                   << "Password should not be more than 32 characters!";
    QTest::newRow("no confirmation") << "+user" << "op3" << "abcd1234" << "" << "Please confirm the password!";
    QTest::newRow("different confirmation") << "+user" << "op3" << "abcd1234" << "abcd1235"
                                            << "The passwords are not the same!";
    // The length and the confirmation are fine, but the password has only one kind of character,
    // the case that meter rates as grade 1.
    QTest::newRow("8 equal letters") << "+user" << "op3" << "aaaaaaaa" << "aaaaaaaa"
                                     << "Please use at least two kinds of character (letters, digits, marks)!";
    // The password has exactly the allowed 32 characters and two kinds, so it passes its own
    // checks. It is refused only together with the long name, which is part of what gets
    // encrypted.
    QTest::newRow("name too long for the password")
        << "+user" << QString(70, 'n') << QString(30, 'a') + "12" << QString(30, 'a') + "12"
        << "The name is too long for its password and rights; please shorten it.";
    QTest::newRow("renamed user onto another") << "op1" << "op2" << "" << "" << "A user of this name exists already.";
    QTest::newRow("empty role name") << "+role" << "" << "" << "" << "The role name must not be empty.";
    QTest::newRow("taken role name") << "+role" << "viewers" << "" << "" << "A role of this name exists already.";
    QTest::newRow("role renamed onto another") << "guards" << "viewers" << "" << ""
                                               << "A role of this name exists already.";
    // A role has no password, so here the name is too long for the encoded menu rights alone.
    QTest::newRow("role name too long for its rights") << "+role" << QString(92, 'r') << "" << ""
                                                       << "The name is too long for its password and rights; please shorten it.";
}

void tst_UsersPage::saveRefusals()
{
    QFETCH(QString, open);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, message);
    UserStoreFixture fixture;
    StandardStores();
    // The raw bytes of both files are kept, so that a refused save which writes the same data in
    // another form is noticed too.
    const QByteArray users = fixture.Tree().ReadFile("Organization/userinfo.xml");
    const QByteArray roles = fixture.Tree().ReadFile("Organization/roleinfo.xml");
    CUsersWidget page;
    // Selecting guards first gives a new user a role; the other ways in choose their own item
    // later.
    Show(page, "guards");
    if (open == "+user")
        page.addUser();
    else if (open == "+role")
        page.addRole();
    else
        Edit(page, open);
    Child<QLineEdit>(page, "lineName_2")->setText(name);
    // Only a new user needs a password. In the row that renames op1 the fields stay untouched, so
    // the old password is not in question.
    if (open == "+user")
        TypePassword(page, password, confirm);
    // Must exist before save is called, because the message box is modal and would otherwise wait
    // for someone to close it. It also records the text of each box.
    MessageBoxAnswer answer;
    page.save();
    // Comparing the whole list also shows that a save stops at its first refusal and opens no
    // second box.
    QCOMPARE(answer.texts, QStringList{message});
    QCOMPARE(page.RightStack()->currentIndex(), 1);
    QCOMPARE(Child<QLineEdit>(page, "lineName_2")->text(), name);
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), users);
    QCOMPARE(fixture.Tree().ReadFile("Organization/roleinfo.xml"), roles);
}

void tst_UsersPage::adminRoleSavedUnchanged()
{
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    Edit(page, "admin");
    page.save();
    // The saved mask comes from the twelve boxes on offer, not from the old value. 57855 is
    // 0xE1FF, twelve set bits; the four bits of 65535 that no box stands for (0x1E00) are gone
    // after a save.
    QCOMPARE(DecodeMenuRights(XMLRoleInfo::GetRoleRight("admin"), "admin"), 57855);
    QCOMPARE(page.RightStack()->currentIndex(), 0);
    QVERIFY(Child<QWidget>(page, "wndLeftContainer")->isEnabled());
    // The markers never reach the file.
    QVERIFY(!fixture.Tree().ReadFile("Organization/roleinfo.xml").contains("id=\"add\""));
    QVERIFY(!fixture.Tree().ReadFile("Organization/roleinfo.xml").contains("id=\"admin\""));
}

void tst_UsersPage::addRoleAndUser()
{
    UserStoreFixture fixture;
    StandardStores();
    CUsersWidget page;
    page.addRole();
    Child<QLineEdit>(page, "lineName_2")->setText("night");
    for (QCheckBox* box : page.MenuRightChecks())
        box->setChecked(box->text() == "Live view" || box->text() == "Playback");
    // Preview and Playback on channel 1 of device 12.
    for (int kind : {0, 1}) {
        QTreeWidgetItem* channel = nullptr;
        for (QTreeWidgetItemIterator it(page.EditTree(kind)->TreeWidget()); *it; ++it) {
            if ((*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL &&
                (*it)->data(0, TREE_DEVICE_ROLE).toInt() == 12 && (*it)->data(0, TREE_ID_ROLE).toInt() == 0)
                channel = *it;
        }
        // Setting the state does not emit itemClicked, so the signal follows by hand, as a click
        // would send it.
        channel->setCheckState(0, Qt::Checked);
        emit page.EditTree(kind)->TreeWidget()->itemClicked(channel, 0);
    }
    page.save();
    QCOMPARE(DecodeMenuRights(XMLRoleInfo::GetRoleRight("night"), "night"), LIVE | PLAYBACK);
    RightsMap rights;
    XMLRoleInfo::GetRoleInfo(rights, "night");
    // Each tree adds its own bit for the same channel: 1 from Preview and 2 from Playback must be
    // joined to 3, and neither may overwrite the other.
    QCOMPARE(rights, (RightsMap{{"12:0", "3"}}));

    Show(page, "night");
    page.addUser();
    QCOMPARE(Child<QComboBox>(page, "comRole_2")->currentText(), QStringLiteral("night"));
    Child<QLineEdit>(page, "lineName_2")->setText("op9");
    TypePassword(page, "night.Owl7", "night.Owl7");
    page.save();
    QCOMPARE(UsersOf("night"), QStringList{"op9"});
    QCOMPARE(Decipher(XMLUserInfo::GetUserPassword("op9"), "op9"), QStringLiteral("night.Owl7"));
    QCOMPARE(StoredMask("op9"), LIVE | PLAYBACK);
    // The new user gets the role's menu rights, but no channel was checked in the pane, so none is
    // stored although the role has 12:0.
    QCOMPARE(StoredChannels("op9"), RightsMap{});
}

void tst_UsersPage::untouchedPasswordAndRename()
{
    UserStoreFixture fixture;
    StandardStores();
    const QString stored = XMLUserInfo::GetUserPassword("op1");
    CUsersWidget page;
    Edit(page, "op1");
    Child<QTextEdit>(page, "lineRemark_2")->setPlainText("day shift");
    page.save();
    QCOMPARE(XMLUserInfo::GetUserPassword("op1"), stored);
    QCOMPARE(XMLUserInfo::GetUserDesc("op1"), QStringLiteral("day shift"));
    // The channel mask is put together again from the trees on each save; 12:0 must come back as 1
    // + 2, although only the remark was changed.
    QCOMPARE(StoredChannels("op1"), (RightsMap{{"12:0", "3"}}));

    Edit(page, "op1");
    Child<QLineEdit>(page, "lineName_2")->setText("op1b");
    page.save();
    QVERIFY(!XMLUserInfo::UserExists("op1"));
    // The cipher text depends on the name, so a rename has to decrypt with op1 and encrypt with
    // op1b. Copying the old text over would make this fail. The mask checked next depends on the
    // name in the same way.
    QCOMPARE(Decipher(XMLUserInfo::GetUserPassword("op1b"), "op1b"), QStringLiteral("secret12"));
    QCOMPARE(StoredMask("op1b"), LIVE | PLAYBACK);

    // A new password once a field had the focus.
    Edit(page, "op1b");
    // The first focus marks the password as changed; from then on the typed text is checked and
    // stored.
    TypePassword(page, "fresh.Pass9", "fresh.Pass9");
    page.save();
    QCOMPARE(Decipher(XMLUserInfo::GetUserPassword("op1b"), "op1b"), QStringLiteral("fresh.Pass9"));
}

void tst_UsersPage::failedWriteKeepsPane()
{
    UserStoreFixture fixture;
    StandardStores();
    const QByteArray users = fixture.Tree().ReadFile("Organization/userinfo.xml");
    CUsersWidget page;
    Show(page, "guards");
    page.addUser();
    Child<QLineEdit>(page, "lineName_2")->setText("op3");
    // Name and password are both acceptable, so the only thing left that can fail is the write.
    TypePassword(page, "abcd1234", "abcd1234");
    MessageBoxAnswer answer;
    {
        // The limit holds only inside this block. It has to end before the checks below, so that
        // they run under normal conditions.
        const FileSizeLimit limit(64);
        page.save();
    }
    QCOMPARE(answer.texts, QStringList{"The change could not be written to the file; nothing was saved."});
    QCOMPARE(page.RightStack()->currentIndex(), 1);
    // The user must be missing from the store as the page sees it, and not only from the file; the
    // bytes are compared next.
    QVERIFY(!XMLUserInfo::UserExists("op3"));
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), users);
}

void tst_UsersPage::deleteRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("user admin") << "admin/admin" << "The user admin cannot be deleted.";
    QTest::newRow("role admin") << "admin" << "The role admin cannot be deleted.";
    QTest::newRow("logged-in user") << "op2" << "The user who is logged in cannot be deleted.";
    // guards is refused because op2 belongs to it: deleting a role deletes its users, which would
    // include the one logged in.
    QTest::newRow("role of the logged-in user") << "guards" << "The role of the user who is logged in cannot be deleted.";
}

void tst_UsersPage::deleteRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    UserStoreFixture fixture;
    StandardStores();
    // Set before the delete, as the refusals compare the chosen item with this name. op2 is an
    // ordinary user, so the two admin rows are refused for being admin and not for being logged
    // in.
    CGlobalContext::GetInstance()->currentUser = "op2";
    const QByteArray users = fixture.Tree().ReadFile("Organization/userinfo.xml");
    const QByteArray roles = fixture.Tree().ReadFile("Organization/roleinfo.xml");
    CUsersWidget page;
    page.UsersTree()->setCurrentItem(name == "admin/admin" ? Item(page, "admin")->child(0) : Item(page, name));
    MessageBoxAnswer answer;
    page.deleteRoleOrUser();
    // A refusal is a single message with no question before it.
    QCOMPARE(answer.texts, QStringList{message});
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), users);
    QCOMPARE(fixture.Tree().ReadFile("Organization/roleinfo.xml"), roles);
}

void tst_UsersPage::deleteRoleWithUsers()
{
    UserStoreFixture fixture;
    StandardStores();
    AddUser("op3", "guards", LIVE);
    // With admin logged in, neither guards nor its users are protected, so the delete gets as far
    // as its question.
    CGlobalContext::GetInstance()->currentUser = "admin";
    CUsersWidget page;
    page.UsersTree()->setCurrentItem(Item(page, "guards"));
    MessageBoxAnswer answer;
    page.deleteRoleOrUser();
    // One question covers the role and its three users; they are not asked about one by one.
    QCOMPARE(answer.texts, QStringList{"Delete the role guards and all its users?"});
    QCOMPARE(Roles(), (QStringList{"admin", "viewers"}));
    // The users have to go with the role, or they would keep the id of a role that no longer
    // exists.
    for (const char* user : {"op1", "op2", "op3"})
        QVERIFY(!XMLUserInfo::UserExists(user));
    QVERIFY(!Item(page, "guards"));
    QVERIFY(!Item(page, "op1"));

    page.UsersTree()->setCurrentItem(Item(page, "admin"));
    AddUser("op4", "viewers", LIVE);
    // op4 was written straight to the store, so the page has no item for it until the tree is read
    // again.
    page.RefreshTree();
    page.UsersTree()->setCurrentItem(Item(page, "op4"));
    page.deleteRoleOrUser();
    // The same answer object still collects the texts, so the question about op4 comes after the
    // one about guards.
    QCOMPARE(answer.texts.last(), QStringLiteral("Delete the user op4?"));
    QVERIFY(!XMLUserInfo::UserExists("op4"));
}

void tst_UsersPage::cancelChangesNothing()
{
    UserStoreFixture fixture;
    StandardStores();
    const QByteArray users = fixture.Tree().ReadFile("Organization/userinfo.xml");
    const QByteArray roles = fixture.Tree().ReadFile("Organization/roleinfo.xml");
    CUsersWidget page;
    {
        // Presses Cancel in every box that opens while it exists; the block ends before the OK
        // answer takes over below.
        ModalAnswer<CInformation> cancel([](CInformation* box) { box->btnCancel_click(); });
        page.UsersTree()->setCurrentItem(Item(page, "op1"));
        page.deleteRoleOrUser();
        page.UsersTree()->setCurrentItem(Item(page, "viewers"));
        page.deleteRoleOrUser();
        // Cancel of an edit, answered Cancel, stays in the pane; answered OK it leaves unsaved.
        Edit(page, "op1");
        Child<QLineEdit>(page, "lineName_2")->setText("changed");
        page.quit();
        QCOMPARE(page.RightStack()->currentIndex(), 1);
        // Three boxes: one for the user, one for the role and one for leaving the edit pane. A
        // delete without a question would show up here as a lower count.
        QCOMPARE(cancel.Count(), 3);
    }
    MessageBoxAnswer ok;
    page.quit();
    QCOMPARE(page.RightStack()->currentIndex(), 0);
    // Leaving the edit returns to the record that was opened, under its stored name and not the
    // one typed in.
    QCOMPARE(Child<QLabel>(page, "linename_1")->text(), QStringLiteral("op1"));
    QCOMPARE(fixture.Tree().ReadFile("Organization/userinfo.xml"), users);
    QCOMPARE(fixture.Tree().ReadFile("Organization/roleinfo.xml"), roles);
}

void tst_UsersPage::moveNarrowsRights_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("mask");
    QTest::addColumn<RightsMap>("channels");
    // The user keeps only what the new role has too. Menu: Live view + Log against Live view +
    // Playback leaves Live view. Channels: 7 & 3 = 3 for 12:0 and 3 & 1 = 1 for 12:1. 14:0 is
    // missing in guards and becomes 0, but its entry stays in the map.
    QTest::newRow("onto Live view + Playback") << "guards" << LIVE
                                               << RightsMap{{"12:0", "3"}, {"12:1", "1"}, {"14:0", "0"}};
    // The role admin stores no channel map, so narrowing against it would clear every channel. It
    // counts as having all of them, and the user's masks stay as they are.
    QTest::newRow("onto admin: channels stay") << "admin" << (LIVE | LOG)
                                               << RightsMap{{"12:0", "7"}, {"12:1", "3"}, {"14:0", "1"}};
}

void tst_UsersPage::moveNarrowsRights()
{
    QFETCH(QString, role);
    QFETCH(int, mask);
    QFETCH(RightsMap, channels);
    UserStoreFixture fixture;
    StandardStores();
    // The user starts in viewers, so that both rows are a real change of role.
    AddUser("op5", "viewers", LIVE | LOG, RightsMap{{"12:0", "7"}, {"12:1", "3"}, {"14:0", "1"}});
    const QString password = XMLUserInfo::GetUserPassword("op5");
    CUsersWidget page;
    CUsertreewidget* tree = page.UsersTree();
    QTreeWidgetItem* target = Item(page, role);
    // Emits the signal of the tree directly instead of simulating a drag with the mouse: first the
    // moved user, then the role it is dropped on.
    emit tree->sig_drop(Item(page, "op5"), target);
    // The user's item is looked up again, while the role's item must still be the same object
    // after the move.
    QCOMPARE(Item(page, "op5")->parent(), target);
    QCOMPARE(XMLRoleInfo::GetRoleNameById(XMLUserInfo::GetUserRoleId("op5")), role);
    QCOMPARE(StoredMask("op5"), mask);
    QCOMPARE(StoredChannels("op5"), channels);
    // The name does not change in a move, so the cipher text stays valid and must not be written
    // anew.
    QCOMPARE(XMLUserInfo::GetUserPassword("op5"), password);
}

QTEST_MAIN(tst_UsersPage)
#include "tst_userspage.moc"
