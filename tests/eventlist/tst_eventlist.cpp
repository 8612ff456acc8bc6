// The events page over a throw-away organisation: what a listed alarm shows, newest on top,
// handling once by the row button or by the ticked rows, the counters, the Stop Refresh queue,
// the header's check box and alarms of unknown devices or keys.
#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CEventRowModel.h"
#include "CEventWidget.h"
#include "CGlobalContext.h"
#include "CHandleButtonDelegate.h"
#include "FixtureTree.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// These ids refer to the Device entries in kDataXml; 1 and 2 exist there, 99 does not.
constexpr int kDvr = 1;
constexpr int kUnnamed = 2;
constexpr int kUnknownDevice = 99;
// Upper bound for the retrying checks, which go on as soon as their condition holds.
constexpr int kWait_ms = 20000;

const QByteArray kDataXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"3\"/>\n<OrgInfo>\n"
    "<Org ID=\"0\" OrgName=\"Device Group\" OrgID=\"0\" OrgType=\"0\"/>\n</OrgInfo>\n<DeviceInfo>\n"
    "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Demo DVR\" Adress=\"127.0.0.1\" Port=\"17001\" "
    "UserName=\"admin\" PassWord=\"demo\" TotalChannel=\"4\" DigitChannel=\"0\" AlarmChannel=\"2\" DevFac=\"0\" "
    "DevType=\"1\" OrgID=\"0\"/>\n"
    "<Device ID=\"2\" bIp=\"0\" MAC=\"\" DevName=\"\" Adress=\"127.0.0.2\" Port=\"17002\" "
    "UserName=\"admin\" PassWord=\"demo\" TotalChannel=\"1\" DigitChannel=\"0\" AlarmChannel=\"0\" DevFac=\"0\" "
    "DevType=\"2\" OrgID=\"0\"/>\n</DeviceInfo>\n";

// 2026-03-04 05:06:07 local time.
qint64 OccurTime()
{
    // Built from local date and time, so the text expected in the list is the same in every time
    // zone.
    return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toSecsSinceEpoch();
}

