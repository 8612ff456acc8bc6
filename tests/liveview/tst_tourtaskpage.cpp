// The tour and task page with its task tiles: the plan list, adding, renaming and deleting
// plans, the check-all box, the tiles of a plan and their editing, renaming, deleting and
// swapping, and MonitorScheme.xml as the page leaves it.

#include "CDoubleButton.h"
#include "CDoubleLabel.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CTaskEditDialog.h"
#include "CTaskItem.h"
#include "CTasksWidget.h"
#include "CTourTaskWidget.h"
#include "ModalAnswer.h"
#include "TourPageFixture.h"
#include "TourPlanText.h"
#include "XMLMonitorScheme.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include <memory>

// Drives the tour page on a real scheme and checks that the widgets, the plans in memory and the
// saved file agree. Except for the picture test, each test first calls MakePage, which saves three
// plans and then builds the page; selecting a row of the plan list brings up that plan's tiles.
// Actions are started by calling slots or emitting the signals of tiles and list, and dialogs are
// answered by a ModalAnswer that must exist before the dialog opens. Adding, renaming and deleting
// save at once, while swapping tiles waits for the next save. m_announced counts the page's calls
// to its callback.
class tst_TourTaskPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void plansListedUnselected();
    void threeTasksGiveTheAddButtonAndThreeTiles();
    void layoutPictures_data();
    void layoutPictures();
    void addThenCancelLeavesTheFile();
    void addThenOkAddsATile();
    void editCancelLeavesTheTask();
    void deleteTileDeletesTheTask();
    void draggingTileThreeOntoTileOneSwaps();
    void returnInTheRenameSaves_data();
    void returnInTheRenameSaves();
    void newPlanIsCurrent();
    void emptyPlanNameIsKept();
    void deletingTheRunningPlanShowsTheNotice();
    void deletingTheCurrentPlanMovesTheSelection();
    void checkAll_data();
    void checkAll();
    void fileReadBackEqualsThePage();

private:
    // The same scheme object the page edits, so changes show here before they are saved. Tests
    // that want the saved state load the file into a scheme of their own.
    XMLMonitorScheme* Scheme() const { return m_store->Store()->GetMonitorScheme(); }
    QString SchemeFile() const { return m_store->Store()->GetDataFolder() + "/MonitorScheme.xml"; }
    QByteArray FileBytes() const;
    // Three plans, the second with three tasks, and the page on them.
    void MakePage();
    // Index 0 is the add button, so tiles of tasks start at 1: Tile(2) shows the plan's task
    // At(1). A plan must be selected first, as without one the list of tiles is empty.
    CTaskItem* Tile(int index) const { return qobject_cast<CTaskItem*>(m_page->Tasks()->Tiles().at(index)); }
    QStringList TileNames() const;
    QStringList PlanTaskNames(int plan) const;

    std::unique_ptr<TourPageFixture> m_store;
    // Declared after the store it works on, so it is destroyed first.
    std::unique_ptr<CTourTaskWidget> m_page;
    int m_announced = 0;
};

// Only the store is built here, because the plans must be in the scheme before the page lists
// them. One test object serves all tests, so the counter has to be set back.
void tst_TourTaskPage::init()
{
    m_store = std::make_unique<TourPageFixture>();
    m_announced = 0;
}

// The page goes before the store whose scheme it shows.
void tst_TourTaskPage::cleanup()
{
    m_page.reset();
    m_store.reset();
}

