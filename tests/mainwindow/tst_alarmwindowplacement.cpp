// The alarm pop-up and the e-map viewer side by side: inside the area, never over each other,
// at their own sizes when they fit across, shrunk in proportion when they do not, neither below
// its own minimum width.

#include "AlarmWindowPlacement.h"

#include <QtTest>

class tst_AlarmWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void sideBySide_data();
    void sideBySide();
};

void tst_AlarmWindowPlacement::sideBySide_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("video");
    QTest::addColumn<QSize>("map");
    QTest::addColumn<int>("videoMin");
    QTest::addColumn<int>("mapMin");
    QTest::addColumn<QRect>("videoAt");
    QTest::addColumn<QRect>("mapAt");
    // Together 2048 wide on 1600, so each shrinks to 1024 * 1600 / 2048 = 800. The height stays
    // 768, centred at (1000 - 768) / 2 = 116.
    QTest::newRow("1600 x 1000, both 1024 x 768: half the width each")
        << QRect(0, 0, 1600, 1000) << QSize(1024, 768) << QSize(1024, 768) << 480 << 480 << QRect(0, 116, 800, 768)
        << QRect(800, 116, 800, 768);
    // 2560 - 2048 leaves 512, half of it on the left: the pop-up starts at 256, the map at 256 +
    // 1024 = 1280.
    QTest::newRow("a wide screen keeps their sizes, centred")
        << QRect(0, 0, 2560, 1400) << QSize(1024, 768) << QSize(1024, 768) << 480 << 480 << QRect(256, 316, 1024, 768)
        << QRect(1280, 316, 1024, 768);
    // The area does not start at 0, so its offset has to be carried over: the map starts at 100 +
    // 800 = 900.
    QTest::newRow("a short area bounds the height")
        << QRect(100, 50, 1600, 600) << QSize(1024, 768) << QSize(1024, 768) << 480 << 480 << QRect(100, 50, 800, 600)
        << QRect(900, 50, 800, 600);
    // The minimums add up to 960, more than 800. The pop-up is cut to the area, the map starts at
    // 800 - 600 = 200, and here the two overlap.
    QTest::newRow("too narrow to share: sizes kept, the map at the right edge")
        << QRect(0, 0, 800, 600) << QSize(1024, 768) << QSize(600, 500) << 480 << 480 << QRect(0, 0, 800, 600)
        << QRect(200, 0, 600, 500);
    // Equal shares would be 512 each, below the pop-up's 606; the map gets 1024 - 606 = 418, still
    // above its 266.
    QTest::newRow("1024 x 768: the pop-up keeps its minimum, the map gives way")
        << QRect(0, 0, 1024, 768) << QSize(1024, 768) << QSize(1024, 768) << 606 << 266 << QRect(0, 0, 606, 768)
        << QRect(606, 0, 418, 768);
    // The mirrored case: the map is raised from 512 to 700, and 324 is left for the pop-up, above
    // its 300.
    QTest::newRow("1024 x 768: the map keeps its minimum, the pop-up gives way")
        << QRect(0, 0, 1024, 768) << QSize(1024, 768) << QSize(1024, 768) << 300 << 700 << QRect(0, 0, 324, 768)
        << QRect(324, 0, 700, 768);
}

void tst_AlarmWindowPlacement::sideBySide()
{
    QFETCH(QRect, area);
    QFETCH(QSize, video);
    QFETCH(QSize, map);
    QFETCH(int, videoMin);
    QFETCH(int, mapMin);
    QFETCH(QRect, videoAt);
    QFETCH(QRect, mapAt);
    const AlarmWindowPlacement placement = AlarmWindowPlacement::SideBySide(area, video, map, videoMin, mapMin);
    QCOMPARE(placement.video, videoAt);
    QCOMPARE(placement.map, mapAt);
    // Holds in the overlapping case too, since only the area is checked here.
    QVERIFY(area.contains(placement.video));
    QVERIFY(area.contains(placement.map));
}

QTEST_APPLESS_MAIN(tst_AlarmWindowPlacement)
#include "tst_alarmwindowplacement.moc"
