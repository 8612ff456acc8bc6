// The log page on a real ProcessInfo.db and store: the range check, the alarm filters, the row
// limit with the last record on top, alarms of deleted devices, the cell texts, the change of
// kind, the device list following the broadcasts, and the XML export on its worker.
#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CInitLanguage.h"
#include "CLogWidget.h"
#include "CPortTable.h"
#include "CRowNumberDelegate.h"
#include "DefDateTimeEdit.h"
#include "DeviceRef.h"
#include "LogExportXml.h"
#include "ModalAnswer.h"
#include "UserStoreFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace tst_logviewer {

// init() opens the store fixture under this user name for every test.
const QString kUser = QStringLiteral("admin");

// A local time on the test day.
QDateTime At(int hour, int minute = 0, int second = 0)
{
    // Without a time spec Qt takes the value as local time. The helpers turn it into epoch seconds
    // with toSecsSinceEpoch(), so the stored records, the search range and the expected texts all
    // start from the same local clock.
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second));
}

// Gives the text a time cell is expected to hold. cellTexts() checks the same format against a
// literal, so a change of format cannot go unnoticed by being made both here and in the page.
QString Shown(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void AddAlarm(int deviceId, int channel, int type, const QDateTime& time)
{
    Alarm_Log_Entry_t entry{};
    entry.nDevId = deviceId;
    // The entry keeps the channel in eight bits: 255 is the highest value that survives the cast,
    // and 256 would be stored as 0.
    entry.nChannel = static_cast<uint8_t>(channel);
    entry.nAlarmType = static_cast<uint8_t>(type);
    entry.nAlarmTime = time.toSecsSinceEpoch();
    // QVERIFY in a helper returns from the helper only. A failed insert marks the test as failed,
    // but the calling test still runs on to its next line.
    QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb().InsertAlarm(entry));
}

void AddOperation(const QByteArray& text, const QDateTime& time)
{
    Alarm_Log_Entry_t entry{};
    entry.nAlarmTime = time.toSecsSinceEpoch();
    Operate_Log_Record_t record;
    // The record only points to the entry, so the entry has to stay alive until InsertOperation()
    // has returned.
    record.pEntry = &entry;
    // qstrncpy cuts a text that is too long and still ends it with a zero byte.
    qstrncpy(record.szDescription, text.constData(), sizeof(record.szDescription));
    QVERIFY(CDataCenter::GetInstance()->GetProcessInfoDb().InsertOperation(record));
}

int StoredAlarms(int deviceId)
{
    // Counts a device's alarms on the test day straight from the database, past the page. That
    // lets a test tell an alarm the page merely skips from one that was deleted. The count cannot
    // tell more than ten alarms apart.
    Alarm_Log_Entry_t rows[10];
    Alarm_Log_Query_t query;
    query.nDevID = deviceId;
    query.nAlarmType = ALARM_TYPE_ANY;
    query.tStart = At(0).toSecsSinceEpoch();
    query.tEnd = At(23).toSecsSinceEpoch();
    // Must not exceed the size of rows, since the query writes its results into that buffer.
    query.nMax = 10;
    query.pRecords = rows;
    return CDataCenter::GetInstance()->GetProcessInfoDb().QueryAlarms(query);
}

// The page with its file chooser answered by the test: an empty path stands for Cancel.
class TestLogWidget : public CLogWidget
{
public:
    TestLogWidget()
        : CLogWidget(nullptr, CDataCenter::GetInstance(), CDeviceBroadcasts::GetInstance())
    {
    }
    // Set this before clicking the backup button. Left alone it is a null string, so a test that
    // does not touch it cancels the chooser.
    QString chosenPath;
    // Counts the calls, so a test can show that the chooser was not reached at all.
    int choices = 0;
    QString lastFilter;

protected:
    QString ChooseExportFile(const QString&, const QString&, const QString& filter) override
    {
        ++choices;
        lastFilter = filter;
        return chosenPath;
    }
};

// Answers every message box with Cancel (a plain notice has only OK, whose result is the same
// to the page) and keeps the texts, so no exported file is ever opened.
class BoxAnswer : public ModalAnswer<CInformation>
{
public:
    // The callback keeps a pointer to this object, which therefore has to stay where it was built.
    // The member texts is constructed after the base class, so the callback may run only once
    // construction is over.
    BoxAnswer()
        : ModalAnswer<CInformation>([this](CInformation* box) {
            // The text is read before the box is answered, while the label surely still exists.
            // The label is looked up by object name, so it has to keep the name "labtext".
            texts << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
            box->btnCancel_click();
        })
    {
    }
    QStringList texts;
};

