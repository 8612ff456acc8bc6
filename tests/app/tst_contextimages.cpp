// The context's pictures: tree icons by kind and state, title-bar images and picture slices.
#include "CGlobalContext.h"
#include "FixtureTree.h"
#include "TestPictures.h"

#include <QIcon>
#include <QtTest>

// QtTest calls init and cleanup around each test function and around each row of a table, so every
// case starts with a fresh tree and a context whose images are not loaded yet.
class tst_ContextImages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void treeIconsByKindAndState_data();
    void treeIconsByKindAndState();
    void sharedAndSeparateIcons();
    void unfilledCellsAndEarlierIcons();
    void titleBarImages();
    void horizontalSlices_data();
    void horizontalSlices();
    void verticalSlices();
    void emptySlices_data();
    void emptySlices();

private:
    // Held by pointer so that init can replace the tree and cleanup can destroy it at a chosen
    // moment, after the context is released.
    std::unique_ptr<FixtureTree> m_tree;
};

namespace {

// Derives a colour from the picture's name, so the code that writes a file and the code that
// checks an icon need to share only the name. The remainder is taken before the cast, which keeps
// the hue within 0 to 359.
QRgb ColourOf(const QString& name)
{
    return QColor::fromHsv(int(qHash(name) % 360), 255, 255).rgb();
}

// A picture whose red is the column and whose green is the row, so a slice shows where it began.
QByteArray StripPng(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    // The values wrap after 255, so a strip must be at most 256 pixels each way for a colour to
    // name one position.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 0));
    return PngBytes(image);
}

// Samples the middle, away from any edge effects. QIcon does not enlarge pictures, so the source
// must be at least 9 pixels each way for pixel (8, 8) to exist.
QRgb IconColour(const QIcon* icon)
{
    return icon->pixmap(16, 16).toImage().pixel(8, 8);
}

} // namespace

void tst_ContextImages::init()
{
    m_tree = std::make_unique<FixtureTree>();
    m_tree->WriteConfig("[style]\nstyle=2\n");
    for (const char* name : {"Group", "DVROnline", "DVROffline", "CameraMonitor", "CameraOnline", "CameraPlayback",
                             "IPCOnline", "IPCOffline", "IPCMonitor", "IPCPlayback", "AlarmIn", "AlarmOut"})
        m_tree->WriteFile(QStringLiteral("ResourcesWhite/TreeIcon/%1.png").arg(QLatin1String(name)),
                          SolidPng(ColourOf(QLatin1String(name))));
    // The unusual size lets titleBarImages recognise this picture by its dimensions.
    m_tree->WriteFile(QStringLiteral("ResourcesWhite/TabImages/close.png"), SolidPng(qRgb(255, 0, 0), QSize(20, 10)));
    // A width of 90 does not divide evenly by 4, which brings out the rounding in
    // horizontalSlices.
    m_tree->WriteFile(QStringLiteral("ResourcesWhite/strip.png"), StripPng(90, 30));
    // Created last, once the skin files are in place. LoadImages is left to the tests, since one
    // of them checks the state before it.
    CGlobalContext::CreateInstance(m_tree->ProgramFolder());
}

void tst_ContextImages::cleanup()
{
    // The context goes first, while the folder it was created from still exists.
    CGlobalContext::ReleaseInstance();
    m_tree.reset();
}

void tst_ContextImages::treeIconsByKindAndState_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("group") << 0 << 0 << "Group";
    QTest::newRow("recorder online") << 1 << 0 << "DVROnline";
    QTest::newRow("recorder offline") << 1 << 1 << "DVROffline";
    QTest::newRow("channel monitor") << 2 << 0 << "CameraMonitor";
    QTest::newRow("channel online") << 2 << 1 << "CameraOnline";
    // State 2 shows the same picture as state 0, but from a cell of its own;
    // sharedAndSeparateIcons checks that.
    QTest::newRow("channel monitor again") << 2 << 2 << "CameraMonitor";
    QTest::newRow("channel playback") << 2 << 3 << "CameraPlayback";
    QTest::newRow("ip camera online") << 3 << 0 << "IPCOnline";
    QTest::newRow("ip camera offline") << 3 << 1 << "IPCOffline";
    QTest::newRow("ip camera monitor") << 3 << 2 << "IPCMonitor";
    QTest::newRow("ip camera playback") << 3 << 3 << "IPCPlayback";
    QTest::newRow("alarm input") << 4 << 0 << "AlarmIn";
    QTest::newRow("alarm output") << 4 << 1 << "AlarmOut";
    QTest::newRow("kind 5") << 5 << 0 << "AlarmOut";
}

