// The search results dialog: rows of device and local results, download buttons by the device
// kind, switching the source, playing and opening chosen rows, putting them on the download list,
// check boxes, the channel choice of a several-channel search, column widths, and rows that
// outlive the stored result they came from.

#include "CCheckBoxHeaderView.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPlaybackData.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "DeviceRef.h"
#include "Download_Info_t.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "../widgets/ModalAnswer.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <memory>
#include <vector>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_seachresultsdialog {

namespace {

// Reads the text as local time on one fixed day, so the seconds returned depend on the machine's
// time zone. Tests therefore compare with another At() value or with displayed text, not with a
// literal number. The text must have the form HH:mm:ss.
qint64 At(const QString& time)
{
    return QDateTime(QDate(2024, 3, 5), QTime::fromString(time, QStringLiteral("HH:mm:ss"))).toSecsSinceEpoch();
}

// Builds one result entry whose values can be recognised later: it lasts 20 seconds, and its size
// carries the channel. Channel 1 from 09:00:00 thus ends at 09:00:20 and has size 1001. The
// channel and source are narrowed to 8 bits, so they must stay within 0 to 255. Source 0 stands
// for the device and 1 for a local recording.
Record_File_Info_t Entry(int devId, int channel, const QString& begin, bool picture = false, int source = 0)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    entry.nChannel = uint8_t(channel);
    entry.bPicture = picture ? 1 : 0;
    entry.nSource = uint8_t(source);
    entry.tBegin = int32_t(At(begin));
    entry.tEnd = entry.tBegin + 20;
    entry.nFileSize = 1000 + channel;
    return entry;
}

// The result borrows the vector's array instead of copying it. The vector must outlive each use of
// the result and must not be resized meanwhile, or pRecords would dangle.
VG_Record_Result_Info ResultOf(std::vector<Record_File_Info_t>& entries)
{
    VG_Record_Result_Info result;
    result.nTotal = int32_t(entries.size());
    result.pRecords = entries.data();
    return result;
}

} // namespace

// Each test runs against a new dialog over an empty store of its own, built in init() and torn
// down in cleanup(). Most tests feed results straight into the dialog and check its table, labels
// and signals; only those that need stored results go through m_store.
class tst_SeachResultsDialog : public QObject
{
    Q_OBJECT
private slots:
    // The order matters: the dialog receives a raw pointer to the store, so the store has to exist
    // first. The dialog has no parent, which leaves the unique_ptr as its only owner.
    void init();
    void cleanup();
    void rowsShowTheEntries();
    void emptyResultKeepsTheRows();
    void downloadButtons_data();
    void downloadButtons();
    void localSearchHidesDownloadSelected();
    void switchingTheSource();
    void playSelected_data();
    void playSelected();
    void nothingChosenAsks();
    void selectedRowsGoToTheDownloadList();
    void multiCheckedKeepsTheFirst();
    void headerFollowsChecks();
    void tickColumnStaysInView();
    void severalChannelCombo();
    void columnWidths();
    void rowPlaysAfterItsStoredResultIsDeleted();

private:
    // Returns the id under which the data center stored the device; entries and searches refer to
    // the device by it.
    int AddDevice(const char* name, int devClass);
    // Gives null when the row lacks the button, which lets a test check for absence as well as
    // presence.
    QPushButton* RowButton(int row, const char* name) const;
    // The name must belong to a QLabel inside the dialog, because the lookup's result is used
    // without a null check.
    QString Label(const char* name) const { return m_dialog->findChild<QLabel*>(QLatin1String(name))->text(); }

    // These three are declared in the order they are built, so implicit destruction, which runs
    // backwards, also ends the dialog before the store.
    std::unique_ptr<HandlerStoreFixture> m_fixture;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CSeachResultsDialog> m_dialog;
};

void tst_SeachResultsDialog::init()
{
    m_fixture = std::make_unique<HandlerStoreFixture>();
    m_store = std::make_unique<CPlaybackData>();
    m_dialog = std::make_unique<CSeachResultsDialog>(nullptr, m_store.get());
}

// Tears down in the reverse order of init(), so that the dialog is gone before the store it points
// to, and the store before the fixture.
void tst_SeachResultsDialog::cleanup()
{
    m_dialog.reset();
    m_store.reset();
    m_fixture.reset();
}

