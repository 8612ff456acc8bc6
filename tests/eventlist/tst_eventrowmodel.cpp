// The rows behind the events page: batches stacked newest on top, the check-all state of the
// ticks, handling a row once with its user, time and frozen remark, and the cells' flags. No
// language file is loaded, so every text shows its key.
#include "CEventRowModel.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

#include <vector>

namespace {

// 2026-03-04 05:06:07 and 2026-03-05 10:20:30 local time.
qint64 LocalTime(int day, int hour, int minute, int second)
{
    // Built from local wall-clock time, so the expected strings in the tests hold in whatever time
    // zone they run, as long as the model formats in local time too.
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second)).toSecsSinceEpoch();
}

// The defaults give an alarm whose cells the tests know beforehand: channel 0, type 1 and
// 2026-03-04 05:06:07. The key is what tells rows apart once they have moved.
CEventRowModel::Alarm Alarm(int key, const QString& device = QStringLiteral("Demo DVR"), int channel = 0, int type = 1)
{
    CEventRowModel::Alarm alarm;
    alarm.key = key;
    alarm.channel = static_cast<uint8_t>(channel);
    alarm.type = static_cast<uint8_t>(type);
    alarm.occur_s = LocalTime(4, 5, 6, 7);
    alarm.deviceName = device;
    return alarm;
}

// Keys 1 to `rows`, row 0 the newest.
void Fill(CEventRowModel& model, int rows)
{
    std::vector<CEventRowModel::Alarm> alarms;
    for (int key = 1; key <= rows; ++key)
        alarms.push_back(Alarm(key));
    // A batch is given oldest first and its last alarm lands in row 0, so after Fill(model, 3) the
    // rows hold keys 3, 2, 1. Tests that pick a row by number rely on this.
    model.AddOnTop(alarms);
}

// Collects the keys from the top row down through ROLE_KEY, so a comparison with a literal list
// checks both the order and the role.
QList<int> Keys(const CEventRowModel& model)
{
    QList<int> keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, CEventRowModel::COL_OCCUR_TIME).data(CEventRowModel::ROLE_KEY).toInt();
    return keys;
}

QString Text(const CEventRowModel& model, int row, int column)
{
    return model.index(row, column).data().toString();
}

// Goes through setData with the check-state role, as a view does when its box is clicked. The call
// has to return true even for a row that is already ticked, which some data rows of checkAllState
// do.
void Tick(CEventRowModel& model, int row, bool on)
{
    QVERIFY(model.setData(model.index(row, CEventRowModel::COL_CHECK), on ? Qt::Checked : Qt::Unchecked,
                          Qt::CheckStateRole));
}

} // namespace

// Qt Test runs each private slot as a test, and one that has a partner ending in _data once per
// row added there. Each test builds its own model, so they do not depend on their order.
class tst_EventRowModel : public QObject
{
    Q_OBJECT
private slots:
    void batchesStackNewestOnTop();
    void rowTexts_data();
    void rowTexts();
    void checkAllState_data();
    void checkAllState();
    void handledOnceByItsUser();
    void remarkKeptUntilHandled_data();
    void remarkKeptUntilHandled();
};

void tst_EventRowModel::batchesStackNewestOnTop()
{
    CEventRowModel model(nullptr);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.AddOnTop({Alarm(1), Alarm(2), Alarm(3)});
    // An empty batch must not announce an insertion: three calls, yet the spy counts two signals.
    model.AddOnTop({});
    model.AddOnTop({Alarm(4), Alarm(5)});
    QCOMPARE(Keys(model), (QList<int>{5, 4, 3, 2, 1}));
    QCOMPARE(inserted.count(), 2);
    // Arguments 1 and 2 of rowsInserted are the first and last new row. Three alarms on top are
    // rows 0 to 2, the two after them rows 0 to 1.
    QCOMPARE(inserted.at(0).at(1).toInt(), 0);
    QCOMPARE(inserted.at(0).at(2).toInt(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 0);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1);
    QCOMPARE(model.Key(4), 1);
}

