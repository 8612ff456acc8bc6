// The grid library's own copies of the dialog base, the device tree and the drag payload,
// compiled here as the grid library compiles them (WELO_GRID_BUILD), without the program's
// application context.
#include "CDeviceTreeWidget.h"
#include "CTitleDialog.h"
#include "MyMimeData.h"
#include "TitleDialogSkin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifndef WELO_GRID_BUILD
#error "this test checks the grid library's build of the shared widgets"
#endif

namespace {
// The grid library answers these from its own skin settings; the test from a temporary skin.
QString g_skinFolder;
} // namespace

QString TitleDialogQssFolder()
{
    return g_skinFolder + QStringLiteral("/Qss");
}

QString TitleDialogSkinFolder()
{
    return g_skinFolder;
}

class tst_GridCopies : public QObject
{
    Q_OBJECT
private slots:
    void dialogIsAlwaysTranslucentWithGridSkin();
    void treeAndPayloadWork();
};

void tst_GridCopies::dialogIsAlwaysTranslucentWithGridSkin()
{
    QTemporaryDir skin;
    g_skinFolder = skin.path();
    QDir(skin.path()).mkpath(QStringLiteral("Qss"));
    QFile sheet(skin.filePath(QStringLiteral("Qss/dialogsheet.qss")));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write("QFrame#titlebar{border-image:url(.*?/t.png)}");
    sheet.close();

    CTitleDialog dialog(nullptr);
    QVERIFY(dialog.testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(dialog.styleSheet(), QStringLiteral("QFrame#titlebar{border-image:url(%1/t.png)}").arg(skin.path()));
    QCOMPARE(dialog.objectName(), QStringLiteral("CTitleDialog"));
    QVERIFY(dialog.findChild<QFrame*>(QStringLiteral("titlebar")));
    QVERIFY(dialog.findChild<QFrame*>(QStringLiteral("background")));
}

void tst_GridCopies::treeAndPayloadWork()
{
    CDeviceTreeWidget tree(nullptr);
    QCOMPARE(tree.m_strTag, QStringLiteral("0"));
    MyMimeData payload;
    payload.setText(tree.m_strTag);
    QVERIFY(payload.hasFormat(QStringLiteral("mydata")));
    QCOMPARE(MyMimeData::FromMimeData(&payload), &payload);
}

QTEST_MAIN(tst_GridCopies)
#include "tst_gridcopies.moc"