int tst_SeachResultsDialog::AddDevice(const char* name, int devClass)
{
    // Static, so the count goes on across tests and each device gets a port of its own, starting
    // at 33001. The address is the same for all of them, which leaves the port to tell them apart.
    static int port = 33000;
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "10.0.0.1");
    device.Port = ++port;
    device.TotalChannel = 4;
    device.DevType = 1;
    const int id = CDataCenter::GetInstance()->AddDevice(&device);
    // The device class is written to the stored device after the add, through a reference that is
    // checked first. If the lookup finds nothing, the class stays unset and the id is still
    // returned.
    const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(id));
    if (stored)
        stored->DevClass = devClass;
    return id;
}

QPushButton* tst_SeachResultsDialog::RowButton(int row, const char* name) const
{
    // Column 3 holds the row's buttons as a cell widget, not as a table item, so they are reached
    // through cellWidget(). Both a missing widget and a missing button end in null.
    QWidget* cell = m_dialog->Table()->cellWidget(row, 3);
    return cell ? cell->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// Pins the text of each column. Row numbers count from 1, so row index 1 shows "2"; the time
// column joins begin and end, 07:08:09 plus 20 seconds giving 07:08:29; the size of the channel 1
// entry is 1000 + 1. New rows start unchecked.
void tst_SeachResultsDialog::rowsShowTheEntries()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:08:09"), Entry(dev, 1, "09:00:00")};
    m_dialog->slot_InsertRecords(ResultOf(entries));
    QTableWidget* table = m_dialog->Table();
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("07:08:09---07:08:29"));
    QCOMPARE(table->item(1, 2)->text(), QStringLiteral("1001"));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("ID"));
    QVERIFY(RowButton(0, "btnPlay"));
}

void tst_SeachResultsDialog::emptyResultKeepsTheRows()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00"), Entry(dev, 0, "08:00:00")};
    m_dialog->slot_InsertRecords(ResultOf(entries));
    // A default-constructed result brings no entries. The two rows already there must survive it,
    // so the count stays 2 instead of dropping to 0.
    m_dialog->slot_InsertRecords(VG_Record_Result_Info());
    QCOMPARE(m_dialog->Table()->rowCount(), 2);
}

// The download button is missing in two cases: a recording on a device of class 3, and a local
// recording. A picture keeps its button even on class 3.
void tst_SeachResultsDialog::downloadButtons_data()
{
    QTest::addColumn<int>("devClass");
    QTest::addColumn<bool>("knownDevice");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("button");
    QTest::newRow("recording, kind 0") << 0 << true << false << 0 << true;
    QTest::newRow("recording, kind 3") << 3 << true << false << 0 << false;
    QTest::newRow("picture, kind 3") << 3 << true << true << 0 << true;
    // The class 3 in this row is never applied, because no device is added when knownDevice is
    // false. The row shows that a device which can't be looked up does not lose the button.
    QTest::newRow("unknown device") << 3 << false << false << 0 << true;
    QTest::newRow("local recording") << 0 << true << false << 1 << false;
}

void tst_SeachResultsDialog::downloadButtons()
{
    QFETCH(int, devClass);
    QFETCH(bool, knownDevice);
    QFETCH(bool, picture);
    QFETCH(int, source);
    QFETCH(bool, button);
    // 999 is used as an id that no device was added under, so the dialog's lookup has nothing to
    // find.
    const int dev = knownDevice ? AddDevice("Gate", devClass) : 999;
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00", picture, source)};
    m_dialog->ShowResult(ResultOf(entries));
    QVERIFY(RowButton(0, "btnPlay"));
    // Compares presence with the expected flag, so the rows expecting no button are checked as
    // strictly as the others. The play button, by contrast, is required in every case.
    QCOMPARE(RowButton(0, "btnDownload") != nullptr, button);
    QCOMPARE(m_dialog->RecordSource(), source);
}

void tst_SeachResultsDialog::localSearchHidesDownloadSelected()
{
    const int dev = AddDevice("Gate", 0);
    m_dialog->show();
    auto* downSelected = m_dialog->findChild<QPushButton*>(QStringLiteral("btnDownSeleted"));
    // The last argument is the source: 1 for a local search, 0 for the device. Channels count from
    // 0 in the call and from 1 on screen, so channel 2 is shown as "Gate:3". The second search
    // below checks that the button comes back, not just that it can be hidden.
    m_dialog->slot_onSearched(dev, 2, QStringLiteral("span"), 1);
    QVERIFY(downSelected->isHidden());
    QCOMPARE(Label("labRecordSource_d"), TranslateKey("Playback.Local Record"));
    QCOMPARE(Label("labQueryChannel_d"), QStringLiteral("Gate:3"));
    QCOMPARE(Label("labQueryTime_d"), QStringLiteral("span"));
    m_dialog->slot_onSearched(dev, 0, QStringLiteral("other"), 0);
    QVERIFY(!downSelected->isHidden());
    QCOMPARE(Label("labRecordSource_d"), TranslateKey("PlayBack.Remote Device"));
}