// A store over the organisation, the operator logged in, and the page over both.
class EventListFixture
{
public:
    // The order matters: files first, then the context over their folder, then the store with its
    // user and devices, and the page last because it is handed the loaded store.
    EventListFixture()
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n");
        m_tree.WriteFile(QStringLiteral("Organization/data.xml"), kDataXml);
        // Drops a store that may already exist, so the one obtained below starts fresh.
        CDataCenter::ReleaseInstance();
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
        // The name that rows handled during the test must show in the handler column.
        CDataCenter::GetInstance()->m_strUserName = QStringLiteral("operator");
        CDataCenter::GetInstance()->LoadAll();
        // The callback counts insertions rather than rows: a queue listed in one go raises
        // m_rowsAdded by one. It captures this, so the fixture must not move while the page lives.
        m_page = std::make_unique<CEventWidget>(nullptr, CDataCenter::GetInstance(), [this] { ++m_rowsAdded; });
        m_page->resize(1000, 600);
    }
    // The page holds a pointer to the store, so it is destroyed before the store and the context
    // are released.
    ~EventListFixture()
    {
        m_page.reset();
        CDataCenter::ReleaseInstance();
        CGlobalContext::ReleaseInstance();
    }

    CEventWidget& Page() const { return *m_page; }
    QTableView* Table() const { return m_page->Table(); }
    QAbstractItemModel* Model() const { return Table()->model(); }
    int Rows() const { return Model()->rowCount(); }
    int RowsAdded() const { return m_rowsAdded; }

    // Files an alarm-list entry as the main window does and returns its key.
    static long File(int devId, int channel = 0, int type = 1)
    {
        // Value initialisation zeroes every field that is not set below.
        Alarm_Log_Entry_t entry{};
        entry.nDevId = devId;
        // The channel is stored in eight bits and counts from 0, so 255 is the highest value a
        // test can pass.
        entry.nChannel = static_cast<uint8_t>(channel);
        entry.nAlarmType = static_cast<uint8_t>(type);
        entry.bActive = 1;
        entry.nAlarmTime = OccurTime();
        // Only files the entry. The row and the counters are expected to follow once the page
        // takes the key.
        return CGlobalContext::GetInstance()->NewAlarmLogEntry(entry);
    }
    // Files and lists an alarm, as the main window's queued signal does, and lets the page take
    // what it was handed.
    long List(int devId, int channel = 0, int type = 1) const
    {
        // The slot merely queues work on the page, so without Deliver() the new row would not be
        // there when the caller looks.
        const long key = File(devId, channel, type);
        m_page->slot_InsertAlarmInfo(key);
        Deliver();
        return key;
    }
    // The page's queued work, done now.
    void Deliver() const { QCoreApplication::sendPostedEvents(m_page.get(), QEvent::MetaCall); }

    QModelIndex Cell(int row, int column) const { return Model()->index(row, column); }
    QString Text(int row, int column) const { return Cell(row, column).data().toString(); }
    long KeyOfRow(int row) const
    {
        // The key stays with its alarm while newer rows push it down, so tests use it to find a
        // row again.
        return static_cast<long>(Cell(row, CEventRowModel::COL_OCCUR_TIME).data(CEventRowModel::ROLE_KEY).toLongLong());
    }
    // Searches from the top and returns -1 when no row carries the key.
    int RowOfKey(long key) const
    {
        for (int row = 0; row < Rows(); ++row) {
            if (KeyOfRow(row) == key)
                return row;
        }
        return -1;
    }
    // Keys from top to bottom, which makes the newest alarm the first element.
    QList<long> Keys() const
    {
        QList<long> keys;
        for (int row = 0; row < Rows(); ++row)
            keys << KeyOfRow(row);
        return keys;
    }
    // The painted handle buttons of the status column.
    CHandleButtonDelegate* DoneButtons() const
    {
        // Null when the column has no delegate or one of another class. listedRow() checks for
        // that; the other helpers use the result directly.
        return qobject_cast<CHandleButtonDelegate*>(Table()->itemDelegateForColumn(CEventRowModel::COL_STATUS));
    }
    // Asks the delegate, because a painted button has no widget whose enabled state could be read.
    bool DoneEnabled(int row) const { return DoneButtons()->Enabled(Cell(row, CEventRowModel::COL_STATUS)); }
    // A left click where the row's handle button is painted (the row scrolled into view first).
    void ClickDone(int row) const
    {
        // Scrolling comes first because visualRect() gives viewport coordinates of the row as it
        // is scrolled now. The click goes to the viewport, which is the widget that receives an
        // item view's mouse events.
        const QModelIndex index = Cell(row, CEventRowModel::COL_STATUS);
        Table()->scrollTo(index);
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {},
                          CHandleButtonDelegate::ButtonRect(Table()->visualRect(index)).center());
    }
    bool Handled(int row) const
    {
        return Cell(row, CEventRowModel::COL_OCCUR_TIME).data(CEventRowModel::ROLE_HANDLED).toBool();
    }
    // Sets the check state through the model, so no click position or visible page is needed.
    void Tick(int row, bool on) const
    {
        Model()->setData(Cell(row, CEventRowModel::COL_CHECK), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    int TickOf(int row) const { return Cell(row, CEventRowModel::COL_CHECK).data(Qt::CheckStateRole).toInt(); }
    // The flags convert to bool, so any result other than zero counts as editable.
    bool Editable(int row, int column) const { return Model()->flags(Cell(row, column)) & Qt::ItemIsEditable; }
    QString Counts() const { return m_page->findChild<QLabel*>(QStringLiteral("labHandlenum"))->text(); }
    QCheckBox* StopRefresh() const { return m_page->findChild<QCheckBox*>(QStringLiteral("ckbStopRefresh")); }
    CCheckBoxHeaderView* Header() const { return qobject_cast<CCheckBoxHeaderView*>(Table()->horizontalHeader()); }

    // The words are translation keys, as no language is loaded. CountsText(2, 1, 1) gives
    // "Event.Total 2 Event.records. Event.Handled: 1, Event.Unhandled: 1".
    static QString CountsText(int total, int handled, int unhandled)
    {
        // Each arg() fills the lowest numbered marker left, so the order of the calls is total,
        // handled, unhandled.
        return QStringLiteral("Event.Total %1 Event.records. Event.Handled: %2, Event.Unhandled: %3")
            .arg(total)
            .arg(handled)
            .arg(unhandled);
    }
    // A failing QCOMPARE returns from this helper only: the test is marked as failed, but the
    // caller runs on. The total passed in is the sum of the other two numbers.
    static void CheckCounters(int total, int handled, int unhandled)
    {
        const CGlobalContext* context = CGlobalContext::GetInstance();
        QCOMPARE(context->m_nAlarmTotal, total);
        QCOMPARE(context->m_nAlarmHandled, handled);
        QCOMPARE(context->m_nAlarmUnhandled, unhandled);
    }

private:
    // Declared first, so the files are removed only after everything else is gone.
    FixtureTree m_tree;
    std::unique_ptr<CEventWidget> m_page;
    int m_rowsAdded = 0;
};

} // namespace

