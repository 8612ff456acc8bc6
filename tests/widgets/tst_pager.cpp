// The pager under a long table: rows per page, page count and current page from the view,
// the moves, the jump and its refusal, and the guards for rows or views without height.
#include "CTurePageWidget.h"
#include "ModalAnswer.h"
#include "PagerMetrics.h"
#include "SkinStyleSheet.h"
#include "WidgetFixture.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include <memory>

// Checks the paging widget at two levels. One data-driven test feeds plain numbers to PagerMetrics
// and pins rows per page, page count, current page and step; the tests after it drive a real
// CTurePageWidget and read back its labels, the table's scroll bar and the message box texts. The
// move and jump tests work out their expected positions from the live scroll bar's range, so they
// do not depend on how many rows the platform's style leaves visible. The last test compares
// rendered buttons under two skins' style sheets.
class tst_Pager : public QObject
{
    Q_OBJECT
private slots:
    void metrics_data();
    void metrics();
    void pagesOfALongTable();
    void moves_data();
    void moves();
    void jump_data();
    void jump();
    void handScrollingFollowed();
    void withoutView();
    void emptyTable();
    void arrowPicturesStayOnThePager_data();
    void arrowPicturesStayOnThePager();
};

namespace {

// A table of `rows` rows 20 pixels high in a view 420 pixels high: 20 rows a page.
class PagedTable
{
public:
    // The order matters: the view gets its row height and size, is shown and laid out before the
    // pager measures it, because the scroll bar has no settled range until the layout events have
    // run.
    explicit PagedTable(int rows)
        : m_model(rows, 2)
    {
        m_view.setModel(&m_model);
        // Qt holds sections to a minimum size taken from the style, which could exceed 20 pixels;
        // zero lets the 20 below stand.
        m_view.verticalHeader()->setMinimumSectionSize(0);
        m_view.verticalHeader()->setDefaultSectionSize(20);
        m_view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_view.resize(300, 420);
        m_view.show();
        QCoreApplication::processEvents();
        m_pager.SetTableView(&m_view);
        m_pager.UpdatePageInfo();
    }

    QScrollBar* ScrollBar() { return m_view.verticalScrollBar(); }
    // Scroll bar units in one page, rounded down: 95 rows and a maximum of 76 give 76 * 20 / 75 =
    // 20. Call it only with more than 20 rows; exactly 20 would divide by zero.
    int Step() { return ScrollBar()->maximum() * 20 / (m_model.rowCount() - 20); }
    QString PageText() { return Label("labPage"); }
    QString Label(const char* name) { return m_pager.findChild<QLabel*>(QLatin1String(name))->text(); }
    void Click(const char* button) { m_pager.findChild<QPushButton*>(QLatin1String(button))->click(); }
    void Jump(const QString& page)
    {
        m_pager.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(page);
        Click("btnJump");
    }

private:
    // Members go in reverse order: the pager before the view it was bound to, and the view before
    // the model, which it does not own.
    QStandardItemModel m_model;
    QTableView m_view;
    CTurePageWidget m_pager{nullptr};
};

} // namespace

void tst_Pager::metrics_data()
{
    QTest::addColumn<bool>("bound");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("viewHeight");
    QTest::addColumn<int>("scrollMax");
    QTest::addColumn<int>("scrollValue");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<int>("pageCount");
    QTest::addColumn<int>("currentPage");
    QTest::addColumn<int>("step");

    QTest::newRow("no view") << false << 95 << 20 << 420 << 76 << 0 << -1 << -1 << -1 << 0;
    QTest::newRow("empty table") << true << 0 << 20 << 420 << 0 << 0 << 0 << 1 << 1 << 0;
    QTest::newRow("all rows fit") << true << 20 << 20 << 420 << 0 << 0 << 20 << 1 << 1 << 0;
    // The step expected here is 76 * 20 / 75 = 20, rounded down. The 95 rows make four full pages
    // and one of 15, hence 5 pages.
    QTest::newRow("95 rows, top") << true << 95 << 20 << 420 << 76 << 0 << 20 << 5 << 1 << 20;
    QTest::newRow("95 rows, one page down") << true << 95 << 20 << 420 << 76 << 20 << 20 << 5 << 2 << 20;
    // A position between two page starts counts as the later page: 21 is one past the start of
    // page 2, so page 3. In the next row 76 lies between 60 and 80, so page 5.
    QTest::newRow("95 rows, partly scrolled") << true << 95 << 20 << 420 << 76 << 21 << 20 << 5 << 3 << 20;
    QTest::newRow("95 rows, bottom") << true << 95 << 20 << 420 << 76 << 76 << 20 << 5 << 5 << 20;
    // An exact multiple adds no empty last page: 100 / 20 = 5.
    QTest::newRow("100 rows make 5 pages") << true << 100 << 20 << 420 << 81 << 0 << 20 << 5 << 1 << 20;
    // Guards: a hidden first row, a view lower than two rows.
    QTest::newRow("row height 0") << true << 95 << 0 << 420 << 76 << 40 << 0 << 1 << 1 << 0;
    // The 420-pixel view counts one row less than fits, 21 - 1 = 20. Here only one row fits, so
    // the same sum would give 0 and the expected count is 1; position 2 is then page 3.
    QTest::newRow("view of one row") << true << 5 << 20 << 30 << 4 << 2 << 1 << 5 << 3 << 1;
    QTest::newRow("view of no height") << true << 5 << 20 << 0 << 4 << 0 << 1 << 5 << 1 << 1;
}