// Each source keeps its own channel and time span. Local rows are restored from the dialog's own
// copy, while device rows are asked for through sig_ShowDevQueryResult and arrive later by
// ShowResult().
void tst_SeachResultsDialog::switchingTheSource()
{
    const int dev = AddDevice("Gate", 0);
    QSignalSpy askDevice(m_dialog.get(), &CSeachResultsDialog::sig_ShowDevQueryResult);
    m_dialog->slot_onSearched(dev, 0, QStringLiteral("device span"), 0);
    m_dialog->slot_onSearched(dev, 1, QStringLiteral("local span"), 1);
    std::vector<Record_File_Info_t> local = {Entry(dev, 1, "07:00:00", false, 1), Entry(dev, 1, "08:00:00", false, 1),
                                             Entry(dev, 1, "09:00:00", false, 1)};
    m_dialog->ShowResult(ResultOf(local));
    // The panel keeps no reference to the array it handed over.
    local.assign(3, Entry(dev, 3, "23:00:00"));
    QCOMPARE(m_dialog->RecordSource(), 1);

    // Switching to the device empties the table at once and emits one request; the labels change
    // back to the device search without waiting for rows.
    m_dialog->SetRecordSource(0);
    QCOMPARE(m_dialog->Table()->rowCount(), 0);
    QCOMPARE(askDevice.size(), 1);
    QCOMPARE(Label("labRecordSource_d"), TranslateKey("Playback.Remote Device"));
    QCOMPARE(Label("labQueryTime_d"), QStringLiteral("device span"));
    QCOMPARE(Label("labQueryChannel_d"), QStringLiteral("Gate:1"));
    std::vector<Record_File_Info_t> device = {Entry(dev, 0, "10:00:00")};
    m_dialog->ShowResult(ResultOf(device));
    QCOMPARE(m_dialog->Table()->rowCount(), 1);

    // Going back brings up the three local rows without a request. The last one still reads
    // 09:00:00 although the vector was overwritten with 23:00:00 entries, which proves that the
    // dialog copied them.
    m_dialog->SetRecordSource(1);
    QCOMPARE(m_dialog->Table()->rowCount(), 3);
    QCOMPARE(m_dialog->Table()->item(2, 1)->text(), QStringLiteral("09:00:00---09:00:20"));
    QCOMPARE(Label("labQueryTime_d"), QStringLiteral("local span"));
    QCOMPARE(Label("labQueryChannel_d"), QStringLiteral("Gate:2"));
    // Selecting the source that is already current must emit nothing, so the count is still the 1
    // from the switch to the device.
    m_dialog->SetRecordSource(1);
    QCOMPARE(askDevice.size(), 1);
}

void tst_SeachResultsDialog::playSelected_data()
{
    QTest::addColumn<bool>("pictureLast");
    QTest::newRow("a picture checked last") << true;
    QTest::newRow("a recording checked last") << false;
}

// The last checked row decides what kind of request is sent, whatever the earlier ones are. With
// pictureLast, row 0 is a recording and row 2 a picture; without it the two are swapped. Row 1
// stays unchecked, so a request that took all rows would carry 3 records instead of 2.
void tst_SeachResultsDialog::playSelected()
{
    QFETCH(bool, pictureLast);
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 1, "07:00:00", !pictureLast), Entry(dev, 1, "08:00:00"),
                                               Entry(dev, 2, "09:00:00", pictureLast)};
    m_dialog->ShowResult(ResultOf(entries));
    m_dialog->show();
    m_dialog->Table()->item(0, 0)->setCheckState(Qt::Checked);
    m_dialog->Table()->item(2, 0)->setCheckState(Qt::Checked);
    QSignalSpy played(m_dialog.get(), &CSeachResultsDialog::sig_startfilePlayback);
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnPlayselected"))->click();
    QCOMPARE(played.size(), 1);
    const auto request = played[0][0].value<Series_Play_Info_t>();
    QCOMPARE(int(request.records.size()), 2);
    QCOMPARE(request.records[0].tBegin, entries[0].tBegin);
    QCOMPARE(request.records[1].tBegin, entries[2].tBegin);
    QCOMPARE(request.lDevID, dev);
    // The channel also comes from the last checked row: row 0 is on channel 1 and row 2 on channel
    // 2.
    QCOMPARE(request.nChannel, 2);
    QCOMPARE(int(request.bPicture), pictureLast ? 1 : 0);
    QCOMPARE(int(request.bOpenWhenDone), pictureLast ? 1 : 0);
    // Only a picture request carries a positive play id and the flag to open when done. The dialog
    // stays open for it, whereas playing recordings hides the dialog.
    QCOMPARE(request.lPlayID > 0, pictureLast);
    QCOMPARE(m_dialog->isVisible(), pictureLast);
}

