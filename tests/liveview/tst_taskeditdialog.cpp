// The task editor: loading a task, drops on the preview grid, the channel table and its row
// moves, changes of the split, and the checks on OK.

#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPortTable.h"
#include "CTaskEditDialog.h"
#include "CTasksWidget.h"
#include "ModalAnswer.h"
#include "TourPageFixture.h"
#include "TourPlanText.h"
#include "XMLPlan.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Drives the task editor dialog through its widgets and signals, then compares the rows it shows
// with the XMLTask it edits. Each case builds a small task from a layout text, hands it to the
// dialog with SetTask, then drops channels, moves rows, changes the split or presses OK. The table
// is a working copy of the active cell: edits reach the task when another cell becomes active or
// slot_saveTable runs, so the cases check both sides. A fresh device store and dialog stand behind
// every case and data row, and the tasks refer to the store's devices by the ids that init
// records.
class tst_TaskEditDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newTaskDefaults();
    void dropSavesTheOldCellAndShowsTheNew();
    void dropOfOtherItemsIsIgnored_data();
    void dropOfOtherItemsIsIgnored();
    void emptyStayTimeIsSavedAsZero();
    void moveRow_data();
    void moveRow();
    void rowButtons_data();
    void rowButtons();
    void deleteButtonRemovesTheRow();
    void splitFromNineToFourDeletesWindows();
    void swappingCellsSwapsTheirChannels();
    void okChecks_data();
    void okChecks();
    void staySumQuestion_data();
    void staySumQuestion();
    void channelsOfDeletedDevicesVanish();
    void reloadingDropsTheLastTable();
    void streamCellEditorKeepsTheRowsStream_data();
    void streamCellEditorKeepsTheRowsStream();

private:
    // A task of the text's layout whose letter channels all belong to m_devices.
    std::unique_ptr<XMLTask> Task(const QString& text) const;
    QStringList Rows() const;
    QLineEdit* Line(const char* name) const { return m_dialog->findChild<QLineEdit*>(QLatin1String(name)); }

    // Declared before the dialog, which is built on this store's Store(): members are destroyed in
    // reverse order, so the store outlives the dialog even without cleanup.
    std::unique_ptr<TourPageFixture> m_store;
    std::unique_ptr<CTaskEditDialog> m_dialog;
    // Ids of the devices gate, yard and hall, in that order, filled anew by init for each case.
    int m_devices[3] = {};
};

// QtTest calls this before each data row too, so no row sees the selection, result or edited task
// of the one before. The devices are added first because Task needs their ids. Their names hold no
// spaces, which lets the cases split a Rows() entry at its blanks.
void tst_TaskEditDialog::init()
{
    m_store = std::make_unique<TourPageFixture>();
    m_devices[0] = m_store->AddNamedDevice("gate");
    m_devices[1] = m_store->AddNamedDevice("yard");
    m_devices[2] = m_store->AddNamedDevice("hall");
    m_dialog = std::make_unique<CTaskEditDialog>(nullptr, m_store->Store());
}

void tst_TaskEditDialog::cleanup()
{
    // The dialog goes first, as it was given the store's data.
    m_dialog.reset();
    m_store.reset();
}

// The layout text numbers its devices from 1, and those numbers are swapped here for the ids the
// store handed out. The letters A to D come out as channels 0 to 3 of gate, and E belongs to yard.
// A device number outside 1 to 3 would index past m_devices. The caller owns the task and must
// keep it alive while the dialog edits it.
std::unique_ptr<XMLTask> tst_TaskEditDialog::Task(const QString& text) const
{
    std::unique_ptr<XMLTask> task = TourPlanText::Task(text);
    // Goes up to the maximum rather than the task's window count, so channels in windows outside
    // the current split get real ids too. GetWindow may return null.
    for (int window = 0; window < XMLTask::kMaxWindows; ++window) {
        XMLWindow* w = task->GetWindow(window);
        if (!w)
            continue;
        for (const auto& channel : w->Channels())
            channel->id = m_devices[channel->id - 1];
    }
    return task;
}

