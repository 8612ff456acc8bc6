// The logged-in user's device rights, derived from the channel rights.
#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <QtTest>

using RightsMap = QMap<QString, QString>;

// The slots share one context. A test sets its public fields, calls InitUserChannelRights and
// reads userDeviceRights, so whatever one call leaves behind is there at the next.
class tst_UserRights : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void deviceRights_data();
    void deviceRights();
    void earlierLoginLeavesNothing();

private:
    FixtureTree m_tree;
    CGlobalContext* m_context = nullptr;
};

void tst_UserRights::initTestCase()
{
    m_tree.WriteConfig("[Login]\n");
    m_context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
}

void tst_UserRights::cleanupTestCase()
{
    CGlobalContext::ReleaseInstance();
}

void tst_UserRights::deviceRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<RightsMap>("channelRights");
    QTest::addColumn<RightsMap>("deviceRights");
    // For admin the channel rights count for nothing: 7:0 leaves no entry, and the single pair
    // admin/admin stands in their place.
    QTest::newRow("admin") << "admin" << RightsMap{{"7:0", "3"}} << RightsMap{{"admin", "admin"}};
    QTest::newRow("Admin is not admin") << "Admin" << RightsMap{{"7:0", "3"}} << RightsMap{{"7", "3"}};
    // A device keeps only the bits that all its channels share: 3 & 1 is 1.
    QTest::newRow("AND over channels") << "guard" << RightsMap{{"7:0", "3"}, {"7:1", "1"}} << RightsMap{{"7", "1"}};
    QTest::newRow("devices apart") << "guard" << RightsMap{{"7:0", "3"}, {"12:0", "2"}}
                                   << RightsMap{{"7", "3"}, {"12", "2"}};
    QTest::newRow("key without colon") << "guard" << RightsMap{{"7", "5"}} << RightsMap{{"", "5"}};
    QTest::newRow("first value kept as text") << "guard" << RightsMap{{"7:0", "x"}} << RightsMap{{"7", "x"}};
    // A second channel forces both texts to numbers: x counts as 0, and 3 & 0 is 0. The row above
    // has one channel, so its text is never parsed.
    QTest::newRow("not a number reads 0") << "guard" << RightsMap{{"7:0", "3"}, {"7:1", "x"}} << RightsMap{{"7", "0"}};
    // The values are 2^33 + 1 and 2^33 + 3, and their AND is 2^33 + 1. Arithmetic cut to 32 bits
    // would give 1.
    QTest::newRow("64-bit values") << "guard" << RightsMap{{"7:0", "8589934593"}, {"7:1", "8589934595"}}
                                   << RightsMap{{"7", "8589934593"}};
    QTest::newRow("no channels") << "guard" << RightsMap{} << RightsMap{};
}

void tst_UserRights::deviceRights()
{
    QFETCH(QString, user);
    QFETCH(RightsMap, channelRights);
    m_context->currentUser = user;
    m_context->userChannelRights = channelRights;
    m_context->InitUserChannelRights();
    QTEST(m_context->userDeviceRights, "deviceRights");
}

void tst_UserRights::earlierLoginLeavesNothing()
{
    // The admin entry made here must be gone after the guard's call, or a later user would inherit
    // it.
    m_context->currentUser = "admin";
    m_context->InitUserChannelRights();
    m_context->currentUser = "guard";
    m_context->userChannelRights = {{"7:0", "1"}};
    m_context->InitUserChannelRights();
    QCOMPARE(m_context->userDeviceRights, (RightsMap{{"7", "1"}}));
    // The same user with other channels: device 7 must vanish, so the map is rebuilt and not added
    // to.
    m_context->userChannelRights = {{"9:0", "2"}};
    m_context->InitUserChannelRights();
    QCOMPARE(m_context->userDeviceRights, (RightsMap{{"9", "2"}}));
}

QTEST_GUILESS_MAIN(tst_UserRights)
#include "tst_userrights.moc"