// Every test builds its own fixture, so the context, store and counters start anew for each data
// row. The slots ending in _data fill the table for the test of the same name.
class tst_EventList : public QObject
{
    Q_OBJECT
private slots:
    void listedRow_data();
    void listedRow();
    void newestOnTop();
    void handledOnce();
    void doneButtonHandlesItsRow_data();
    void doneButtonHandlesItsRow();
    void stopRefreshQueues();
    void headerFollowsTheRows();
    void burstIsListedInOneGo();
    void pagerFollowsTheShownTable_data();
    void pagerFollowsTheShownTable();
    void unknownAlarmsAddNothing_data();
    void unknownAlarmsAddNothing();
};

// No language file is loaded, so every text shows its key.
void tst_EventList::listedRow_data()
{
    QTest::addColumn<int>("devId");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QString>("channelText");
    QTest::addColumn<QString>("deviceText");

    // Indexed by alarm type. Types 9 and 10 have no text, so their places must stay in the array
    // to keep 11 and 12 on the right entries.
    const char* const keys[] = {"Event.AlarmSensor",
                                "Event.Motion",
                                "Event.Shelter",
                                "Event.Lost",
                                "Event.DiskFul",
                                "Event.DiskError",
                                "Event.SoundDetect",
                                "Event.Disconnect",
                                "Event.Analyze",
                                "",
                                "",
                                "Event.Face",
                                "Event.Human"};
    // The bound has to match the 13 entries of keys, types 0 to 12.
    for (int type = 0; type <= 12; ++type) {
        QTest::addRow("type %d", type) << kDvr << 0 << type << QString::fromLatin1(keys[type])
                                       << QStringLiteral("Event.Channel 1") << QStringLiteral("Demo DVR");
    }
    // The first type beyond the known ones and, below, the largest that fits the field: both are
    // still listed, with an empty type text.
    QTest::newRow("type 13") << kDvr << 0 << 13 << QString() << "Event.Channel 1"
                             << "Demo DVR";
    QTest::newRow("type 255") << kDvr << 0 << 255 << QString() << "Event.Channel 1"
                              << "Demo DVR";
    // Channels are stored from 0 and shown from 1, so 3 appears as 4.
    QTest::newRow("channel 3") << kDvr << 3 << 1 << "Event.Motion"
                               << "Event.Channel 4"
                               << "Demo DVR";
    // The shown number is expected to be 256, so adding one must not wrap around in eight bits.
    QTest::newRow("channel 255") << kDvr << 255 << 1 << "Event.Motion"
                                 << "Event.Channel 256"
                                 << "Demo DVR";
    // Device 2 has no name, so its address takes the place of the name.
    QTest::newRow("unnamed device") << kUnnamed << 0 << 1 << "Event.Motion"
                                    << "Event.Channel 1"
                                    << "127.0.0.2";
}