// "<device> <channel> <stay> <stream>" of each table row.
QStringList tst_TaskEditDialog::Rows() const
{
    // Channel and stream are read from the item's user data, since the cell text is worded for the
    // user and translated; the stream is 1 for main and 2 for sub. The stay time is taken as text,
    // so an empty cell stays visible as an empty field. Each of the four cells must have an item.
    QStringList rows;
    const CPortTable* table = m_dialog->Table();
    for (int row = 0; row < table->rowCount(); ++row) {
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(table->item(row, CTaskEditDialog::COL_DEVICE)->text())
                    .arg(table->item(row, CTaskEditDialog::COL_CHANNEL)->data(Qt::UserRole).toInt())
                    .arg(table->item(row, CTaskEditDialog::COL_STAY)->text())
                    .arg(table->item(row, CTaskEditDialog::COL_STREAM)->data(Qt::UserRole).toInt());
    }
    return rows;
}

void tst_TaskEditDialog::newTaskDefaults()
{
    XMLPlan* plan = m_store->Store()->GetMonitorScheme()->AddPlan("tour");
    CTasksWidget tiles(nullptr, m_store->Store());
    tiles.SetPlan(plan);
    QString name;
    QString time;
    int windows = 0;
    // Starts at -1 so that the 0 expected below can only come from the editor's table.
    int rows = -1;
    // Must exist before slot_AddTask, because the editor is read and cancelled while that call
    // runs. The values are copied out here as the editor is not reached afterwards.
    ModalAnswer<CTaskEditDialog> answer([&](CTaskEditDialog* editor) {
        name = editor->findChild<QLineEdit*>("lineTaskName")->text();
        time = editor->findChild<QLineEdit*>("lineTaskTime")->text();
        windows = editor->Grid()->PageWndCount();
        rows = editor->Table()->rowCount();
        editor->slot_btnCancelclick();
    });
    tiles.slot_AddTask();
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(name, TranslateKey("TourTask.New Task"));
    QCOMPARE(time, QStringLiteral("10"));
    QCOMPARE(windows, 4);
    QCOMPARE(rows, 0);
    // Cancel leaves no half-made task in the plan.
    QCOMPARE(plan->Tasks().Count(), 0);
}

void tst_TaskEditDialog::dropSavesTheOldCellAndShowsTheNew()
{
    // Window 0 holds gate channel 0 for 20 s and window 3 gate channel 1 for 30 s, so both the
    // cell that is left and the cell that is entered have a row of their own.
    auto task = Task("n=4;time=60;w0=A20;w3=B30");
    m_dialog->SetTask(task.get());
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 0);
    QCOMPARE(Rows(), QStringList{"gate 0 20 2"});
    m_dialog->Table()->item(0, CTaskEditDialog::COL_STAY)->setText("25");

    const auto item = TourPageFixture::ChannelItem(m_devices[1], 2);
    // Emits the grid's drop signal directly, with window 3 as the target, so no mouse drag is
    // needed.
    emit m_dialog->Grid()->sig_DragEvent(item.get(), 3);

    // The typed 25 was only in the table until the drop made window 3 active; that change of cell
    // wrote it over the 20.
    QCOMPARE(task->GetWindow(0)->GetFirstChannel()->timeSpan, 25);
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 3);
    // Window 3 shows its stored row first and the dropped channel after it. The new row takes 10 s
    // and the sub stream from the dialog's untouched input fields.
    QCOMPARE(Rows(), (QStringList{"gate 1 30 2", "yard 2 10 2"}));
    QCOMPARE(m_dialog->Table()->item(1, CTaskEditDialog::COL_STREAM)->text(), TranslateKey("TourTask.Sub Stream"));
    // The new row is the table's until the cell is left or OK is pressed.
    QCOMPARE(task->GetWindow(3)->GetChannelCount(), 1);
    m_dialog->Grid()->SetActiveWnd(0);
    QCOMPARE(task->GetWindow(3)->GetChannelCount(), 2);
    QCOMPARE(task->GetWindow(3)->Channels().At(1)->id, m_devices[1]);
}

