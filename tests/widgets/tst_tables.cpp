// The list pages' table pieces: the check-all header, sorting only listed columns, row
// numbers, IPv4 sorting, and the limits of the item delegates.
#include "CCheckBoxHeaderView.h"
#include "CEditDelegate.h"
#include "CIPTableWidgetItem.h"
#include "CLineDelegate.h"
#include "CPortTable.h"
#include "CRowNumberDelegate.h"
#include "CmbStreamDelegate.h"
#include "ComboboxDelegate.h"
#include "TimeDelegate.h"
#include "WidgetFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QToolTip>
#include <QtTest>

#include <memory>

// Tests the table classes through real clicks, paints and editor calls, and compares the cells and
// signals that result. The header and row-number tests share CheckTable, a shown table whose
// header signals are connected to the table's slots, so one click runs the whole path from header
// to rows. The delegate tests need no view: they create an editor, load it from a one-cell model,
// change it, write it back and read the model. Most cases come from _data functions, whose rows Qt
// Test feeds one at a time to the function of the same name, with new objects for each row.
class tst_Tables : public QObject
{
    Q_OBJECT
private slots:
    void checkAll_data();
    void checkAll();
    void onlyListedColumnsSort_data();
    void onlyListedColumnsSort();
    void rowNumbersReplaceColumnZero();
    void rowNumbersChangeOnlyWithRows_data();
    void rowNumbersChangeOnlyWithRows();
    void ipSortKey_data();
    void ipSortKey();
    void ipColumnOrder();
    void lineEditDelegates_data();
    void lineEditDelegates();
    void comboDelegates_data();
    void comboDelegates();
    void streamDelegateWritesStreamNumber();
    void streamDelegateOpensOnTheCellsStream_data();
    void streamDelegateOpensOnTheCellsStream();
    void editDelegate_data();
    void editDelegate();
};

namespace {

// A shown three-row table with the check-all header on column 0, wired as the pages wire it.
class CheckTable
{
public:
    CheckTable()
        : table(nullptr)
        , header(new CCheckBoxHeaderView(0, Qt::Horizontal, &table))
    {
        table.setColumnCount(3);
        table.setRowCount(3);
        // The table takes ownership of the header here, so the header pointer must not be deleted.
        table.setHorizontalHeader(header);
        // A QHeaderView created by hand starts with clickable sections off, and without them
        // sectionClicked, which the sort is connected to, would not be emitted.
        header->setSectionsClickable(true);
        table.setHorizontalHeaderLabels({QStringLiteral(""), QStringLiteral("Name"), QStringLiteral("Address")});
        const char* const names[] = {"Gate", "Lobby", "Archive"};
        for (int row = 0; row < 3; ++row) {
            // The check cells carry a state but no text, which is why column 0 reads as empty
            // strings until a test writes to it.
            auto* check = new QTableWidgetItem;
            check->setCheckState(Qt::Unchecked);
            table.setItem(row, 0, check);
            table.setItem(row, 1, new QTableWidgetItem(QLatin1String(names[row])));
        }
        // The signal's bool decides the new state of the rows: true checks them all, false clears
        // them all.
        QObject::connect(header, &CCheckBoxHeaderView::sig_HeardCheck, &table, &CPortTable::slot_setAllChecked);
        QObject::connect(header, &QHeaderView::sectionClicked, &table, qOverload<int>(&CPortTable::sortByColumn));
        table.resize(400, 200);
        // Showing the table and letting pending events run gives the sections their final
        // positions before ClickSection() computes a point from them.
        table.show();
        QCoreApplication::processEvents();
    }