// Reads a column from top to bottom. A cell without an item gives an empty string, so the list has
// one entry for each row and its length also checks the row count.
QStringList Column(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

// Needs a header item in every column, because horizontalHeaderItem() returns null where none was
// set.
QStringList Headers(const QTableWidget* table)
{
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    return headers;
}

// Expected texts are looked up by key, as in the page, so the tests do not depend on which
// language is loaded.
QString T(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// What an export holds when read back. valid starts as false, so a file that cannot be opened
// counts as invalid, with no rows. The attributes of a row keep their order in the file, which is
// how the column order is checked.
struct ReadBack
{
    QString root;
    QList<QXmlStreamAttributes> rows;
    bool valid = false;
};

ReadBack ReadExport(const QString& path)
{
    ReadBack back;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return back;
    QXmlStreamReader reader(&file);
    // Enters the root element; the inner loop then visits only its direct children.
    if (reader.readNextStartElement()) {
        back.root = reader.name().toString();
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("loginfo"))
                back.rows << reader.attributes();
            // Moves on to the end tag of the current row. Without it the next
            // readNextStartElement() would meet that end tag, return false and end the loop after
            // the first row.
            reader.skipCurrentElement();
        }
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    // The reader keeps its first error and atEnd() is true after one, so this also covers errors
    // met in the loops above.
    back.valid = !reader.hasError();
    return back;
}


// Qt Test runs init() and cleanup() around each test function, and again for each row of its _data
// function, so every case starts with a new store, page and output folder. A _data function
// belongs to the test whose name it extends.
class tst_LogViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rangeIsChecked_data();
    void rangeIsChecked();
    void alarmFilters_data();
    void alarmFilters();
    void atMost200RowsLastOnTop_data();
    void atMost200RowsLastOnTop();
    void alarmsOfDeletedDevicesAreSkipped();
    void deviceListFollowsBroadcasts();
    void cellTexts_data();
    void cellTexts();
    void kindChangeClearsAndSwitchesColumns();
    void rowsPerPageFollowTheTable();
    void columnsShareTheTableWithoutScrolling_data();
    void columnsShareTheTableWithoutScrolling();
    void nothingFoundIsSaid_data();
    void nothingFoundIsSaid();
    void emptyTableIsNotExported();
    void cancelledExportWritesNothing();
    void threeOperationRowsExport();
    void unwritablePathIsReported();
    void chooserAddsTheXmlSuffix();
    void destroyedPageWaitsForItsExport();
    void attributeNames_data();
    void attributeNames();
    void exportKeepsColumnsOfOneNameAndDropsControlCharacters();

private:
    // Sets the range and the kind (and the filters of an alarm search) and searches.
    void Search(int kind, const QDateTime& start, const QDateTime& end, int alarmType = ALARM_TYPE_ANY,
                int deviceId = 0);

    std::unique_ptr<UserStoreFixture> m_fixture;
    std::unique_ptr<TestLogWidget> m_page;
    std::unique_ptr<BoxAnswer> m_boxes;
    std::unique_ptr<QTemporaryDir> m_out;
};

// The store comes before the page that is built on it, and the box answers come before the page
// too, so that no message box can wait for a user. The page is sized but not shown; tests that
// depend on layout show it themselves.
void tst_LogViewer::init()
{
    m_fixture = std::make_unique<UserStoreFixture>(1, kUser);
    m_out = std::make_unique<QTemporaryDir>();
    m_boxes = std::make_unique<BoxAnswer>();
    m_page = std::make_unique<TestLogWidget>();
    m_page->resize(1000, 600);
}

// The page goes first, while the store and the box answers still exist. The output folder goes
// last, because destroying the page waits for a running export that may still be writing there.
void tst_LogViewer::cleanup()
{
    m_page.reset();
    m_boxes.reset();
    m_fixture.reset();
    m_out.reset();
}

void tst_LogViewer::Search(int kind, const QDateTime& start, const QDateTime& end, int alarmType, int deviceId)
{
    // The kind is set first, since changing it clears the table and decides whether the alarm
    // filters are in use.
    m_page->LogTypeCombo()->setCurrentIndex(kind);
    m_page->StartEdit()->setDateTime(start);
    m_page->EndEdit()->setDateTime(end);
    if (kind == CLogWidget::ALARM_LOG) {
        // findData() gives -1 for a type the list does not hold, which would leave nothing
        // selected, so callers should pass only listed types.
        m_page->AlarmCombo()->setCurrentIndex(m_page->AlarmCombo()->findData(alarmType));
        // Device 0 is the entry for all devices at the top of the list.
        m_page->DeviceCombo()->setCurrentIndex(m_page->FindDeviceIndex(deviceId));
    }
    // click() runs the search before it returns, so the tests can read the table straight
    // afterwards.
    m_page->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
}

