// The device-type filter over a plain model of device rows: the letters each mask lets
// through, case, and masks without any letter.

#include "CMyDeviceFilterModel.h"

#include <QStandardItemModel>
#include <QPointer>
#include <QTest>

namespace {

// The rows cover case, position and emptiness: "xDx" has its letter in the middle, "RC" answers to
// two masks, and "red", "none" and the empty row must stay hidden under every mask tried here. The
// expected lists follow this order.
const QStringList kRows = {
    QStringLiteral("R-100"), QStringLiteral("E-200"), QStringLiteral("xDx"),  QStringLiteral("C"),
    QStringLiteral("RC"),    QStringLiteral("red"),   QStringLiteral("none"), QString(),
};

} // namespace

class tst_DeviceFilterModel : public QObject
{
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void patterns_data();
    void patterns();
    void secondColumnIsNotRead();
    void sharedSlotIsEmptyUntilAssigned();
};

// Bit 1 stands for R, 2 for E, 4 for D and 8 for C, so 5 lets R and D through. In 20 the 16 has no
// letter and only the 4 counts. With no known bit set, as in 0 or 16, every row must be hidden,
// although an empty regular expression on its own would match them all.
void tst_DeviceFilterModel::masks_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QStringList>("passed");
    QTest::newRow("15") << 15 << QStringList{"R-100", "E-200", "xDx", "C", "RC"};
    QTest::newRow("3") << 3 << QStringList{"R-100", "E-200", "RC"};
    QTest::newRow("5") << 5 << QStringList{"R-100", "xDx", "RC"};
    QTest::newRow("8") << 8 << QStringList{"C", "RC"};
    QTest::newRow("0") << 0 << QStringList();
    QTest::newRow("16") << 16 << QStringList();
    QTest::newRow("16 and 4") << 20 << QStringList{"xDx"};
}

void tst_DeviceFilterModel::masks()
{
    QFETCH(int, mask);
    QFETCH(QStringList, passed);
    QStandardItemModel source;
    for (const QString& row : kRows)
        source.appendRow(new QStandardItem(row));
    CMyDeviceFilterModel filter;
    filter.setSourceModel(&source);
    // A mask set after a wider one narrows the rows again.
    filter.SetTypeMask(15);
    filter.SetTypeMask(mask);
    QStringList shown;
    for (int row = 0; row < filter.rowCount(); ++row)
        shown << filter.index(row, 0).data().toString();
    QCOMPARE(shown, passed);
}

// Letters follow the bits upwards, R, E, D, C, and bits above 8 add nothing: 0x30 gives an empty
// pattern, not an empty bracket pair.
void tst_DeviceFilterModel::patterns_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("15") << 15 << QStringLiteral("[REDC]");
    QTest::newRow("5") << 5 << QStringLiteral("[RD]");
    QTest::newRow("3") << 3 << QStringLiteral("[RE]");
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("only high bits") << 0x30 << QString();
}

void tst_DeviceFilterModel::patterns()
{
    QFETCH(int, mask);
    QFETCH(QString, pattern);
    QCOMPARE(CMyDeviceFilterModel::TypePattern(mask), pattern);
}

// The only R sits in column 1, so mask 1 must leave no row.
void tst_DeviceFilterModel::secondColumnIsNotRead()
{
    QStandardItemModel source;
    source.appendRow({new QStandardItem(QStringLiteral("x")), new QStandardItem(QStringLiteral("R"))});
    CMyDeviceFilterModel filter;
    filter.setSourceModel(&source);
    filter.SetTypeMask(1);
    QCOMPARE(filter.rowCount(), 0);
}

// The slot is shared by the whole process, so this test needs it empty at the start and empties it
// again at the end. The QPointers turn null when their object is deleted, which shows that the
// slot owns what it is given.
void tst_DeviceFilterModel::sharedSlotIsEmptyUntilAssigned()
{
    QVERIFY(!CMyDeviceFilterModel::GetInstance());
    // Releasing an empty slot must do nothing.
    CMyDeviceFilterModel::ReleaseInstance();
    QVERIFY(!CMyDeviceFilterModel::GetInstance());

    QPointer<CMyDeviceFilterModel> first = new CMyDeviceFilterModel();
    CMyDeviceFilterModel::SetInstance(first);
    QCOMPARE(CMyDeviceFilterModel::GetInstance(), first.data());
    // Handing in another deletes the one held.
    QPointer<CMyDeviceFilterModel> second = new CMyDeviceFilterModel();
    CMyDeviceFilterModel::SetInstance(second);
    QVERIFY(first.isNull());
    QCOMPARE(CMyDeviceFilterModel::GetInstance(), second.data());

    CMyDeviceFilterModel::ReleaseInstance();
    QVERIFY(second.isNull());
    QVERIFY(!CMyDeviceFilterModel::GetInstance());
}

QTEST_MAIN(tst_DeviceFilterModel)
#include "tst_devicefiltermodel.moc"