void tst_ContextImages::treeIconsByKindAndState()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QString, name);
    CGlobalContext* context = CGlobalContext::GetInstance();
    // Before LoadImages the table is empty and a lookup gives null, so callers must load first or
    // check the pointer.
    QVERIFY(!context->GetTreeIcon(kind, state));
    context->LoadImages();
    const QIcon* icon = context->GetTreeIcon(kind, state);
    QVERIFY(icon);
    QCOMPARE(IconColour(icon), ColourOf(name));
    QCOMPARE(context->GetTreeIconPath(name), context->m_strSkinPath + "/TreeIcon/" + name + ".png");
}

void tst_ContextImages::sharedAndSeparateIcons()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->LoadImages();
    // Compares pointers, not pictures: both states of kind 5 give one and the same icon object.
    // The two checks below cover icons that look alike but are separate objects.
    QCOMPARE(context->GetTreeIcon(5, 0), context->GetTreeIcon(5, 1));
    QVERIFY(context->GetTreeIcon(2, 0) != context->GetTreeIcon(2, 2));
    QVERIFY(context->GetTreeIcon(4, 1) != context->GetTreeIcon(5, 0));
}

void tst_ContextImages::unfilledCellsAndEarlierIcons()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->LoadImages();
    // Kind 0 has an icon for state 0 only. Cells without an icon and a negative state give null
    // instead of a neighbouring icon.
    QVERIFY(!context->GetTreeIcon(0, 1));
    QVERIFY(!context->GetTreeIcon(6, 0));
    QVERIFY(!context->GetTreeIcon(7, 0));
    QVERIFY(!context->GetTreeIcon(1, -1));
    const QIcon* before = context->GetTreeIcon(0, 0);
    context->LoadImages();
    // Loading again makes new icons; the ones handed out before stay usable.
    QVERIFY(context->GetTreeIcon(0, 0) != before);
    // Reads through the old pointer after the reload, so LoadImages must not delete icons that
    // callers may still hold.
    QCOMPARE(IconColour(before), ColourOf(QStringLiteral("Group")));
}

void tst_ContextImages::titleBarImages()
{
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->LoadImages();
    // The list keeps its full length although only close.png exists. A missing picture leaves a
    // null image in its place, so index 6 still means the same button.
    QCOMPARE(context->m_titleBarImages.size(), 23);
    QCOMPARE(context->m_titleBarImages.at(6).size(), QSize(20, 10));
    QVERIFY(context->m_titleBarImages.at(7).isNull());
}

void tst_ContextImages::horizontalSlices_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("left");
    QTest::newRow("0") << 0 << 0;
    // The slice width is 90 / 4 = 22 in whole numbers, and slice i starts at i * 22. Slice 3
    // covers columns 66 to 87, and the last two columns belong to no slice.
    QTest::newRow("1") << 1 << 22;
    QTest::newRow("2") << 2 << 44;
    QTest::newRow("3") << 3 << 66;
}

void tst_ContextImages::horizontalSlices()
{
    QFETCH(int, index);
    QFETCH(int, left);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QImage slice = context->GetHSlicePixmap(context->m_strSkinPath + "/strip.png", 4, index).toImage();
    QCOMPARE(slice.size(), QSize(22, 30));
    // Red holds the column in the strip, so the first pixel tells where the slice was cut.
    QCOMPARE(slice.pixelColor(0, 0).red(), left);
}

void tst_ContextImages::verticalSlices()
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QImage slice = context->GetVSlicePixmap(context->m_strSkinPath + "/strip.png", 3, 2).toImage();
    QCOMPARE(slice.size(), QSize(90, 10));
    // The height is 30 / 3 = 10, so slice 2 starts at row 20, which the green value shows.
    QCOMPARE(slice.pixelColor(0, 0).green(), 20);
}

void tst_ContextImages::emptySlices_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    // A count of 0 has to be caught before the width or height is divided by it.
    QTest::newRow("count 0") << "/strip.png" << 0;
    QTest::newRow("negative count") << "/strip.png" << -2;
    QTest::newRow("no file name") << "" << 3;
    QTest::newRow("missing picture") << "/absent.png" << 3;
}

void tst_ContextImages::emptySlices()
{
    QFETCH(QString, file);
    QFETCH(int, count);
    const CGlobalContext* context = CGlobalContext::GetInstance();
    // Keeps the empty name empty; joined to the skin path it would name a folder instead.
    const QString path = file.isEmpty() ? QString() : context->m_strSkinPath + file;
    QVERIFY(context->GetHSlicePixmap(path, count, 0).isNull());
    QVERIFY(context->GetVSlicePixmap(path, count, 0).isNull());
}

// Unlike a guiless main, this creates the GUI application object that QPixmap and QIcon need.
QTEST_MAIN(tst_ContextImages)
#include "tst_contextimages.moc"
