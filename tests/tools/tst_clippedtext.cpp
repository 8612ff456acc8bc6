// The gallery's clipped-text check on table cells, headers and tabs: a text cut or elided by its
// box is reported, one shown whole is not.
#include "ClippedTextCheck.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QString kStatus = QStringLiteral("Offline (network error)");

// Shows the widget and waits until it is exposed, then handles pending events, so that geometry
// and styling are in place before anything is measured.
void Settle(QWidget* widget)
{
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCoreApplication::processEvents();
}

} // namespace

class tst_ClippedText : public QObject
{
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void header_data();
    void header();
    void tabs_data();
    void tabs();
};

// The clipped column is the number of findings for the whole table, so the second cell "1" and the
// headers "A" and "B" must fit in every row of data, or the count would be off.
void tst_ClippedText::cells_data()
{
    QTest::addColumn<int>("columnWidth");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("underWidget");
    QTest::addColumn<int>("clipped");
    QTest::newRow("narrow column") << 60 << 30 << false << false << 1;
    // Wrapping narrows the text but makes it taller: in 80 pixels it needs several lines, which a
    // 20 pixel row cannot hold. The next row of data gives it height enough.
    QTest::newRow("narrow column, wrapping in a low row") << 80 << 20 << true << false << 1;
    QTest::newRow("wrapping in a high row") << 120 << 90 << true << false << 0;
    QTest::newRow("wide column") << 400 << 30 << false << false << 0;
    // Same sizes as the first row of data, yet nothing is expected, because the cell widget covers
    // the item's text.
    QTest::newRow("under a widget") << 60 << 30 << false << true << 0;
}

void tst_ClippedText::cells()
{
    QFETCH(int, columnWidth);
    QFETCH(int, rowHeight);
    QFETCH(bool, wrap);
    QFETCH(bool, underWidget);
    QFETCH(int, clipped);
    QTableWidget table(1, 2);
    table.resize(700, 200);
    table.setWordWrap(wrap);
    table.setColumnWidth(0, columnWidth);
    table.setRowHeight(0, rowHeight);
    table.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    table.setItem(0, 0, new QTableWidgetItem(kStatus));
    table.setItem(0, 1, new QTableWidgetItem(QStringLiteral("1")));
    if (underWidget)
        table.setCellWidget(0, 0, new QPushButton);
    Settle(&table);
    const QStringList found = ClippedTextCheck::Find(&table);
    // QCOMPARE leaves the test on a mismatch, so first() below is reached only when the list holds
    // the one expected entry.
    QCOMPARE(found.size(), clipped);
    if (clipped)
        QVERIFY2(found.first().contains(kStatus), qPrintable(found.first()));
}

void tst_ClippedText::header_data()
{
    QTest::addColumn<int>("sectionWidth");
    QTest::addColumn<int>("clipped");
    QTest::newRow("narrow section") << 40 << 1;
    QTest::newRow("wide section") << 400 << 0;
}

void tst_ClippedText::header()
{
    QFETCH(int, sectionWidth);
    QFETCH(int, clipped);
    QTableWidget table(1, 2);
    table.resize(700, 200);
    // The table has no items here, so a finding can come only from the headers.
    table.setHorizontalHeaderLabels({QStringLiteral("Online Status"), QStringLiteral("B")});
    table.setColumnWidth(0, sectionWidth);
    Settle(&table);
    QCOMPARE(ClippedTextCheck::Find(&table).size(), clipped);
}

void tst_ClippedText::tabs_data()
{
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<bool>("closable");
    QTest::addColumn<Qt::TextElideMode>("elide");
    QTest::addColumn<bool>("triangular");
    QTest::addColumn<int>("clipped");
    QTest::newRow("wide tab") << 200 << true << Qt::ElideNone << false << 0;
    QTest::newRow("wide triangular tab") << 200 << true << Qt::ElideNone << true << 0;
    QTest::newRow("narrow tab") << 40 << false << Qt::ElideNone << false << 1;
    // Eliding fits the text into the tab by dropping part of it, and that still counts as clipped.
    QTest::newRow("narrow tab, elided") << 40 << false << Qt::ElideRight << false << 1;
    // 0: as wide as lets the text fit the style's text box with a pixel to spare, so only the
    // close button right after the box is too near.
    QTest::newRow("text against the close button") << 0 << true << Qt::ElideNone << false << 1;
    // Without a close button the text fits the style's box here too, so the triangular shape alone
    // has to bring about the finding.
    QTest::newRow("text over a triangular tab's slanted side") << 0 << false << Qt::ElideNone << true << 1;
}

void tst_ClippedText::tabs()
{
    QFETCH(int, tabWidth);
    QFETCH(bool, closable);
    QFETCH(Qt::TextElideMode, elide);
    QFETCH(bool, triangular);
    QFETCH(int, clipped);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabBar;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->setElideMode(elide);
    tabs->setTabsClosable(closable);
    tabs->setUsesScrollButtons(false);
    // An expanding bar would stretch its single tab over the layout's width, and the width set by
    // the style sheet would no longer decide the case.
    tabs->setExpanding(false);
    if (triangular)
        tabs->setShape(QTabBar::TriangularNorth);
    const QString sheet = QStringLiteral("QTabBar::tab { width: %1px; padding: 4px 0px; }");
    // Width 0 starts at a provisional 200 pixels, which gives the measurement below a laid-out tab
    // to work from.
    tabs->setStyleSheet(sheet.arg(tabWidth > 0 ? tabWidth : 200));
    tabs->addTab(QStringLiteral("Record Plan"));
    layout->addWidget(tabs);
    layout->addStretch();
    window.resize(400, 100);
    Settle(&window);
    // Asks the style how wide a box it leaves for the tab's text. The option is filled in by hand,
    // with the close button's size when there is one on the right, so that the style can take its
    // room off the box.
    const auto textBox = [tabs] {
        QStyleOptionTab option;
        option.initFrom(tabs);
        option.rect = tabs->tabRect(0);
        option.text = tabs->tabText(0);
        option.shape = tabs->shape();
        if (const QWidget* button = tabs->tabButton(0, QTabBar::RightSide))
            option.rightButtonSize = button->size();
        return tabs->style()->subElementRect(QStyle::SE_TabBarTabText, &option, tabs).width();
    };
    if (tabWidth == 0) {
        const int text = tabs->fontMetrics().horizontalAdvance(tabs->tabText(0));
        // Takes off all spare width but one pixel. If a 200 pixel tab had a 180 pixel box and the
        // text took 80, the tab would become 200 - (180 - 80 - 1) = 101 and the box 81. This
        // counts on the box shrinking pixel for pixel with the tab.
        tabs->setStyleSheet(sheet.arg(200 - (textBox() - text - 1)));
        // Retries while events run, since the new style sheet may reach the tab's layout late; it
        // also confirms that the box ended up exactly one pixel wider than the text.
        QTRY_COMPARE(textBox(), text + 1);
    }
    const QStringList found = ClippedTextCheck::Find(&window);
    QCOMPARE(found.size(), clipped);
}

QTEST_MAIN(tst_ClippedText)
#include "tst_clippedtext.moc"
