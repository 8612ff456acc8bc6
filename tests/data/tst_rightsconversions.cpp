// Menu-rights texts and channel-rights maps of users and roles.
#include "PasswordCipher.h"
#include "UserRights.h"

#include <QtTest>

using RightsMap = QMap<QString, QString>;

// Checks the conversions between a menu-rights mask and its enciphered text, the table of menu
// rights, and the merging and intersecting of channel-rights maps. The functions work on their
// arguments alone, so there is no fixture and no file. A text is bound to the name it was made
// with, and a text that cannot be read decodes to mask 0, the same value as a user without rights.
class tst_RightsConversions : public QObject
{
    Q_OBJECT
private slots:
    void menuRightsRoundTrip_data();
    void menuRightsRoundTrip();
    void unreadableTextsAreMaskZero_data();
    void unreadableTextsAreMaskZero();
    void tooLongNameIsRefused();
    void menuRightsTable();
    void mergeChannelRights();
    void intersectChannelRights_data();
    void intersectChannelRights();
};

void tst_RightsConversions::menuRightsRoundTrip_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("name");
    QTest::newRow("admin") << int(ALL_MENU_RIGHTS) << "admin";
    QTest::newRow("live view") << 0x8000 << "guard";
    // Mask 0 must also give a non-empty text, because an empty one is how EncodeMenuRights reports
    // a refusal.
    QTest::newRow("none") << 0 << "guard";
    QTest::newRow("unicode name") << 0x0101 << "值班员";
}

void tst_RightsConversions::menuRightsRoundTrip()
{
    QFETCH(int, mask);
    QFETCH(QString, name);
    const QString text = EncodeMenuRights(mask, name);
    QVERIFY(!text.isEmpty());
    QCOMPARE(DecodeMenuRights(text, name), mask);
    // A text bound to one name does not read under another.
    QCOMPARE(DecodeMenuRights(text, name + "x"), 0);
}

void tst_RightsConversions::unreadableTextsAreMaskZero_data()
{
    QTest::addColumn<QString>("text");
    const QString admin = EncodeMenuRights(ALL_MENU_RIGHTS, "admin");
    QTest::newRow("empty") << "";
    QTest::newRow("not hex") << "XYZ0";
    QTest::newRow("lower case") << admin.toLower();
    // Dropping one digit leaves half a byte, while the next row drops a whole byte: valid hex, but
    // no longer a multiple of the cipher block.
    QTest::newRow("odd digits") << admin.left(admin.size() - 1);
    QTest::newRow("not whole blocks") << admin.left(admin.size() - 2);
    QByteArray noNumber;
    // Enciphered with the right name, so the text deciphers; it is the content "abc" that is not a
    // number.
    EncryptPassword("abc", noNumber, "admin");
    QTest::newRow("no number") << QString::fromLatin1(noNumber);
}

void tst_RightsConversions::unreadableTextsAreMaskZero()
{
    QFETCH(QString, text);
    QCOMPARE(DecodeMenuRights(text, "admin"), 0);
}

void tst_RightsConversions::tooLongNameIsRefused()
{
    // Ninety name bytes and the five digits of 65535 make the 95. One more name byte, in the next
    // line, is refused with an empty text.
    QVERIFY(!EncodeMenuRights(ALL_MENU_RIGHTS, QString(90, 'n')).isEmpty()); // 95 bytes in all
    QVERIFY(EncodeMenuRights(ALL_MENU_RIGHTS, QString(91, 'n')).isEmpty());
}

void tst_RightsConversions::menuRightsTable()
{
    int all = 0;
    int offered = 0;
    // One step above the top bit of a 16-bit mask, so that the first table entry passes the
    // comparison.
    int lastBit = 0x10000;
    for (const MenuRight& right : kMenuRights) {
        // Strictly less, so a bit listed twice fails as well as one out of order.
        QVERIFY2(right.bit < lastBit, "the table runs from the highest bit down");
        lastBit = right.bit;
        all |= right.bit;
        if (right.offer != MenuRight::NeverOffered)
            offered |= right.bit;
    }
    QCOMPARE(all, int(ALL_MENU_RIGHTS));
    // What saving the "admin" role from the users page leaves of 65535.
    QCOMPARE(offered, 57855);
}

void tst_RightsConversions::mergeChannelRights()
{
    RightsMap into{{"1:0", "1"}};
    MergeChannelRights(into, {{"1:0", "2"}, {"1:1", "2"}});
    // Channel 1:0 holds "1" OR "2" = "3"; channel 1:1 was missing in the target and is taken over
    // as it is.
    QCOMPARE(into, (RightsMap{{"1:0", "3"}, {"1:1", "2"}}));
}

void tst_RightsConversions::intersectChannelRights_data()
{
    QTest::addColumn<RightsMap>("role");
    QTest::addColumn<RightsMap>("user");
    QTest::addColumn<RightsMap>("result");
    // A channel the role lacks is set to "0" but its entry stays in the user's map.
    QTest::newRow("empty role") << RightsMap{} << RightsMap{{"1:0", "3"}, {"2:0", "1"}}
                                << RightsMap{{"1:0", "0"}, {"2:0", "0"}};
    // 1 AND 3 gives 1. Channel 3:0 exists in the role only and is not added to the user.
    QTest::newRow("AND per channel") << RightsMap{{"1:0", "1"}, {"3:0", "31"}} << RightsMap{{"1:0", "3"}}
                                     << RightsMap{{"1:0", "1"}};
}

void tst_RightsConversions::intersectChannelRights()
{
    QFETCH(RightsMap, role);
    QFETCH(RightsMap, user);
    // The user's map is changed in place; the role's map is only the filter.
    IntersectChannelRights(role, user);
    QTEST(user, "result");
}

QTEST_GUILESS_MAIN(tst_RightsConversions)
#include "tst_rightsconversions.moc"