// The texts of a listed row, column by column: each row shows its own device and time, whichever
// rows came before it with the same or another.
void tst_EventRowModel::rowTexts_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<qint64>("occur_s");
    QTest::addColumn<QStringList>("texts");

    // Channels are stored from 0 and shown from 1, so channel 0 reads as 1 and channel 3 as 4.
    const QString channelOne = QStringLiteral("Event.Channel 1");
    // One text per column, in column order. The two N/A are the handler and the handle time of a
    // row nobody has handled yet.
    QTest::newRow("motion") << "Demo DVR" << 0 << 1 << LocalTime(4, 5, 6, 7)
                            << QStringList{
                                   "", "2026-03-04 05:06:07", "Event.Motion", "Demo DVR", channelOne, "N/A", "N/A", "",
                                   ""};
    QTest::newRow("alarm input, other device")
        << "Demo NVR" << 3 << 0 << LocalTime(5, 10, 20, 30)
        << QStringList{"", "2026-03-05 10:20:30", "Event.AlarmSensor", "Demo NVR", "Event.Channel 4", "N/A", "N/A", "",
                       ""};
    // Channel 255 is the largest the 8-bit field holds. It must show as 256, so the added 1 may
    // not wrap round to 0.
    QTest::newRow("no text for type 10")
        << "Demo DVR" << 255 << 10 << LocalTime(4, 5, 6, 7)
        << QStringList{"", "2026-03-04 05:06:07", "", "Demo DVR", "Event.Channel 256", "N/A", "N/A", "", ""};
    QTest::newRow("no text past the codes")
        << "127.0.0.2" << 0 << 200 << LocalTime(4, 5, 6, 7)
        << QStringList{"", "2026-03-04 05:06:07", "", "127.0.0.2", channelOne, "N/A", "N/A", "", ""};
}

