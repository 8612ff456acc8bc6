// The flow layout: rows and wrapping, the measured height, item access, swapping, the minimum
// size, fixed-size widgets and the spacing taken from the surroundings.
#include "FlowLayout.h"

#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

// Checks where the layout puts plain child widgets and what it reports about itself, without
// showing a window. Slots ending in _data supply the rows, and the slot of the same name runs once
// for each of them. The tests of placing and swapping build a FlowPage, call setGeometry by hand
// in place of a resize, and compare the widgets' positions. The others build their own page, since
// they need other margins, sizes or spacing.
class tst_FlowLayout : public QObject
{
    Q_OBJECT
private slots:
    void rows_data();
    void rows();
    void itemAccessOutsideTheList();
    void swapItems_data();
    void swapItems();
    void minimumSize_data();
    void minimumSize();
    void fixedSizeWidgets();
    void spacingFromTheSurroundings();
};

using Sizes = QList<QSize>;
using Points = QList<QPoint>;

namespace {

// A page whose flow layout has no margins and gaps of 10 pixels both ways.
struct FlowPage
{
    // Must stay declared before flow: members are built in this order, and flow's initialiser
    // takes the address of page.
    QWidget page;
    FlowLayout* flow = new FlowLayout(&page, 0, 10, 10);
    // In the order of adding. A swap in the layout leaves this list as it is, so an index here
    // keeps naming the same widget.
    QList<QWidget*> items;

    explicit FlowPage(const Sizes& sizes)
    {
        for (const QSize& size : sizes) {
            auto* item = new QWidget;
            item->setFixedSize(size);
            flow->addWidget(item);
            items << item;
        }
    }
    Points Positions() const
    {
        Points positions;
        for (const QWidget* item : items)
            positions << item->pos();
        return positions;
    }
};

} // namespace

void tst_FlowLayout::rows_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<Points>("positions");
    QTest::addColumn<int>("height");

    const QSize tile(100, 20);
    QTest::newRow("330: one row") << 330 << Sizes{tile, tile, tile} << Points{{0, 0}, {110, 0}, {220, 0}} << 20;
    // Three tiles and two gaps need 3 * 100 + 2 * 10 = 320, exactly the width, and the third is
    // still expected to wrap: an exact fit counts as too wide.
    QTest::newRow("320: the third wraps") << 320 << Sizes{tile, tile, tile} << Points{{0, 0}, {110, 0}, {0, 30}} << 50;
    // The 50 high item sets the row's height, so the next row starts at 50 + 10 = 60 and the total
    // is 60 + 20 = 80.
    QTest::newRow("next row below the tallest")
        << 220 << Sizes{tile, {100, 50}, tile} << Points{{0, 0}, {110, 0}, {0, 60}} << 80;
    // Both need 210 of 150 pixels, yet the second stays: a row wraps only once it has some height.
    QTest::newRow("a height of 0 does not fill the row")
        << 150 << Sizes{{100, 0}, tile} << Points{{0, 0}, {110, 0}} << 20;
    QTest::newRow("too wide: alone at the start of its row")
        << 300 << Sizes{tile, {400, 20}, tile} << Points{{0, 0}, {0, 30}, {0, 60}} << 80;
    QTest::newRow("no items") << 300 << Sizes{} << Points{} << 0;
}

void tst_FlowLayout::rows()
{
    QFETCH(int, width);
    QFETCH(Sizes, sizes);
    QFETCH(Points, positions);
    QFETCH(int, height);

    FlowPage page(sizes);
    // Taken before measuring, to show afterwards that heightForWidth moved no widget.
    const Points before = page.Positions();
    // Measuring places nothing and needs what placing uses.
    QCOMPARE(page.flow->heightForWidth(width), height);
    QCOMPARE(page.Positions(), before);

    page.flow->setGeometry(QRect(0, 0, width, 500));
    QCOMPARE(page.Positions(), positions);
    QVERIFY(page.flow->hasHeightForWidth());
}

void tst_FlowLayout::itemAccessOutsideTheList()
{
    FlowPage page({{10, 10}, {10, 10}});
    QCOMPARE(page.flow->count(), 2);
    QVERIFY(page.flow->itemAt(-1) == nullptr);
    QVERIFY(page.flow->itemAt(2) == nullptr);
    QVERIFY(page.flow->takeAt(-1) == nullptr);
    QVERIFY(page.flow->takeAt(2) == nullptr);
    // The failed takeAt calls must not have removed anything.
    QCOMPARE(page.flow->count(), 2);
    QCOMPARE(page.flow->itemAt(1)->widget(), page.items[1]);
}