void tst_LogViewer::rangeIsChecked_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QString>("boxKey");

    // The box text is what tells a refused range from an empty result: both leave the table empty,
    // but a valid search that finds nothing shows another notice.
    const QString wrongRange = QStringLiteral("Log.Please make sure the search time is right!");
    for (int kind : {int(CLogWidget::OPERATION_LOG), int(CLogWidget::ALARM_LOG)}) {
        const QByteArray name = kind == CLogWidget::ALARM_LOG ? "alarms: " : "operations: ";
        QTest::newRow((name + "equal times refused").constData())
            << kind << At(10) << At(10) << QStringList() << wrongRange;
        QTest::newRow((name + "reversed times refused").constData())
            << kind << At(11) << At(10) << QStringList() << wrongRange;
        // Records at 9:59:59, 10:00:00, 10:30:00 and 11:00:00: the start is in, the end is out.
        QTest::newRow((name + "start in, end out").constData())
            << kind << At(10) << At(11) << QStringList{Shown(At(10, 30)), Shown(At(10))} << QString();
    }
}

void tst_LogViewer::rangeIsChecked()
{
    QFETCH(int, kind);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QStringList, times);
    QFETCH(QString, boxKey);

    for (const QDateTime& time : {At(9, 59, 59), At(10), At(10, 30), At(11)}) {
        AddAlarm(12, 0, 1, time);
        AddOperation("login", time);
    }
    Search(kind, start, end);

    // The alarm table has the device and channel columns before the time, the operation table only
    // the number.
    const int timeColumn = kind == CLogWidget::ALARM_LOG ? 3 : 1;
    QCOMPARE(Column(m_page->Table(), timeColumn), times);
    // Comparing the whole list also catches a second box after the expected one.
    QCOMPARE(m_boxes->texts, boxKey.isEmpty() ? QStringList() : QStringList{TranslateKey(boxKey)});
}

void tst_LogViewer::alarmFilters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("device");
    QTest::addColumn<QStringList>("devices");

    // Rows stand last record first.
    QTest::newRow("all types, all devices")
        << int(ALARM_TYPE_ANY) << 0 << QStringList{"dev14", "dev13", "dev12", "dev12"};
    QTest::newRow("all types of one device") << int(ALARM_TYPE_ANY) << 12 << QStringList{"dev12", "dev12"};
    // Type 1 was stored for device 12 at 8:00 and for device 13 at 10:00, so dev13 stands on top.
    QTest::newRow("one type, all devices") << 1 << 0 << QStringList{"dev13", "dev12"};
    QTest::newRow("one type of one device") << 1 << 13 << QStringList{"dev13"};
    QTest::newRow("a type nobody raised") << 12 << 0 << QStringList();
}

void tst_LogViewer::alarmFilters()
{
    QFETCH(int, type);
    QFETCH(int, device);
    QFETCH(QStringList, devices);

    // Device 12 has alarms of two types, and type 1 occurs on two devices, so each filter alone
    // leaves two rows. Only both together, type 1 and device 13, narrow them to the one alarm of
    // 10:00.
    AddAlarm(12, 0, 1, At(8));
    AddAlarm(12, 1, 3, At(9));
    AddAlarm(13, 2, 1, At(10));
    AddAlarm(14, 3, 11, At(11));
    Search(CLogWidget::ALARM_LOG, At(0), At(23), type, device);

    QCOMPARE(Column(m_page->Table(), 1), devices);
}

void tst_LogViewer::atMost200RowsLastOnTop_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("operations") << int(CLogWidget::OPERATION_LOG);
    QTest::newRow("alarms") << int(CLogWidget::ALARM_LOG);
}