void tst_EventList::listedRow()
{
    QFETCH(int, devId);
    QFETCH(int, channel);
    QFETCH(int, type);
    EventListFixture fixture;
    const long key = fixture.List(devId, channel, type);

    QTableView* table = fixture.Table();
    QCOMPARE(fixture.Rows(), 1);
    QTEST(fixture.Text(0, CEventRowModel::COL_TYPE), "typeText");
    QTEST(fixture.Text(0, CEventRowModel::COL_CHANNEL), "channelText");
    QTEST(fixture.Text(0, CEventRowModel::COL_DEVICE), "deviceText");
    QCOMPARE(fixture.Text(0, CEventRowModel::COL_OCCUR_TIME), QStringLiteral("2026-03-04 05:06:07"));
    // Handler and handling time read N/A until the alarm is handled.
    QCOMPARE(fixture.Text(0, CEventRowModel::COL_HANDLER), QStringLiteral("N/A"));
    QCOMPARE(fixture.Text(0, CEventRowModel::COL_HANDLE_TIME), QStringLiteral("N/A"));
    QCOMPARE(fixture.Text(0, CEventRowModel::COL_REMARK), QString());
    QCOMPARE(fixture.TickOf(0), int(Qt::Unchecked));
    QVERIFY(!fixture.Handled(0));
    QCOMPARE(fixture.KeyOfRow(0), key);
    // The handle button is painted, not a widget of the row.
    QVERIFY(fixture.DoneButtons());
    QVERIFY(fixture.DoneEnabled(0));
    QVERIFY(!table->indexWidget(fixture.Cell(0, CEventRowModel::COL_STATUS)));
    // Only the remark may be edited: a double click beside the painted button opens no editor.
    for (int column = CEventRowModel::COL_CHECK; column < CEventRowModel::COLUMN_COUNT; ++column)
        QCOMPARE(fixture.Editable(0, column), column == CEventRowModel::COL_REMARK);
    // Relies on the columns from occurrence time to handling time standing next to each other in
    // the enumeration; both ends are included.
    for (int column = CEventRowModel::COL_OCCUR_TIME; column <= CEventRowModel::COL_HANDLE_TIME; ++column)
        QCOMPARE(fixture.Cell(0, column).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // The context's counters and the label's text are checked separately, since the label is a
    // second place that must follow.
    EventListFixture::CheckCounters(1, 0, 1);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(1, 0, 1));
    QCOMPARE(fixture.RowsAdded(), 1);
}

void tst_EventList::newestOnTop()
{
    EventListFixture fixture;
    const long first = fixture.List(kDvr, 0);
    const long second = fixture.List(kDvr, 1);
    const long third = fixture.List(kUnnamed, 0);
    // Listed as first, second, third, so from the top they read in reverse. The device plays no
    // part in the order.
    QCOMPARE(fixture.Keys(), (QList<long>{third, second, first}));
    EventListFixture::CheckCounters(3, 0, 3);
    QCOMPARE(fixture.RowsAdded(), 3);
}

void tst_EventList::handledOnce()
{
    EventListFixture fixture;
    // The page has to be on the screen, because the clicks below are aimed at positions in the
    // laid out table.
    fixture.Page().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Page()));
    const long a = fixture.List(kDvr, 0);
    const long b = fixture.List(kDvr, 1);
    // The remark is entered while the alarm is still open; the later attempt to change it must
    // leave this text in place.
    QVERIFY(fixture.Model()->setData(fixture.Cell(fixture.RowOfKey(a), CEventRowModel::COL_REMARK),
                                     QStringLiteral("checked on site"), Qt::EditRole));
    // Row a moved down when b was put on top: its button handles row a, not the row it was
    // listed on.
    QCOMPARE(fixture.RowOfKey(a), 1);
    // The row is looked up right before the click, since listing b moved a from row 0 to row 1.
    fixture.ClickDone(fixture.RowOfKey(a));
    const int rowA = fixture.RowOfKey(a);
    QVERIFY(fixture.Handled(rowA));
    QVERIFY(!fixture.Handled(fixture.RowOfKey(b)));
    QVERIFY(!fixture.DoneEnabled(rowA));
    QVERIFY(fixture.DoneEnabled(fixture.RowOfKey(b)));
    // Handling by the button also makes the row the current one.
    QCOMPARE(fixture.Table()->currentIndex().row(), rowA);
    QCOMPARE(fixture.Text(rowA, CEventRowModel::COL_HANDLER), QStringLiteral("operator"));
    // Kept to compare with the text after the second click. The pattern below includes a space at
    // the end, which the occurrence time does not have.
    const QString handledAt = fixture.Text(rowA, CEventRowModel::COL_HANDLE_TIME);
    QVERIFY2(
        QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d $")).match(handledAt).hasMatch(),
        qPrintable(handledAt));
    // Handling locks the remark, the one column that was editable before.
    QVERIFY(!fixture.Editable(rowA, CEventRowModel::COL_REMARK));
    // An editor still open on the remark cannot change it any more.
    fixture.Model()->setData(fixture.Cell(rowA, CEventRowModel::COL_REMARK), QStringLiteral("changed later"),
                             Qt::EditRole);
    QCOMPARE(fixture.Text(rowA, CEventRowModel::COL_REMARK), QStringLiteral("checked on site"));
    EventListFixture::CheckCounters(2, 1, 1);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(2, 1, 1));

    // The disabled button again, then both rows ticked.
    fixture.ClickDone(rowA);
    // Handling a twice would show up here as two handled and none unhandled.
    EventListFixture::CheckCounters(2, 1, 1);
    QCOMPARE(fixture.Text(rowA, CEventRowModel::COL_HANDLE_TIME), handledAt);
    fixture.Tick(0, true);
    fixture.Tick(1, true);
    // Handles the ticked rows, in contrast to the painted button, which handles a single row.
    auto* handleTicked = fixture.Page().findChild<QPushButton*>(QStringLiteral("btnHandel"));
    QTest::mouseClick(handleTicked, Qt::LeftButton);
    // Both rows are ticked but only b is still open, so the handled count goes from 1 to 2 and not
    // to 3.
    QVERIFY(fixture.Handled(fixture.RowOfKey(b)));
    EventListFixture::CheckCounters(2, 2, 0);
    // Both rows are still ticked and already handled, so another click must change no counter.
    QTest::mouseClick(handleTicked, Qt::LeftButton);
    EventListFixture::CheckCounters(2, 2, 0);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(2, 2, 0));
    // The ticks stay.
    QCOMPARE(fixture.TickOf(0), int(Qt::Checked));
    QCOMPARE(fixture.TickOf(1), int(Qt::Checked));
}

