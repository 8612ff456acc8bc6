// userinfo.xml through the user store.
#include "AccountFileFixture.h"
#include "PasswordCipher.h"
#include "UserRights.h"
#include "XMLUserInfo.h"

#include <memory>

using RightsMap = QMap<QString, QString>;

// Checks userinfo.xml through XMLUserInfo: ids and their counter, the layout of a user element,
// reading, changing and deleting users, and what happens with a missing or unusable file. The
// functions are static and work on the file in the folder that CGlobalContext names, so tests
// write the file directly where they need a special content and otherwise build it with AddUser.
// Users are found by name for reading, by id for changes and by role id for actions on a whole
// role. Passwords and rights are stored as texts enciphered with the user's name.
class tst_UserStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void idsFollowTheCounter();
    void addedUserLayout();
    void gettersOfMissingUserOrFile();
    void listWalksIdsUpToCounter_data();
    void listWalksIdsUpToCounter();
    void missingCounterIsRebuilt();
    void modifyReplacesChannelsAndKeepsPassword();
    void modifyUnknownIdChangesNothing();
    void setPassword();
    void setPasswordWithoutFileReports();
    void deleteUsersOfRole();
    void restrictUsersOfRole_data();
    void restrictUsersOfRole();
    void unusableFileIsKeptAside_data();
    void unusableFileIsKeptAside();
    void noOrganisationFolderWritesNothing();

private:
    static UserInfo_t User(const QString& name, int roleId, int mask, const RightsMap& chnl = {});
    // Decodes with the same name it looks up. The result 0 also stands for a missing user or an
    // unreadable right.
    static int MaskOf(const QString& name) { return DecodeMenuRights(XMLUserInfo::GetUserRight(name), name); }

    std::unique_ptr<AccountFileFixture> m_files;
};

// Builds a record as the store expects it. The password is "pass-" plus the name, enciphered with
// that name, so a test can work out the plain text again; the id is left to AddUser.
UserInfo_t tst_UserStore::User(const QString& name, int roleId, int mask, const RightsMap& chnl)
{
    QByteArray password;
    EncryptPassword("pass-" + name.toUtf8(), password, name.toUtf8());
    UserInfo_t user;
    user.name = name;
    // The enciphered text is moved between bytes and QString as Latin-1, here and where it is
    // deciphered again.
    user.pwd = QString::fromLatin1(password);
    user.roleID = roleId;
    user.right = EncodeMenuRights(mask, name);
    user.desc = name + " user";
    user.chnl = chnl;
    return user;
}

void tst_UserStore::init()
{
    m_files = std::make_unique<AccountFileFixture>();
}

void tst_UserStore::cleanup()
{
    m_files.reset();
}

void tst_UserStore::idsFollowTheCounter()
{
    XMLUserInfo::CreateDefault();
    XMLUserInfo::AddUser(User("admin", 1, ALL_MENU_RIGHTS));
    XMLUserInfo::AddUser(User("guard", 2, 0x8000));
    QCOMPARE(XMLUserInfo::GetUserId("admin"), QString("1"));
    QCOMPARE(XMLUserInfo::GetUserId("guard"), QString("2"));
    QCOMPARE(WrittenXml(m_files->Read("userinfo.xml")).Attribute("MaxID", "value"), QString("2"));

    // Id 1 becomes free here, yet the next user gets 3: ids come from the counter, which only goes
    // up when a user is added.
    XMLUserInfo::DeleteUser("admin");
    QVERIFY(!XMLUserInfo::UserExists("admin"));
    XMLUserInfo::AddUser(User("night", 2, 0x8000));
    QCOMPARE(XMLUserInfo::GetUserId("night"), QString("3"));
    QCOMPARE(WrittenXml(m_files->Read("userinfo.xml")).Attribute("MaxID", "value"), QString("3"));
}