void tst_Pager::metrics()
{
    QFETCH(bool, bound);
    QFETCH(int, rows);
    QFETCH(int, rowHeight);
    QFETCH(int, viewHeight);
    QFETCH(int, scrollMax);
    QFETCH(int, scrollValue);
    QFETCH(int, rowsPerPage);
    QFETCH(int, pageCount);
    QFETCH(int, currentPage);
    QFETCH(int, step);
    // Filled by position, so this order must match the member order of PagerMetrics; two swapped
    // ints would still compile.
    const PagerMetrics metrics{bound, rows, rowHeight, viewHeight, scrollMax, scrollValue};
    QCOMPARE(metrics.RowsPerPage(), rowsPerPage);
    QCOMPARE(metrics.PageCount(), pageCount);
    QCOMPARE(metrics.CurrentPage(), currentPage);
    QCOMPARE(metrics.PageStep(), step);
}

void tst_Pager::pagesOfALongTable()
{
    WidgetFixture fixture;
    PagedTable table(95);
    // A maximum of 0 would mean the view was not laid out in time; failing here tells that apart
    // from a wrong label.
    QVERIFY(table.ScrollBar()->maximum() > 0);
    QCOMPARE(table.Label("labPageRowCount"), QStringLiteral("20"));
    QCOMPARE(table.PageText(), QStringLiteral("1/5"));
    QCOMPARE(table.Label("labPageshow"), QStringLiteral("MyCtrl.Every page shows:"));
}

void tst_Pager::moves_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<int>("pageSteps");
    QTest::addColumn<bool>("atEnd");
    QTest::newRow("next") << QStringList{"btnNext"} << 1 << false;
    QTest::newRow("next twice, previous") << QStringList{"btnNext", "btnNext", "btnPre"} << 1 << false;
    QTest::newRow("previous at the top") << QStringList{"btnPre"} << 0 << false;
    QTest::newRow("last") << QStringList{"btnLast"} << 0 << true;
    // The scroll bar holds a further step at its maximum, so neither the position nor the page may
    // change.
    QTest::newRow("last, then next stays") << QStringList{"btnLast", "btnNext"} << 0 << true;
    QTest::newRow("last, then first") << QStringList{"btnLast", "btnFirst"} << 0 << false;
}

void tst_Pager::moves()
{
    QFETCH(QStringList, buttons);
    QFETCH(int, pageSteps);
    QFETCH(bool, atEnd);
    WidgetFixture fixture;
    PagedTable table(95);
    for (const QString& button : buttons)
        table.Click(qPrintable(button));
    // The end is not a whole number of steps: a maximum of 76 lies between 3 * 20 and 4 * 20. It
    // needs its own expectation, and pageSteps is then ignored.
    const int expected = atEnd ? table.ScrollBar()->maximum() : pageSteps * table.Step();
    QCOMPARE(table.ScrollBar()->value(), expected);
    const PagerMetrics shown{true, 95, 20, 420, table.ScrollBar()->maximum(), expected};
    QCOMPARE(table.PageText(), QStringLiteral("%1/5").arg(shown.CurrentPage()));
}

void tst_Pager::jump_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("pageSteps");
    QTest::addColumn<bool>("refused");
    QTest::newRow("to 5") << "5" << 4 << false;
    QTest::newRow("to 2") << "2" << 1 << false;
    QTest::newRow("to 6 is out of range") << "6" << 2 << true;
    // These 23 digits overflow even a 64-bit integer; the jump must be refused and the position
    // kept at the 2 steps it started from.
    QTest::newRow("past any number") << "99999999999999999999999" << 2 << true;
    // An empty field is page 0: one step above the top, held at the top.
    QTest::newRow("empty field") << "" << 0 << false;
}

void tst_Pager::jump()
{
    QFETCH(QString, page);
    QFETCH(int, pageSteps);
    QFETCH(bool, refused);
    WidgetFixture fixture;
    PagedTable table(95);
    // Starting on page 3 tells a refused jump, which stays at 2 steps, from one that lands on the
    // top or on page 2.
    table.Jump(QStringLiteral("3"));
    const int before = table.ScrollBar()->value();
    QCOMPARE(before, 2 * table.Step());
    // Made after the first jump, so its texts can only come from the second.
    MessageBoxAnswer answer;
    table.Jump(page);
    QCOMPARE(answer.texts, refused ? QStringList{QStringLiteral("MyCtrl.Page out of range!")} : QStringList());
    // The scroll bar holds positions past its maximum at the maximum.
    QCOMPARE(table.ScrollBar()->value(), qMin(pageSteps * table.Step(), table.ScrollBar()->maximum()));
}

