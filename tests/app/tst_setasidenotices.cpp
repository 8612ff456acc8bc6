// The notice of a data file set aside at the start tells whether any device could be kept.
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"
#include "SetAsideNotices.h"

#include <QtTest>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_setasidenotices {

namespace {

const QByteArray kWholeFile =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"3\"/>\n<OrgInfo><Org ID=\"0\" OrgID=\"0\" "
    "OrgName=\"Root\" OrgType=\"0\"/></OrgInfo>\n<DeviceInfo><Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"dvr\" "
    "Adress=\"10.0.0.1\" Port=\"80\" UserName=\"admin\" PassWord=\"\" TotalChannel=\"4\" DigitChannel=\"0\" "
    "AlarmChannel=\"4\" DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/><Device ID=\"2\" bIp=\"0\"";

const char* const kDevicesKept = "Main.The devices and groups still readable in it are kept.";
const char* const kNoDevice = "Main.No device in it could be read: add the devices again.";

} // namespace

class tst_SetAsideNotices : public QObject
{
    Q_OBJECT
private slots:
    void deviceFileNotice_data();
    void deviceFileNotice();
};

void tst_SetAsideNotices::deviceFileNotice_data()
{
    QTest::addColumn<QByteArray>("dataFile");
    QTest::addColumn<QString>("saying"); // empty: no notice
    QTest::addColumn<QString>("notSaying");
    QTest::newRow("nothing readable") << QByteArray("\x01\x7f<<?\xfe no data file\x02")
                                      << TranslateKey(QLatin1String(kNoDevice))
                                      << TranslateKey(QLatin1String(kDevicesKept));
    QTest::newRow("a device still readable") << kWholeFile << TranslateKey(QLatin1String(kDevicesKept))
                                             << TranslateKey(QLatin1String(kNoDevice));
    QTest::newRow("whole file") << kWholeFile + " Port=\"81\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"4\" "
                                                "DevFac=\"0\" DevType=\"1\" OrgID=\"0\"/></DeviceInfo>\n"
                                << QString() << QString();
}

void tst_SetAsideNotices::deviceFileNotice()
{
    QFETCH(QByteArray, dataFile);
    QFETCH(QString, saying);
    QFETCH(QString, notSaying);
    FixtureTree tree;
    tree.WriteConfig("[System]\nLanguage=English\n");
    tree.WriteFile(QStringLiteral("Organization/data.xml"), dataFile);
    CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();

    const QStringList notices = SetAsideNoticeTexts(DeviceStoreSetAside(*store));
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    if (saying.isEmpty()) {
        QCOMPARE(notices, QStringList());
        return;
    }
    QCOMPARE(notices.size(), 1);
    const QString& notice = notices.constFirst();
    QVERIFY2(notice.endsWith(saying), qPrintable(notice));
    QVERIFY2(!notice.contains(notSaying), qPrintable(notice));
}

QTEST_GUILESS_MAIN(tst_SetAsideNotices)
} // namespace tst_setasidenotices

#include "tst_setasidenotices.moc"