void tst_UserStore::addedUserLayout()
{
    // No file yet: adding writes the default file first.
    const UserInfo_t user = User("guard", 2, 0x8000, {{"7:1", "3"}, {"7:0", "1"}});
    XMLUserInfo::AddUser(user);
    const QByteArray text = m_files->Read("userinfo.xml");
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    const WrittenXml written(text);
    QCOMPARE(QString(written.Root()->Name()), QString("UserInfo"));
    // The counter has to be the first child of the root, ahead of the users.
    QCOMPARE(QString(written.Root()->FirstChildElement()->Name()), QString("MaxID"));
    const tinyxml2::XMLElement* element = written.First("User");
    QCOMPARE(WrittenXml::AttributeNames(element), (QStringList{"id", "name", "pwd", "roleID", "right", "desc"}));
    QCOMPARE(QString(element->Attribute("roleID")), QString("2"));
    // Channel entries in key order.
    QCOMPARE(QString(element->FirstChildElement("chnl")->Attribute("id")), QString("7:0"));
    QCOMPARE(QString(element->LastChildElement("chnl")->Attribute("id")), QString("7:1"));

    QCOMPARE(XMLUserInfo::GetUserPassword("guard"), user.pwd);
    QCOMPARE(XMLUserInfo::GetUserRight("guard"), user.right);
    QCOMPARE(XMLUserInfo::GetUserRoleId("guard"), QString("2"));
    QCOMPARE(XMLUserInfo::GetUserDesc("guard"), QString("guard user"));
    RightsMap rights;
    XMLUserInfo::GetUserInfo(rights, "guard");
    QCOMPARE(rights, (RightsMap{{"7:0", "1"}, {"7:1", "3"}}));
    QCOMPARE(MaskOf("guard"), 0x8000);
    QByteArray password;
    // Shows that the stored password text still deciphers under the user's name after the way
    // through the file.
    QVERIFY(DecryptPassword(XMLUserInfo::GetUserPassword("guard").toLatin1(), password, "guard"));
    QCOMPARE(password, QByteArray("pass-guard"));
}

void tst_UserStore::gettersOfMissingUserOrFile()
{
    QVERIFY(!XMLUserInfo::UserExists("admin"));
    QVERIFY(XMLUserInfo::GetUserPassword("admin").isEmpty());
    UserInfo_t untouched;
    // A marker value: a GetUser that fails must leave the caller's record as it was.
    untouched.desc = "kept";
    QVERIFY(!XMLUserInfo::GetUser("admin", untouched));
    QCOMPARE(untouched.desc, QString("kept"));
    RightsMap users;
    QVERIFY(!XMLUserInfo::GetUserList(users, "1"));
    QVERIFY2(!m_files->Exists("userinfo.xml"), "reading creates no file");

    XMLUserInfo::AddUser(User("admin", 1, ALL_MENU_RIGHTS));
    // Names are compared with their case here, so "Admin" is not "admin".
    QVERIFY(!XMLUserInfo::UserExists("Admin"));
    QVERIFY(XMLUserInfo::GetUserId("guard").isEmpty());
    RightsMap rights;
    // For an unknown user the map stays empty; the function gives no other sign.
    XMLUserInfo::GetUserInfo(rights, "guard");
    QVERIFY(rights.isEmpty());
    QVERIFY(!XMLUserInfo::GetUser("guard", untouched));

    // The whole record in one reading.
    const UserInfo_t guard = User("guard", 2, 0x8001, {{"5:1", "3"}});
    XMLUserInfo::AddUser(guard);
    UserInfo_t read;
    QVERIFY(XMLUserInfo::GetUser("guard", read));
    QCOMPARE(read.name, guard.name);
    QCOMPARE(read.pwd, guard.pwd);
    QCOMPARE(read.roleID, 2);
    QCOMPARE(read.right, guard.right);
    QCOMPARE(read.desc, guard.desc);
    QCOMPARE(read.chnl, guard.chnl);
}