// A file that cannot be opened reads as empty.
QByteArray tst_TourTaskPage::FileBytes() const
{
    QFile file(SchemeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The plans are saved before the page is built, so the file already holds them and any later
// difference in its bytes comes from the page. A failed QCOMPARE leaves only this helper, not the
// calling test, and m_page would then still be null.
void tst_TourTaskPage::MakePage()
{
    Scheme()->AddPlan("morning");
    XMLPlan* plan = Scheme()->AddPlan("evening");
    // The window counts 4, 9 and 1 differ, so the tasks can be told apart by more than their
    // names; the edit test expects 9 for the second.
    TourPlanText::AddTasks(plan, "n=4;time=10|n=9;time=10|n=1;time=10");
    int number = 0;
    for (const auto& task : plan->Tasks())
        task->SetName(QByteArray("task ").append(QByteArray::number(++number)).constData());
    Scheme()->AddPlan("night");
    QCOMPARE(Scheme()->Save(), 0);
    m_page = std::make_unique<CTourTaskWidget>(nullptr, m_store->Store(), [this] { ++m_announced; });
    m_page->resize(905, 572);
    m_page->show();
}

// Skips the add button at index 0. The order is that of the tile list, not of the positions on
// screen.
QStringList tst_TourTaskPage::TileNames() const
{
    QStringList names;
    for (int i = 1; i < m_page->Tasks()->Tiles().size(); ++i)
        names << Tile(i)->NameLabel()->text();
    return names;
}

// Reads the scheme in memory, not the file. Names are held there as UTF-8 bytes.
QStringList tst_TourTaskPage::PlanTaskNames(int plan) const
{
    QStringList names;
    for (const auto& task : Scheme()->Plans().At(plan)->Tasks())
        names << QString::fromUtf8(task->GetName());
    return names;
}

// The page opens with no current plan: the title is empty and not even the add button is there
// until a row is selected.
void tst_TourTaskPage::plansListedUnselected()
{
    MakePage();
    QListWidget* list = m_page->PlanList();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(1)->text(), QStringLiteral("evening"));
    QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(list->item(1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(list->currentRow(), -1);
    QCOMPARE(m_page->Title()->text(), QString());
    QVERIFY(m_page->Tasks()->Tiles().isEmpty());
}

void tst_TourTaskPage::threeTasksGiveTheAddButtonAndThreeTiles()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    QCOMPARE(m_page->Title()->text(), QStringLiteral("evening"));
    const QList<QWidget*>& tiles = m_page->Tasks()->Tiles();
    QCOMPARE(tiles.size(), 4);
    QCOMPARE(tiles.at(0)->objectName(), QStringLiteral("btnAddTask"));
    QCOMPARE(TileNames(), (QStringList{"task 1", "task 2", "task 3"}));
    // The layout may settle only once events are processed, so the last tile is waited for. After
    // that the others can be compared directly.
    QTRY_COMPARE(tiles.at(3)->size(), QSize(190, 122));
    for (QWidget* tile : tiles)
        QCOMPARE(tile->size(), QSize(190, 122));
    // In plan order, left to right.
    QVERIFY(tiles.at(0)->x() < tiles.at(1)->x());
    QVERIFY(tiles.at(1)->x() < tiles.at(2)->x());
}

void tst_TourTaskPage::layoutPictures_data()
{
    QTest::addColumn<int>("windows");
    QTest::addColumn<QString>("picture");
    QTest::newRow("9 windows") << 9 << "/TourTask/9.png";
    QTest::newRow("64 windows") << 64 << "/TourTask/64.png";
    // A window count without a picture gives an empty url, not the path of a missing file.
    QTest::newRow("49 windows") << 49 << "";
}

void tst_TourTaskPage::layoutPictures()
{
    QFETCH(int, windows);
    QFETCH(QString, picture);
    // Declared before the tile that gets its address, so it is destroyed after it.
    XMLTask task(1, "task", windows, 10);
    CTaskItem tile(nullptr, m_store->Store());
    tile.SetTask(&task);
    const QString expected = picture.isEmpty()
                                 ? QStringLiteral("border-image: url()")
                                 : QStringLiteral("border-image: url(%1%2)")
                                       .arg(CGlobalContext::GetInstance()->m_strSkinPath, picture);
    QCOMPARE(tile.Picture()->styleSheet(), expected);
}

void tst_TourTaskPage::addThenCancelLeavesTheFile()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    const QByteArray before = FileBytes();
    // Set up before the slot is called, because the slot returns only when the dialog has been
    // closed. The count proves the editor did open, so that the unchanged file is the result of
    // the cancel.
    ModalAnswer<CTaskEditDialog> cancel([](CTaskEditDialog* editor) { editor->slot_btnCancelclick(); });
    m_page->Tasks()->slot_AddTask();
    QCOMPARE(cancel.Count(), 1);
    QCOMPARE(m_page->Tasks()->Tiles().size(), 4);
    QCOMPARE(Scheme()->Plans().At(1)->Tasks().Count(), 3);
    QCOMPARE(FileBytes(), before);
}

// The new task goes to the end of the plan and of the tiles, and is in the file without a separate
// save.
void tst_TourTaskPage::addThenOkAddsATile()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    const QByteArray before = FileBytes();
    ModalAnswer<CTaskEditDialog> ok([](CTaskEditDialog* editor) {
        editor->findChild<QLineEdit*>("lineTaskName")->setText("lobby");
        editor->slot_btnOkclick();
    });
    m_page->Tasks()->slot_AddTask();
    QCOMPARE(TileNames(), (QStringList{"task 1", "task 2", "task 3", "lobby"}));
    QCOMPARE(PlanTaskNames(1), (QStringList{"task 1", "task 2", "task 3", "lobby"}));
    QVERIFY(FileBytes() != before);
    QVERIFY(FileBytes().contains("lobby"));
}