void tst_TaskEditDialog::dropOfOtherItemsIsIgnored_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("knownDevice");
    QTest::newRow("a device") << int(TREE_NODE_DEVICE) << true;
    QTest::newRow("an organisation") << int(TREE_NODE_ORG) << true;
    QTest::newRow("an alarm input") << int(TREE_NODE_ALARM) << true;
    // The kind is right here, but the id belongs to no device in the store.
    QTest::newRow("a channel of a deleted device") << int(TREE_NODE_CHANNEL) << false;
}

void tst_TaskEditDialog::dropOfOtherItemsIsIgnored()
{
    QFETCH(int, kind);
    QFETCH(bool, knownDevice);
    auto task = Task("n=4;time=60");
    m_dialog->SetTask(task.get());
    // 4242 stands for a device the store does not know.
    const auto item = TourPageFixture::ChannelItem(knownDevice ? m_devices[0] : 4242, 0, kind);
    emit m_dialog->Grid()->sig_DragEvent(item.get(), 2);
    QCOMPARE(m_dialog->Table()->rowCount(), 0);
    // The drop aimed at window 2, yet window 0 stays active: an ignored drop does not even change
    // the cell.
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 0);
}

void tst_TaskEditDialog::emptyStayTimeIsSavedAsZero()
{
    auto task = Task("n=4;time=60");
    m_dialog->SetTask(task.get());
    Line("lineStayTime")->clear();
    // Entry 0 of the stream list is the main stream, stored as 1.
    m_dialog->findChild<QComboBox*>("cmbStream")->setCurrentIndex(0);
    const auto item = TourPageFixture::ChannelItem(m_devices[2], 1);
    emit m_dialog->Grid()->sig_DragEvent(item.get(), 0);
    // The two blanks enclose the empty stay time; the table keeps it empty and only saving turns
    // it into 0.
    QCOMPARE(Rows(), QStringList{"hall 1  1"});
    m_dialog->slot_saveTable(0);
    const XMLChannel* saved = task->GetWindow(0)->GetFirstChannel();
    QCOMPARE(saved->timeSpan, 0);
    QCOMPARE(saved->subStream, 1);
}

void tst_TaskEditDialog::moveRow_data()
{
    // The target is a gap before a row, counted before the row is taken out. Moving down therefore
    // lands one row higher than the number given: 1 to 3 puts channel 1 at row 2, giving 0213.
    // With four rows, 4 is a valid target (the end) but not a valid source. A move that changes
    // nothing selects nothing, shown as -1.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("selected");
    // Rows start as channels 0 1 2 3.
    QTest::newRow("same row") << 1 << 1 << "0123" << -1;
    QTest::newRow("row 2 before row 1") << 2 << 1 << "0213" << 1;
    QTest::newRow("row 1 before row 3") << 1 << 3 << "0213" << 2;
    QTest::newRow("first to the end") << 0 << 4 << "1230" << 3;
    QTest::newRow("last to the top") << 3 << 0 << "3012" << 0;
    QTest::newRow("from past the end") << 4 << 0 << "0123" << -1;
    QTest::newRow("to past the end") << 0 << 5 << "0123" << -1;
    QTest::newRow("negative") << -1 << 0 << "0123" << -1;
}

void tst_TaskEditDialog::moveRow()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    QFETCH(int, selected);
    // The stay times run 5, 6, 7, 8 along channels 0 to 3, so a stay time that parted from its
    // channel would show.
    auto task = Task("n=1;time=60;w0=A5,B6,C7,D8");
    m_dialog->SetTask(task.get());
    m_dialog->MoveRow(from, to);

    QString channels;
    for (const QString& row : Rows())
        channels += row.section(' ', 1, 1);
    QCOMPARE(channels, order);
    const QList<QTableWidgetItem*> chosen = m_dialog->Table()->selectedItems();
    QCOMPARE(chosen.isEmpty() ? -1 : chosen.first()->row(), selected);
    // Each row keeps its own stay time and its buttons.
    for (int row = 0; row < m_dialog->Table()->rowCount(); ++row) {
        QVERIFY(m_dialog->Table()->cellWidget(row, CTaskEditDialog::COL_OPERATION));
        // For the order 0213, row 1 holds channel 2 and must still stay 5 + 2 = 7 s.
        QCOMPARE(m_dialog->Table()->item(row, CTaskEditDialog::COL_STAY)->text(),
                 QString::number(5 + order.at(row).digitValue()));
    }
}

