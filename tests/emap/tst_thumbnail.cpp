// The map thumbnail: content size from the view's shape, the visible-area rectangle and its
// place, clicks turned into scene points, label dots and the show/hide button.
#include "CThumbnail.h"

#include <QGraphicsWidget>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <limits>

// Drives a CThumbnail by its public calls and by simulated clicks, then compares its numbers with
// hand-worked ones. The picture is 1600 x 1200 throughout and the content is 200 wide, so 8
// picture points make one thumbnail point. Each test builds its own thumbnail, so no state passes
// between them. Size tests have to expand the thumbnail first, since it starts as a 15 x 15
// button.
class tst_Thumbnail : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its _data slot by name and runs it once per row, so rename both
    // together.
    void contentFollowsTheViewShape_data();
    void contentFollowsTheViewShape();
    void visibleArea_data();
    void visibleArea();
    void clickAsksForThatSpot();
    void labelsBecomeDots();
    void buttonTogglesTheSize();
    void nullPictureResets();

private:
    static QPixmap Picture(QSize size)
    {
        QPixmap picture(size);
        // A QPixmap made from a size has undefined content until it is filled.
        picture.fill(Qt::gray);
        return picture;
    }
};

void tst_Thumbnail::contentFollowsTheViewShape_data()
{
    QTest::addColumn<double>("aspect");
    QTest::addColumn<int>("height");
    QTest::newRow("800 x 600") << 600.0 / 800 << 150;
    QTest::newRow("1000 x 500") << 500.0 / 1000 << 100;
    // A view of width 0 says nothing about its shape.
    QTest::newRow("width 0") << std::numeric_limits<double>::infinity() << 150;
    // 0 / 0 is NaN, for which every ordered comparison is false, so a plain range check can miss
    // it. The height stays at the default 150.
    QTest::newRow("0 x 0") << std::numeric_limits<double>::quiet_NaN() << 150;
}

void tst_Thumbnail::contentFollowsTheViewShape()
{
    QFETCH(double, aspect);
    QFETCH(int, height);
    CThumbnail thumbnail;
    thumbnail.setAspect(aspect);
    QCOMPARE(thumbnail.contentHeight(), height);
    // The size follows at the next expand.
    QCOMPARE(thumbnail.size(), QSize(15, 15));
    // The expanded widget is one point larger than its content each way: aspect 0.5 gives 200 x
    // 100 content and a 201 x 101 widget.
    thumbnail.showHide(true);
    QCOMPARE(thumbnail.size(), QSize(201, height + 1));
}

void tst_Thumbnail::visibleArea_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QPoint>("center");
    QTest::addColumn<QSize>("rect");
    QTest::addColumn<QPoint>("offset");
    // 200 / 0.8 would be 250, wider than the content, so the rectangle stops at 200 x 150.
    QTest::newRow("whole picture in view") << 0.8 << QPoint(800, 600) << QSize(200, 150) << QPoint(0, 0);
    // The centre (800, 600) maps to (100, 75). Less half of 100 x 75, with 75 / 2 cut to 37, that
    // gives (50, 38).
    QTest::newRow("twice the view, centred") << 2.0 << QPoint(800, 600) << QSize(100, 75) << QPoint(50, 38);
    // The same halves taken from (0, 0) give (-50, -37): the rectangle may hang over the edge and
    // is not pushed back inside.
    QTest::newRow("twice the view, corner") << 2.0 << QPoint(0, 0) << QSize(100, 75) << QPoint(-50, -37);
    QTest::newRow("view of width 0") << std::numeric_limits<double>::infinity() << QPoint(800, 600) << QSize(200, 150)
                                     << QPoint(0, 0);
}

void tst_Thumbnail::visibleArea()
{
    QFETCH(double, ratio);
    QFETCH(QPoint, center);
    QFETCH(QSize, rect);
    QFETCH(QPoint, offset);
    CThumbnail thumbnail;
    thumbnail.setPixmap(Picture(QSize(1600, 1200)));
    thumbnail.scaled(ratio);
    thumbnail.translate(center);
    QCOMPARE(thumbnail.rectSize(), rect);
    QCOMPARE(thumbnail.offset(), offset);
}

void tst_Thumbnail::clickAsksForThatSpot()
{
    CThumbnail thumbnail;
    thumbnail.setPixmap(Picture(QSize(1600, 1200)));
    thumbnail.showHide(true);
    thumbnail.show();
    QVERIFY(QTest::qWaitForWindowExposed(&thumbnail));
    QSignalSpy asked(&thumbnail, &CThumbnail::translateto);
    QTest::mouseClick(&thumbnail, Qt::LeftButton, {}, QPoint(100, 75));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().first().toPoint(), QPoint(800, 600));
    // The spy keeps counting, so a total still at 1 means the right button asked for nothing.
    QTest::mouseClick(&thumbnail, Qt::RightButton, {}, QPoint(100, 75));
    QCOMPARE(asked.count(), 1);
}

void tst_Thumbnail::labelsBecomeDots()
{
    CThumbnail thumbnail;
    thumbnail.setPixmap(Picture(QSize(1600, 1200)));
    // The map holds plain pointers to these stack objects, which need no scene to have a position.
    QGraphicsWidget first;
    first.setPos(400, 300);
    QGraphicsWidget second;
    second.setPos(1200.4, 899.6);
    QMap<int, QGraphicsWidget*> labels{{1, &first}, {2, &second}};
    thumbnail.updateItems(labels);
    // Fractions are cut, not rounded: 300 / 8 = 37.5 gives 37 and 899.6 / 8 = 112.45 gives 112.
    // The dots come in the order of the map's keys.
    QCOMPARE(thumbnail.dots(), (QList<QPoint>{QPoint(50, 37), QPoint(150, 112)}));
}

void tst_Thumbnail::buttonTogglesTheSize()
{
    CThumbnail thumbnail;
    thumbnail.show();
    auto* button = thumbnail.findChild<QToolButton*>(QStringLiteral("m_showHide"));
    QVERIFY(button);
    QCOMPARE(button->size(), QSize(15, 15));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(thumbnail.size(), QSize(201, 151));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(thumbnail.size(), QSize(15, 15));
    // Collapsing only shrinks the widget; hiding it would take the button away too.
    QVERIFY(thumbnail.isVisible());
}

void tst_Thumbnail::nullPictureResets()
{
    CThumbnail thumbnail;
    // Aspect, ratio and size are all moved off their defaults first, otherwise the checks below
    // would pass without any reset.
    thumbnail.setAspect(0.5);
    thumbnail.setPixmap(Picture(QSize(1600, 1200)));
    thumbnail.scaled(2);
    thumbnail.showHide(true);
    thumbnail.setPixmap(QPixmap());
    QCOMPARE(thumbnail.size(), QSize(15, 15));
    QCOMPARE(thumbnail.contentHeight(), 150);
    QCOMPARE(thumbnail.rectSize(), QSize(200, 150));
    QCOMPARE(thumbnail.offset(), QPoint(0, 0));
}

QTEST_MAIN(tst_Thumbnail)
#include "tst_thumbnail.moc"