void tst_SeachResultsDialog::nothingChosenAsks()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00")};
    m_dialog->ShowResult(ResultOf(entries));
    QSignalSpy played(m_dialog.get(), &CSeachResultsDialog::sig_startfilePlayback);
    QSignalSpy listed(m_dialog.get(), &CSeachResultsDialog::sig_btnDownload_click);
    // Has to exist before the slots run, since it collects the text of the boxes they raise. With
    // no row checked, playing and downloading each ask once and emit no signal.
    MessageBoxAnswer boxes;
    m_dialog->slot_Playselected();
    m_dialog->slot_Downselected();
    const QString ask = TranslateKey("PlayBack.Please select one record!");
    QCOMPARE(boxes.texts, (QStringList{ask, ask}));
    QCOMPARE(played.size(), 0);
    QCOMPARE(listed.size(), 0);
}

void tst_SeachResultsDialog::selectedRowsGoToTheDownloadList()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00"), Entry(dev, 1, "08:00:00"),
                                               Entry(dev, 2, "09:00:00", true)};
    m_dialog->ShowResult(ResultOf(entries));
    std::vector<std::unique_ptr<Download_Info_t>> listed;
    // The dialog hands over a raw pointer, and the route takes ownership by wrapping it in a
    // unique_ptr. The items therefore stay readable for the checks below and are freed when the
    // test ends.
    m_dialog->SetDownloadRoute([&](Download_Info_t* item) {
        listed.emplace_back(item);
        return true;
    });
    QSignalSpy shown(m_dialog.get(), &CSeachResultsDialog::sig_btnDownload_click);
    m_dialog->Table()->item(1, 0)->setCheckState(Qt::Checked);
    m_dialog->Table()->item(2, 0)->setCheckState(Qt::Checked);
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnDownSeleted"))->click();
    QCOMPARE(int(listed.size()), 2);
    // Rows 1 and 2 were checked and their channels equal their row index, so item i must carry
    // channel i + 1 and the single record entries[i + 1]. Each row becomes an item of its own
    // instead of one item with two records.
    for (int i = 0; i < 2; ++i) {
        const Download_Info_t& item = *listed[size_t(i)];
        QCOMPARE(int(item.bFromRecords), 1);
        QCOMPARE(item.nDownMode, int(PLAYBACK_MODE_DOWNLOAD_FILE));
        QCOMPARE(item.lDevID, dev);
        QCOMPARE(item.nChannel, i + 1);
        QCOMPARE(int(item.records.size()), 1);
        QCOMPARE(item.records[0].tBegin, entries[size_t(i + 1)].tBegin);
        QCOMPARE(item.nState, int(DOWNLOAD_WAITING));
    }
    // The signal is sent once for the whole batch, not once per item, and a single hint appears.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(m_dialog->findChildren<CHintDialog*>().size(), 1);

    // A row's own button lists just that row, although row 0 was never checked: the list grows
    // from 2 to 3, and the signal count from 1 to 2.
    RowButton(0, "btnDownload")->click();
    QCOMPARE(int(listed.size()), 3);
    QCOMPARE(listed.back()->nChannel, 0);
    QCOMPARE(shown.size(), 2);
}

// Passing false leaves the checks alone. Passing true cuts them down to the topmost checked row:
// of rows 1 and 3, row 1 stays checked and row 3 is cleared.
void tst_SeachResultsDialog::multiCheckedKeepsTheFirst()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00"), Entry(dev, 0, "08:00:00"),
                                               Entry(dev, 0, "09:00:00"), Entry(dev, 0, "10:00:00")};
    m_dialog->ShowResult(ResultOf(entries));
    QTableWidget* table = m_dialog->Table();
    table->item(1, 0)->setCheckState(Qt::Checked);
    table->item(3, 0)->setCheckState(Qt::Checked);
    m_dialog->slot_onMultiChecked(false);
    QCOMPARE(table->item(3, 0)->checkState(), Qt::Checked);
    m_dialog->slot_onMultiChecked(true);
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Checked);
    QCOMPARE(table->item(3, 0)->checkState(), Qt::Unchecked);
}