void tst_TourTaskPage::editCancelLeavesTheTask()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    const QByteArray before = FileBytes();
    {
        ModalAnswer<CTaskEditDialog> cancel([](CTaskEditDialog* editor) {
            editor->findChild<QLineEdit*>("lineTaskName")->setText("changed");
            // Both the name and the window number are changed in the dialog, and after the cancel
            // the task must still have its old name and 9 windows.
            editor->slot_wndNumberChanged(1);
            editor->slot_btnCancelclick();
        });
        emit Tile(2)->Picture()->doubleclick();
        QCOMPARE(cancel.Count(), 1);
    }
    QCOMPARE(PlanTaskNames(1), (QStringList{"task 1", "task 2", "task 3"}));
    QCOMPARE(Scheme()->Plans().At(1)->Tasks().At(1)->GetWindowCount(), 9);
    QCOMPARE(FileBytes(), before);

    ModalAnswer<CTaskEditDialog> ok([](CTaskEditDialog* editor) {
        editor->findChild<QLineEdit*>("lineTaskName")->setText("changed");
        editor->slot_btnOkclick();
    });
    // The second way into the editor: the tile's edit button, where the first was a double click
    // on the picture.
    emit Tile(2)->sig_btnEditclick();
    QCOMPARE(Tile(2)->NameLabel()->text(), QStringLiteral("changed"));
    QVERIFY(FileBytes().contains("changed"));
}

void tst_TourTaskPage::deleteTileDeletesTheTask()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    emit Tile(2)->sig_btnDeleteclick();
    QCOMPARE(TileNames(), (QStringList{"task 1", "task 3"}));
    QCOMPARE(PlanTaskNames(1), (QStringList{"task 1", "task 3"}));
    // A fresh scheme loaded from disk shows that the delete was saved, which the page's own scheme
    // could not.
    XMLMonitorScheme reread;
    QCOMPARE(reread.Load(SchemeFile().toUtf8().constData()), 0);
    QCOMPARE(reread.Plans().At(1)->Tasks().Count(), 2);
}

void tst_TourTaskPage::draggingTileThreeOntoTileOneSwaps()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    const QByteArray before = FileBytes();
    // Both pointers are taken before the swap, as the indexes mean other tiles afterwards.
    CTaskItem* third = Tile(3);
    CTaskItem* first = Tile(1);
    // The signal passes the addresses of the dragged tile and of the one it was dropped on as
    // integers.
    emit third->sig_swap(reinterpret_cast<long long>(third), reinterpret_cast<long long>(first));

    QCOMPARE(TileNames(), (QStringList{"task 3", "task 2", "task 1"}));
    QCOMPARE(PlanTaskNames(1), (QStringList{"task 3", "task 2", "task 1"}));
    QTRY_VERIFY(third->x() < first->x());
    // Swapping changes the tiles and the plan in memory but not the file; the new order is written
    // by slot_save.
    QCOMPARE(FileBytes(), before);
    m_page->slot_save();
    XMLMonitorScheme reread;
    QCOMPARE(reread.Load(SchemeFile().toUtf8().constData()), 0);
    QCOMPARE(QString::fromUtf8(reread.Plans().At(1)->Tasks().At(0)->GetName()), QStringLiteral("task 3"));
}