    void ClickSection(int section)
    {
        // The point lies 20 pixels right of the section's left edge and at half height. The click
        // goes to the viewport because a header, being a scroll area, receives its mouse events
        // there.
        const QPoint inside(header->sectionViewportPosition(section) + 20, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    }
    QString Checks() const
    {
        // One character per row from the top, so "101" means the middle row is unchecked. Each row
        // must have an item in column 0; rows inserted through the model have none.
        QString checks;
        for (int row = 0; row < table.rowCount(); ++row)
            checks += table.item(row, 0)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
        return checks;
    }
    // The texts drawn in a column: the row-number delegate's where it has one.
    QStringList Shown(int column) const
    {
        // Without a delegate of its own the column yields null, the cast stays null, and the item
        // texts are returned instead.
        const auto* numbers = qobject_cast<CRowNumberDelegate*>(table.itemDelegateForColumn(column));
        if (!numbers)
            return Column(column);
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts << numbers->DisplayedText(table.model()->index(row, column));
        return texts;
    }
    QStringList Column(int column) const
    {
        // A cell without an item counts as empty text, as in the rows that insertRows() adds on
        // top.
        QStringList texts;
        for (int row = 0; row < table.rowCount(); ++row)
            texts << (table.item(row, column) ? table.item(row, column)->text() : QString());
        return texts;
    }

    // Must stay declared before header: members are built in declaration order, and the header is
    // given this table as its parent.
    CPortTable table;
    CCheckBoxHeaderView* header;
};

QStyleOptionViewItem CellOption(const QRect& cell)
{
    // Only the rectangle is filled in; all else keeps Qt's defaults, so the delegates are tested
    // on geometry alone.
    QStyleOptionViewItem option;
    option.rect = cell;
    return option;
}

} // namespace

void tst_Tables::checkAll_data()
{
    QTest::addColumn<QString>("rows");
    // A Qt::CheckState as a number: 0 unchecked, 1 partly checked, 2 checked.
    QTest::addColumn<int>("headerState");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("signalled");
    QTest::newRow("all checked clears every row") << "111" << 2 << "000" << false;
    // A partly checked box goes to checked, not to unchecked: "101" becomes "111", and the signal
    // carries true.
    QTest::newRow("partly checked checks every row") << "101" << 1 << "111" << true;
    QTest::newRow("none checked checks every row") << "000" << 0 << "111" << true;
}

void tst_Tables::checkAll()
{
    QFETCH(QString, rows);
    QFETCH(int, headerState);
    QFETCH(QString, after);
    QFETCH(bool, signalled);
    WidgetFixture fixture;
    CheckTable table;
    for (int row = 0; row < rows.size(); ++row)
        table.table.item(row, 0)->setCheckState(rows.at(row) == QLatin1Char('1') ? Qt::Checked : Qt::Unchecked);
    // Set by hand so that the starting state is certain whatever ticking the rows did to the box.
    // The spy comes after it and therefore counts the click alone.
    table.header->SetChecked(headerState);
    QSignalSpy checks(table.header, &CCheckBoxHeaderView::sig_HeardCheck);

    table.ClickSection(0);
    QCOMPARE(table.Checks(), after);
    QCOMPARE(checks.count(), 1);
    // The first argument of the first emission, which must agree with the state the box ends in.
    QCOMPARE(checks.first().first().toBool(), signalled);
    QCOMPARE(table.header->CheckState(), signalled ? int(Qt::Checked) : int(Qt::Unchecked));

    // Another section's click leaves the box alone.
    table.ClickSection(1);
    QCOMPARE(checks.count(), 1);
    QCOMPARE(table.Checks(), after);
}

void tst_Tables::onlyListedColumnsSort_data()
{
    QTest::addColumn<QList<int>>("sortColumns");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("sectionClicks");
    QTest::addColumn<bool>("indicator");
    QTest::addColumn<QStringList>("names");
    const QStringList unsorted{"Gate", "Lobby", "Archive"};
    // With no column listed, the click does not even reach sectionClicked, so the connected sort
    // never runs and the rows keep their order.
    QTest::newRow("nothing listed") << QList<int>() << 1 << 0 << false << unsorted;
    QTest::newRow("listed column") << QList<int>{1} << 1 << 1 << true << QStringList{"Archive", "Gate", "Lobby"};
    QTest::newRow("another column listed") << QList<int>{2} << 1 << 0 << false << unsorted;
}

void tst_Tables::onlyListedColumnsSort()
{
    QFETCH(QList<int>, sortColumns);
    QFETCH(int, clicked);
    QFETCH(int, sectionClicks);
    QFETCH(bool, indicator);
    QFETCH(QStringList, names);
    WidgetFixture fixture;
    CheckTable table;
    table.header->m_sortColumns = sortColumns;
    // The indicator starts as descending on column 1. A click on a section that already carries it
    // turns the order round, so the listed column must end ascending: Archive, Gate, Lobby.
    table.header->setSortIndicator(1, Qt::DescendingOrder);
    QSignalSpy clicks(table.header, &QHeaderView::sectionClicked);

    table.ClickSection(clicked);
    QCOMPARE(clicks.count(), sectionClicks);
    QCOMPARE(table.header->isSortIndicatorShown(), indicator);
    QCOMPARE(table.Column(1), names);
}

void tst_Tables::rowNumbersReplaceColumnZero()
{
    WidgetFixture fixture;
    CheckTable table;
    table.table.item(1, 0)->setText(QStringLiteral("set by the page"));
    QCOMPARE(table.Shown(0), QStringList({"", "set by the page", ""}));
    // From here on column 0 has a row-number delegate, so Shown() asks that delegate while
    // Column() still reads the items. The two results differ on purpose.
    table.table.EnableRowNumber();
    QCOMPARE(table.Shown(0), QStringList({"1", "2", "3"}));
    // The page's own text stays in its item.
    QCOMPARE(table.Column(0), QStringList({"", "set by the page", ""}));
}

void tst_Tables::rowNumbersChangeOnlyWithRows_data()
{
    QTest::addColumn<int>("change"); // 0 none, 1 first row removed, 2 sorted by name, 3 a row ticked, 4 rows on top
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("paints only") << 0 << QStringList{"1", "2", "3"} << QStringList{"Gate", "Lobby", "Archive"};
    // Numbers follow the position, not the row's content: Lobby was 2 and becomes 1 once Gate is
    // gone.
    QTest::newRow("first row removed") << 1 << QStringList{"1", "2"} << QStringList{"Lobby", "Archive"};
    QTest::newRow("sorted by name") << 2 << QStringList{"1", "2", "3"} << QStringList{"Archive", "Gate", "Lobby"};
    QTest::newRow("a row ticked") << 3 << QStringList{"1", "2", "3"} << QStringList{"Gate", "Lobby", "Archive"};
    QTest::newRow("rows inserted on top")
        << 4 << QStringList{"1", "2", "3", "4", "5"} << QStringList{"", "", "Gate", "Lobby", "Archive"};
}

void tst_Tables::rowNumbersChangeOnlyWithRows()
{
    QFETCH(int, change);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, names);
    WidgetFixture fixture;
    CheckTable table;
    table.table.EnableRowNumber();
    // One paint before the spies exist, so that whatever the first paint may trigger is not
    // counted.
    table.table.viewport()->grab();
    QSignalSpy itemChanges(&table.table, &QTableWidget::itemChanged);
    QSignalSpy cellChanges(&table.table, &QTableWidget::cellChanged);
    QSignalSpy textChanges(table.table.model(), &QAbstractItemModel::dataChanged);
    // Each change takes a direct route: the qualified sort call goes to QTableWidget with a fixed
    // order and involves no header click, and the model inserts two rows in one step.
    if (change == 1)
        table.table.removeRow(0);
    else if (change == 2)
        table.table.QTableWidget::sortByColumn(1, Qt::AscendingOrder);
    else if (change == 3)
        table.table.item(1, 0)->setCheckState(Qt::Checked);
    else if (change == 4)
        table.table.model()->insertRows(0, 2);
    // The change itself may emit signals, as ticking a row does. Taking the counts now, before the
    // repaints, means that only signals caused by painting can make the comparisons below fail.
    const int pageChanges = itemChanges.count();
    const int dataChanges = textChanges.count();
    for (int paint = 0; paint < 3; ++paint)
        table.table.viewport()->grab();
    // Read after three repaints, so numbers that drifted or piled up from paint to paint would
    // show here.
    QCOMPARE(table.Shown(0), numbers);
    QCOMPARE(table.Column(1), names);
    // The numbers are no edit: nothing that follows the table hears of them.
    QCOMPARE(itemChanges.count(), pageChanges);
    // QTableWidget emits cellChanged together with itemChanged, so the count taken from one serves
    // for both.
    QCOMPARE(cellChanges.count(), pageChanges);
    QCOMPARE(textChanges.count(), dataChanges);
}

