// roleinfo.xml through the role store, and what changing a role does to its users.
#include "AccountFileFixture.h"
#include "FileSizeLimit.h"
#include "UserRights.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

#include <memory>


using RightsMap = QMap<QString, QString>;

// Checks roleinfo.xml through the static functions of XMLRoleInfo, and how deleting or changing a
// role carries over to the users in userinfo.xml. The link between both files is the role id:
// AddRole hands it out from the MaxID counter, and a user record repeats it as roleID. The stores
// keep their data in the fixture's folder, so each test builds its roles first and then adds users
// with the ids it expects those roles to have got.
class tst_RoleStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstRunRole();
    void idsNeverGoBack();
    void listOrdersIdsAsText();
    void deleteRemovesExactlyItsUsers();
    void deleteUnknownRoleChangesNothing();
    void modifyRestrictsUsers_data();
    void modifyRestrictsUsers();
    void modifyReplacesChannels();
    void unusableFileIsKeptAside();
    void writesReportFailure();

private:
    static RoleInfo_t Role(const QString& name, int mask, const RightsMap& chnl = {});
    // The caller gives the role id as a number and has to know it from the order of the AddRole
    // calls: 1 for the first role in a new file, 2 for the second.
    static void AddUser(const QString& name, int roleId, int mask);
    // Gives 0 for a right that does not decipher under the user's name as well as for a real mask
    // 0.
    static int UserMask(const QString& name) { return DecodeMenuRights(XMLUserInfo::GetUserRight(name), name); }

    std::unique_ptr<AccountFileFixture> m_files;
};

RoleInfo_t tst_RoleStore::Role(const QString& name, int mask, const RightsMap& chnl)
{
    RoleInfo_t role;
    role.name = name;
    // The right must be enciphered with the role's own name, or it would decode to 0.
    role.right = EncodeMenuRights(mask, name);
    role.desc = name + " role";
    role.chnl = chnl;
    return role;
}

// The password is left unset, because the tests here look only at the rights and at whether the
// user exists.
void tst_RoleStore::AddUser(const QString& name, int roleId, int mask)
{
    UserInfo_t user;
    user.name = name;
    user.roleID = roleId;
    user.right = EncodeMenuRights(mask, name);
    XMLUserInfo::AddUser(user);
}

void tst_RoleStore::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_RoleStore::cleanup()
{
    m_files.reset();
}

void tst_RoleStore::firstRunRole()
{
    XMLRoleInfo::CreateDefault();
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    QCOMPARE(XMLRoleInfo::GetRoleIdByName("admin"), QString("1"));
    QCOMPARE(XMLRoleInfo::GetRoleNameById("1"), QString("admin"));
    QCOMPARE(XMLRoleInfo::GetRoleDesc("admin"), QString("admin role"));
    QCOMPARE(DecodeMenuRights(XMLRoleInfo::GetRoleRight("admin"), "admin"), int(ALL_MENU_RIGHTS));
    const QByteArray text = m_files->Read("roleinfo.xml");
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const WrittenXml written(text);
    QCOMPARE(QString(written.Root()->Name()), QString("RoleInfo"));
    QCOMPARE(written.Attribute("MaxID", "value"), QString("1"));
    // A role without channels has these four attributes and, as the last check shows, no chnl
    // children.
    QCOMPARE(WrittenXml::AttributeNames(written.First("Role")), (QStringList{"id", "name", "right", "desc"}));
    QVERIFY(!written.First("chnl"));
}

// The id of a deleted role is not given out again: "guards" had 2, so "viewers" gets 3. Reusing 2
// would tie the new role to anything that still carries the old id.
void tst_RoleStore::idsNeverGoBack()
{
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    XMLRoleInfo::AddRole(Role("guards", 0x8000));
    QCOMPARE(XMLRoleInfo::GetRoleIdByName("guards"), QString("2"));
    XMLRoleInfo::DeleteRole("guards");
    QVERIFY(XMLRoleInfo::GetRoleIdByName("guards").isEmpty());
    XMLRoleInfo::AddRole(Role("viewers", 0x4000));
    QCOMPARE(XMLRoleInfo::GetRoleIdByName("viewers"), QString("3"));
    QCOMPARE(WrittenXml(m_files->Read("roleinfo.xml")).Attribute("MaxID", "value"), QString("3"));
}

