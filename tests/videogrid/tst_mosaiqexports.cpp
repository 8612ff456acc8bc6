// libMosaiq.so shows only its interface: the grid class and what belongs to it. Everything else
// (cells, bars, skin, splits, menus, the private copies of shared classes) stays hidden, and the
// program builds and drives a grid through that interface alone, as this test does.
#include "CMosaiq.h"
#include "DynamicSymbols.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

class tst_MosaiqExports : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheInterfaceIsExported();
    void theInterfaceIsExported_data();
    void theInterfaceIsExported();
    void aGridBuiltThroughTheLibrary();
};

void tst_MosaiqExports::onlyTheInterfaceIsExported()
{
    QVERIFY(QFile::exists(MOSAIQ_LIBRARY_PATH));
    // CMosaiq (not CMosaiqSkin and the like) and its type information.
    static const QRegularExpression interfaceSymbol(R"(^((typeinfo|typeinfo name|vtable) for )?CMosaiq(::|$))");
    QStringList leaked;
    for (const QString& name : DefinedExports(MOSAIQ_LIBRARY_PATH, true)) {
        if (!interfaceSymbol.match(name).hasMatch())
            leaked << name;
    }
    QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join('\n')));
}

void tst_MosaiqExports::theInterfaceIsExported_data()
{
    QTest::addColumn<QString>("symbol");
    for (const char* symbol : {"CMosaiq::CMosaiq(QWidget*, _WND_TYPE, int)", "CMosaiq::GetHWND(int)",
                               "CMosaiq::SetShowWndNo(int)", "CMosaiq::SetLanguageFile(QString)",
                               "CMosaiq::sig_ChangeWnd(int, int)", "CMosaiq::staticMetaObject", "vtable for CMosaiq"})
        QTest::newRow(symbol) << QString::fromLatin1(symbol);
}

void tst_MosaiqExports::theInterfaceIsExported()
{
    QFETCH(QString, symbol);
    QVERIFY(DefinedExports(MOSAIQ_LIBRARY_PATH, true).contains(symbol));
}

void tst_MosaiqExports::aGridBuiltThroughTheLibrary()
{
    CMosaiq grid(nullptr, WND_TYPE_LIVEVIEW, 75);
    grid.resize(640, 530);
    QSignalSpy active(&grid, SIGNAL(sig_activeWnd(int)));
    grid.SetShowWndNo(16);
    QCOMPARE(active.count(), 1);
    QCOMPARE(grid.activeWndNo(), 0);
    QVERIFY(!grid.GetHWND(75));
    auto* label = static_cast<QWidget*>(grid.GetHWND(15));
    QVERIFY(label);
    QVERIFY(label->isVisibleTo(&grid));
    grid.OnNextPage();
    QVERIFY(!label->isVisibleTo(&grid));
    QVERIFY(static_cast<QWidget*>(grid.GetHWND(16))->isVisibleTo(&grid));
}

QTEST_MAIN(tst_MosaiqExports)
#include "tst_mosaiqexports.moc"