void tst_Tables::ipSortKey_data()
{
    QTest::addColumn<QString>("text");
    // 64 bits wide because the highest address, 4294967295, does not fit a signed 32-bit int, and
    // -1 must stay free to mean "no address".
    QTest::addColumn<qint64>("key");
    // The first part weighs most: 192, 168, 1 and 20 are the bytes C0, A8, 01 and 14.
    QTest::newRow("address") << "192.168.1.20" << qint64(0xC0A80114);
    QTest::newRow("highest address") << "255.255.255.255" << qint64(4294967295LL);
    QTest::newRow("missing parts are 0") << "10.1" << qint64(0x0A010000);
    QTest::newRow("empty text") << "" << qint64(0);
    // Leading zeros do not switch to octal: 010 is ten, 0A in the key.
    QTest::newRow("leading zeros within three digits") << "010.001.000.009" << qint64(0x0A010009);
    QTest::newRow("a letter") << "abc" << qint64(-1);
    QTest::newRow("part above 255") << "300.1.1.1" << qint64(-1);
    QTest::newRow("fifth part") << "1.2.3.4.5" << qint64(-1);
    QTest::newRow("trailing dot after four parts") << "1.2.3.4." << qint64(-1);
    // The length of a part counts, not just its value: 0001 would be 1, yet four digits are
    // refused.
    QTest::newRow("part of four digits") << "0001.2.3.4" << qint64(-1);
    QTest::newRow("digits past any number") << "99999999999999999999.1.1.1" << qint64(-1);
    // Blanks are not trimmed, so an otherwise good address with a space after it gets -1.
    QTest::newRow("space") << "10.0.0.1 " << qint64(-1);
}