void tst_RoleStore::listOrdersIdsAsText()
{
    m_files->Write("roleinfo.xml", "<RoleInfo><MaxID value=\"10\"/><Roles><Role id=\"1\" name=\"a\"/>"
                                   "<Role id=\"2\" name=\"b\"/><Role id=\"10\" name=\"c\"/><Role id=\"11\" name=\"d\"/>"
                                   "</Roles></RoleInfo>");
    RightsMap roles;
    QVERIFY(XMLRoleInfo::GetRoleList(roles));
    // Id 11 is above the counter of 10 and is not listed. The others come as 1, 10, 2 because the
    // map sorts its keys as text.
    QCOMPARE(roles.keys(), (QStringList{"1", "10", "2"}));
    m_files->Write("roleinfo.xml", "");
    // The warning has to be announced before the call that causes it. An empty file counts as
    // unusable, and the list call then returns false.
    ExpectSetAsideWarning();
    QVERIFY(!XMLRoleInfo::GetRoleList(roles));
}

// The role to delete is named, but its users are found by its id 2. The user with role id 1 has to
// stay.
void tst_RoleStore::deleteRemovesExactlyItsUsers()
{
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    XMLRoleInfo::AddRole(Role("guards", 0x8000));
    AddUser("admin", 1, ALL_MENU_RIGHTS);
    AddUser("g1", 2, 0x8000);
    AddUser("g2", 2, 0x8000);
    XMLRoleInfo::DeleteRole("guards");
    QVERIFY(XMLUserInfo::UserExists("admin"));
    QVERIFY(!XMLUserInfo::UserExists("g1"));
    QVERIFY(!XMLUserInfo::UserExists("g2"));
    QCOMPARE(XMLRoleInfo::GetRoleIdByName("admin"), QString("1"));
}

void tst_RoleStore::deleteUnknownRoleChangesNothing()
{
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    // Users without a role id: an unknown role's empty id must not reach them.
    m_files->Write("userinfo.xml", "<UserInfo><MaxID value=\"2\"/><Users><User id=\"1\" name=\"a\" roleID=\"\"/>"
                                   "<User id=\"2\" name=\"b\"/></Users></UserInfo>");
    // Both files are compared byte for byte with these copies, so even a rewrite with the same
    // content but another layout would show.
    const QByteArray users = m_files->Read("userinfo.xml");
    const QByteArray roles = m_files->Read("roleinfo.xml");
    XMLRoleInfo::DeleteRole("nobody");
    QCOMPARE(m_files->Read("userinfo.xml"), users);
    QCOMPARE(m_files->Read("roleinfo.xml"), roles);
}

void tst_RoleStore::modifyRestrictsUsers_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("userMask");
    QTest::newRow("admin unchanged") << EncodeMenuRights(ALL_MENU_RIGHTS, "admin") << int(ALL_MENU_RIGHTS);
    QTest::newRow("live view only") << EncodeMenuRights(0x8000, "admin") << 0x8000;
    // The text was made for "guest" but is stored for the role "admin", so it decodes to 0 and its
    // users lose all rights.
    QTest::newRow("enciphered with another name") << EncodeMenuRights(0x8000, "guest") << 0;
}

void tst_RoleStore::modifyRestrictsUsers()
{
    QFETCH(QString, right);
    QFETCH(int, userMask);
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    XMLRoleInfo::AddRole(Role("guards", 0x8000));
    AddUser("admin", 1, ALL_MENU_RIGHTS);
    AddUser("g1", 2, 0x8000);
    // ModifyRole takes id, name, description, right and channels. Users of role 1 are cut down to
    // the new mask, while g1 belongs to role 2 and must keep its own.
    XMLRoleInfo::ModifyRole("1", "admin", "admin role", right, {});
    QCOMPARE(UserMask("admin"), userMask);
    QCOMPARE(UserMask("g1"), 0x8000);
    // The role's text is stored as passed in, even in the row where it cannot be read under the
    // role's name.
    QCOMPARE(XMLRoleInfo::GetRoleRight("admin"), right);
}