void tst_FlowLayout::swapItems_data()
{
    QTest::addColumn<int>("i");
    QTest::addColumn<int>("j");
    // The original index of the widget expected at each position; an index out of range must leave
    // the order alone.
    QTest::addColumn<QList<int>>("order");

    QTest::newRow("first and last") << 0 << 2 << QList<int>{2, 1, 0};
    QTest::newRow("neighbours") << 1 << 2 << QList<int>{0, 2, 1};
    QTest::newRow("with itself") << 1 << 1 << QList<int>{0, 1, 2};
    QTest::newRow("past the end") << 0 << 3 << QList<int>{0, 1, 2};
    QTest::newRow("negative") << -1 << 0 << QList<int>{0, 1, 2};
}

void tst_FlowLayout::swapItems()
{
    QFETCH(int, i);
    QFETCH(int, j);
    QFETCH(QList<int>, order);

    FlowPage page({{100, 20}, {100, 20}, {100, 20}});
    page.flow->setGeometry(QRect(0, 0, 330, 100));
    // At 330 wide all three share one row, so these are the places for positions 0 to 2.
    const Points places = page.Positions();

    page.flow->SwapItem(i, j);
    // The same rectangle again: the layout must place its items anew after a swap even though its
    // size is unchanged.
    page.flow->setGeometry(QRect(0, 0, 330, 100));
    for (int position = 0; position < 3; ++position) {
        QCOMPARE(page.flow->itemAt(position)->widget(), page.items[order[position]]);
        QCOMPARE(page.items[order[position]]->pos(), places[position]);
    }
}

void tst_FlowLayout::minimumSize_data()
{
    QTest::addColumn<QMargins>("margins");
    QTest::addColumn<Sizes>("minimumSizes");
    QTest::addColumn<QSize>("expected");

    // With no items the size starts from an invalid QSize of -1 by -1, so the result is -1 + 9 + 9
    // = 17.
    QTest::newRow("empty, margins 9") << QMargins(9, 9, 9, 9) << Sizes{} << QSize(17, 17);
    // Width and height may come from different items: 40 + 10 and 30 + 10.
    QTest::newRow("largest width and height") << QMargins(5, 5, 5, 5) << Sizes{{40, 10}, {20, 30}} << QSize(50, 40);
    // The four margins differ, so -1 is added twice: 40 - 2 = 38 and 10 - 2 = 8.
    QTest::newRow("uneven margins count as -1") << QMargins(1, 2, 3, 4) << Sizes{{40, 10}} << QSize(38, 8);
}

void tst_FlowLayout::minimumSize()
{
    QFETCH(QMargins, margins);
    QFETCH(Sizes, minimumSizes);
    QFETCH(QSize, expected);

    QWidget page;
    FlowLayout* flow = new FlowLayout(&page, 0, 0, 0);
    flow->setContentsMargins(margins);
    for (const QSize& size : minimumSizes) {
        auto* item = new QWidget;
        item->setMinimumSize(size);
        flow->addWidget(item);
    }
    QCOMPARE(flow->minimumSize(), expected);
    QCOMPARE(flow->sizeHint(), expected);
    QCOMPARE(flow->expandingDirections(), Qt::Orientations());
}

void tst_FlowLayout::fixedSizeWidgets()
{
    QWidget page;
    FlowLayout* flow = new FlowLayout(&page, 0, 4, 4);
    flow->SetItemSize(120, 90);
    auto* tile = new QWidget;
    flow->AddFixedSizeWidget(tile);
    QCOMPARE(tile->minimumSize(), QSize(120, 90));
    QCOMPARE(tile->maximumSize(), QSize(120, 90));
    QCOMPARE(tile->parentWidget(), &page);
    QCOMPARE(flow->count(), 1);
}

void tst_FlowLayout::spacingFromTheSurroundings()
{
    QWidget page;
    // A spacing of -1 means "not set": a layout placed directly on a widget then takes it from
    // that widget's style.
    FlowLayout* onPage = new FlowLayout(&page, 0, -1, -1);
    QCOMPARE(onPage->horizontalSpacing(),
             page.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &page));
    QCOMPARE(onPage->verticalSpacing(), page.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &page));

    auto* inner = new FlowLayout(nullptr, 0, -1, 3);
    // With neither a widget nor an outer layout to ask, the answer stays -1.
    QCOMPARE(inner->horizontalSpacing(), -1);
    QWidget other;
    auto* column = new QVBoxLayout(&other);
    column->setSpacing(7);
    column->addLayout(inner);
    // Once nested, it takes the outer layout's 7, while the vertical 3 given explicitly stands.
    QCOMPARE(inner->horizontalSpacing(), 7);
    QCOMPARE(inner->verticalSpacing(), 3);
}

QTEST_MAIN(tst_FlowLayout)
#include "tst_flowlayout.moc"
