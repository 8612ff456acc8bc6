// A window shaped to the picture it draws: pixels the picture leaves clear, wholly or in part,
// are out of the window (where nothing blends them they would come out black), the rest is in.

#include "WindowShape.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <QtTest>

class tst_WindowShape : public QObject
{
    Q_OBJECT
private slots:
    void pictureShapesTheWindow();
    void opaquePictureLeavesTheWindowWhole();
};

void tst_WindowShape::pictureShapesTheWindow()
{
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30));
    image.setPixelColor(0, 0, Qt::transparent);
    image.setPixelColor(39, 29, QColor(200, 30, 30, 128));
    QWidget window;
    window.resize(50, 30);
    ShapeWindowToPicture(&window, QPixmap::fromImage(image));
    const QRegion mask = window.mask();
    QVERIFY(!mask.contains(QPoint(0, 0)));
    QVERIFY(!mask.contains(QPoint(39, 29)));
    QVERIFY(mask.contains(QPoint(1, 0)));
    QVERIFY(mask.contains(QPoint(20, 15)));
    QVERIFY(mask.contains(QPoint(38, 29)));
    // Beyond the picture the window stays.
    QVERIFY(mask.contains(QPoint(45, 29)));
}

void tst_WindowShape::opaquePictureLeavesTheWindowWhole()
{
    QPixmap picture(40, 30);
    picture.fill(QColor(200, 30, 30));
    QWidget window;
    window.resize(40, 30);
    window.setMask(QRegion(0, 0, 10, 10));
    ShapeWindowToPicture(&window, picture);
    QVERIFY(window.mask().isEmpty());
    ShapeWindowToPicture(&window, QPixmap());
    QVERIFY(window.mask().isEmpty());
}

QTEST_MAIN(tst_WindowShape)
#include "tst_windowshape.moc"