// Each row's painted button handles that row alone, wherever the row stands; a click in the cell
// beside the button handles nothing.
void tst_EventList::doneButtonHandlesItsRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("onButton");
    // The rows index a list of five alarms: row 0 is the newest with channel 4, row 4 the oldest
    // with channel 0.
    QTest::newRow("top row") << 0 << true;
    QTest::newRow("middle row") << 2 << true;
    QTest::newRow("bottom row") << 4 << true;
    QTest::newRow("beside the button") << 2 << false;
}

void tst_EventList::doneButtonHandlesItsRow()
{
    QFETCH(int, row);
    QFETCH(bool, onButton);
    EventListFixture fixture;
    fixture.Page().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Page()));
    for (int channel = 0; channel < 5; ++channel)
        fixture.List(kDvr, channel);
    // Taken before the click, so the check at the end shows that handling leaves the row in its
    // place.
    const long key = fixture.KeyOfRow(row);

    if (onButton) {
        fixture.ClickDone(row);
    } else {
        // Two pixels in from the cell's left edge and halfway down: still in the status cell, but
        // outside the painted button.
        const QRect cell = fixture.Table()->visualRect(fixture.Cell(row, CEventRowModel::COL_STATUS));
        QTest::mouseClick(fixture.Table()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.center().y()));
    }
    // Goes over all five rows, so a click that handled a neighbour as well would be noticed.
    for (int other = 0; other < 5; ++other) {
        QCOMPARE(fixture.Handled(other), onButton && other == row);
        QCOMPARE(fixture.DoneEnabled(other), !(onButton && other == row));
    }
    QCOMPARE(fixture.KeyOfRow(row), key);
    QCOMPARE(fixture.Text(row, CEventRowModel::COL_HANDLER),
             onButton ? QStringLiteral("operator") : QStringLiteral("N/A"));
    EventListFixture::CheckCounters(5, onButton ? 1 : 0, onButton ? 4 : 5);
}