void tst_TourTaskPage::returnInTheRenameSaves_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a new name") << "stairs" << "stairs";
    QTest::newRow("50 characters") << QString(50, 'x') << QString(50, 'x');
    QTest::newRow("51 characters refused") << QString(51, 'x') << "task 2";
    // The length is limited in bytes as well as in characters. U+00E9 takes two bytes in UTF-8, so
    // 32 of them are well under 50 characters but make 64 bytes.
    QTest::newRow("64 bytes refused") << QString(32, QChar(0xE9)) << "task 2";
}

void tst_TourTaskPage::returnInTheRenameSaves()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    MakePage();
    m_page->PlanList()->setCurrentRow(1);
    const QByteArray before = FileBytes();
    CTaskItem* tile = Tile(2);
    emit tile->NameLabel()->sig_openedit();
    // Visibility is asked relative to the tile, so the result does not depend on the windows above
    // it being shown. Label and edit take turns: one is hidden while the other shows.
    QVERIFY(tile->NameEdit()->isVisibleTo(tile));
    QVERIFY(!tile->NameLabel()->isVisibleTo(tile));
    tile->NameEdit()->setText(typed);
    QTest::keyClick(tile->NameEdit(), Qt::Key_Return);

    QVERIFY(!tile->NameEdit()->isVisibleTo(tile));
    QCOMPARE(tile->NameLabel()->text(), kept);
    QCOMPARE(PlanTaskNames(1).at(1), kept);
    // The file must change exactly when the name does, so a refused name causes no save.
    QCOMPARE(FileBytes() != before, kept != QStringLiteral("task 2"));
}

// The new plan is appended as row 3 and selected. It has no tasks, so the add button is its only
// tile, and the callback runs once.
void tst_TourTaskPage::newPlanIsCurrent()
{
    MakePage();
    m_page->slot_addItem();
    QListWidget* list = m_page->PlanList();
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(m_page->Title()->text(), TranslateKey("TourTask.New TourPlan"));
    QCOMPARE(m_page->Tasks()->Tiles().size(), 1);
    QCOMPARE(m_page->Tasks()->GetPlan(), CTourTaskWidget::PlanOf(list->item(3)));
    QCOMPARE(Scheme()->Plans().Count(), 4);
    QVERIFY(FileBytes().contains(TranslateKey("TourTask.New TourPlan").toUtf8()));
    QCOMPARE(m_announced, 1);
}

void tst_TourTaskPage::emptyPlanNameIsKept()
{
    MakePage();
    m_page->PlanList()->setCurrentRow(2);
    // Setting the item's text raises the same change signal as editing it in the list. The empty
    // name is accepted, and title, scheme and file all follow.
    m_page->PlanList()->item(2)->setText(QString());
    QCOMPARE(Scheme()->Plans().At(2)->GetName(), QByteArray());
    QCOMPARE(m_page->Title()->text(), QString());
    QVERIFY(!FileBytes().contains("night"));
    QCOMPARE(m_announced, 1);
}

void tst_TourTaskPage::deletingTheRunningPlanShowsTheNotice()
{
    MakePage();
    CGlobalContext* context = CGlobalContext::GetInstance();
    context->m_nTourRunning = 1;
    // A running plan is identified by its address, so the id has to come from this scheme's own
    // plan object.
    context->m_nRunningPlanId = reinterpret_cast<qint64>(Scheme()->Plans().At(1));
    // Keeps the list's own signals from reaching the page until the test ends, so the check marks
    // are set without side effects and slot_delete finds them in place.
    const QSignalBlocker quiet(m_page->PlanList());
    m_page->PlanList()->item(0)->setCheckState(Qt::Checked);
    m_page->PlanList()->item(1)->setCheckState(Qt::Checked);
    m_page->slot_delete();
    // The context is shared by the whole process. It is reset before the comparisons, because a
    // failed one returns from the test at once.
    context->m_nTourRunning = 0;

    QCOMPARE(m_page->findChildren<CHintDialog*>().size(), 1);
    QCOMPARE(m_page->PlanList()->count(), 2);
    // Both rows were checked, but only the idle plan went. The running one moved up from row 1 to
    // row 0, and the hint dialog tells the user.
    QCOMPARE(m_page->PlanList()->item(0)->text(), QStringLiteral("evening"));
    QCOMPARE(Scheme()->Plans().Count(), 2);
    QVERIFY(!FileBytes().contains("morning"));
    QCOMPARE(m_announced, 1);
}

