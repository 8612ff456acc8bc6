// Page-tab pictures, and the title-bar pictures the two skins ship.
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "FixtureTree.h"

#include <QtTest>

// Checks tab pictures made from a file and a caption, and that both skin folders supply the full
// set of title-bar images. One context over one fixture tree serves all the tests.
class tst_TabPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionStaysInItsBand();
    void missingPictureGivesNoTab();
    void skinsHoldEveryTitleBarImage_data();
    void skinsHoldEveryTitleBarImage();

private:
    FixtureTree m_tree;
    CGlobalContext* m_context = nullptr;
};

void tst_TabPictures::initTestCase()
{
    // The settings must be on disk before the context is created over the folder.
    m_tree.WriteConfig("[style]\nstyle=1\n");
    m_context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
}

void tst_TabPictures::cleanupTestCase()
{
    CGlobalContext::ReleaseInstance();
    CInitLanguage::ReleaseInstance();
}

void tst_TabPictures::captionStaysInItsBand()
{
    QImage source(200, 128, QImage::Format_RGB32);
    source.fill(Qt::white);
    const QString path = m_tree.Root() + "/tab.png";
    QVERIFY(source.save(path));

    const QImage tab = CGlobalContext::MakeTabPixmap(path, "Live View").toImage();
    // Half the source's 200 by 128 pixels.
    QCOMPARE(tab.size(), QSize(100, 64));
    int inked = 0;
    for (int y = 0; y < tab.height(); ++y) {
        for (int x = 0; x < tab.width(); ++x) {
            if (tab.pixelColor(x, y) != QColor(Qt::white)) {
                // With a height of 64, the caption may touch just the bottom 20 rows, 44 to 63.
                QVERIFY2(y >= 44, "the caption stays in its band");
                ++inked;
            }
        }
    }
    // Without this, a tab with no caption at all would pass.
    QVERIFY(inked > 0);
}

void tst_TabPictures::missingPictureGivesNoTab()
{
    QVERIFY(CGlobalContext::MakeTabPixmap(m_tree.Root() + "/missing.png", "Live").isNull());
}

void tst_TabPictures::skinsHoldEveryTitleBarImage_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("dark") << "ResourcesBlank";
    QTest::newRow("light") << "ResourcesWhite";
}

void tst_TabPictures::skinsHoldEveryTitleBarImage()
{
    QFETCH(QString, skin);
    // WELO_SOURCE_DIR must point at the source tree. The path is set first because LoadImages is
    // to load from this skin.
    m_context->m_strSkinPath = qEnvironmentVariable("WELO_SOURCE_DIR") + "/resources/" + skin;
    m_context->LoadImages();
    QCOMPARE(int(m_context->m_titleBarImages.size()), int(CGlobalContext::TITLE_BAR_IMAGE_COUNT));
    // The count alone is not enough, since a picture that failed to load can still take its place
    // as a null image.
    for (int i = 0; i < m_context->m_titleBarImages.size(); ++i)
        QVERIFY2(!m_context->m_titleBarImages.at(i).isNull(), qPrintable(QString("image %1 is missing").arg(i)));
}

QTEST_MAIN(tst_TabPictures)
#include "tst_tabpictures.moc"
