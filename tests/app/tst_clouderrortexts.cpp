// Texts of the cloud-account service's error codes.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"

#include <QtTest>

// Checks the text looked up for a cloud error code, in English. The language is loaded once before
// the first test and shared by all of them; table-driven tests then compare single codes, and a
// sweep over a code range counts the known ones.
class tst_CloudErrorTexts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void knownCodes_data();
    void knownCodes();
    void unknownCodes_data();
    void unknownCodes();
    void tableHolds128Codes();

private:
    FixtureTree m_tree;
};

void tst_CloudErrorTexts::initTestCase()
{
    // Config.ini has to exist before Load reads it below; a failure here makes Qt Test skip the
    // test functions.
    m_tree.WriteConfig("[System]\nLanguage=English\n");
    CInitLanguage* language = CInitLanguage::GetInstance();
    QVERIFY(language->Init(qEnvironmentVariable("WELO_DIST_DIR") + "/bin"));
    QVERIFY(language->Load(m_tree.OrgFolder() + "/Config.ini"));
}

void tst_CloudErrorTexts::cleanupTestCase()
{
    CInitLanguage::ReleaseInstance();
}

void tst_CloudErrorTexts::knownCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Success";
    QTest::newRow("1001") << 1001 << "Authentication error, please log in again";
    QTest::newRow("1002 and 2200 alike") << 2200 << "User not exist";
    QTest::newRow("2854") << 2854 << "Currency conflict";
    QTest::newRow("8003") << 8003 << "Unknown error";
    QTest::newRow("8020") << 8020 << "Network error-8020";
    QTest::newRow("80022") << 80022 << "User account or password wrong";
    QTest::newRow("100032") << 100032 << "Safe guard plan not exist";
}

void tst_CloudErrorTexts::knownCodes()
{
    QFETCH(int, code);
    QTEST(CGlobalContext::GetCloudErrorText(code), "text");
}

void tst_CloudErrorTexts::unknownCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("12345") << 12345 << "Unknown error(12345)";
    QTest::newRow("negative") << -1 << "Unknown error(-1)";
    // 8021 follows the known 8020, so a lookup by range or nearest code would fail here.
    QTest::newRow("near a known one") << 8021 << "Unknown error(8021)";
}

void tst_CloudErrorTexts::unknownCodes()
{
    QFETCH(int, code);
    QTEST(CGlobalContext::GetCloudErrorText(code), "text");
}

void tst_CloudErrorTexts::tableHolds128Codes()
{
    int known = 0;
    for (int code = -10; code <= 100100; ++code) {
        // The bracket matters: 8003 has the plain text "Unknown error" and counts as known, while
        // 8021 gives "Unknown error(8021)" and does not. Adding or removing a code within the
        // range changes the total.
        if (!CGlobalContext::GetCloudErrorText(code).startsWith("Unknown error("))
            ++known;
    }
    QCOMPARE(known, 128);
}

QTEST_GUILESS_MAIN(tst_CloudErrorTexts)
#include "tst_clouderrortexts.moc"