void tst_Tables::ipSortKey()
{
    QFETCH(QString, text);
    QFETCH(qint64, key);
    QCOMPARE(CIPTableWidgetItem::SortKey(text), key);
}

void tst_Tables::ipColumnOrder()
{
    QTableWidget table(0, 1);
    const QStringList texts{"192.168.1.20", "abc",         "10.0.0.5", "255.255.255.255",
                            "0.0.0.0",      "192.168.1.3", "300.1.1.1"};
    for (const QString& text : texts) {
        // The row has to exist before setItem() can place an item in it.
        table.insertRow(table.rowCount());
        table.setItem(table.rowCount() - 1, 0, new CIPTableWidgetItem(text));
    }
    table.sortItems(0, Qt::AscendingOrder);
    QStringList order;
    for (int row = 0; row < table.rowCount(); ++row)
        order << table.item(row, 0)->text();
    // Texts that are no address come first, among themselves as text.
    QCOMPARE(order, QStringList(
                        {"300.1.1.1", "abc", "0.0.0.0", "10.0.0.5", "192.168.1.3", "192.168.1.20", "255.255.255.255"}));
}

void tst_Tables::lineEditDelegates_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("old");
    // The keys sent to the cleared editor. The next two columns are what the editor then holds and
    // what setModelData() leaves in the cell.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("written");
    // The lower limit acts on writing, not on typing: 3 has to be accepted in the editor because
    // it may be the start of 30.
    QTest::newRow("stay: 3 is written as 5") << "time"
                                             << "60"
                                             << "3"
                                             << "3"
                                             << "5";
    QTest::newRow("stay: nothing is written as 5") << "time"
                                                   << "60"
                                                   << ""
                                                   << ""
                                                   << "5";
    QTest::newRow("stay: 5") << "time"
                             << "60"
                             << "5"
                             << "5"
                             << "5";
    QTest::newRow("stay: 43200 is the most") << "time"
                                             << "60"
                                             << "43200"
                                             << "43200"
                                             << "43200";
    // The upper limit acts on each key: 4320 is fine, the final 1 would make 43201 and is dropped,
    // so 4320 is also what gets written.
    QTest::newRow("stay: 43201 cannot be typed") << "time"
                                                 << "60"
                                                 << "43201"
                                                 << "4320"
                                                 << "4320";
    QTest::newRow("stay: 50000 cannot be typed") << "time"
                                                 << "60"
                                                 << "50000"
                                                 << "5000"
                                                 << "5000";
    // The 0 is refused as a first digit, then 3 and 0 are accepted, which leaves 30.
    QTest::newRow("stay: no leading zero") << "time"
                                           << "60"
                                           << "030"
                                           << "30"
                                           << "30";
    QTest::newRow("stay: no letters") << "time"
                                      << "60"
                                      << "1a2"
                                      << "12"
                                      << "12";
    QTest::newRow("name: 16 characters") << "line"
                                         << "Lobby"
                                         << "Entrance camera1"
                                         << "Entrance camera1"
                                         << "Entrance camera1";
    // "Entrance camera1" fills the 16 characters, so the 2 after it is dropped.
    QTest::newRow("name: a 17th cannot be typed") << "line"
                                                  << "Lobby"
                                                  << "Entrance camera12"
                                                  << "Entrance camera1"
                                                  << "Entrance camera1";
    // Unlike the stay time, which falls back to 5, an emptied name is not written at all and the
    // cell keeps "Lobby".
    QTest::newRow("name: cleared keeps the old name") << "line"
                                                      << "Lobby"
                                                      << ""
                                                      << ""
                                                      << "Lobby";
}

