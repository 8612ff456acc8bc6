// libMosaiq.so shows only its interface: the grid class and what belongs to it. Everything else
// (skin, splits, menus, the private copies of shared classes) stays hidden.
#include "DynamicSymbols.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

class tst_MosaiqExports : public QObject
{
    Q_OBJECT
private slots:
    void onlyTheInterfaceIsExported();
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

QTEST_GUILESS_MAIN(tst_MosaiqExports)
#include "tst_mosaiqexports.moc"