void tst_LogViewer::atMost200RowsLastOnTop()
{
    QFETCH(int, kind);
    // 250 matches a second apart, returned oldest first.
    for (int i = 0; i < 250; ++i) {
        if (kind == CLogWidget::ALARM_LOG)
            AddAlarm(12, 0, 1, At(10).addSecs(i));
        else
            AddOperation("operation " + QByteArray::number(i), At(10).addSecs(i));
    }
    m_page->show();
    Search(kind, At(0), At(23));

    const CPortTable* table = m_page->Table();
    // The row numbers below take the limit to be 200 and have to change along with it.
    QCOMPARE(table->rowCount(), CLogWidget::kMaxRows);
    const int timeColumn = kind == CLogWidget::ALARM_LOG ? 3 : 1;
    // The limit keeps the oldest 200 matches, i from 0 to 199, and the page turns them round. Row
    // 0 therefore shows 10:03:19, which is 199 seconds after 10:00:00, and row 199 shows 10:00:00.
    // The newest 50 records are not listed.
    QCOMPARE(table->item(0, timeColumn)->text(), Shown(At(10).addSecs(199)));
    QCOMPARE(table->item(199, timeColumn)->text(), Shown(At(10)));
    if (kind == CLogWidget::OPERATION_LOG)
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("operation 199"));
    // The numbering column is drawn by its delegate.
    const auto* numbers = qobject_cast<CRowNumberDelegate*>(table->itemDelegateForColumn(0));
    QVERIFY(numbers);
    QCOMPARE(numbers->DisplayedText(table->model()->index(0, 0)), QStringLiteral("1"));
    QCOMPARE(numbers->DisplayedText(table->model()->index(199, 0)), QStringLiteral("200"));
    // Reaching the limit is not announced by a box.
    QVERIFY(m_boxes->texts.isEmpty());
}

void tst_LogViewer::alarmsOfDeletedDevicesAreSkipped()
{
    AddAlarm(12, 0, 1, At(8));
    AddAlarm(13, 0, 1, At(9));
    // The store has no device 99, so this alarm stands for a device the page has never known.
    AddAlarm(99, 0, 1, At(10));
    // Deleted while no page followed it: its alarms stay in the log.
    m_page.reset();
    CDataCenter::GetInstance()->DeleteDevice(13);
    // The new page builds its device list from the store as it is after the deletion.
    m_page = std::make_unique<TestLogWidget>();

    QCOMPARE(m_page->FindDeviceIndex(13), -1);
    Search(CLogWidget::ALARM_LOG, At(0), At(23));
    QCOMPARE(Column(m_page->Table(), 1), QStringList{"dev12"});
    // The alarm is still in the database, so the page left the row out rather than deleting it.
    QCOMPARE(StoredAlarms(13), 1);
}

void tst_LogViewer::deviceListFollowsBroadcasts()
{
    CDataCenter* store = CDataCenter::GetInstance();
    CDeviceBroadcasts* broadcasts = CDeviceBroadcasts::GetInstance();
    QComboBox* devices = m_page->DeviceCombo();
    // The entry for all devices and the fixture's three: dev12, dev13 and dev14.
    QCOMPARE(devices->count(), 4);
    QCOMPARE(devices->itemText(0), T("Log.All"));
    QCOMPARE(devices->itemData(0).toInt(), 0);
    QCOMPARE(devices->itemText(2), QStringLiteral("dev13"));

    AddAlarm(12, 0, 1, At(8));
    AddAlarm(13, 0, 1, At(9));
    // Emitted before the store lets the device go.
    emit broadcasts->sig_DelDevice(13, 2);
    store->DeleteDevice(13);
    QCOMPARE(m_page->FindDeviceIndex(13), -1);
    // With a page listening, the broadcast also removes the device's alarms. In
    // alarmsOfDeletedDevicesAreSkipped() no page hears of the deletion and the alarm stays.
    QCOMPARE(StoredAlarms(13), 0);
    QCOMPARE(StoredAlarms(12), 1);

    // No name is set, so the list has to fall back on the address, as checked below.
    DEVICEINFO added;
    qstrncpy(added.Adress, "10.0.0.40", sizeof(added.Adress));
    added.Port = 80;
    added.OrgID = 2;
    added.TotalChannel = 4;
    const int id = store->AddDevice(&added);
    QVERIFY(id > 0);
    emit broadcasts->sig_AddDevice(id);
    // The repeated broadcast must not list the device twice: three entries were left after the
    // deletion, and one new device makes four.
    emit broadcasts->sig_AddDevice(id);
    QCOMPARE(devices->count(), 4);
    QCOMPARE(devices->itemText(m_page->FindDeviceIndex(id)), QStringLiteral("10.0.0.40"));

    DEVICEINFO renamed;
    {
        // The changes are made to a copy, and the block ends the life of the DeviceRef before
        // ModifyDevice() is called.
        const DeviceRef stored(store->GetDevice(id));
        renamed = *stored;
    }
    qstrncpy(renamed.DevName, "Gate", sizeof(renamed.DevName));
    QCOMPARE(store->ModifyDevice(id, &renamed), 0);
    // The signal carries only the id, so the new name has to be in the store before it is emitted.
    emit broadcasts->sig_UpdateDevice(id);
    QCOMPARE(devices->itemText(m_page->FindDeviceIndex(id)), QStringLiteral("Gate"));
    // A device the store does not hold adds nothing.
    emit broadcasts->sig_AddDevice(777);
    QCOMPARE(devices->count(), 4);
}