void tst_TaskEditDialog::rowButtons_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("selected");
    // At either end of the table the button leaves the order alone but still selects its row;
    // elsewhere the selection follows the moved row.
    QTest::newRow("first row up") << 0 << "btnMoveup"
                                  << "012" << 0;
    QTest::newRow("last row down") << 2 << "btnMovedown"
                                   << "012" << 2;
    QTest::newRow("row 2 up") << 2 << "btnMoveup"
                              << "021" << 1;
    QTest::newRow("row 0 down") << 0 << "btnMovedown"
                                << "102" << 1;
}

void tst_TaskEditDialog::rowButtons()
{
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QString, order);
    QFETCH(int, selected);
    auto task = Task("n=1;time=60;w0=A5,B5,C5");
    m_dialog->SetTask(task.get());
    // The buttons are looked up inside the row's own cell widget, as each row has a set with the
    // same names.
    m_dialog->Table()->cellWidget(row, CTaskEditDialog::COL_OPERATION)->findChild<QPushButton*>(button)->click();
    QString channels;
    for (const QString& text : Rows())
        channels += text.section(' ', 1, 1);
    QCOMPARE(channels, order);
    QCOMPARE(m_dialog->Table()->selectedItems().first()->row(), selected);
}

void tst_TaskEditDialog::deleteButtonRemovesTheRow()
{
    auto task = Task("n=1;time=60;w0=A5,B5,C5");
    m_dialog->SetTask(task.get());
    // Removes the middle row, so a mix-up with the first or last row would show in what remains.
    m_dialog->Table()->cellWidget(1, CTaskEditDialog::COL_OPERATION)->findChild<QPushButton*>("btnDelete")->click();
    QCOMPARE(Rows(), (QStringList{"gate 0 5 2", "gate 2 5 2"}));
    m_dialog->slot_saveTable(0);
    QCOMPARE(task->GetWindow(0)->GetChannelCount(), 2);
}

void tst_TaskEditDialog::splitFromNineToFourDeletesWindows()
{
    auto task = Task("n=9;time=60;w0=A5;w3=B5;w4=C5;w6=D5;w8=E5");
    m_dialog->SetTask(task.get());
    // Window 6 is among those the smaller split removes, so the dialog must also find a new active
    // cell.
    m_dialog->Grid()->SetActiveWnd(6);
    // The grid's own split button reports the new count, then lays the grid out anew.
    emit m_dialog->Grid()->sig_wndNumberChanged(4);
    m_dialog->Grid()->slot_changePageNo(4);

    QCOMPARE(task->GetWindowCount(), 4);
    // Windows 4 to 8 are gone from the task, not merely hidden.
    for (int window = 4; window < 9; ++window)
        QVERIFY(!task->GetWindow(window));
    QCOMPARE(task->GetWindow(3)->GetChannelCount(), 1);
    // The active cell falls back from 6 to 3, the last window left, and the table shows that
    // window's channel.
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 3);
    QCOMPARE(Rows(), QStringList{"gate 1 5 2"});
}

void tst_TaskEditDialog::swappingCellsSwapsTheirChannels()
{
    auto task = Task("n=4;time=60;w0=A5;w2=B5,C5");
    m_dialog->SetTask(task.get());
    // Window 1 starts empty, so the swap also covers a cell without channels: it receives both of
    // window 2's and leaves window 2 with none.
    emit m_dialog->Grid()->sig_ChangeWnd(2, 1);
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 1);
    QCOMPARE(task->GetWindow(1)->GetChannelCount(), 2);
    QCOMPARE(task->GetWindow(2)->GetChannelCount(), 0);
    QCOMPARE(Rows(), (QStringList{"gate 1 5 2", "gate 2 5 2"}));
}