void tst_Tables::lineEditDelegates()
{
    QFETCH(QString, kind);
    QFETCH(QString, old);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, written);
    QStandardItemModel model(1, 1);
    const QModelIndex cell = model.index(0, 0);
    model.setData(cell, old);
    std::unique_ptr<QStyledItemDelegate> delegate;
    if (kind == QLatin1String("time"))
        delegate.reset(new TimeDelegate(nullptr));
    else
        delegate.reset(new CLineDelegate(nullptr));
    // Declared before the editor so that the editor is deleted first and leaves its parent; the
    // other way round, both would delete it.
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate->createEditor(&parent, CellOption(QRect(0, 0, 200, 24)), cell));
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    delegate->setEditorData(edit, cell);
    QCOMPARE(edit->text(), old);
    edit->clear();
    // Sent as keys because a QLineEdit validator holds back typed input but not text given to
    // setText().
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
    delegate->setModelData(edit, &model, cell);
    QCOMPARE(model.data(cell).toString(), written);

    // The name editor leaves the cell's icon free.
    delegate->updateEditorGeometry(edit, CellOption(QRect(5, 40, 200, 24)), cell);
    // The name editor starts 30 pixels further right, 5 + 30 = 35, and is 30 narrower, 200 - 30 =
    // 170, so its right edge stays where the cell ends.
    QCOMPARE(edit->geometry(), kind == QLatin1String("time") ? QRect(5, 40, 200, 24) : QRect(35, 40, 170, 24));
}

void tst_Tables::comboDelegates_data()
{
    QTest::addColumn<QString>("delegateKind");
    QTest::addColumn<bool>("withNone");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("selected");
    // The numbers start at 1, so 7 sits at index 6.
    QTest::newRow("numbers, matching") << "numbers" << false << "7" << 128 << 6;
    // The extra entry for none takes index 0 and moves each number up by one: 129 entries, with 7
    // at index 7.
    QTest::newRow("numbers with none, matching") << "numbers" << true << "7" << 129 << 7;
    QTest::newRow("numbers with none, none") << "numbers" << true << "EventCfg.None" << 129 << 0;
    QTest::newRow("numbers, no match") << "numbers" << false << "129" << 128 << -1;
    // Entries are matched as text, so "07" does not find "7" and nothing is selected.
    QTest::newRow("numbers, only exact matches") << "numbers" << false << "07" << 128 << -1;
    QTest::newRow("streams, sub") << "streams" << false << "EventCfg.Sub Stream" << 2 << 1;
    QTest::newRow("streams, case matters") << "streams" << false << "eventcfg.sub stream" << 2 << -1;
}