void tst_UserStore::listWalksIdsUpToCounter_data()
{
    QTest::addColumn<QByteArray>("counter");
    QTest::addColumn<QString>("roleId");
    QTest::addColumn<RightsMap>("listed");
    // Ids are looked up as the texts "1" to "7". "07" matches none of them, and of the two users
    // with id 7 the first one, "c", is listed.
    QTest::newRow("counter 7") << QByteArray("7") << "2" << RightsMap{{"1", "a"}, {"7", "c"}};
    // The user with id 7 lies above the counter and is not listed, although the element is in the
    // file.
    QTest::newRow("counter 6") << QByteArray("6") << "2" << RightsMap{{"1", "a"}};
    QTest::newRow("other role") << QByteArray("7") << "3" << RightsMap{{"3", "d"}};
    // A role without users is no error: the list is empty, but the call still returns true.
    QTest::newRow("no such role") << QByteArray("7") << "9" << RightsMap{};
}

void tst_UserStore::listWalksIdsUpToCounter()
{
    QFETCH(QByteArray, counter);
    // The role id is passed as text, the form it has in the file.
    QFETCH(QString, roleId);
    m_files->Write("userinfo.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?><UserInfo><MaxID value=\"" + counter +
                                       "\"/><Users>"
                                       "<User id=\"1\" name=\"a\" roleID=\"2\"/>"
                                       "<User id=\"07\" name=\"b\" roleID=\"2\"/>"
                                       "<User id=\"7\" name=\"c\" roleID=\"2\"/>"
                                       "<User id=\"3\" name=\"d\" roleID=\"3\"/>"
                                       "<User id=\"7\" name=\"e\" roleID=\"2\"/>"
                                       "</Users></UserInfo>");
    RightsMap listed;
    QVERIFY(XMLUserInfo::GetUserList(listed, roleId));
    QTEST(listed, "listed");
}

void tst_UserStore::missingCounterIsRebuilt()
{
    m_files->Write("userinfo.xml", "<UserInfo><Users><User id=\"1\" name=\"a\" roleID=\"2\"/>"
                                   "<User id=\"4\" name=\"b\" roleID=\"2\"/></Users></UserInfo>");
    RightsMap listed;
    // The list depends on the counter, so it can only find id 4 if the missing counter is worked
    // out from the ids present.
    QVERIFY(XMLUserInfo::GetUserList(listed, "2"));
    QCOMPARE(listed, (RightsMap{{"1", "a"}, {"4", "b"}}));
    XMLUserInfo::AddUser(User("c", 2, 0));
    XMLUserInfo::AddUser(User("d", 2, 0));
    // The highest id in the file is 4, so the next two users get 5 and 6. Starting again at 1
    // would give out the id of "a" a second time.
    QCOMPARE(XMLUserInfo::GetUserId("c"), QString("5"));
    QCOMPARE(XMLUserInfo::GetUserId("d"), QString("6"));
    const WrittenXml written(m_files->Read("userinfo.xml"));
    // The rebuilt counter is put in front of the Users element that was already there.
    QCOMPARE(QString(written.Root()->FirstChildElement()->Name()), QString("MaxID"));
    QCOMPARE(written.Attribute("MaxID", "value"), QString("6"));
}

void tst_UserStore::modifyReplacesChannelsAndKeepsPassword()
{
    const UserInfo_t guard = User("guard", 2, 0x8000, {{"1:0", "1"}, {"1:1", "3"}});
    XMLUserInfo::AddUser(guard);
    // The right is bound to the name, so it has to be enciphered with the new name before the user
    // is renamed.
    const QString renamedRight = EncodeMenuRights(0x4000, "keeper");
    // The id "1" selects the user, which is why the name can change. The channels passed in
    // replace the old ones completely.
    XMLUserInfo::ModifyUser("1", "keeper", 3, "night shift", renamedRight, {{"2:0", "2"}});
    QVERIFY(!XMLUserInfo::UserExists("guard"));
    QCOMPARE(XMLUserInfo::GetUserRoleId("keeper"), QString("3"));
    QCOMPARE(XMLUserInfo::GetUserDesc("keeper"), QString("night shift"));
    QCOMPARE(MaskOf("keeper"), 0x4000);
    // ModifyUser has no password argument and leaves the stored text untouched.
    QCOMPARE(XMLUserInfo::GetUserPassword("keeper"), guard.pwd);
    RightsMap rights;
    XMLUserInfo::GetUserInfo(rights, "keeper");
    QCOMPARE(rights, (RightsMap{{"2:0", "2"}}));

    // This variant stores the given text as the password without enciphering it, so the caller has
    // to pass the finished text.
    XMLUserInfo::ModifyUserWithPassword("1", "keeper", 3, "NEWPWD", "night shift", renamedRight, {});
    QCOMPARE(XMLUserInfo::GetUserPassword("keeper"), QString("NEWPWD"));
    rights.clear();
    XMLUserInfo::GetUserInfo(rights, "keeper");
    QVERIFY(rights.isEmpty());
    // An empty map removes all channel entries, and not just those that were named in an earlier
    // call.
    QVERIFY(!WrittenXml(m_files->Read("userinfo.xml")).First("chnl"));
}