// The link works both ways. Checking one of two rows makes the header partial and checking both
// makes it full; the header's signal in turn sets every row, after which the header state follows
// the rows again.
void tst_SeachResultsDialog::headerFollowsChecks()
{
    const int dev = AddDevice("Gate", 0);
    std::vector<Record_File_Info_t> entries = {Entry(dev, 0, "07:00:00"), Entry(dev, 0, "08:00:00")};
    m_dialog->ShowResult(ResultOf(entries));
    QTableWidget* table = m_dialog->Table();
    auto* header = qobject_cast<CCheckBoxHeaderView*>(table->horizontalHeader());
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    table->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    table->item(1, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    emit header->sig_HeardCheck(false);
    QCOMPARE(table->item(1, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    emit header->sig_HeardCheck(true);
    QCOMPARE(table->item(0, 0)->checkState(), Qt::Checked);
}

// The columns are wider than the table. A click on the last column must not slide the tick
// column out of view, a first click on a tick box ticks it, and new results open scrolled left.
void tst_SeachResultsDialog::tickColumnStaysInView()
{
    const int dev = AddDevice("Gate", 0);
    // Twelve entries ten minutes apart, from 07:00:00 to 08:50:00.
    std::vector<Record_File_Info_t> entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(Entry(dev, 0, QTime(7, 0).addSecs(i * 600).toString(QStringLiteral("HH:mm:ss"))));
    m_dialog->resize(600, 400);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->ShowResult(ResultOf(entries));
    QTableWidget* table = m_dialog->Table();
    QScrollBar* sideways = table->horizontalScrollBar();
    // The scroll range appears only after layout, so it is waited for. Without a range above 0 the
    // checks that the value stays 0 would prove nothing.
    QTRY_VERIFY(sideways->maximum() > 0);
    QCOMPARE(sideways->value(), 0);

    // Only the vertical centre of the cell is used. The horizontal position is taken 4 pixels
    // inside the viewport's right edge, because the last column can reach beyond what is visible.
    const QRect operation = table->visualRect(table->model()->index(1, 3));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      QPoint(table->viewport()->width() - 4, operation.center().y()));
    QTRY_VERIFY(table->selectionModel()->isRowSelected(1, QModelIndex()));
    QCOMPARE(sideways->value(), 0);

    // Asks the style where it draws the tick box, so the click lands on it under any style. The
    // check indicator feature has to be set, or the style would reserve no place for the box.
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(table->model()->index(2, 0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
    QTRY_COMPARE(table->item(2, 0)->checkState(), Qt::Checked);

    // Scrolls fully to the right first, so that the value 0 afterwards can only come from showing
    // the new results.
    sideways->setValue(sideways->maximum());
    m_dialog->ShowResult(ResultOf(entries));
    QCOMPARE(sideways->value(), 0);
}

void tst_SeachResultsDialog::severalChannelCombo()
{
    const int gate = AddDevice("Gate", 0);
    const int yard = AddDevice("Yard", 0);
    PlaybackConditionList conditions;
    // Each condition stores channel + 1 records, giving 1, 1, 2 and 4, so the row count tells
    // which result is shown. The second condition names an unknown device and must be left out of
    // the combo box.
    const int channels[][2] = {{gate, 0}, {999, 0}, {gate, 1}, {yard, 3}};
    for (const auto& channel : channels) {
        Query_Condition_t condition;
        condition.nQueryID = CGlobalContext::GetInstance()->GetNextSerial();
        condition.lDevID = channel[0];
        condition.nChannel = channel[1];
        conditions.m_conditions.push_back(condition);
        // Allocated with new[] because the array passes to the store through SetQueryResult(); the
        // test must not delete it.
        auto* records = new Record_File_Info_t[channel[1] + 1];
        for (int i = 0; i <= channel[1]; ++i)
            records[i] = Entry(channel[0], channel[1], "07:00:00");
        VG_Record_Result_Info result;
        result.nTotal = channel[1] + 1;
        result.pRecords = records;
        m_store->SetQueryResult(condition.nQueryID, &result);
    }
    m_dialog->SetConditionList(&conditions);
    m_dialog->show();
    // Source 2 marks a search over several channels: the combo box replaces the channel label and
    // starts at the searched channel, here "Gate:2" at index 1. The table stays empty until
    // another entry is chosen.
    m_dialog->slot_onSearched(gate, 1, QStringLiteral("span"), 2);
    auto* combo = m_dialog->findChild<QComboBox*>(QStringLiteral("cmbQueryChannel_d"));
    QVERIFY(combo->isVisible());
    QVERIFY(!m_dialog->findChild<QLabel*>(QStringLiteral("labQueryChannel_d"))->isVisible());
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Gate:1"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Gate:2"));
    QCOMPARE(combo->itemText(2), QStringLiteral("Yard:4"));
    // The item data holds the position in the condition list, not in the combo box. With the
    // unknown device skipped, "Yard:4" is combo entry 2 but condition 3.
    QCOMPARE(combo->itemData(2).toInt(), 3);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(m_dialog->Table()->rowCount(), 0);

    combo->setCurrentIndex(2);
    QCOMPARE(m_dialog->Table()->rowCount(), 4);
    QCOMPARE(int(m_dialog->EntryOfRow(0)->nChannel), 3);
    combo->setCurrentIndex(0);
    QCOMPARE(m_dialog->Table()->rowCount(), 1);
    QCOMPARE(m_dialog->EntryOfRow(0)->lDevID, gate);

    // A change of channel from outside moves the combo box to the matching entry and rewrites the
    // time label from the given range.
    m_dialog->slot_chanelListChange(gate, 1, QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                    QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)), 0);
    QCOMPARE(combo->currentIndex(), 1);
    QCOMPARE(Label("labQueryTime_d"), QStringLiteral("2024.03.05 00:00:00-2024.03.05 23:59:59"));
    // The list is a local variable, while the dialog lives on until cleanup(). The pointer is
    // taken back here so that the dialog doesn't keep one to a list that is gone.
    m_dialog->SetConditionList(nullptr);
}

