// The search box over a tree: contains and equals filters keep ancestors and descendants.
#include "CSearchEdit.h"
#include "WidgetFixture.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

// Checks which items of a nine-item tree CSearchEdit leaves visible. Typed text filters by any
// part of a name, while a click on the button named searchbutton looks for the whole name. The
// tree tests each build a fresh SearchFixture, change the text, then read hidden and expanded
// flags straight from the items. Where the button's own effect is wanted, the edit's signals are
// blocked while its text changes, so the typing filter stays out of it. The last two tests use an
// edit with no tree.
class tst_SearchEdit : public QObject
{
    Q_OBJECT
private slots:
    void filter_data();
    void filter();
    void emptyButtonSearchChangesNothing();
    void clearingTheTextShowsEverythingExpanded();
    void withoutTreeNothingHappens();
    void buttonFollowsTheRightEnd();
};

namespace {

// Root > GroupA > (Cam Gate > Gate 1, Gate 2; Cam Hall > Hall 1); Root > GroupB > Yard gate.
struct SearchFixture
{
    WidgetFixture context;
    // Owns edit and tree as their parent, so the raw pointers below are never deleted by hand.
    QWidget panel;
    CSearchEdit* edit = nullptr;
    QTreeWidget* tree = nullptr;
    QMap<QString, QTreeWidgetItem*> items;

    SearchFixture()
    {
        auto* layout = new QVBoxLayout(&panel);
        edit = new CSearchEdit(&panel);
        tree = new QTreeWidget(&panel);
        layout->addWidget(edit);
        layout->addWidget(tree);
        const QList<std::pair<const char*, const char*>> nodes = {
            {"Root", ""},           {"GroupA", "Root"},     {"Cam Gate", "GroupA"},
            {"Gate 1", "Cam Gate"}, {"Gate 2", "Cam Gate"}, {"Cam Hall", "GroupA"},
            {"Hall 1", "Cam Hall"}, {"GroupB", "Root"},     {"Yard gate", "GroupB"}};
        for (const auto& [name, parent] : nodes) {
            // An empty parent name makes a top-level item. A parent must stand earlier in the list
            // than its children, since items.value() gives null for a name not yet added.
            auto* item = *parent ? new QTreeWidgetItem(items.value(parent), {name}) : new QTreeWidgetItem(tree, {name});
            items[name] = item;
        }
        edit->SetTreeWidget(tree);
    }

    QStringList Shown() const
    {
        // isHidden() reads the item's own flag, not its ancestors', so a child under a hidden
        // parent is still listed unless it was hidden itself.
        QStringList shown;
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            if (!it.value()->isHidden())
                shown << it.key();
        shown.sort();
        return shown;
    }
    bool ShownAreExpanded() const
    {
        for (QTreeWidgetItem* item : items)
            if (!item->isHidden() && item->childCount() > 0 && !item->isExpanded())
                return false;
        return true;
    }
    QPushButton* Button() const { return panel.findChild<QPushButton*>(QStringLiteral("searchbutton")); }
};

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

void tst_SearchEdit::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("button");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("part of a device name")
        << "Cam G" << false << QStringList{"Root", "GroupA", "Cam Gate", "Gate 1", "Gate 2"};
    QTest::newRow("several matches") << "ate" << false << QStringList{"Root",   "GroupA", "Cam Gate", "Gate 1",
                                                                      "Gate 2", "GroupB", "Yard gate"};
    // "Cam Gate" and "Gate 1" have a capital G, so "Yard gate" is the one match; Root and GroupB
    // show as its ancestors.
    QTest::newRow("letter case counts") << "gate" << false << QStringList{"Root", "GroupB", "Yard gate"};
    QTest::newRow("a group shows its subtree")
        << "GroupA" << false << QStringList{"Root", "GroupA", "Cam Gate", "Gate 1", "Gate 2", "Cam Hall", "Hall 1"};
    QTest::newRow("nowhere") << "zzz" << false << QStringList{};
    QTest::newRow("button: exact name") << "Cam Hall" << true << QStringList{"Root", "GroupA", "Cam Hall", "Hall 1"};
    // "Cam" starts two names but equals none, so the button hides everything.
    QTest::newRow("button: part of a name") << "Cam" << true << QStringList{};
}

void tst_SearchEdit::filter()
{
    QFETCH(QString, text);
    QFETCH(bool, button);
    QFETCH(QStringList, shown);
    SearchFixture f;
    if (button) {
        f.edit->blockSignals(true);
        f.edit->setText(text);
        f.edit->blockSignals(false);
        f.Button()->click();
    } else {
        // The text grows key by key ("C", "Ca", "Cam"), and the result must depend on the last
        // state alone.
        QTest::keyClicks(f.edit, text);
    }
    QCOMPARE(f.Shown(), Sorted(shown));
    QVERIFY(f.ShownAreExpanded());
}

void tst_SearchEdit::emptyButtonSearchChangesNothing()
{
    SearchFixture f;
    QTest::keyClicks(f.edit, QStringLiteral("Hall"));
    const QStringList filtered = f.Shown();
    // Cleared silently, the box is empty while the "Hall" filter still stands; the click must then
    // keep Root, GroupA, Cam Hall and Hall 1.
    f.edit->blockSignals(true);
    f.edit->clear();
    f.edit->blockSignals(false);
    f.Button()->click();
    QCOMPARE(f.Shown(), filtered);
}

void tst_SearchEdit::clearingTheTextShowsEverythingExpanded()
{
    SearchFixture f;
    // Hiding everything first proves that the full count below comes from clear().
    QTest::keyClicks(f.edit, QStringLiteral("zzz"));
    QVERIFY(f.Shown().isEmpty());
    f.edit->clear();
    QCOMPARE(f.Shown().size(), f.items.size());
    QVERIFY(f.ShownAreExpanded());
}

void tst_SearchEdit::withoutTreeNothingHappens()
{
    WidgetFixture context;
    QWidget panel;
    CSearchEdit edit(&panel);
    QTest::keyClicks(&edit, QStringLiteral("x"));
    edit.button_click();
    QCOMPARE(edit.text(), QStringLiteral("x"));
}

void tst_SearchEdit::buttonFollowsTheRightEnd()
{
    WidgetFixture context;
    QWidget panel;
    panel.resize(400, 100);
    CSearchEdit edit(&panel);
    panel.show();
    QCOMPARE(edit.placeholderText(), QStringLiteral("MyCtrl.Input Search Criteria"));
    auto* button = panel.findChild<QPushButton*>(QStringLiteral("searchbutton"));
    for (int width : {200, 320}) {
        // The button is placed in the panel's coordinates: for width 200 its x is 10 + 200 - 23 =
        // 187, for 320 it is 307.
        edit.setGeometry(10, 20, width, 23);
        QCOMPARE(button->geometry(), QRect(10 + width - 23, 22, 18, 18));
        QCOMPARE(edit.textMargins(), QMargins(0, 0, 18, 0));
    }
}

QTEST_MAIN(tst_SearchEdit)
#include "tst_searchedit.moc"