void tst_LogViewer::cellTexts_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("shownChannel");
    QTest::addColumn<QString>("typeKey");

    // Channels are stored from 0 and shown from 1.
    QTest::newRow("channel 0 shows as 1") << 0 << 1 << "1"
                                          << "Log.Motion";
    // Adding one to 255 has to be done in more than eight bits, or the cell would show 0 instead
    // of 256.
    QTest::newRow("last channel") << 255 << 0 << "256"
                                  << "Log.AlarmSensor";
    QTest::newRow("face") << 3 << 11 << "4"
                          << "Log.Face";
    QTest::newRow("human") << 3 << 12 << "4"
                           << "Log.Human";
    // A type without a text still gets its row; only the type cell stays empty.
    QTest::newRow("type 9 has no text") << 1 << 9 << "2" << QString();
    QTest::newRow("type 10 has no text") << 1 << 10 << "2" << QString();
    QTest::newRow("type 14 has no text") << 1 << 14 << "2" << QString();
}

void tst_LogViewer::cellTexts()
{
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(QString, shownChannel);
    QFETCH(QString, typeKey);

    AddAlarm(14, channel, type, At(10, 5, 7));
    Search(CLogWidget::ALARM_LOG, At(0), At(23));

    const CPortTable* table = m_page->Table();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("dev14"));
    QCOMPARE(table->item(0, 2)->text(), T("Log.Channel") + shownChannel);
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("2024-03-05 10:05:07"));
    // The item has to exist even when its text is empty, since both this line and the next one use
    // it directly.
    QCOMPARE(table->item(0, 4)->text(), typeKey.isEmpty() ? QString() : TranslateKey(typeKey));
    QCOMPARE(table->item(0, 4)->textAlignment(), int(Qt::AlignCenter));
}

void tst_LogViewer::kindChangeClearsAndSwitchesColumns()
{
    const CPortTable* table = m_page->Table();
    // Nothing has been searched yet, so this also shows that a new page starts with the operation
    // log.
    QCOMPARE(Headers(table), (QStringList{T("Log.No."), T("Log.Time"), T("Log.Event Type")}));
    AddAlarm(12, 0, 1, At(8));
    Search(CLogWidget::ALARM_LOG, At(0), At(23));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(Headers(table), (QStringList{T("Log.No."), T("Log.Device Name"), T("Log.Channel No"), T("Log.Time"),
                                          T("Log.Event Type")}));
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false here in
    // any case, because the page is not shown in this test.
    QVERIFY(!m_page->AlarmCombo()->isHidden());
    QVERIFY(!m_page->DeviceCombo()->isHidden());

    // Only the kind changes and no search follows, so the change itself must empty the table.
    m_page->LogTypeCombo()->setCurrentIndex(CLogWidget::OPERATION_LOG);
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->columnCount(), 3);
    QVERIFY(m_page->AlarmCombo()->isHidden());
    QVERIFY(m_page->DeviceCombo()->isHidden());
    m_page->LogTypeCombo()->setCurrentIndex(CLogWidget::ALARM_LOG);
    QCOMPARE(table->columnCount(), 5);
}

