// The screen that shows a window, on a desktop of two screens side by side (Qt's offscreen
// platform laid out from a screen file: Qt's X11 platform reads screens from RandR only, and
// Xvfb's RandR reports one screen whatever Xinerama joins).
#include "CMonitorManager.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const kScreens = R"({"screens": [
  {"name": "left", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
  {"name": "right", "x": 800, "y": 0, "width": 640, "height": 480, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
]})";

} // namespace

class TestMonitorManager : public QObject
{
    Q_OBJECT

private slots:
    void windowDevice_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("first screen: the default device") << QRect(100, 100, 320, 240) << QString() << QPoint(0, 0);
        QTest::newRow("second screen") << QRect(900, 50, 320, 240) << QString("right") << QPoint(800, 0);
        // x runs from 700 to 1019, so 100 columns lie on the first screen and 220 on the second.
        // The corner is on the first screen in this row and the next, so a lookup by corner alone
        // would fail here.
        QTest::newRow("across, mostly on the second") << QRect(700, 50, 320, 240) << QString("right") << QPoint(800, 0);
        QTest::newRow("across, mostly on the first") << QRect(600, 50, 320, 240) << QString() << QPoint(0, 0);
        // Overlaps neither screen; the lookup must still return 0 and give the default.
        QTest::newRow("on no screen") << QRect(3000, 3000, 100, 100) << QString() << QPoint(0, 0);
    }

    void windowDevice()
    {
        QFETCH(QRect, geometry);
        QFETCH(QString, device);
        QFETCH(QPoint, origin);
        QWidget top;
        top.setGeometry(geometry);
        // The video area is a child; its own place on the desktop counts.
        QWidget video(&top);
        video.setGeometry(0, 0, geometry.width(), geometry.height());
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));

        CMonitorManager manager;
        QCOMPARE(manager.EnumDevices(), 0);
        // Enumerating again must succeed too, and the lookup below has to be right after the
        // repeat.
        QCOMPARE(manager.EnumDevices(), 0);
        const CMonitorManager::Device* found = nullptr;
        // Start values that fit no row, so an output left unset fails the comparison with the
        // origin.
        int x = -1;
        int y = -1;
        QCOMPARE(manager.GetWindowDevice(&video, &found, &x, &y), 0);
        // A null device stands for the default screen and is compared as an empty name, as the
        // rows spell it.
        QCOMPARE(found ? found->name : QString(), device);
        QCOMPARE(QPoint(x, y), origin);
        if (found)
            QCOMPARE(found->geometry, QRect(800, 0, 640, 480));
    }

    void beforeEnumerationEveryWindowUsesTheDefault()
    {
        QWidget top;
        // Wholly on the second screen, so the default found below comes from the missing
        // enumeration and not from the window's place.
        top.setGeometry(900, 50, 100, 100);
        top.show();
        CMonitorManager manager;
        const CMonitorManager::Device* found = nullptr;
        int x = -1;
        int y = -1;
        QCOMPARE(manager.GetWindowDevice(&top, &found, &x, &y), 0);
        QVERIFY(!found);
        QCOMPARE(QPoint(x, y), QPoint(0, 0));
    }
};

int main(int argc, char** argv)
{
    QTemporaryDir folder;
    QFile screens(folder.filePath("screens.json"));
    if (!folder.isValid() || !screens.open(QIODevice::WriteOnly) || screens.write(kScreens) < 0)
        return 1;
    // Closing writes out the buffered text, so the whole layout is on disk before Qt reads it.
    screens.close();
    // Must be set before QApplication is constructed, because the constructor loads the platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestMonitorManager test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_monitormanager.moc"