// Which row becomes current is left open. What counts is that title and tiles follow it, so the
// page does not go on showing the deleted plan.
void tst_TourTaskPage::deletingTheCurrentPlanMovesTheSelection()
{
    MakePage();
    QListWidget* list = m_page->PlanList();
    list->setCurrentRow(2);
    list->item(2)->setCheckState(Qt::Checked);
    m_page->slot_delete();
    QCOMPARE(list->count(), 2);
    QCOMPARE(m_page->Title()->text(), list->currentItem()->text());
    QCOMPARE(m_page->Tasks()->GetPlan(), CTourTaskWidget::PlanOf(list->currentItem()));
}

void tst_TourTaskPage::checkAll_data()
{
    QTest::addColumn<QString>("checkedBefore");
    QTest::addColumn<int>("clickedRow");
    QTest::addColumn<int>("state");
    // Each digit is a row. Clicking row 2 of "110" checks all three, row 1 of "111" leaves two,
    // and row 0 of "100" leaves none.
    QTest::newRow("two checked, the third clicked") << "110" << 2 << int(Qt::Checked);
    QTest::newRow("all checked, one unchecked") << "111" << 1 << int(Qt::PartiallyChecked);
    QTest::newRow("the only checked one unchecked") << "100" << 0 << int(Qt::Unchecked);
}

void tst_TourTaskPage::checkAll()
{
    QFETCH(QString, checkedBefore);
    QFETCH(int, clickedRow);
    QFETCH(int, state);
    MakePage();
    QListWidget* list = m_page->PlanList();
    for (int row = 0; row < 3; ++row)
        list->item(row)->setCheckState(checkedBefore.at(row) == '1' ? Qt::Checked : Qt::Unchecked);
    QListWidgetItem* clicked = list->item(clickedRow);
    clicked->setCheckState(clicked->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // Changing the state in code raises no click, so the signal a mouse click would cause is
    // emitted by hand, after the state has changed, as in a real click.
    emit list->itemClicked(clicked);
    QCOMPARE(int(m_page->CheckAll()->checkState()), state);

    // A click on the box checks all, or clears all when all were checked.
    Qt::CheckState all = state == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    // From a partly checked list the first click checks all rows and the second clears them; from
    // a fully checked one it is the other way round.
    for (int click = 0; click < 2; ++click) {
        m_page->CheckAll()->click();
        QCOMPARE(m_page->CheckAll()->checkState(), all);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list->item(row)->checkState(), all);
        all = all == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    }
}

void tst_TourTaskPage::fileReadBackEqualsThePage()
{
    MakePage();
    m_page->slot_addItem();
    // Adding made the new plan current, so the plan with the three tasks has to be selected again
    // before its tiles can be used.
    m_page->PlanList()->setCurrentRow(1);
    // The swap turns the order into 2, 1, 3 without saving. Deleting the third tile then saves,
    // which must write the swap too, so the file ends with task 2 and task 1.
    emit Tile(1)->sig_swap(reinterpret_cast<long long>(Tile(1)), reinterpret_cast<long long>(Tile(2)));
    emit Tile(3)->sig_btnDeleteclick();

    XMLMonitorScheme reread;
    QCOMPARE(reread.Load(SchemeFile().toUtf8().constData()), 0);
    QListWidget* list = m_page->PlanList();
    QCOMPARE(reread.Plans().Count(), list->count());
    for (int row = 0; row < list->count(); ++row)
        QCOMPARE(QString::fromUtf8(reread.Plans().At(row)->GetName()), list->item(row)->text());
    QStringList reread1;
    for (const auto& task : reread.Plans().At(1)->Tasks())
        reread1 << QString::fromUtf8(task->GetName());
    QCOMPARE(reread1, TileNames());
}

QTEST_MAIN(tst_TourTaskPage)
#include "tst_tourtaskpage.moc"