// The page lists before it is first shown, as the main window makes it hidden; once shown, and
// on every resize, the pager counts the rows that fit. An empty table holds no rows a page.
void tst_LogViewer::rowsPerPageFollowTheTable()
{
    const CPortTable* table = m_page->Table();
    const auto* rowsPerPage = m_page->findChild<QLabel*>(QStringLiteral("labPageRowCount"));
    const auto* page = m_page->findChild<QLabel*>(QStringLiteral("labPage"));
    QVERIFY(rowsPerPage && page);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    QTRY_COMPARE(rowsPerPage->text(), QStringLiteral("0"));
    // The search below runs on a hidden page, so the row count has to be worked out again when the
    // page is shown.
    m_page->hide();

    for (int i = 0; i < 8; ++i)
        AddOperation(QByteArray("operation ") + QByteArray::number(i), At(8, i));
    m_page->resize(1000, 300);
    Search(CLogWidget::OPERATION_LOG, At(0), At(23));
    QCOMPARE(table->rowCount(), 8);
    // Whole rows in the table's height, less one: a height of 330 with rows of 30 gives 11 - 1 =
    // 10. It is worked out anew on each call, as the layout may still be settling, and it needs
    // row 0 to exist, because rowHeight() is 0 for a missing row.
    const auto fitting = [table] { return QString::number(table->height() / table->rowHeight(0) - 1); };
    // The first height is applied while the page is hidden and takes effect on showing; the second
    // resizes a page that is already visible.
    for (const int height : {700, 320}) {
        m_page->resize(1000, height);
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        QTRY_COMPARE(rowsPerPage->text(), fitting());
        const int perPage = rowsPerPage->text().toInt();
        // Also keeps the division in the next check away from zero.
        QVERIFY(perPage > 1);
        // The number of pages is rounded up: with 3 rows a page, 8 / 3 is 2 with a remainder, so
        // the label reads 1/3; with 4 rows a page it reads 1/2.
        QTRY_COMPARE(page->text(), QStringLiteral("1/%1").arg(8 / perPage + (8 % perPage != 0 ? 1 : 0)));
    }
}

void tst_LogViewer::columnsShareTheTableWithoutScrolling_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::newRow("operations, 1000 wide, a few rows") << int(CLogWidget::OPERATION_LOG) << 1000 << 3;
    QTest::newRow("operations, 1000 wide, more rows than fit") << int(CLogWidget::OPERATION_LOG) << 1000 << 60;
    QTest::newRow("alarms, 760 wide, a few rows") << int(CLogWidget::ALARM_LOG) << 760 << 3;
    QTest::newRow("alarms, 1000 wide, more rows than fit") << int(CLogWidget::ALARM_LOG) << 1000 << 60;
}

// The columns take their shares of the room the rows are drawn in, whether or not a vertical
// scroll bar takes some of it, and no horizontal scroll bar shows.
void tst_LogViewer::columnsShareTheTableWithoutScrolling()
{
    QFETCH(int, kind);
    QFETCH(int, width);
    QFETCH(int, rows);
    for (int i = 0; i < rows; ++i) {
        if (kind == CLogWidget::ALARM_LOG)
            AddAlarm(12, 0, 1, At(10).addSecs(i));
        else
            AddOperation("operation " + QByteArray::number(i), At(10).addSecs(i));
    }
    m_page->resize(width, 600);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    Search(kind, At(0), At(23));
    const CPortTable* table = m_page->Table();
    QCOMPARE(table->rowCount(), rows);
    const QVector<double> shares =
        kind == CLogWidget::ALARM_LOG ? QVector<double>{0.2, 0.2, 0.2, 0.2, 0.2} : QVector<double>{0.2, 0.4, 0.4};
    // Returns a description of what is wrong rather than a bool, so a failure names the column and
    // its width. An empty string means that everything fits.
    const auto misfit = [table, &shares] {
        // The viewport is the table without its scroll bars, so the room is read again on each
        // try.
        const int room = table->viewport()->width();
        QStringList wrong;
        for (int column = 0; column < int(shares.size()); ++column) {
            // Widths are cut to whole pixels, so together they cannot exceed the room: 983 pixels
            // shared as 0.2, 0.4 and 0.4 give 196 + 393 + 393 = 982.
            if (table->columnWidth(column) != int(shares[column] * room))
                wrong << QStringLiteral("column %1 is %2 of %3").arg(column).arg(table->columnWidth(column)).arg(room);
        }
        if (table->horizontalScrollBar()->isVisible())
            wrong << QStringLiteral("horizontal scroll bar shown");
        return wrong.join(QStringLiteral("; "));
    };
    // The scroll bar is awaited first, because its appearance changes the room the columns share.
    // The limit of 20 only separates the two row counts in use, 3 and 60.
    QTRY_COMPARE_WITH_TIMEOUT(table->verticalScrollBar()->isVisible(), rows > 20, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(misfit(), QString(), 10000);
}

void tst_LogViewer::nothingFoundIsSaid_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("operations") << int(CLogWidget::OPERATION_LOG);
    QTest::newRow("alarms") << int(CLogWidget::ALARM_LOG);
}

void tst_LogViewer::nothingFoundIsSaid()
{
    QFETCH(int, kind);
    AddAlarm(12, 0, 1, At(8));
    AddOperation("login", At(8));
    // The range is valid but starts an hour after the only records, so the notice must be about
    // finding nothing and not about the range.
    Search(kind, At(9), At(23));
    QCOMPARE(m_page->Table()->rowCount(), 0);
    QCOMPARE(m_boxes->texts, QStringList{T("Log.No log info!")});
}

