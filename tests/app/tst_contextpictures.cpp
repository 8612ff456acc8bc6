// The context's pictures: tree icons, title-bar images, picture slices and tab pictures.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"

#include <QIcon>
#include <QPainter>
#include <QtTest>

// The tests share one context over one fixture tree, so what a test loads or changes is still
// there for the next. Qt Test runs the slots in the order they are declared, and treeIcons()
// relies on that: it must come before the other tests that call LoadImages().
class tst_ContextPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void horizontalSlices_data();
    void horizontalSlices();
    void verticalSlices();
    void noSlice_data();
    void noSlice();
    void tabPicture();
    void treeIcons();
    void titleBarImages();
    void skinsHoldEveryTitleBarImage_data();
    void skinsHoldEveryTitleBarImage();

private:
    // A strip whose every pixel column (or row) has the red value of its position.
    QString WriteStrip(const QString& name, bool horizontal);

    FixtureTree m_tree;
    CGlobalContext* m_context = nullptr;
};

QString tst_ContextPictures::WriteStrip(const QString& name, bool horizontal)
{
    // The strip is 90 pixels long and 10 across, and 90 does not divide by 4. Four slices are 90 /
    // 4 = 22 pixels each, so the last two positions, 88 and 89, belong to no slice. Positions up
    // to 89 fit a colour channel, so a red value names its column or row exactly.
    QImage strip(horizontal ? 90 : 10, horizontal ? 10 : 90, QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y) {
        for (int x = 0; x < strip.width(); ++x)
            strip.setPixelColor(x, y, QColor(horizontal ? x : y, 0, 0));
    }
    // The names passed in end in .png, which makes save() write a lossless file. A lossy format
    // would blur the red values the slice tests compare.
    const QString path = m_tree.Root() + "/" + name;
    strip.save(path);
    return path;
}

void tst_ContextPictures::initTestCase()
{
    // The config has to be there before the context is made, because the skin path is checked
    // straight after creation.
    m_tree.WriteConfig("[style]\nstyle=1\n");
    QImage icon(16, 16, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // Only these four icons are written. treeIcons() needs cell (1, 1) to have no file, so adding
    // more names here can break it.
    for (const char* name : {"Group", "DVROnline", "CameraMonitor", "AlarmOut"}) {
        QDir().mkpath(m_tree.Root() + "/ResourcesBlank/TreeIcon");
        icon.save(m_tree.Root() + "/ResourcesBlank/TreeIcon/" + name + ".png");
    }
    QDir().mkpath(m_tree.Root() + "/ResourcesBlank/TabImages");
    // The two tab images differ in size so that titleBarImages() can tell the first entry from the
    // last. Only their sizes are compared, so the pixels are not filled.
    QImage(40, 32, QImage::Format_ARGB32).save(m_tree.Root() + "/ResourcesBlank/TabImages/addtab.png");
    QImage(20, 30, QImage::Format_ARGB32).save(m_tree.Root() + "/ResourcesBlank/TabImages/alarm_warning.png");
    m_context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    QVERIFY(m_context->m_strSkinPath.endsWith("/ResourcesBlank"));
}

void tst_ContextPictures::cleanupTestCase()
{
    CGlobalContext::ReleaseInstance();
    CInitLanguage::ReleaseInstance();
}

void tst_ContextPictures::horizontalSlices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 22;
    QTest::newRow("2") << 2 << 44;
    // The last slice covers columns 66 to 87.
    QTest::newRow("3") << 3 << 66;
}

void tst_ContextPictures::horizontalSlices()
{
    QFETCH(int, index);
    QFETCH(int, left);
    const QImage slice = m_context->GetHSlicePixmap(WriteStrip("h.png", true), 4, index).toImage();
    QCOMPARE(slice.size(), QSize(22, 10));
    QCOMPARE(slice.pixelColor(0, 0).red(), left);
    // The far corner shows that the slice is one unbroken run of columns: for index 1 it starts at
    // 22 and must end at 22 + 21 = 43.
    QCOMPARE(slice.pixelColor(21, 9).red(), left + 21);
}

void tst_ContextPictures::verticalSlices()
{
    const QString strip = WriteStrip("v.png", false);
    for (int index = 0; index < 4; ++index) {
        const QImage slice = m_context->GetVSlicePixmap(strip, 4, index).toImage();
        QCOMPARE(slice.size(), QSize(10, 22));
        QCOMPARE(slice.pixelColor(0, 0).red(), 22 * index);
    }
}

void tst_ContextPictures::noSlice_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::newRow("count 0") << "h.png" << 0;
    QTest::newRow("negative count") << "h.png" << -2;
    QTest::newRow("empty name") << "" << 4;
    QTest::newRow("missing file") << "missing.png" << 4;
}

void tst_ContextPictures::noSlice()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    // The strip must exist here, or the two count rows would get a null pixmap for a missing file
    // instead of for their count.
    WriteStrip("h.png", true);
    // An empty name is passed on as it is. Joined to the root it would become the path of a
    // folder, which is a different case.
    const QString path = file.isEmpty() ? file : m_tree.Root() + "/" + file;
    QVERIFY(m_context->GetHSlicePixmap(path, count, 0).isNull());
    QVERIFY(m_context->GetVSlicePixmap(path, count, 0).isNull());
}