void tst_Tables::comboDelegates()
{
    QFETCH(QString, delegateKind);
    QFETCH(bool, withNone);
    QFETCH(QString, cell);
    QFETCH(int, entries);
    QFETCH(int, selected);
    WidgetFixture fixture;
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), cell);
    std::unique_ptr<QStyledItemDelegate> delegate;
    if (delegateKind == QLatin1String("numbers")) {
        auto* numbers = new ComboboxDelegate(nullptr);
        // Set before createEditor() is called, so that the editor is made with the choice in
        // force.
        numbers->m_bNone = withNone;
        delegate.reset(numbers);
    } else {
        delegate.reset(new CmbStreamDelegate(nullptr));
    }
    QWidget parent;
    std::unique_ptr<QWidget> editor(
        delegate->createEditor(&parent, CellOption(QRect(0, 0, 120, 24)), model.index(0, 0)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    delegate->setEditorData(combo, model.index(0, 0));
    QCOMPARE(combo->count(), entries);
    QCOMPARE(combo->currentIndex(), selected);
    QCOMPARE(combo->iconSize(), QSize(1, 24));
    delegate->updateEditorGeometry(combo, CellOption(QRect(5, 40, 120, 24)), model.index(0, 0));
    QCOMPARE(combo->geometry(), QRect(5, 40, 120, 24));
}

void tst_Tables::streamDelegateWritesStreamNumber()
{
    WidgetFixture fixture;
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), QStringLiteral("EventCfg.Main Stream"));
    CmbStreamDelegate delegate(nullptr);
    QWidget parent;
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(&parent, CellOption(QRect(0, 0, 120, 24)), model.index(0, 0)));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    // Stands in for the user's choice. Writing it back must put the entry's text in the cell and
    // the stream number, index + 1 = 2, under Qt::UserRole.
    combo->setCurrentIndex(1);
    delegate.setModelData(combo, &model, model.index(0, 0));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("EventCfg.Sub Stream"));
    QCOMPARE(model.data(model.index(0, 0), Qt::UserRole).toInt(), 2);
}

void tst_Tables::streamDelegateOpensOnTheCellsStream_data()
{
    QTest::addColumn<QString>("text");
    // A QVariant rather than an int, so that a row can also stand for a cell with no number at
    // all, which is not the same as 0.
    QTest::addColumn<QVariant>("stream");
    QTest::addColumn<int>("selected");
    // Another table's words for the same streams.
    QTest::newRow("sub stream, worded otherwise") << "Sub stream" << QVariant(2) << 1;
    // The number finds the entry, 1 - 1 = 0, although the cell's words match no entry.
    QTest::newRow("main stream, worded otherwise") << "Main stream" << QVariant(1) << 0;
    // With no number stored, the text is compared with the entries instead.
    QTest::newRow("no number, the entry's text") << "EventCfg.Sub Stream" << QVariant() << 1;
    // Stream 0 selects nothing, so index -1 also keeps setModelData() from writing.
    QTest::newRow("no stream") << "" << QVariant(0) << -1;
    QTest::newRow("an unknown number") << "Third stream" << QVariant(3) << -1;
}