void tst_Pager::handScrollingFollowed()
{
    WidgetFixture fixture;
    PagedTable table(95);
    // Going past the start of page 2 and then back makes both calls change the value; setValue()
    // emits no valueChanged when the value stays the same.
    table.ScrollBar()->setValue(table.Step() + 1);
    QCOMPARE(table.PageText(), QStringLiteral("3/5"));
    table.ScrollBar()->setValue(table.Step());
    QCOMPARE(table.PageText(), QStringLiteral("2/5"));
}

void tst_Pager::withoutView()
{
    WidgetFixture fixture;
    CTurePageWidget pager(nullptr);
    for (const char* button : {"btnLast", "btnPre", "btnNext"}) {
        // Set afresh in each round, so the -1/-1 must come from this click and not from the one
        // before.
        pager.findChild<QLabel*>(QStringLiteral("labPage"))->setText(QStringLiteral("1/1"));
        pager.findChild<QPushButton*>(QLatin1String(button))->click();
        QCOMPARE(pager.findChild<QLabel*>(QStringLiteral("labPage"))->text(), QStringLiteral("-1/-1"));
    }
    MessageBoxAnswer answer;
    pager.findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("1"));
    pager.findChild<QPushButton*>(QStringLiteral("btnJump"))->click();
    QCOMPARE(answer.Count(), 1);
    pager.UpdatePageInfo();
    QCOMPARE(pager.findChild<QLabel*>(QStringLiteral("labPageRowCount"))->text(), QStringLiteral("-1"));
}

void tst_Pager::emptyTable()
{
    WidgetFixture fixture;
    PagedTable table(0);
    QCOMPARE(table.Label("labPageRowCount"), QStringLiteral("0"));
    QCOMPARE(table.PageText(), QStringLiteral("1/1"));
    table.Click("btnNext");
    QCOMPARE(table.PageText(), QStringLiteral("1/1"));
}

void tst_Pager::arrowPicturesStayOnThePager_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("name");
    for (const char* skin : {"ResourcesBlank", "ResourcesWhite"}) {
        for (const char* name : {"btnFirst", "btnPre", "btnNext", "btnLast"})
            QTest::addRow("%s, %s", skin, name) << skin << name;
    }
}

// The skin's arrow pictures belong to the pager's buttons: a dialog's button of the same name
// (the first-run wizard's "Next") is drawn as any other button, not over a stretched arrow.
void tst_Pager::arrowPicturesStayOnThePager()
{
    QFETCH(QString, skin);
    QFETCH(QString, name);
    const QString skinFolder = qEnvironmentVariable("WELO_SOURCE_DIR") + QStringLiteral("/resources/") + skin;
    qApp->setStyleSheet(ReadSkinStyleSheet(skinFolder + QStringLiteral("/Qss/mystylesheet.qss"), skinFolder));
    QVERIFY(!qApp->styleSheet().isEmpty());
    CTurePageWidget pager(nullptr);
    // Owners name their pager (the log page's is "TurePageWnd").
    pager.setObjectName(QStringLiteral("TurePageWnd"));
    pager.show();
    QWidget dialog;
    dialog.resize(400, 100);
    // The dialog owns the button. With `like` given, text and size are copied from it, so a
    // difference between the two images comes from the styling. The pager is shown first, so that
    // the copied size is the laid-out one.
    const auto button = [&dialog](const QString& objectName, int x, const QPushButton* like) {
        auto* made = new QPushButton(like ? like->text() : QStringLiteral("Next"), &dialog);
        made->setObjectName(objectName);
        made->setGeometry(x, 10, like ? like->width() : 75, like ? like->height() : 23);
        return made;
    };
    QPushButton* arrow = pager.findChild<QPushButton*>(name);
    QVERIFY(arrow);
    QPushButton* named = button(name, 10, nullptr);
    QPushButton* plain = button(QStringLiteral("plain"), 100, nullptr);
    QPushButton* plainLikeArrow = button(QStringLiteral("plain"), 200, arrow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(QTest::qWaitForWindowExposed(&pager));
    const bool namedDrawnPlain = named->grab().toImage() == plain->grab().toImage();
    const bool arrowDrawnPlain = arrow->grab().toImage() == plainLikeArrow->grab().toImage();
    // The sheet applies to the whole application. The results are kept in bools and the sheet
    // cleared first, because a failing QVERIFY returns at once and would leave it on for the next
    // data row.
    qApp->setStyleSheet(QString());
    QVERIFY(namedDrawnPlain);
    QVERIFY(!arrowDrawnPlain);
}

QTEST_MAIN(tst_Pager)
#include "tst_pager.moc"