void tst_EventList::stopRefreshQueues()
{
    EventListFixture fixture;
    const long first = fixture.List(kDvr, 0);
    // From here on handed over keys are kept back. The queue belongs to the fully checked state
    // alone, as the partly ticked step further down shows.
    fixture.StopRefresh()->setChecked(true);
    const long a = fixture.List(kDvr, 1);
    const long b = fixture.List(kDvr, 2);
    const long c = fixture.List(kDvr, 3);
    // List() has delivered the page's work each time, so the rows are missing because of the box
    // and not because of pending events.
    QCOMPARE(fixture.Rows(), 1);
    EventListFixture::CheckCounters(1, 0, 1);
    // Queued alarms must not refresh the floating counter either; the one call is from the first
    // alarm.
    QCOMPARE(fixture.RowsAdded(), 1);

    // A partly ticked box neither lists nor queues.
    fixture.StopRefresh()->setTristate(true);
    fixture.StopRefresh()->setCheckState(Qt::PartiallyChecked);
    // This key is lost for good: it does not turn up when the queue is listed below, where only a,
    // b and c are added.
    fixture.List(kDvr, 0, 3);
    QCOMPARE(fixture.Rows(), 1);

    // Unchecking lists the queue at once, without Deliver(). The newest again comes on top, and
    // the total goes from 1 to 4.
    fixture.StopRefresh()->setCheckState(Qt::Unchecked);
    QCOMPARE(fixture.Keys(), (QList<long>{c, b, a, first}));
    EventListFixture::CheckCounters(4, 0, 4);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(4, 0, 4));
    // The queue is listed in one go, with one refresh of the counter.
    QCOMPARE(fixture.RowsAdded(), 2);

    // The queue is empty now: ticking and unticking again adds nothing.
    fixture.StopRefresh()->setCheckState(Qt::Checked);
    // Had the queue been kept after listing, a, b and c would now appear a second time and make 7
    // rows.
    fixture.StopRefresh()->setCheckState(Qt::Unchecked);
    QCOMPARE(fixture.Rows(), 4);
}

void tst_EventList::headerFollowsTheRows()
{
    EventListFixture fixture;
    fixture.Page().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Page()));
    CCheckBoxHeaderView* header = fixture.Header();
    // With no rows at all the box is unchecked, not checked on the ground that no row is unticked.
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    for (int channel = 0; channel < 3; ++channel)
        fixture.List(kDvr, channel);
    // New rows start unticked, so listing them leaves the header as it was.
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));

    // The header's box ticks every row.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, header->CheckBoxRect().center());
    for (int row = 0; row < 3; ++row)
        QCOMPARE(fixture.TickOf(row), int(Qt::Checked));
    QCOMPARE(header->CheckState(), int(Qt::Checked));

    // Two of three rows remain ticked, which is the partly checked state; ticking the last one
    // again completes it.
    fixture.Tick(1, false);
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    fixture.Tick(1, true);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    // A new, unticked row on top.
    fixture.List(kDvr, 3);
    // Three ticked rows and the new unticked one give a mixed state, so an insertion has to update
    // the header just as a tick does.
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    // Four rows now, counting the one just added; the header clears only when the last tick is
    // gone.
    for (int row = 0; row < 4; ++row)
        fixture.Tick(row, false);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
}

// The page lists alarms from start-up on while hidden; once shown, and on every later resize,
// the pager counts the rows that fit the table as it stands.
// Alarms queued behind each other are listed on the next turn in one insertion, newest on top,
// each counted, with unknown devices left out.
void tst_EventList::burstIsListedInOneGo()
{
    EventListFixture fixture;
    // Listed and ticked before the burst, so that the header has a mix of ticked and unticked rows
    // to show at the end.
    const long earlier = fixture.List(kDvr, 0);
    fixture.Tick(0, true);
    // Counts signals rather than rows: one insertion of three rows counts once.
    QSignalSpy inserted(fixture.Model(), &QAbstractItemModel::rowsInserted);
    // All four entries are filed before the page gets a key, with the unknown device in the
    // middle, so skipping it must not cut off the alarms behind it.
    const long a = EventListFixture::File(kDvr, 1);
    const long unknown = EventListFixture::File(kUnknownDevice, 0);
    const long b = EventListFixture::File(kUnnamed, 0);
    const long c = EventListFixture::File(kDvr, 2);
    for (long key : {a, unknown, b, c})
        fixture.Page().slot_InsertAlarmInfo(key);
    // The slot has only queued the keys; the rows appear when the posted work runs.
    QCOMPARE(fixture.Rows(), 1);

    fixture.Deliver();
    // The burst was handed over as a, unknown, b, c and is listed in reverse above the earlier
    // row.
    QCOMPARE(fixture.Keys(), (QList<long>{c, b, a, earlier}));
    QCOMPARE(inserted.count(), 1);
    // One call for the earlier alarm and one for the whole burst.
    QCOMPARE(fixture.RowsAdded(), 2);
    // One earlier alarm plus three of the burst; the unknown device adds to neither total nor
    // unhandled.
    EventListFixture::CheckCounters(4, 0, 4);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(4, 0, 4));
    QCOMPARE(fixture.Header()->CheckState(), int(Qt::PartiallyChecked));
    QVERIFY(fixture.DoneEnabled(0) && fixture.DoneEnabled(2));
    // Row 1 is b, from the device without a name, so the values stayed with their own rows in the
    // joint insertion.
    QCOMPARE(fixture.Text(1, CEventRowModel::COL_DEVICE), QStringLiteral("127.0.0.2"));
}