void tst_LogViewer::emptyTableIsNotExported()
{
    // No search has run, so the table is empty and the page must stop before it asks for a file.
    m_page->BackupButton()->click();
    QCOMPARE(m_boxes->texts, QStringList{T("Log.No date!")});
    QCOMPARE(m_page->choices, 0);
}

void tst_LogViewer::cancelledExportWritesNothing()
{
    AddOperation("login", At(8));
    Search(CLogWidget::OPERATION_LOG, At(0), At(23));
    // chosenPath was left empty, so the chooser answers as if cancelled.
    m_page->BackupButton()->click();
    QCOMPARE(m_page->choices, 1);
    QCOMPARE(m_page->lastFilter, QStringLiteral("XML files(*.xml)"));
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts, QStringList{T("Log.file name is empty!")}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->BackupButton()->isEnabled(), 20000);
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void tst_LogViewer::threeOperationRowsExport()
{
    AddOperation("login", At(8));
    // These characters have to be escaped in an attribute; a bare quote would end the value early.
    AddOperation("open <Gate> & \"Yard\"", At(9));
    AddOperation("logout", At(10));
    Search(CLogWidget::OPERATION_LOG, At(0), At(23));
    m_page->chosenPath = m_out->filePath(QStringLiteral("log.xml"));
    m_page->BackupButton()->click();
    // The export runs on its worker and its result comes back through the event loop, which does
    // not run between the click and this check, so the button is still disabled.
    QVERIFY(!m_page->BackupButton()->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts, QStringList{T("Log.The file has been exported. Is it open now?")}, 20000);
    QVERIFY(m_page->BackupButton()->isEnabled());

    const ReadBack back = ReadExport(m_page->chosenPath);
    QVERIFY(back.valid);
    QCOMPARE(back.root, QStringLiteral("Loginfo"));
    QCOMPARE(back.rows.size(), 3);
    // The headers are translated and may hold characters that XML names do not allow, so the
    // expected names go through the same conversion as the export.
    const QStringList names{LogXmlAttributeName(T("Log.No.")), LogXmlAttributeName(T("Log.Time")),
                            LogXmlAttributeName(T("Log.Event Type"))};
    const QStringList texts{"logout", "open <Gate> & \"Yard\"", "login"};
    for (int row = 0; row < 3; ++row) {
        const QXmlStreamAttributes& attributes = back.rows.at(row);
        QCOMPARE(attributes.size(), 3);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(attributes.at(column).name().toString(), names.at(column));
        // The number is drawn by a delegate on screen, yet the file must carry it as well,
        // counting from 1.
        QCOMPARE(attributes.at(0).value().toString(), QString::number(row + 1));
        // Row 0 is the newest record, 10:00, and row 2 the oldest, 8:00.
        QCOMPARE(attributes.at(1).value().toString(), Shown(At(10 - row)));
        QCOMPARE(attributes.at(2).value().toString(), texts.at(row));
    }
    QFile file(m_page->chosenPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The XML reader does not show how the declaration was written, so the first line is checked
    // as raw bytes.
    QVERIFY(file.readLine().startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

void tst_LogViewer::unwritablePathIsReported()
{
    AddOperation("login", At(8));
    Search(CLogWidget::OPERATION_LOG, At(0), At(23));
    // A folder stands where the file should go.
    m_page->chosenPath = m_out->filePath(QStringLiteral("taken.xml"));
    // A folder cannot be opened as a file for writing whatever rights the test runs with, so the
    // failure is dependable.
    QVERIFY(QDir(m_out->path()).mkdir(QStringLiteral("taken.xml")));
    m_page->BackupButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts, QStringList{T("Log.The file could not be exported!")}, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_page->BackupButton()->isEnabled(), 20000);
    QVERIFY(QFileInfo(m_page->chosenPath).isDir());
}

void tst_LogViewer::chooserAddsTheXmlSuffix()
{
    AddOperation("login", At(8));
    // TestLogWidget replaces the chooser, so this test needs the real page to reach the actual
    // file dialog.
    CLogWidget page(nullptr, CDataCenter::GetInstance(), CDeviceBroadcasts::GetInstance());
    page.StartEdit()->setDateTime(At(0));
    page.EndEdit()->setDateTime(At(23));
    page.findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
    QCOMPARE(page.Table()->rowCount(), 1);

    const QString typed = m_out->filePath(QStringLiteral("shift"));
    // Has to be in place before the click, because the modal dialog holds up click() until it is
    // answered.
    ModalAnswer<QFileDialog> chooser([&](QFileDialog* dialog) {
        // This line edit belongs to Qt's own file dialog; a native system dialog would not offer
        // it.
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed);
        // accept() is protected in QFileDialog but public in QDialog. It is virtual, so the call
        // still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
    });
    page.BackupButton()->click();
    QCOMPARE(chooser.Count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_boxes->texts.size(), 1, 20000);
    QCOMPARE(ReadExport(typed + QStringLiteral(".xml")).rows.size(), 1);
    // The suffix has to be part of the one file written, with nothing left under the name as
    // typed.
    QVERIFY(!QFile::exists(typed));
}

void tst_LogViewer::destroyedPageWaitsForItsExport()
{
    // Fills the table to its row limit, to give the worker something to do while the page is being
    // destroyed.
    for (int i = 0; i < 200; ++i)
        AddOperation("operation " + QByteArray::number(i), At(10).addSecs(i));
    Search(CLogWidget::OPERATION_LOG, At(0), At(23));
    m_page->chosenPath = m_out->filePath(QStringLiteral("closing.xml"));
    m_page->BackupButton()->click();
    m_page.reset();
    // Read at once, without waiting: all 200 rows must be in the file by the time the destructor
    // has returned.
    QCOMPARE(ReadExport(m_out->filePath(QStringLiteral("closing.xml"))).rows.size(), 200);
    // The result that was still on its way reaches no page.
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_boxes->texts.isEmpty());
}