void tst_EventRowModel::rowTexts()
{
    QFETCH(QString, device);
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(qint64, occur_s);
    QFETCH(QStringList, texts);
    CEventRowModel model(nullptr);
    // A row of another device and time before and after it.
    CEventRowModel::Alarm other = Alarm(1, QStringLiteral("Other"), 7, 3);
    other.occur_s = LocalTime(6, 1, 2, 3);
    CEventRowModel::Alarm alarm = Alarm(2, device, channel, type);
    alarm.occur_s = occur_s;
    CEventRowModel::Alarm after = other;
    after.key = 3;
    // The last of the batch goes on top: key 3 is row 0, the alarm under test row 1 and key 1 row
    // 2.
    model.AddOnTop({other, alarm, after});

    QCOMPARE(model.columnCount(), int(CEventRowModel::COLUMN_COUNT));
    for (int column = 0; column < CEventRowModel::COLUMN_COUNT; ++column) {
        QCOMPARE(Text(model, 1, column), texts.at(column));
        // A role the model leaves unset comes back as an invalid QVariant, which toInt turns into
        // 0. So 0 here stands for a column without an alignment of its own.
        QCOMPARE(model.index(1, column).data(Qt::TextAlignmentRole).toInt(),
                 column >= CEventRowModel::COL_OCCUR_TIME && column <= CEventRowModel::COL_HANDLE_TIME
                     ? int(Qt::AlignCenter)
                     : 0);
        // No colours of their own: the skin's.
        QVERIFY(!model.index(1, column).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(1, column).data(Qt::BackgroundRole).isValid());
    }
    QCOMPARE(Text(model, 0, CEventRowModel::COL_DEVICE), QStringLiteral("Other"));
    QCOMPARE(Text(model, 2, CEventRowModel::COL_OCCUR_TIME), QStringLiteral("2026-03-06 01:02:03"));
    QCOMPARE(Text(model, 2, CEventRowModel::COL_TYPE), QStringLiteral("Event.Lost"));
    QCOMPARE(model.index(1, CEventRowModel::COL_CHECK).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(model.headerData(CEventRowModel::COL_REMARK, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Event.Handing Remake"));
}

// The ticks of five rows, then what the check-all box shows.
void tst_EventRowModel::checkAllState_data()
{
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<int>("allTicked");
    QTest::addColumn<int>("state");
    // In allTicked, -1 leaves SetAllChecked uncalled, 1 ticks all rows before the single ticks and
    // 0 clears them all afterwards.
    QTest::newRow("none") << QList<int>{} << -1 << int(Qt::Unchecked);
    QTest::newRow("one") << QList<int>{2} << -1 << int(Qt::PartiallyChecked);
    QTest::newRow("every row one by one") << QList<int>{0, 1, 2, 3, 4} << -1 << int(Qt::Checked);
    // Ticking a ticked row again must not count twice: row 3 alone is one of five, so the state
    // stays partial.
    QTest::newRow("the same row twice") << QList<int>{3, 3} << -1 << int(Qt::PartiallyChecked);
    QTest::newRow("all at once") << QList<int>{} << 1 << int(Qt::Checked);
    // All five are ticked already, so ticking row 4 again has to leave the state at Checked.
    QTest::newRow("all at once, then one") << QList<int>{4} << 1 << int(Qt::Checked);
    QTest::newRow("none at once after one") << QList<int>{1} << 0 << int(Qt::Unchecked);
}

void tst_EventRowModel::checkAllState()
{
    QFETCH(QList<int>, ticked);
    QFETCH(int, allTicked);
    QFETCH(int, state);
    CEventRowModel model(nullptr);
    // With no rows the box is clear, although "every row is ticked" would hold trivially for an
    // empty list.
    QCOMPARE(model.CheckAllState(), int(Qt::Unchecked));
    Fill(model, 5);
    if (allTicked == 1)
        model.SetAllChecked(true);
    for (int row : ticked)
        Tick(model, row, true);
    if (allTicked == 0)
        model.SetAllChecked(false);
    QCOMPARE(model.CheckAllState(), state);
    int rowsTicked = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const bool on = model.IsChecked(row);
        // The tick is read in two ways, by IsChecked and by the cell's check-state role, and both
        // must agree for each row.
        QCOMPARE(model.index(row, CEventRowModel::COL_CHECK).data(Qt::CheckStateRole).toInt(),
                 int(on ? Qt::Checked : Qt::Unchecked));
        rowsTicked += on ? 1 : 0;
    }
    // The box is full exactly when all five rows are ticked and clear exactly when none is, which
    // leaves 1 to 4 for the partial state.
    QCOMPARE(rowsTicked == 5, state == Qt::Checked);
    QCOMPARE(rowsTicked == 0, state == Qt::Unchecked);

    // A new row comes unticked.
    model.AddOnTop({Alarm(6)});
    // The sixth row turns a full box into a partial one, five of six. A clear box stays clear.
    QCOMPARE(model.CheckAllState(), state == Qt::Unchecked ? int(Qt::Unchecked) : int(Qt::PartiallyChecked));
}

// Each row is handled once, by the user logged in then, at its own time.
void tst_EventRowModel::handledOnceByItsUser()
{
    CEventRowModel model(nullptr);
    Fill(model, 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.Handle(2, QStringLiteral("operator"), LocalTime(5, 8, 9, 10)));
    QVERIFY(model.Handle(0, QStringLiteral("admin"), LocalTime(5, 23, 59, 59)));
    // A second Handle on the same row returns false and must neither replace the first user and
    // time nor emit dataChanged, hence the count of 2 below.
    QVERIFY(!model.Handle(2, QStringLiteral("admin"), LocalTime(6, 0, 0, 0)));
    QCOMPARE(changed.count(), 2);

    QCOMPARE(Text(model, 2, CEventRowModel::COL_HANDLER), QStringLiteral("operator"));
    // The handle time ends in a space, which the occur time does not have, and the comparison is
    // exact.
    QCOMPARE(Text(model, 2, CEventRowModel::COL_HANDLE_TIME), QStringLiteral("2026-03-05 08:09:10 "));
    QCOMPARE(Text(model, 0, CEventRowModel::COL_HANDLER), QStringLiteral("admin"));
    QCOMPARE(Text(model, 0, CEventRowModel::COL_HANDLE_TIME), QStringLiteral("2026-03-05 23:59:59 "));
    QCOMPARE(Text(model, 1, CEventRowModel::COL_HANDLER), QStringLiteral("N/A"));
    QCOMPARE(Text(model, 1, CEventRowModel::COL_HANDLE_TIME), QStringLiteral("N/A"));
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(model.IsHandled(row), row != 1);
        QCOMPARE(model.index(row, CEventRowModel::COL_OCCUR_TIME).data(CEventRowModel::ROLE_HANDLED).toBool(),
                 row != 1);
    }
    // Handling leaves the occur time and the tick as they were.
    QCOMPARE(Text(model, 2, CEventRowModel::COL_OCCUR_TIME), QStringLiteral("2026-03-04 05:06:07"));
    QVERIFY(!model.IsChecked(2));
}

// Only the remark is ever edited, and only until its row is handled; the status cell holds the
// painted button and no text.
void tst_EventRowModel::remarkKeptUntilHandled_data()
{
    QTest::addColumn<QString>("remark");
    QTest::newRow("typed") << "Patrol sent";
    // An empty remark written over "first words" must clear it, not be ignored.
    QTest::newRow("none") << "";
}

void tst_EventRowModel::remarkKeptUntilHandled()
{
    QFETCH(QString, remark);
    CEventRowModel model(nullptr);
    Fill(model, 2);
    const QModelIndex cell = model.index(1, CEventRowModel::COL_REMARK);
    QVERIFY(model.flags(cell) & Qt::ItemIsEditable);
    QVERIFY(model.setData(cell, QStringLiteral("first words"), Qt::EditRole));
    QVERIFY(model.setData(cell, remark, Qt::EditRole));
    QCOMPARE(cell.data().toString(), remark);
    QCOMPARE(cell.data(Qt::EditRole).toString(), remark);
    // The row above was not touched, and stays so when rows come on top.
    model.AddOnTop({Alarm(3)});
    // A QModelIndex does not follow its row. Key 1 sat in row 1 and is pushed to row 2 by the new
    // alarm, so its cell is fetched anew; row 1 now holds key 2, whose remark is still empty.
    const QModelIndex moved = model.index(2, CEventRowModel::COL_REMARK);
    QCOMPARE(moved.data().toString(), remark);
    QCOMPARE(model.index(1, CEventRowModel::COL_REMARK).data().toString(), QString());

    QVERIFY(model.Handle(2, QStringLiteral("operator"), LocalTime(5, 8, 9, 10)));
    QVERIFY(!(model.flags(moved) & Qt::ItemIsEditable));
    // The refusal has to come from setData itself, since a caller can write without asking flags
    // first.
    QVERIFY(!model.setData(moved, QStringLiteral("too late"), Qt::EditRole));
    QCOMPARE(moved.data().toString(), remark);
    for (int column = 0; column < CEventRowModel::COLUMN_COUNT; ++column) {
        // Row 1 is not handled, so its remark is still open to editing while every other column
        // refuses the same write.
        const Qt::ItemFlags flags = model.flags(model.index(1, column));
        QCOMPARE(bool(flags & Qt::ItemIsEditable), column == CEventRowModel::COL_REMARK);
        QCOMPARE(bool(flags & Qt::ItemIsUserCheckable), column == CEventRowModel::COL_CHECK);
        QVERIFY(flags & Qt::ItemIsSelectable);
        QCOMPARE(model.setData(model.index(1, column), QStringLiteral("x"), Qt::EditRole),
                 column == CEventRowModel::COL_REMARK);
    }
}

QTEST_MAIN(tst_EventRowModel)
#include "tst_eventrowmodel.moc"