void tst_RoleStore::modifyReplacesChannels()
{
    XMLRoleInfo::AddRole(Role("guards", 0x8000, {{"1:0", "1"}, {"1:1", "3"}}));
    RightsMap rights;
    XMLRoleInfo::GetRoleInfo(rights, "guards");
    QCOMPARE(rights, (RightsMap{{"1:0", "1"}, {"1:1", "3"}}));
    // The role is found by its id, so the name can change in the same call. The new map replaces
    // the old channels; nothing of 1:0 or 1:1 is merged in.
    XMLRoleInfo::ModifyRole("1", "wardens", "night", EncodeMenuRights(0x8000, "wardens"), {{"2:0", "2"}});
    // Cleared so that entries from the first reading cannot be mistaken for channels still in the
    // file.
    rights.clear();
    XMLRoleInfo::GetRoleInfo(rights, "wardens");
    QCOMPARE(rights, (RightsMap{{"2:0", "2"}}));
    QCOMPARE(XMLRoleInfo::GetRoleDesc("wardens"), QString("night"));
    QCOMPARE(DecodeMenuRights(XMLRoleInfo::GetRoleRight("wardens"), "wardens"), 0x8000);

    const QByteArray before = m_files->Read("roleinfo.xml");
    // An id that no role has leaves the file as it was, without adding a role.
    XMLRoleInfo::ModifyRole("9", "x", "y", "z", {});
    QCOMPARE(m_files->Read("roleinfo.xml"), before);
}

void tst_RoleStore::unusableFileIsKeptAside()
{
    // Neither element is closed, so the file cannot be parsed. AddRole moves it aside and starts a
    // new one, where the counter begins again and the role gets id 1.
    m_files->Write("roleinfo.xml", "<RoleInfo><Roles>");
    ExpectSetAsideWarning();
    XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS));
    QCOMPARE(m_files->KeptAside("roleinfo.xml").size(), 1);
    QCOMPARE(XMLRoleInfo::GetRoleIdByName("admin"), QString("1"));
}

void tst_RoleStore::writesReportFailure()
{
    QVERIFY(XMLRoleInfo::AddRole(Role("admin", ALL_MENU_RIGHTS)));
    QVERIFY(XMLRoleInfo::AddRole(Role("guards", 0x8000)));
    AddUser("g1", 2, 0x8000);
    QVERIFY(XMLRoleInfo::ModifyRole("2", "guards", "night", EncodeMenuRights(0x8000, "guards"), {}));
    // An unknown id or name is reported as false, so a caller can tell it from a change that was
    // written.
    QVERIFY(!XMLRoleInfo::ModifyRole("7", "nobody", "", EncodeMenuRights(0x8000, "nobody"), {}));
    QVERIFY(!XMLUserInfo::ModifyUser("9", "nobody", 2, "", "", {}));
    QVERIFY(!XMLUserInfo::DeleteUser("nobody"));
    const QByteArray users = m_files->Read("userinfo.xml");
    const QByteArray roles = m_files->Read("roleinfo.xml");
    {
        // Lasts until the end of the block. Every document here needs more than 32 bytes, so each
        // write below must fail and say so.
        const FileSizeLimit limit(32);
        QVERIFY(!XMLRoleInfo::AddRole(Role("viewers", 0x8000)));
        QVERIFY(!XMLRoleInfo::ModifyRole("2", "guards", "day", EncodeMenuRights(0x8000, "guards"), {}));
        QVERIFY(!XMLUserInfo::DeleteUser("g1"));
        // This call concerns both files. When it fails, neither the users of the role nor the role
        // itself may be gone.
        QVERIFY(!XMLRoleInfo::DeleteRole("guards"));
    }
    // Nothing was half written.
    QCOMPARE(m_files->Read("userinfo.xml"), users);
    QCOMPARE(m_files->Read("roleinfo.xml"), roles);
    // With the limit lifted the same deletion succeeds and takes g1 along, so the failures above
    // left the store usable.
    QVERIFY(XMLRoleInfo::DeleteRole("guards"));
    QVERIFY(!XMLUserInfo::UserExists("g1"));
}

QTEST_GUILESS_MAIN(tst_RoleStore)
#include "tst_rolestore.moc"