// At a width of 420 the first three columns must be exactly 100 wide, while the last has only a
// lower bound. The resize can take effect late, so the width is waited for before measuring.
void tst_SeachResultsDialog::columnWidths()
{
    m_dialog->show();
    m_dialog->resize(420, 300);
    QTRY_COMPARE(m_dialog->width(), 420);
    QTableWidget* table = m_dialog->Table();
    QCOMPARE(table->columnWidth(0), 100);
    QCOMPARE(table->columnWidth(1), 100);
    QCOMPARE(table->columnWidth(2), 100);
    QVERIFY(table->columnWidth(3) >= 104);
}

void tst_SeachResultsDialog::rowPlaysAfterItsStoredResultIsDeleted()
{
    const int dev = AddDevice("Gate", 0);
    const int queryId = CGlobalContext::GetInstance()->GetNextSerial();
    // Ownership of this array goes to the store, and DelQueryResult() below ends its life. Nothing
    // may read records after that, which is why the expected begin time is worked out again with
    // At().
    auto* records = new Record_File_Info_t[2]{Entry(dev, 0, "07:00:00"), Entry(dev, 0, "08:00:00")};
    VG_Record_Result_Info stored;
    stored.nTotal = 2;
    stored.pRecords = records;
    m_store->SetQueryResult(queryId, &stored);
    VG_Record_Result_Info shared;
    QCOMPARE(m_store->GetQueryResult(queryId, &shared), 0);
    m_dialog->slot_InsertRecords(shared);
    // A new search frees the stored results while the rows still show them.
    QCOMPARE(m_store->DelQueryResult(queryId), 0);

    QSignalSpy played(m_dialog.get(), &CSeachResultsDialog::sig_startfilePlayback);
    // Plays the second row, whose entry has to come from the dialog's own copy. The request must
    // hold that one record, beginning at 08:00:00.
    RowButton(1, "btnPlay")->click();
    QCOMPARE(played.size(), 1);
    const auto request = played[0][0].value<Series_Play_Info_t>();
    QCOMPARE(int(request.records.size()), 1);
    QCOMPARE(qint64(request.records[0].tBegin), At(QStringLiteral("08:00:00")));
    QCOMPARE(request.lDevID, dev);
}

QTEST_MAIN(tst_SeachResultsDialog)
}  // namespace tst_seachresultsdialog

#include "tst_seachresultsdialog.moc"