// The editor opens on the cell's stream number; left without a choice, it changes nothing.
void tst_Tables::streamDelegateOpensOnTheCellsStream()
{
    QFETCH(QString, text);
    QFETCH(QVariant, stream);
    QFETCH(int, selected);
    WidgetFixture fixture;
    QStandardItemModel model(1, 1);
    const QModelIndex cell = model.index(0, 0);
    model.setData(cell, text);
    model.setData(cell, stream, Qt::UserRole);
    CmbStreamDelegate delegate(nullptr);
    QWidget parent;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, CellOption(QRect(0, 0, 120, 24)), cell));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    delegate.setEditorData(combo, cell);
    QCOMPARE(combo->currentIndex(), selected);

    delegate.setModelData(combo, &model, cell);
    // No selection must leave both the text and the number as they were.
    if (selected < 0) {
        QCOMPARE(model.data(cell).toString(), text);
        QCOMPARE(model.data(cell, Qt::UserRole), stream);
    } else {
        // With a selection the cell takes over the entry's own wording: "Sub stream" is replaced
        // by the text at index 1, while its number stays 1 + 1 = 2.
        QCOMPARE(model.data(cell).toString(), combo->itemText(selected));
        QCOMPARE(model.data(cell, Qt::UserRole).toInt(), selected + 1);
    }
}

void tst_Tables::editDelegate_data()
{
    QTest::addColumn<int>("eventType");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<int>("edits");
    QTest::addColumn<int>("clicks");
    // The expected HoverStateValue(): 0 for a move and 1 for a press on the button, 2 for a move
    // and 3 for a press elsewhere in the cell, -1 after a release.
    QTest::addColumn<int>("hover");
    // The cell is (0, 0, 100, 24); its button (84, 4, 16, 16).
    QTest::newRow("release on the button") << int(QEvent::MouseButtonRelease) << QPoint(90, 12) << 1 << 0 << -1;
    QTest::newRow("release in the cell") << int(QEvent::MouseButtonRelease) << QPoint(30, 12) << 0 << 1 << -1;
    // The point (30, 1) is inside the cell's rectangle, but so close to its top that the release
    // counts as neither a click nor an edit.
    QTest::newRow("release on the cell's edge") << int(QEvent::MouseButtonRelease) << QPoint(30, 1) << 0 << 0 << -1;
    // A press emits nothing; edit and click both wait for the release.
    QTest::newRow("press on the button") << int(QEvent::MouseButtonPress) << QPoint(90, 12) << 0 << 0 << 1;
    QTest::newRow("press in the cell") << int(QEvent::MouseButtonPress) << QPoint(30, 12) << 0 << 0 << 3;
    QTest::newRow("move over the button") << int(QEvent::MouseMove) << QPoint(90, 12) << 0 << 0 << 0;
    QTest::newRow("move over the cell") << int(QEvent::MouseMove) << QPoint(30, 12) << 0 << 0 << 2;
}

void tst_Tables::editDelegate()
{
    QFETCH(int, eventType);
    QFETCH(QPoint, position);
    QFETCH(int, edits);
    QFETCH(int, clicks);
    QFETCH(int, hover);
    WidgetFixture fixture;
    QStandardItemModel model(1, 1);
    CEditDelegate delegate(nullptr);
    QSignalSpy editSpy(&delegate, &CEditDelegate::edit);
    QSignalSpy clickSpy(&delegate, &CEditDelegate::click);
    // The button is 16 pixels square, flush right at 100 - 16 = 84 and centred in height at (24 -
    // 16) / 2 = 4.
    QCOMPARE(delegate.ButtonRect(QRect(0, 0, 100, 24)), QRect(84, 4, 16, 16));

    const auto type = QEvent::Type(eventType);
    // A mouse move has no button that caused it, so it is sent with none; press and release use
    // the left one.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(position), QPointF(position), button, button, Qt::NoModifier);
    // Only a move over the button replaces the tip shown before.
    QToolTip::showText(QPoint(0, 0), QStringLiteral("before"));
    // The result is false for every event here, even one that emits edit or click, so the view
    // still handles the event itself.
    QVERIFY(!delegate.editorEvent(&event, &model, CellOption(QRect(0, 0, 100, 24)), model.index(0, 0)));
    QCOMPARE(editSpy.count(), edits);
    QCOMPARE(clickSpy.count(), clicks);
    QCOMPARE(delegate.HoverStateValue(), hover);
    QCOMPARE(QToolTip::text(), hover == 0 ? QStringLiteral("MyCtrl.Edit") : QStringLiteral("before"));
}

// Provides main() with the QApplication that widgets need. The .moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_Tables)
#include "tst_tables.moc"