void tst_EventList::pagerFollowsTheShownTable_data()
{
    // Heights of the page in pixels, once growing and once shrinking, so the pager must follow in
    // both directions.
    QTest::addColumn<int>("shownHeight");
    QTest::addColumn<int>("resizedHeight");
    QTest::newRow("shown low, made taller") << 400 << 800;
    QTest::newRow("shown tall, made lower") << 800 << 400;
}

void tst_EventList::pagerFollowsTheShownTable()
{
    QFETCH(int, shownHeight);
    QFETCH(int, resizedHeight);
    EventListFixture fixture;
    // All rows are listed while the page is still hidden. The channels run 0 to 3 in turn.
    for (int i = 0; i < 60; ++i)
        fixture.List(kDvr, i % 4);
    const auto* rowsPerPage = fixture.Page().findChild<QLabel*>(QStringLiteral("labPageRowCount"));
    QVERIFY(rowsPerPage);
    // Whole rows that fit the table's height, less one: a height of 390 with rows of 30 gives 13 -
    // 1 = 12. It is a lambda so that every retry measures the table anew.
    const auto fitting = [&fixture] {
        return QString::number(fixture.Table()->height() / fixture.Table()->rowHeight(0) - 1);
    };

    // Resized before it is shown, so the first count already belongs to this height.
    fixture.Page().resize(1000, shownHeight);
    fixture.Page().show();
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.Page()));
    QTRY_COMPARE_WITH_TIMEOUT(rowsPerPage->text(), fitting(), kWait_ms);
    // Keeps the test from passing on a table too low to hold more than one row.
    QVERIFY(rowsPerPage->text().toInt() > 1);
    const QString shown = rowsPerPage->text();

    fixture.Page().resize(1000, resizedHeight);
    // Waits for the text to differ from the earlier one first; comparing at once could still meet
    // the count of the old height.
    QTRY_VERIFY_WITH_TIMEOUT(rowsPerPage->text() != shown, kWait_ms);
    QCOMPARE(rowsPerPage->text(), fitting());
}

void tst_EventList::unknownAlarmsAddNothing_data()
{
    // Two ways for a key to lead nowhere: an entry whose device is not in the store, and a key
    // under which nothing was filed.
    QTest::addColumn<bool>("fileEntry");
    QTest::newRow("device not in the store") << true;
    QTest::newRow("key without an entry") << false;
}

void tst_EventList::unknownAlarmsAddNothing()
{
    QFETCH(bool, fileEntry);
    EventListFixture fixture;
    // One valid alarm comes first, so the checks below would also notice counters that were reset
    // instead of left alone.
    fixture.List(kDvr);
    const long key = fileEntry ? EventListFixture::File(kUnknownDevice) : 4711;
    fixture.Page().slot_InsertAlarmInfo(key);
    // Needed for the checks to mean anything: before the queued work has run, no key has added a
    // row yet.
    fixture.Deliver();
    QCOMPARE(fixture.Rows(), 1);
    EventListFixture::CheckCounters(1, 0, 1);
    QCOMPARE(fixture.Counts(), EventListFixture::CountsText(1, 0, 1));
    // The single call is from the valid alarm; an alarm that is left out must not trigger the
    // callback.
    QCOMPARE(fixture.RowsAdded(), 1);
}

// Supplies main() for the test. The moc output follows because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(tst_EventList)
#include "tst_eventlist.moc"