void tst_UserStore::modifyUnknownIdChangesNothing()
{
    // Attributes the element lacks are not added either.
    m_files->Write("userinfo.xml",
                   "<UserInfo><MaxID value=\"1\"/><Users><User id=\"1\" name=\"a\"/></Users></UserInfo>");
    // The element has no roleID, right or desc, so these arguments have nowhere to go; the result
    // is still just id and name.
    XMLUserInfo::ModifyUser("1", "a", 4, "desc", "RIGHT", {});
    const QByteArray once = m_files->Read("userinfo.xml");
    QCOMPARE(WrittenXml::AttributeNames(WrittenXml(once).First("User")), (QStringList{"id", "name"}));
    // No user has id 9, so the file must stay the same to the byte, with no new user and no
    // channel entry.
    XMLUserInfo::ModifyUser("9", "b", 1, "d", "R", {{"1:0", "1"}});
    QCOMPARE(m_files->Read("userinfo.xml"), once);
}

void tst_UserStore::setPassword()
{
    XMLUserInfo::AddUser(User("admin", 1, ALL_MENU_RIGHTS));
    // The text is stored exactly as given; enciphering is up to the caller.
    QVERIFY(XMLUserInfo::SetUserPassword("admin", "ABCDEF0123456789"));
    QCOMPARE(XMLUserInfo::GetUserPassword("admin"), QString("ABCDEF0123456789"));
    const QByteArray before = m_files->Read("userinfo.xml");
    // An unknown name gives false, and no user is created for it.
    QVERIFY(!XMLUserInfo::SetUserPassword("nobody", "00"));
    QCOMPARE(m_files->Read("userinfo.xml"), before);
}

void tst_UserStore::setPasswordWithoutFileReports()
{
    QStringList shown;
    // The handler is shared by the whole class. It collects the messages here, so the test can
    // count them.
    XMLUserInfo::SetOpenFailureHandler([&shown](const QString& text) { shown << text; });
    QVERIFY(!XMLUserInfo::SetUserPassword("admin", "00"));
    // The handler above refers to the local list and would outlive it, so it is replaced by one
    // that does nothing.
    XMLUserInfo::SetOpenFailureHandler([](const QString&) {});
    // One failed call gives exactly one message, and the next line asks that it is not empty.
    QCOMPARE(shown.size(), 1);
    QVERIFY(!shown.first().isEmpty());
}

void tst_UserStore::deleteUsersOfRole()
{
    XMLUserInfo::AddUser(User("a", 2, 0));
    XMLUserInfo::AddUser(User("b", 3, 0));
    XMLUserInfo::AddUser(User("c", 2, 0));
    // Users a and c have role 2 and are both removed in one call, while b with role 3 stays
    // between them. The counter remains at 3.
    XMLUserInfo::DeleteUsersOfRole("2");
    QVERIFY(!XMLUserInfo::UserExists("a"));
    QVERIFY(XMLUserInfo::UserExists("b"));
    QVERIFY(!XMLUserInfo::UserExists("c"));
    QCOMPARE(WrittenXml(m_files->Read("userinfo.xml")).Attribute("MaxID", "value"), QString("3"));
}