void tst_ContextPictures::tabPicture()
{
    QImage source(200, 128, QImage::Format_RGB32);
    // With a plain white source, any pixel of another colour must come from the caption.
    source.fill(Qt::white);
    const QString path = m_tree.Root() + "/tab.png";
    source.save(path);

    const QImage tab = CGlobalContext::MakeTabPixmap(path, "Live View").toImage();
    QCOMPARE(tab.size(), QSize(100, 64));
    int inked = 0;
    for (int y = 0; y < tab.height(); ++y) {
        for (int x = 0; x < tab.width(); ++x) {
            if (tab.pixelColor(x, y) != QColor(Qt::white)) {
                // The band is rows 44 to 63 of the 64-row picture.
                QVERIFY2(y >= 44, "the caption stays in its band");
                ++inked;
            }
        }
    }
    // Without this count the test would also pass if no caption were drawn at all.
    QVERIFY(inked > 0);
    QVERIFY(CGlobalContext::MakeTabPixmap(m_tree.Root() + "/missing.png", "Live").isNull());
}

void tst_ContextPictures::treeIcons()
{
    // This holds only while no earlier test has loaded the images, so this test has to stay ahead
    // of the others that do.
    QVERIFY(m_context->GetTreeIcon(0, 0) == nullptr); // before LoadImages
    m_context->LoadImages();
    QCOMPARE(m_context->GetTreeIconPath("Group"), m_context->m_strSkinPath + "/TreeIcon/Group.png");

    QIcon* group = m_context->GetTreeIcon(0, 0);
    QVERIFY(group && !group->isNull());
    // A cell whose file is missing still hands out an icon object, so callers get a pointer but no
    // pixmap from it.
    QVERIFY(m_context->GetTreeIcon(1, 1) && m_context->GetTreeIcon(1, 1)->pixmap(16).isNull()); // file missing
    // Two cells of one file hold separate icons, but the alarm outputs share one.
    QVERIFY(m_context->GetTreeIcon(2, 0) != m_context->GetTreeIcon(2, 2));
    QVERIFY(!m_context->GetTreeIcon(2, 2)->isNull());
    QVERIFY(m_context->GetTreeIcon(5, 0) == m_context->GetTreeIcon(5, 1));
    QVERIFY(m_context->GetTreeIcon(4, 1) != m_context->GetTreeIcon(5, 0));
    // Cells without an icon, and pairs outside the table.
    QVERIFY(m_context->GetTreeIcon(0, 1) == nullptr);
    QVERIFY(m_context->GetTreeIcon(6, 0) == nullptr);
    QVERIFY(m_context->GetTreeIcon(7, 0) == nullptr);
    QVERIFY(m_context->GetTreeIcon(2, 4) == nullptr);

    // Icons handed out before a reload stay usable.
    m_context->LoadImages();
    // The first icon is still alive at this point, so its address cannot have been reused. The
    // different pointer below therefore proves that the reload made a new icon.
    QVERIFY(!group->isNull());
    QVERIFY(m_context->GetTreeIcon(0, 0) != group);
}

void tst_ContextPictures::titleBarImages()
{
    m_context->LoadImages();
    // A missing file still takes up its place in the list, so an image's index does not depend on
    // which files exist.
    QCOMPARE(int(m_context->m_titleBarImages.size()), int(CGlobalContext::TITLE_BAR_IMAGE_COUNT));
    QCOMPARE(m_context->m_titleBarImages.first().size(), QSize(40, 32));
    QCOMPARE(m_context->m_titleBarImages.last().size(), QSize(20, 30));
    QVERIFY(m_context->m_titleBarImages.at(1).isNull()); // addtab_pass.png is missing
}

void tst_ContextPictures::skinsHoldEveryTitleBarImage_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("dark") << "ResourcesBlank";
    QTest::newRow("light") << "ResourcesWhite";
}

void tst_ContextPictures::skinsHoldEveryTitleBarImage()
{
    QFETCH(QString, skin);
    // The path is put back right after loading and before the checks, because a failed check
    // leaves the function at once and the context is shared. The images loaded from the other skin
    // do stay in the context.
    const QString saved = m_context->m_strSkinPath;
    // WELO_SOURCE_DIR must name the source tree. If it is unset the path starts at "/resources/",
    // and the images are looked for there.
    m_context->m_strSkinPath = qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/" + skin;
    m_context->LoadImages();
    m_context->m_strSkinPath = saved;
    for (int i = 0; i < m_context->m_titleBarImages.size(); ++i)
        QVERIFY2(!m_context->m_titleBarImages.at(i).isNull(), qPrintable(QString("image %1 is missing").arg(i)));
}

// QPixmap and QIcon need a GUI application object, so the guiless main of the other tests would
// not do here.
QTEST_MAIN(tst_ContextPictures)
#include "tst_contextpictures.moc"