void tst_LogViewer::attributeNames_data()
{
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("name");
    // The rules behind these rows: each character not allowed in a name becomes one underscore, so
    // the length stays the same, and the first character has stricter rules than the rest.
    QTest::newRow("valid as it stands") << "No."
                                        << "No.";
    QTest::newRow("spaces") << "Device Name"
                            << "Device_Name";
    // A digit may not start a name, so the 1 is replaced, not kept behind an added underscore.
    QTest::newRow("leading digit") << "1st alarm"
                                   << "_st_alarm";
    // The dot is replaced because it stands first; the hyphen after it is in a place where it is
    // allowed and stays.
    QTest::newRow("leading dot and hyphen") << ".-x"
                                            << "_-x";
    // The colon is replaced as well, since XML namespaces use it to separate a prefix.
    QTest::newRow("colon and slash") << "Log:Time/Date"
                                     << "Log_Time_Date";
    QTest::newRow("punctuation") << "Channel No.(#)"
                                 << "Channel_No.___";
    QTest::newRow("letters of other scripts") << QString::fromUtf8("Gerät名称") << QString::fromUtf8("Gerät名称");
    // An attribute cannot go without a name, so an empty header still gives one character.
    QTest::newRow("empty") << ""
                           << "_";
}

void tst_LogViewer::attributeNames()
{
    QFETCH(QString, header);
    QFETCH(QString, name);
    QCOMPARE(LogXmlAttributeName(header), name);
}

void tst_LogViewer::exportKeepsColumnsOfOneNameAndDropsControlCharacters()
{
    LogTableCopy table;
    // Two attributes of the same name in one element would make the document malformed, so the
    // second "Time" is written as "Time_1".
    table.headers = QStringList{"Time", "Time", "Event"};
    // The space after \x07 also ends the hex escape. XML 1.0 cannot hold that character; it comes
    // back as a space, which with the space already there gives the two expected after "bell", and
    // the tab comes back as a space too.
    table.rows << QStringList{"a", "b", QStringLiteral("bell\x07 tab\t")};
    const QString path = m_out->filePath(QStringLiteral("same.xml"));
    QVERIFY(WriteLogXml(path, table));
    const ReadBack back = ReadExport(path);
    QVERIFY(back.valid);
    QCOMPARE(back.rows.size(), 1);
    QCOMPARE(back.rows.at(0).size(), 3);
    QCOMPARE(back.rows.at(0).value(QStringLiteral("Time")).toString(), QStringLiteral("a"));
    QCOMPARE(back.rows.at(0).value(QStringLiteral("Time_1")).toString(), QStringLiteral("b"));
    QCOMPARE(back.rows.at(0).value(QStringLiteral("Event")).toString(), QStringLiteral("bell  tab "));
}

QTEST_MAIN(tst_LogViewer)
}  // namespace tst_logviewer
#include "tst_logviewer.moc"