// The result is the user's mask AND the role's mask. A restriction can take rights away but never
// adds one: 0x8101 under a role with all rights stays 0x8101.
void tst_UserStore::restrictUsersOfRole_data()
{
    QTest::addColumn<int>("userMask");
    QTest::addColumn<int>("roleMask");
    QTest::addColumn<int>("result");
    QTest::newRow("to live view") << int(ALL_MENU_RIGHTS) << 0x8000 << 0x8000;
    // 0x4000 AND 0x8000 have no bit in common, which leaves 0.
    QTest::newRow("nothing in common") << 0x4000 << 0x8000 << 0;
    QTest::newRow("mask 0") << int(ALL_MENU_RIGHTS) << 0 << 0;
    QTest::newRow("all kept") << 0x8101 << int(ALL_MENU_RIGHTS) << 0x8101;
}

void tst_UserStore::restrictUsersOfRole()
{
    QFETCH(int, userMask);
    QFETCH(int, roleMask);
    QFETCH(int, result);
    XMLUserInfo::AddUser(User("a", 2, userMask));
    // Has the same mask but another role, so a change that reached too far would show here.
    XMLUserInfo::AddUser(User("other", 3, userMask));
    UserInfo_t broken = User("broken", 2, userMask);
    // This text cannot be deciphered, so the user counts as having mask 0 before the restriction.
    broken.right = "NOTHEX";
    XMLUserInfo::AddUser(broken);

    XMLUserInfo::RestrictUsersOfRole("2", roleMask);
    QCOMPARE(MaskOf("a"), result);
    QCOMPARE(MaskOf("other"), userMask);
    // A right that does not decipher ends as the enciphered text of "0".
    QByteArray plain;
    // MaskOf would give 0 for the old text as well. Deciphering it shows that the right was really
    // rewritten as a readable "0" bound to the user's name.
    QVERIFY(DecryptPassword(XMLUserInfo::GetUserRight("broken").toLatin1(), plain, "broken"));
    QCOMPARE(plain, QByteArray("0"));
}

void tst_UserStore::unusableFileIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not well-formed") << QByteArray("<UserInfo><MaxID value=\"3\"/><Users><User id=\"1\"");
    // Well-formed XML, but with another root element than UserInfo; it is treated like a damaged
    // file.
    QTest::newRow("no root") << QByteArray("<Accounts/>");
}

void tst_UserStore::unusableFileIsKeptAside()
{
    QFETCH(QByteArray, content);
    m_files->Write("userinfo.xml", content);
    ExpectSetAsideWarning();
    // A mere reading is enough to have the file set aside.
    QVERIFY(!XMLUserInfo::UserExists("admin"));
    const QStringList kept = m_files->KeptAside("userinfo.xml");
    QCOMPARE(kept.size(), 1);
    // The kept file must have the old content unchanged, so nothing of the user's data is lost.
    QCOMPARE(m_files->Read(kept.first()), content);

    // The store's start then finds no file and writes the default one beside the kept one.
    XMLUserInfo store;
    // The default file starts its counter at 0, so the first user added would get id 1.
    QCOMPARE(WrittenXml(m_files->Read("userinfo.xml")).Attribute("MaxID", "value"), QString("0"));
    // Still one kept file: the start found nothing to set aside and did not touch the earlier one.
    QCOMPARE(m_files->KeptAside("userinfo.xml").size(), 1);
}

void tst_UserStore::noOrganisationFolderWritesNothing()
{
    // Lets go of the fixture from init, because this test sets up its own context on a bare folder
    // tree. The reset in cleanup then finds an empty pointer, which does no harm.
    m_files.reset();
    FixtureTree bare;
    CGlobalContext::CreateInstance(bare.ProgramFolder());
    // The precondition of the test: without an organisation folder there is no path for the user
    // file.
    QVERIFY(CGlobalContext::GetInstance()->m_strUserFilePath.isEmpty());
    // Both the start of the store, which otherwise writes a default file, and AddUser have to do
    // nothing without a path.
    XMLUserInfo store;
    XMLUserInfo::AddUser(User("admin", 1, ALL_MENU_RIGHTS));
    QVERIFY(!XMLUserInfo::UserExists("admin"));
    QVERIFY(QDir(bare.Root()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    // Pairs with CreateInstance above, so that a later context does not meet this one.
    CGlobalContext::ReleaseInstance();
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(tst_UserStore)
#include "tst_userstore.moc"