void tst_TaskEditDialog::okChecks_data()
{
    // An empty message means OK is accepted. Two limits hold for the name: at most 50 characters,
    // and fewer than 64 bytes in UTF-8. 21 characters of 3 bytes make 63 and pass; 32 characters
    // of 2 bytes make 64 and fail though they are well under 50.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty name") << ""
                                << "10"
                                << "TourTask.input Task Name!";
    QTest::newRow("empty time") << "lobby"
                                << ""
                                << "TourTask.input Task Time!";
    QTest::newRow("50 characters") << QString(50, 'n') << "10"
                                   << "";
    QTest::newRow("51 characters") << QString(51, 'n') << "10"
                                   << "TourTask.Task Name too long!";
    QTest::newRow("21 characters of 63 bytes") << QString(21, QChar(0x20AC)) << "10"
                                               << "";
    QTest::newRow("32 characters of 64 bytes") << QString(32, QChar(0xE9)) << "10"
                                               << "TourTask.Task Name too long!";
}

void tst_TaskEditDialog::okChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, time);
    QFETCH(QString, message);
    // The single channel stays 5 s, less than the 10 s used in the rows, so the question about the
    // stay sum does not interfere.
    auto task = Task("n=1;time=60;w0=A5");
    m_dialog->SetTask(task.get());
    Line("lineTaskName")->setText(name);
    Line("lineTaskTime")->setText(time);
    MessageBoxAnswer boxes;
    m_dialog->slot_btnOkclick();

    if (message.isEmpty()) {
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromUtf8(task->GetName()), name);
        QCOMPARE(task->GetTime(), time.toInt());
    } else {
        QCOMPARE(boxes.texts, QStringList{TranslateKey(message)});
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        // A refused OK leaves the name the task was built with.
        QCOMPARE(task->GetName(), QByteArray("task"));
    }
}

void tst_TaskEditDialog::staySumQuestion_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("accepted");
    // The question comes only when the task time is below the sum of a window's stay times: 15 +
    // 10 = 25, so 20 asks and 25 does not. Where no question is expected, the answer column has no
    // effect.
    QTest::newRow("20 s against 15 + 10, Cancel") << "20" << false << 1 << false;
    QTest::newRow("20 s against 15 + 10, OK") << "20" << true << 1 << true;
    QTest::newRow("25 s is enough") << "25" << false << 0 << true;
}

void tst_TaskEditDialog::staySumQuestion()
{
    QFETCH(QString, time);
    QFETCH(bool, answerOk);
    QFETCH(int, questions);
    QFETCH(bool, accepted);
    auto task = Task("n=4;time=60;w2=A15,B10");
    m_dialog->SetTask(task.get());
    Line("lineTaskName")->setText("lobby");
    Line("lineTaskTime")->setText(time);
    // Set up before OK is pressed, since the box is answered while slot_btnOkclick runs.
    ModalAnswer<CInformation> answer([answerOk](CInformation* box) {
        if (answerOk)
            box->btnOk_click();
        else
            box->btnCancel_click();
    });
    m_dialog->slot_btnOkclick();
    QCOMPARE(answer.Count(), questions);
    // Cancel in the box keeps the editor from being accepted.
    QCOMPARE(m_dialog->result() == QDialog::Accepted, accepted);
    // The task carries the new name and time either way.
    QCOMPARE(task->GetName(), QByteArray("lobby"));
    QCOMPARE(task->GetTime(), time.toInt());
}

void tst_TaskEditDialog::channelsOfDeletedDevicesVanish()
{
    auto task = Task("n=1;time=60;w0=A5,E5,B5");
    // Deleted after the task was built, so the task still names yard's id when the dialog loads
    // it.
    m_store->Store()->DeleteDevice(m_devices[1]);
    m_dialog->SetTask(task.get());
    QCOMPARE(Rows(), (QStringList{"gate 0 5 2", "gate 1 5 2"}));
    m_dialog->slot_saveTable(0);
    // Saving the table writes back only the rows shown, so the channel of the deleted device
    // leaves the task as well.
    QCOMPARE(task->GetWindow(0)->GetChannelCount(), 2);
}

void tst_TaskEditDialog::reloadingDropsTheLastTable()
{
    auto first = Task("n=9;time=60;w8=A5");
    m_dialog->SetTask(first.get());
    // Makes the first task's window 8 the active cell, with a filled table, at the moment the
    // second task is loaded.
    m_dialog->Grid()->SetActiveWnd(8);
    QCOMPARE(Rows().size(), 1);
    auto second = Task("n=4;time=60;w0=B5");
    m_dialog->SetTask(second.get());
    QCOMPARE(m_dialog->Grid()->activeWndNo(), 0);
    QCOMPARE(Rows(), QStringList{"gate 1 5 2"});
    // The first task's table never reaches the second task's window 8, which a later split of
    // nine windows would show again.
    QCOMPARE(second->GetWindow(8)->GetChannelCount(), 0);
    QCOMPARE(second->GetWindow(0)->GetChannelCount(), 1);
}

void tst_TaskEditDialog::streamCellEditorKeepsTheRowsStream_data()
{
    QTest::addColumn<int>("initial");
    // This is a position in the list, not a stream number: entry 0 is stream 1 (main) and entry 1
    // is stream 2 (sub).
    QTest::addColumn<int>("pick"); // the entry picked, -1: the cell left without a choice
    QTest::addColumn<int>("stream");
    QTest::newRow("sub stream, left") << 2 << -1 << 2;
    QTest::newRow("main stream, left") << 1 << -1 << 1;
    QTest::newRow("sub stream, main picked") << 2 << 0 << 1;
    QTest::newRow("main stream, sub picked") << 1 << 1 << 2;
}

// The stream cell's editor opens on the row's stream, though the table words it otherwise than
// other tables do; a cell left without a new choice keeps its stream, and a choice is shown in
// the table's words and saved.
void tst_TaskEditDialog::streamCellEditorKeepsTheRowsStream()
{
    QFETCH(int, initial);
    QFETCH(int, pick);
    QFETCH(int, stream);
    auto task = Task("n=4;time=60;w0=A20");
    // Set on the task before loading, as the dialog fills its table from the task in SetTask.
    task->GetWindow(0)->GetFirstChannel()->subStream = initial;
    m_dialog->SetTask(task.get());
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    CPortTable* table = m_dialog->Table();
    const int before = table->item(0, CTaskEditDialog::COL_STREAM)->data(Qt::UserRole).toInt();
    QCOMPARE(before, initial);

    table->setCurrentCell(0, CTaskEditDialog::COL_STREAM);
    table->editItem(table->item(0, CTaskEditDialog::COL_STREAM));
    // An item view makes its cell editors children of the viewport, and this one is found there by
    // type as it is the only combo box open.
    QComboBox* editor = table->viewport()->findChild<QComboBox*>();
    QVERIFY(editor);
    QCOMPARE(editor->currentData().toInt(), before);
    if (pick >= 0)
        editor->setCurrentIndex(pick);
    // Elsewhere: the editor is closed and what it holds is written.
    table->setCurrentCell(0, CTaskEditDialog::COL_STAY);
    // The view deletes a closed editor through the event loop, so its disappearance has to be
    // waited for.
    QTRY_VERIFY(!table->viewport()->findChild<QComboBox*>());

    const QTableWidgetItem* cell = table->item(0, CTaskEditDialog::COL_STREAM);
    // The number and the words are checked apart: saving needs the number, while the text must use
    // this dialog's wording even after the editor has written the cell.
    QCOMPARE(cell->data(Qt::UserRole).toInt(), stream);
    QCOMPARE(cell->text(), TranslateKey(stream == 1 ? "TourTask.Main Stream" : "TourTask.Sub Stream"));
    m_dialog->slot_saveTable(0);
    QCOMPARE(task->GetWindow(0)->GetFirstChannel()->subStream, stream);
}

QTEST_MAIN(tst_TaskEditDialog)
#include "tst_taskeditdialog.moc"
