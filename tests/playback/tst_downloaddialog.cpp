// The download list: the scheduler (one download at a time, offline devices skipped, a download
// beside a remote playback of its channel, waiting for it only when refused), file names,
// progress, failures and retries, pause, delete, and the finished files. Scheduler ticks are run
// by hand; the posts to the logic core are captured.

#include "CDataCenter.h"
#include "CDownloadDialog.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CCheckBoxHeaderView.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "../widgets/ModalAnswer.h"
#include "MessageView.h"
#include "PlaybackMessages.h"
#include "RecordingMainWindowCalls.h"
#include "RunTree.h"
#include "SkinStyleSheet.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <cstring>
#include <memory>

// Its own namespace: the tests of its folder are compiled several to a unit.
namespace tst_downloaddialog {

namespace {

// The handle AddDevice stores for a device that counts as logged in. A handle of 0 stands for
// offline, so any other number would do.
constexpr int kLogin = 7;
// The tests tick the scheduler themselves.
constexpr int kNoTick_ms = 3600 * 1000;

// Seconds since the epoch for a time of day on one fixed date. The QDateTime is in local time, so
// the expected names can spell the same clock time, 20240305_070809 for "07:08:09".
qint64 At(const QString& time)
{
    return QDateTime(QDate(2024, 3, 5), QTime::fromString(time, QStringLiteral("HH:mm:ss"))).toSecsSinceEpoch();
}

// What the tests compare of one captured post. The serial ties a start to its stop and to the
// reports handed back to the dialog; the path is the post's text, which for a start is the file to
// write.
struct Post
{
    int serial = 0;
    int mode = 0;
    QString path;
};

// Takes the URLs the desktop services are asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices calls its handler by method name, so this must stay a slot named as in the
    // setUrlHandler call, with a single QUrl argument.
    void open(const QUrl& url) { urls << url; }
};

} // namespace


// Each test drives the dialog from three sides: StartDownload stands for a scheduler tick, the
// SetDownload... calls stand for reports coming back from the playback module, and button clicks
// stand for the operator. The outcome is read from the captured posts, the two tables and the
// items behind their rows. A report counts by its serial, so tests take it from the latest start
// post.
class tst_DownloadDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void secondItemWaitsForTheFirst_data();
    void secondItemWaitsForTheFirst();
    void timerStartsWaitingItems();
    void offlineDeviceIsSkipped();
    void channelInRemotePlaybackStartsBesideIt();
    void fileNames_data();
    void fileNames();
    void takenNameGetsANumber();
    void overlongPathFails();
    void missingFolderIsNamed();
    void progressText_data();
    void progressText();
    void sizeInKilobytes_data();
    void sizeInKilobytes();
    void completionMovesTheRow();
    void staleSerialChangesNothing();
    void deletingTheRowAboveKeepsProgress();
    void failureAndRequeue();
    void notesAreShownInWords_data();
    void notesAreShownInWords();
    void finishedFileIsWhereTheModuleSays();
    void retryStatusReturnsToWaiting();
    void refusedDownloadSaysWhyAndLogsOnce();
    void offlineDeviceSaysWhyAndLogsOnce();
    void deletingARunningRowAsks_data();
    void deletingARunningRowAsks();
    void downloadEndingDuringTheQuestion();
    void deletingFreesAnyItem();
    void headerFollowsChecks();
    void playAndOpenFinishedFiles();

private:
    int AddDevice(const QByteArray& name, const QByteArray& address, int fac, bool loggedIn);
    static Download_Info_t* FileItem(int devId, int channel, qint64 begin_s, bool picture = false);
    static Download_Info_t* ClipItem(int devId, int channel, qint64 begin_s, qint64 end_s);
    QList<Post> Posts(int msgId) const;
    QPushButton* RowButton(QTableWidget* table, int row, const char* name) const;
    int RowId(QTableWidget* table, int row) const;
    // The latest start's serial.
    int LastSerial() const { return Posts(MSG_PLAYBACK_START).last().serial; }
    // A subfolder rather than the temporary folder itself: it does not exist when a test begins,
    // so fileNames can check that the dialog makes it, and cleanup can remove it whole.
    QString Folder() const { return m_folder.path() + QStringLiteral("/download"); }

    // The members from here to the dialog are built in this order, each leaning on earlier ones
    // through raw pointers. They have to go in reverse, which cleanup does by hand after each
    // test.
    std::unique_ptr<HandlerStoreFixture> m_fixture;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
    std::unique_ptr<CDownloadDialog> m_dialog;
    // Lives as long as the test object, across all tests; what must not carry over lies in its
    // download subfolder.
    QTemporaryDir m_folder;
};

// Qt Test runs this before each test and again before each data row, so a row starts with an empty
// list and the default settings below.
void tst_DownloadDialog::init()
{
    m_fixture = std::make_unique<HandlerStoreFixture>();
    CGlobalContext* context = CGlobalContext::GetInstance();
    // Tests that need another folder or format overwrite these two settings later, before the tick
    // that starts the download. Format 1 gives .avi names, as the rows of fileNames_data show.
    context->m_strRemoteRecordPath = Folder();
    context->m_nRecordType = 1;
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_store = std::make_unique<CPlaybackData>();
    PlaybackHandleServices services;
    services.context = context;
    services.playbackData = m_store.get();
    // The handle's clock stands still at zero, so nothing here depends on the time at which the
    // tests run.
    services.clock_s = [] { return 0LL; };
    m_handle = std::make_unique<CPlaybackHandle>(services);
    m_dialog = std::make_unique<CDownloadDialog>(nullptr, m_handle.get(), kNoTick_ms);
}

// Runs after each test, also when a check in it failed and it returned early, so resets belong
// here and not at the end of a test.
void tst_DownloadDialog::cleanup()
{
    // The dialog holds a raw pointer to the handle, and the handle one to the store; freeing them
    // in another order would leave a pointer to a dead object during destruction.
    m_dialog.reset();
    // The style sheet belongs to the application, not the dialog. notesAreShownInWords sets it,
    // and without this reset the later tests would run with that skin.
    qApp->setStyleSheet(QString());
    m_handle.reset();
    m_store.reset();
    m_mainWindow.reset();
    m_fixture.reset();
    // A file left behind would take its name from the next test: the one takenNameGetsANumber
    // writes would turn the expected ..._070809.avi into ..._070809_2.avi.
    QDir(Folder()).removeRecursively();
}

// Puts a device into the data center and returns its id. The login state is set afterwards on the
// stored entry, which is also where offlineDeviceSaysWhyAndLogsOnce later changes it to bring a
// device online.
int tst_DownloadDialog::AddDevice(const QByteArray& name, const QByteArray& address, int fac, bool loggedIn)
{
    // Counts up over the whole run, so each device has a port of its own (32001, 32002 and so on)
    // even where tests repeat a name and an address.
    static int port = 32000;
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, address);
    device.Port = ++port;
    // Enough for the tests, which use channels 0 to 2.
    device.TotalChannel = 4;
    device.DevType = 1;
    device.DevFac = fac;
    const int id = CDataCenter::GetInstance()->AddDevice(&device);
    // Tested before use: when the data center has no device of this id, the login step is skipped
    // and the id is returned as it came.
    const DeviceRef stored(CDataCenter::GetInstance()->GetDevice(id));
    if (stored)
        stored->LoginHandle = loggedIn ? kLogin : 0;
    return id;
}

// An item that downloads one whole record file, or a picture, twenty seconds long. It is made with
// new and no test deletes it: AddDownload takes it over, and the dialog's list answers for it from
// then on.
Download_Info_t* tst_DownloadDialog::FileItem(int devId, int channel, qint64 begin_s, bool picture)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    // Channels count from 0 here and from 1 in file names and log lines: channel 2 of Gate becomes
    // "Gate_3" in a name.
    entry.nChannel = uint8_t(channel);
    entry.bPicture = picture ? 1 : 0;
    // The record keeps 32-bit seconds. The test date lies near 1.7 billion, below the limit of
    // 2,147,483,647, so the cast loses nothing.
    entry.tBegin = int32_t(begin_s);
    entry.tEnd = int32_t(begin_s + 20);
    // 4096 bytes are 4 in the size column, until a progress report brings another total.
    entry.nFileSize = 4096;
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = devId;
    item->nChannel = channel;
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_FILE;
    return item;
}

// An item that downloads a stretch of time. Unlike FileItem it carries the begin and end on the
// item itself as well as in its record, and its mode makes the dialog build the clip form of the
// name, with both times in it.
Download_Info_t* tst_DownloadDialog::ClipItem(int devId, int channel, qint64 begin_s, qint64 end_s)
{
    Record_File_Info_t entry;
    entry.lDevID = devId;
    entry.nChannel = uint8_t(channel);
    entry.tBegin = int32_t(begin_s);
    entry.tEnd = int32_t(end_s);
    auto* item = new Download_Info_t;
    item->bFromRecords = 1;
    item->records.push_back(entry);
    item->lDevID = devId;
    item->nChannel = channel;
    item->tBegin = int32_t(begin_s);
    item->tEnd = int32_t(end_s);
    item->nDownMode = PLAYBACK_MODE_DOWNLOAD_TIME;
    return item;
}

// The captured posts of one message id, in the order they were posted, so first() is the earliest
// and last() the latest. The list is read anew on each call, which lets a test compare counts
// before and after a step.
QList<Post> tst_DownloadDialog::Posts(int msgId) const
{
    QList<Post> posts;
    for (const Inner_Msg_t& message : m_mainWindow->Posted()) {
        if (message.nMsgId != msgId)
            continue;
        // Read after the id has matched, because the payload is taken as a PlaybackRefMsg and
        // posts of other ids need not carry one.
        const PlaybackRefMsg ref = ReadMsg<PlaybackRefMsg>(message);
        // The length is bounded at 256, so a text that fills its buffer without a closing zero is
        // not read past that point.
        posts.append({ref.serial, ref.mode, QString::fromUtf8(message.szText1, int(strnlen(message.szText1, 256)))});
    }
    return posts;
}

// Finds a button by object name in the row's cell of column 5, in either table. Null when the cell
// has no widget or the widget no such button; completionMovesTheRow checks for that, while the
// tests that click take the button for granted.
QPushButton* tst_DownloadDialog::RowButton(QTableWidget* table, int row, const char* name) const
{
    QWidget* cell = table->cellWidget(row, 5);
    return cell ? cell->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// The id stored in the row's first cell. It stays with the item when rows above are deleted or the
// row moves to the finished table, so tests hold on to ids and not to row numbers. The row must
// exist.
int tst_DownloadDialog::RowId(QTableWidget* table, int row) const
{
    return table->item(row, 0)->data(CDownloadDialog::ROLE_DOWNLOAD_ID).toInt();
}

// The four ways in which a running download gives up its place.
void tst_DownloadDialog::secondItemWaitsForTheFirst_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("completes") << "complete";
    QTest::newRow("fails") << "fail";
    QTest::newRow("is paused") << "pause";
    QTest::newRow("is deleted") << "delete";
}

// While one item runs, further ticks must post nothing. Once it ends, in whichever way, the next
// tick starts the second item under a new serial.
void tst_DownloadDialog::secondItemWaitsForTheFirst()
{
    QFETCH(QString, release);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    QVERIFY(m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00"))));
    QVERIFY(m_dialog->AddDownload(FileItem(dev, 1, At("08:00:00"))));
    QTableWidget* table = m_dialog->ExportingTable();
    QCOMPARE(table->rowCount(), 2);

    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);
    const Post first = Posts(MSG_PLAYBACK_START).first();
    QCOMPARE(first.mode, int(PLAYBACK_MODE_DOWNLOAD_FILE));
    // Channel 0 shows as 1 in the name, so this tells the first item from the second, whose name
    // holds "_Gate_2_".
    QVERIFY(first.path.contains(QStringLiteral("_Gate_1_")));
    QVERIFY(m_dialog->IsBusy());
    QCOMPARE(m_dialog->CurrentRow(), 0);
    // A tick while an item is running: the count of starts stays at one.
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);

    // Deleting a running row opens a modal box, and click() does not return until the box is
    // closed. The answer therefore has to be in place before the click.
    ModalAnswer<CInformation> ok([](CInformation* box) { box->btnOk_click(); });
    if (release == QLatin1String("complete"))
        m_dialog->SetDownloadPose(ulong(first.serial), PLAYBACK_PROGRESS_DONE, 0);
    else if (release == QLatin1String("fail"))
        m_dialog->SetDownloadStatus(ulong(first.serial), 4, QString());
    else if (release == QLatin1String("pause"))
        RowButton(table, 0, "btnPause")->click();
    else
        RowButton(table, 0, "btnDelete")->click();
    // The place is free as soon as the row ends, without waiting for a tick; the next download
    // begins at the tick further down.
    QVERIFY(!m_dialog->IsBusy());
    // The operator broke these two off, so the module must be told to stop, under the serial of
    // the start.
    if (release == QLatin1String("pause") || release == QLatin1String("delete")) {
        QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 1);
        QCOMPARE(Posts(MSG_PLAYBACK_STOP).first().serial, first.serial);
    }

    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 2);
    QVERIFY(Posts(MSG_PLAYBACK_START).last().path.contains(QStringLiteral("_Gate_2_")));
    // A fresh serial for each start lets the dialog tell late reports of the first request from
    // those of the second.
    QVERIFY(Posts(MSG_PLAYBACK_START).last().serial != first.serial);
}

// Uses a second dialog with a 10 ms period, as the fixture's own ticks once an hour. It shares the
// handle and, being local, is gone before cleanup frees that handle.
void tst_DownloadDialog::timerStartsWaitingItems()
{
    CDownloadDialog dialog(nullptr, m_handle.get(), 10);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    dialog.AddDownload(FileItem(dev, 0, At("07:00:00")));
    QTRY_COMPARE_WITH_TIMEOUT(Posts(MSG_PLAYBACK_START).size(), 1, 10000);
    QVERIFY(dialog.IsBusy());
}

// One tick passes over the row of a logged-out device and starts the next one. The skipped row
// keeps the waiting state rather than failing, so a later tick can still take it.
void tst_DownloadDialog::offlineDeviceIsSkipped()
{
    const int offline = AddDevice("Off", "10.0.0.2", 3, false);
    const int online = AddDevice("On", "10.0.0.3", 3, true);
    m_dialog->AddDownload(FileItem(offline, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(online, 0, At("07:00:00")));
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);
    QVERIFY(Posts(MSG_PLAYBACK_START).first().path.contains(QStringLiteral("_On_")));
    QCOMPARE(m_dialog->CurrentRow(), 1);
    QCOMPARE(m_dialog->Item(RowId(m_dialog->ExportingTable(), 0))->nState, int(DOWNLOAD_WAITING));
}

void tst_DownloadDialog::channelInRemotePlaybackStartsBesideIt()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    // Makes play window 3 show channel 2 of the device, the same channel the item below wants.
    CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetPlaybackWndInfo(3);
    wnd->m_nPlayState = PLAY_REMOTE;
    wnd->m_nDevId = dev;
    wnd->m_nChannel = 2;
    m_dialog->AddDownload(FileItem(dev, 2, At("07:00:00")));
    QTableWidget* table = m_dialog->ExportingTable();
    auto* bar = table->cellWidget(0, CDownloadDialog::STATUS_COLUMN)->findChild<QProgressBar*>();
    const QString note = TranslateKey("Playback.It is playing and cannot be downloaded");

    m_dialog->StartDownload();
    // The playback alone does not hold the download back; the start is posted and the bar stays in
    // view.
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);
    QVERIFY(!bar->isHidden());

    // A device that refuses the second stream: the row says so and waits for the playback.
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 0, QString());
    // Status 0 sends the item back to waiting and frees the scheduler. As the channel is being
    // played, the row names the playback as the reason.
    QVERIFY(!m_dialog->IsBusy());
    QVERIFY(table->item(0, CDownloadDialog::STATUS_COLUMN));
    QCOMPARE(table->item(0, CDownloadDialog::STATUS_COLUMN)->text(), note);
    QVERIFY(bar->isHidden());
    // Two ticks with the playback still on: after the refusal the item waits for the window and is
    // not tried again.
    m_dialog->StartDownload();
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);

    // With the window idle, the next tick starts the item again.
    wnd->m_nPlayState = PLAY_IDLE;
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 2);
    m_dialog->SetDownloadPose(ulong(LastSerial()), 12, 0);
    // The first progress report removes the note and its table item and brings the bar back. The
    // value counts tenths of a percent, so 12 is 1.2%.
    QVERIFY(!table->item(0, CDownloadDialog::STATUS_COLUMN));
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->value(), 12);
}

// A file's name is built from the factory number in two digits, the device name, the channel
// counted from 1 and the begin time. A clip's name has the address in place of the device name,
// and the end time after the begin. The rows change one input at a time against the first two.
void tst_DownloadDialog::fileNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("fac");
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("expected");

    QTest::newRow("recording") << QByteArray("Gate") << QByteArray("cam5") << 3 << 1 << false << false
                               << "00_03_Gate_3_20240305_070809.avi";
    QTest::newRow("clip") << QByteArray("Gate") << QByteArray("cam5") << 3 << 1 << true << false
                          << "00_cam5_03_20240305_070809-071800.avi";
    // Pictures are .jpg whatever the recording format says; this row and the next try formats 2
    // and 0.
    QTest::newRow("picture, MP4 format") << QByteArray("Gate") << QByteArray("cam5") << 3 << 2 << false << true
                                         << "00_03_Gate_3_20240305_070809.jpg";
    QTest::newRow("picture, raw format") << QByteArray("Gate") << QByteArray("cam5") << 3 << 0 << false << true
                                         << "00_03_Gate_3_20240305_070809.jpg";
    // Format 1 gives .avi for factory 3, but factory 4 keeps .h264 under the same setting.
    QTest::newRow("factory 4 stays raw") << QByteArray("Gate") << QByteArray("cam5") << 4 << 1 << false << false
                                         << "00_04_Gate_3_20240305_070809.h264";
    QTest::newRow("MP4 format") << QByteArray("Gate") << QByteArray("cam5") << 3 << 2 << false << false
                                << "00_03_Gate_3_20240305_070809.mp4";
    // Without a device name the address takes its place, and the dots inside it are kept.
    QTest::newRow("no name: the address") << QByteArray("") << QByteArray("10.1.2.3") << 3 << 1 << false << false
                                          << "00_03_10.1.2.3_3_20240305_070809.avi";
    // The two dots and the slash each become an underscore. With the separator before the name
    // that makes four in a row, and the file cannot climb out of the download folder.
    QTest::newRow("a name leaving the folder") << QByteArray("../Gate") << QByteArray("cam5") << 3 << 1 << false
                                               << false << "00_03____Gate_3_20240305_070809.avi";
    // The same for the address, which goes into clip names: the six characters of "../../" turn
    // into six underscores, after the separator.
    QTest::newRow("an address leaving the folder") << QByteArray("Gate") << QByteArray("../../x") << 3 << 1 << true
                                                   << false << "00_______x_03_20240305_070809-071800.avi";
}

void tst_DownloadDialog::fileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, address);
    QFETCH(int, fac);
    QFETCH(int, format);
    QFETCH(bool, byTime);
    QFETCH(bool, picture);
    QFETCH(QString, expected);

    // Set after init, which put 1 there, and before the tick, which is when the name is made.
    CGlobalContext::GetInstance()->m_nRecordType = format;
    const int dev = AddDevice(name, address, fac, true);
    m_dialog->AddDownload(byTime ? ClipItem(dev, 2, At("07:08:09"), At("07:18:00"))
                                 : FileItem(dev, 2, At("07:08:09"), picture));
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);
    const Post start = Posts(MSG_PLAYBACK_START).first();
    QCOMPARE(start.mode, int(byTime ? PLAYBACK_MODE_DOWNLOAD_TIME : PLAYBACK_MODE_DOWNLOAD_FILE));
    QCOMPARE(start.path, Folder() + QLatin1Char('/') + expected);
    // Compares the parent folder on its own: a slash surviving in the name would make the parent
    // something else than the download folder.
    QCOMPARE(QFileInfo(start.path).absolutePath(), Folder());
    // The item remembers the path that was posted, so the finished row can play and open the file
    // later.
    QCOMPARE(m_dialog->Item(RowId(m_dialog->ExportingTable(), 0))->strFilePath, start.path);
    // Nobody in the test made this folder; the dialog did, on starting the download.
    QVERIFY(QDir(Folder()).exists());
}

// An existing file keeps its name and its content: the new download gets _2 in front of the
// extension.
void tst_DownloadDialog::takenNameGetsANumber()
{
    const int dev = AddDevice("Gate", "cam5", 3, true);
    // The dialog makes the folder when it starts a download, which is too late for the file this
    // test puts there first.
    QVERIFY(QDir().mkpath(Folder()));
    QFile earlier(Folder() + QStringLiteral("/00_03_Gate_3_20240305_070809.avi"));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier download");
    earlier.close();
    m_dialog->AddDownload(FileItem(dev, 2, At("07:08:09")));
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).first().path, Folder() + QStringLiteral("/00_03_Gate_3_20240305_070809_2.avi"));
}

void tst_DownloadDialog::missingFolderIsNamed()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    // Cleared after the dialog was built, so the test also shows that the setting is read when a
    // download starts.
    CGlobalContext::GetInstance()->m_strRemoteRecordPath.clear();
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    QTableWidget* table = m_dialog->ExportingTable();
    QCOMPARE(m_dialog->Item(RowId(table, 0))->nState, int(DOWNLOAD_FAILED));
    const QTableWidgetItem* status = table->item(0, CDownloadDialog::STATUS_COLUMN);
    QVERIFY(status);
    const QString reason =
        TranslateKey(QStringLiteral("PlayBack.No download folder: set the device recording path in the settings."));
    // The reason is in the tooltip too, where it can be read when the column is too narrow for it.
    QCOMPARE(status->text(), reason);
    QCOMPARE(status->toolTip(), reason);
    QVERIFY(Posts(MSG_PLAYBACK_START).isEmpty());
}

// A path that would be too long fails its item before anything is posted, and the same tick goes
// on to the next item.
void tst_DownloadDialog::overlongPathFails()
{
    const int longName = AddDevice(QByteArray(60, 'n'), "10.0.0.9", 3, true);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    // With 150 letters of folder name there is still room for the clip's short name, made from an
    // address, but not for a file name holding sixty letters of device name.
    CGlobalContext::GetInstance()->m_strRemoteRecordPath = Folder() + QLatin1Char('/') + QString(150, QLatin1Char('d'));
    m_dialog->AddDownload(FileItem(longName, 0, At("07:00:00")));
    m_dialog->AddDownload(ClipItem(dev, 0, At("07:00:00"), At("07:01:00")));
    m_dialog->StartDownload();
    QTableWidget* table = m_dialog->ExportingTable();
    QCOMPARE(m_dialog->Item(RowId(table, 0))->nState, int(DOWNLOAD_FAILED));
    QVERIFY(table->item(0, CDownloadDialog::STATUS_COLUMN));
    QVERIFY(table->item(0, CDownloadDialog::STATUS_COLUMN)->data(Qt::DecorationRole).isValid());
    // A failed row shows its pause button checked; unchecking it is how the operator queues the
    // row again, as failureAndRequeue does.
    QVERIFY(RowButton(table, 0, "btnPause")->isChecked());
    // The shorter one behind it starts in its place; no path was cut.
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 1);
    QVERIFY(Posts(MSG_PLAYBACK_START).first().path.contains(QStringLiteral("-070100.avi")));
    QCOMPARE(m_dialog->CurrentRow(), 1);
}

// Progress comes in tenths of a percent: 453 is 45.3%. The bar shows one decimal throughout, while
// the tip drops a decimal of zero, so 1000 reads "100.0%" on the bar and "100%" in the tip. A
// value of 1000 does not finish the download; that takes PLAYBACK_PROGRESS_DONE.
void tst_DownloadDialog::progressText_data()
{
    QTest::addColumn<int>("pose");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tip");
    QTest::newRow("0") << 0 << "0.0%" << "0%";
    QTest::newRow("453") << 453 << "45.3%" << "45.3%";
    QTest::newRow("1000") << 1000 << "100.0%" << "100%";
}

void tst_DownloadDialog::progressText()
{
    QFETCH(int, pose);
    QFETCH(QString, text);
    QFETCH(QString, tip);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    // The third argument is the total size. It replaces the 4 that FileItem's 4096 bytes gave the
    // size column.
    m_dialog->SetDownloadPose(ulong(LastSerial()), pose, 2048);
    QTableWidget* table = m_dialog->ExportingTable();
    auto* bar = table->cellWidget(0, CDownloadDialog::STATUS_COLUMN)->findChild<QProgressBar*>();
    QCOMPARE(bar->value(), pose);
    QCOMPARE(bar->text(), text);
    QCOMPARE(bar->toolTip(), tip);
    // The total comes in bytes; the column counts kilobytes.
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("2"));
}

// Sizes are rounded up to whole kilobytes, so one byte shows as 1. The last row is 1021 full
// kilobytes and 386 bytes over, hence 1022; zero stays zero.
void tst_DownloadDialog::sizeInKilobytes_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << 0 << "0";
    QTest::newRow("a started kilobyte") << 1 << "1";
    QTest::newRow("one kilobyte") << 1024 << "1";
    QTest::newRow("a recording") << 1045890 << "1022";
}

void tst_DownloadDialog::sizeInKilobytes()
{
    QFETCH(int, bytes);
    QFETCH(QString, shown);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    Download_Info_t* item = FileItem(dev, 0, At("07:00:00"));
    // Changed before the hand-over, because the size of a row that has not started comes from its
    // record.
    item->records.front().nFileSize = bytes;
    m_dialog->AddDownload(item);
    QCOMPARE(m_dialog->ExportingTable()->item(0, 3)->text(), shown);
}

// Finishing moves the row to the other table under the same id and label, posts a stop, shows a
// hint with the path and leaves the scheduler free.
void tst_DownloadDialog::completionMovesTheRow()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    const Post start = Posts(MSG_PLAYBACK_START).first();
    // Taken now, since the row is no longer in this table once the done report is in.
    const int id = RowId(m_dialog->ExportingTable(), 0);
    const QString label = m_dialog->ExportingTable()->item(0, 0)->text();
    m_dialog->SetDownloadPose(ulong(start.serial), 600, 0);
    m_dialog->SetDownloadPose(ulong(start.serial), PLAYBACK_PROGRESS_DONE, 0);

    QCOMPARE(m_dialog->ExportingTable()->rowCount(), 0);
    QTableWidget* done = m_dialog->ExportedTable();
    QCOMPARE(done->rowCount(), 1);
    QCOMPARE(done->item(0, 0)->text(), label);
    QCOMPARE(RowId(done, 0), id);
    QCOMPARE(done->item(0, CDownloadDialog::STATUS_COLUMN)->text(), TranslateKey("PlayBack.Completed"));
    QVERIFY(RowButton(done, 0, "btnPlay") && RowButton(done, 0, "btnOpen") && RowButton(done, 0, "btnDelete"));
    QCOMPARE(m_dialog->Item(id)->nState, int(DOWNLOAD_COMPLETED));
    // A download that finished by itself is closed with a stop as well, carrying the serial and
    // mode of its start.
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 1);
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).first().serial, start.serial);
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).first().mode, int(PLAYBACK_MODE_DOWNLOAD_FILE));
    // The hint offers the path as the text of one of its buttons, so the buttons are searched for
    // it.
    const QList<CHintDialog*> hints = m_dialog->findChildren<CHintDialog*>();
    QCOMPARE(hints.size(), 1);
    QStringList texts;
    for (const QPushButton* button : hints.first()->findChildren<QPushButton*>())
        texts << button->text();
    QVERIFY(texts.contains(start.path));
    QVERIFY(!m_dialog->IsBusy());
    // -1 means that no row is running.
    QCOMPARE(m_dialog->CurrentRow(), -1);
}

// serial + 1 belongs to no request. Progress, completion and failure reported under it must all
// leave the running item alone, or a late report of an ended request could finish the wrong file.
void tst_DownloadDialog::staleSerialChangesNothing()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    const int serial = LastSerial();
    m_dialog->SetDownloadPose(ulong(serial + 1), 500, 0);
    m_dialog->SetDownloadPose(ulong(serial + 1), PLAYBACK_PROGRESS_DONE, 0);
    m_dialog->SetDownloadStatus(ulong(serial + 1), 4, QString());
    auto* bar = m_dialog->ExportingTable()->cellWidget(0, CDownloadDialog::STATUS_COLUMN)->findChild<QProgressBar*>();
    QCOMPARE(bar->value(), 0);
    QCOMPARE(m_dialog->ExportingTable()->rowCount(), 1);
    QVERIFY(m_dialog->IsBusy());
    QCOMPARE(m_dialog->Item(RowId(m_dialog->ExportingTable(), 0))->nState, int(DOWNLOAD_RUNNING));
}

// The running item moves up from row 1 to row 0 when the row above goes. Its progress must follow
// it there, which a remembered row number would get wrong.
void tst_DownloadDialog::deletingTheRowAboveKeepsProgress()
{
    const int offline = AddDevice("Off", "10.0.0.2", 3, false);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(offline, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    QTableWidget* table = m_dialog->ExportingTable();
    QCOMPARE(m_dialog->CurrentRow(), 1);
    // The waiting row goes without a question, so no answer is prepared here; a modal box would
    // leave the click hanging.
    RowButton(table, 0, "btnDelete")->click();
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(m_dialog->CurrentRow(), 0);
    m_dialog->SetDownloadPose(ulong(LastSerial()), 300, 0);
    QCOMPARE(table->cellWidget(0, CDownloadDialog::STATUS_COLUMN)->findChild<QProgressBar*>()->value(), 300);
}

// A failed item stays failed until the operator acts; then it waits its turn like any other and
// starts under a new serial.
void tst_DownloadDialog::failureAndRequeue()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 1, At("07:00:00")));
    QTableWidget* table = m_dialog->ExportingTable();
    m_dialog->StartDownload();
    const int failed = LastSerial();
    m_dialog->SetDownloadStatus(ulong(failed), 4, QStringLiteral("error"));
    QVERIFY(table->item(0, CDownloadDialog::STATUS_COLUMN)->data(Qt::DecorationRole).isValid());
    QVERIFY(RowButton(table, 0, "btnPause")->isChecked());
    QCOMPARE(m_dialog->Item(RowId(table, 0))->nState, int(DOWNLOAD_FAILED));

    // The tick after the failure takes the second row and leaves the failed one where it is.
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 2);
    QCOMPARE(m_dialog->CurrentRow(), 1);

    // Unchecking the failed row's pause button queues it again behind the running one.
    RowButton(table, 0, "btnPause")->click();
    QVERIFY(!RowButton(table, 0, "btnPause")->isChecked());
    QCOMPARE(m_dialog->Item(RowId(table, 0))->nState, int(DOWNLOAD_WAITING));
    // The requeued row is waiting, but the second item still runs, so this tick posts nothing.
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 2);
    m_dialog->SetDownloadPose(ulong(LastSerial()), PLAYBACK_PROGRESS_DONE, 0);
    m_dialog->StartDownload();
    // The third start in all, and the second for row 0.
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 3);
    QVERIFY(LastSerial() != failed);
    QCOMPARE(m_dialog->CurrentRow(), 0);
    m_dialog->SetDownloadPose(ulong(LastSerial()), 1, 0);
    QVERIFY(!table->item(0, CDownloadDialog::STATUS_COLUMN));
}

// Status 4 is a failure and shows an icon with the words; status 0 puts the item back to waiting
// and shows words without an icon.
void tst_DownloadDialog::notesAreShownInWords_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("icon");
    QTest::addColumn<bool>("playing"); // a playback of the channel holds it
    // Qt Test runs the data function before init, so the expected texts are looked up without the
    // fixture of the row.
    const QString offline = TranslateKey(QStringLiteral("PlayBack.The device went offline"));
    // A reason that comes with the report is shown as it is; the next row leaves it empty and gets
    // a general text instead.
    QTest::newRow("failure") << 4 << offline << offline << true << false;
    QTest::newRow("failure without a reason")
        << 4 << QString() << TranslateKey(QStringLiteral("toolFuction.Playback or download error!")) << true << false;
    QTest::newRow("waiting for a playback")
        << 0 << QString() << TranslateKey(QStringLiteral("Playback.It is playing and cannot be downloaded")) << false
        << true;
    const QString refused = TranslateKey(QStringLiteral("PlayBack.Refused by the device, retrying"));
    // The words of a refusal also arrive as the reason; with no playback on the channel they are
    // shown unchanged.
    QTest::newRow("refused by the device") << 0 << refused << refused << false << false;
}

void tst_DownloadDialog::notesAreShownInWords()
{
    QFETCH(int, status);
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    QFETCH(bool, icon);
    QFETCH(bool, playing);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    // The skin's error picture and sheet, as the client shows them; the light skin's cells are
    // darker than its table.
    const QString skin = RunTree::DistFolder() + QStringLiteral("/ResourcesWhite");
    CGlobalContext::GetInstance()->m_strSkinPath = skin;
    qApp->setStyleSheet(ReadSkinStyleSheet(skin + QStringLiteral("/Qss/mystylesheet.qss"), skin));
    // Without a sheet the comparison of colours further down would pass on plain cells and prove
    // nothing about the skin.
    QVERIFY(!qApp->styleSheet().isEmpty());
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    // The size the playback page gives the list: the words fit their cell.
    m_dialog->resize(750, 500);
    m_dialog->show();
    // Visibility, cell geometry and the grabbed picture mean something only once the window is
    // laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    m_dialog->StartDownload();
    QTableWidget* table = m_dialog->ExportingTable();
    // The area of the whole cell, taken through the model index because the column may have no
    // table item. The cell's widget is later measured against it.
    const QRect cellRect = table->visualRect(table->model()->index(0, CDownloadDialog::STATUS_COLUMN));
    if (playing) {
        // The playback begins after the start, so that the report with status 0 and no reason
        // finds the channel held.
        CPlayWndInfo* wnd = CGlobalContext::GetInstance()->GetPlaybackWndInfo(0);
        wnd->m_nPlayState = PLAY_REMOTE;
        wnd->m_nDevId = dev;
        wnd->m_nChannel = 0;
    }
    m_dialog->SetDownloadStatus(ulong(LastSerial()), status, reason);

    // The cell lies over its item's text: the note is in the cell, in place of the bar.
    QWidget* cell = table->cellWidget(0, CDownloadDialog::STATUS_COLUMN);
    // The label and the bar share the cell's widget and take turns: one is hidden while the other
    // is shown.
    const auto* note = cell->findChild<QLabel*>(QStringLiteral("labStatus"));
    QVERIFY(note);
    QVERIFY(note->isVisibleTo(m_dialog.get()));
    QCOMPARE(note->text(), shown);
    QVERIFY(!cell->findChild<QProgressBar*>()->isVisibleTo(m_dialog.get()));
    // The words are in the table item as well as in the label that covers it.
    QCOMPARE(table->item(0, CDownloadDialog::STATUS_COLUMN)->text(), shown);
    QCOMPARE(table->item(0, CDownloadDialog::STATUS_COLUMN)->data(Qt::DecorationRole).isValid(), icon);
    // The error picture stays in view beside the words, on the same ground.
    QCOMPARE(cell->geometry().left() > cellRect.left(), icon);
    const QImage shot = table->viewport()->grab().toImage();
    // One point lies near the left edge, where the strip for the icon is when there is one, the
    // other near the right end of the widget. Equal colours mean that the widget and the strip
    // beside it have one background. The two pixels of distance keep clear of the borders.
    QCOMPARE(shot.pixelColor(cellRect.left() + 2, cellRect.top() + 2),
             shot.pixelColor(cell->geometry().right() - 2, cellRect.top() + 2));

    // Progress of its next start brings the bar back.
    if (playing)
        CGlobalContext::GetInstance()->GetPlaybackWndInfo(0)->m_nPlayState = PLAY_IDLE;
    else if (status == 4)
        RowButton(table, 0, "btnPause")->click();
    // By now each case can start again: the held one because the window is idle, the failed one
    // because its pause button was unchecked, the refused one without any help.
    m_dialog->StartDownload();
    m_dialog->SetDownloadPose(ulong(LastSerial()), 1, 0);
    QVERIFY(!note->isVisibleTo(m_dialog.get()));
    QVERIFY(cell->findChild<QProgressBar*>()->isVisibleTo(m_dialog.get()));
    QVERIFY(!table->item(0, CDownloadDialog::STATUS_COLUMN));
    // With the icon gone the widget fills the cell from its left edge again.
    QCOMPARE(cell->geometry().left(), cellRect.left());
}

// The module may write another file than the one it was asked for, here .h265 in place of .h264.
// The path it reports under the running serial replaces the item's own, so the finished row points
// at the real file.
void tst_DownloadDialog::finishedFileIsWhereTheModuleSays()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    // Format 0 asks for a raw stream, which gives the .h264 name checked below.
    CGlobalContext::GetInstance()->m_nRecordType = 0;
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    const int serial = LastSerial();
    const QString asked = Posts(MSG_PLAYBACK_START).last().path;
    QVERIFY(asked.endsWith(QStringLiteral(".h264")));
    QString h265 = asked;
    h265.replace(QStringLiteral(".h264"), QStringLiteral(".h265"));
    // Reports of another request change nothing.
    m_dialog->SetDownloadFile(ulong(serial + 1), QStringLiteral("/elsewhere.h265"));
    // Reported while the request still runs; the completion that follows ends the serial.
    m_dialog->SetDownloadFile(ulong(serial), h265);
    m_dialog->SetDownloadPose(ulong(serial), PLAYBACK_PROGRESS_DONE, 0);
    QCOMPARE(m_dialog->Item(RowId(m_dialog->ExportedTable(), 0))->strFilePath, h265);
}

// Status 1 leaves the item running, status 0 returns it to waiting, and the next tick tries again
// under a new serial.
void tst_DownloadDialog::retryStatusReturnsToWaiting()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    const int refused = LastSerial();
    m_dialog->SetDownloadStatus(ulong(refused), 1, QString());
    QVERIFY(m_dialog->IsBusy());
    m_dialog->SetDownloadStatus(ulong(refused), 0, QString());
    QVERIFY(!m_dialog->IsBusy());
    QCOMPARE(m_dialog->Item(RowId(m_dialog->ExportingTable(), 0))->nState, int(DOWNLOAD_WAITING));
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 2);
    QVERIFY(LastSerial() != refused);
}

// The device refuses every try: the row says so in words, the log once, and the list goes on
// trying until the device allows the download.
void tst_DownloadDialog::refusedDownloadSaysWhyAndLogsOnce()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 1, At("07:00:00")));
    QTableWidget* table = m_dialog->ExportingTable();
    // The cell's widget and its children stay the same through all the tries, so the pointers
    // taken here hold to the end of the test.
    QWidget* cell = table->cellWidget(0, CDownloadDialog::STATUS_COLUMN);
    const auto* note = cell->findChild<QLabel*>(QStringLiteral("labStatus"));
    const auto* bar = cell->findChild<QProgressBar*>();
    const QString refused = TranslateKey(QStringLiteral("PlayBack.Refused by the device, retrying"));
    // The log counts channels from 1, so the item's channel 1 appears as 2. The translated reason
    // is escaped because its punctuation would otherwise act as part of the pattern.
    const QRegularExpression logged(QStringLiteral("^The download of Gate channel 2 waits: ") +
                                    QRegularExpression::escape(refused) + QLatin1Char('$'));
    // Once as the refusals start, once more after the operator paused and resumed the row.
    QTest::ignoreMessage(QtWarningMsg, logged);
    // Each ignoreMessage call accounts for one message and fails the test if that message never
    // comes. Two calls and the failOnWarning below fix the number at exactly two: a third match
    // would fail the test.
    QTest::ignoreMessage(QtWarningMsg, logged);
    QTest::failOnWarning(logged);

    // Each refusal leads to one new start at the next tick. Of the three refusals the first writes
    // the log line, and the others just keep the note.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        m_dialog->StartDownload();
        QCOMPARE(Posts(MSG_PLAYBACK_START).size(), attempt);
        m_dialog->SetDownloadStatus(ulong(LastSerial()), 0, refused);
        QVERIFY(!m_dialog->IsBusy());
        QCOMPARE(note->text(), refused);
        QCOMPARE(note->toolTip(), refused);
        QVERIFY(!note->isHidden());
        QVERIFY(bar->isHidden());
    }

    // Paused, it is not tried again and says nothing of a retry.
    QPushButton* pause = RowButton(table, 0, "btnPause");
    pause->click();
    // Pausing clears the note, since it promises a retry that a paused row will not get.
    QVERIFY(note->isHidden());
    QVERIFY(!bar->isHidden());
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 3);
    // The second click resumes the row. It also lets the log speak again: the next refusal writes
    // the second of the two expected lines.
    pause->click();
    m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 4);
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 0, refused);
    QCOMPARE(note->text(), refused);
    m_dialog->StartDownload();
    // Refused once more after the resume, and silent in the log; a line here would be the third.
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 0, refused);

    // Allowed at last: the bar is back, and the download completes.
    m_dialog->StartDownload();
    // Status 1 means the device accepted. The text that comes with it is not put in the note; the
    // bar returns even before any progress is reported.
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 1, TranslateKey(QStringLiteral("Playback.Down Loading")));
    QVERIFY(note->isHidden());
    QVERIFY(!bar->isHidden());
    QVERIFY(!table->item(0, CDownloadDialog::STATUS_COLUMN));
    m_dialog->SetDownloadPose(ulong(LastSerial()), PLAYBACK_PROGRESS_DONE, 0);
    QCOMPARE(m_dialog->ExportedTable()->rowCount(), 1);
}

// A logged-out device gets a note and a single log line however many ticks pass over it, and is
// never asked to start.
void tst_DownloadDialog::offlineDeviceSaysWhyAndLogsOnce()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, false);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    const auto* note = m_dialog->ExportingTable()
                           ->cellWidget(0, CDownloadDialog::STATUS_COLUMN)
                           ->findChild<QLabel*>(QStringLiteral("labStatus"));
    // The reason is left out of the pattern on purpose: a line with any reason for this channel
    // counts, so a second one after the change of reason would fail the test.
    const QRegularExpression logged(QStringLiteral("^The download of Gate channel 1 waits: "));
    QTest::ignoreMessage(QtWarningMsg, logged);
    QTest::failOnWarning(logged);
    for (int tick = 0; tick < 3; ++tick)
        m_dialog->StartDownload();
    QCOMPARE(Posts(MSG_PLAYBACK_START).size(), 0);
    QCOMPARE(note->text(), TranslateKey(QStringLiteral("PlayBack.Device offline, retrying")));
    QVERIFY(!note->isHidden());

    // Back online but still refusing: the row says the new reason, the log nothing more.
    DeviceRef(CDataCenter::GetInstance()->GetDevice(dev))->LoginHandle = kLogin;
    m_dialog->StartDownload();
    const QString busy = TranslateKey(QStringLiteral("PlayBack.Channel busy, retrying"));
    // The reason changes from offline to busy. The note follows at once, but the item has already
    // been logged as waiting, so the log stays quiet.
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 0, busy);
    QCOMPARE(note->text(), busy);
    m_dialog->StartDownload();
    m_dialog->SetDownloadPose(ulong(LastSerial()), 5, 0);
    QVERIFY(note->isHidden());
}

void tst_DownloadDialog::deletingARunningRowAsks_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("Cancel") << false;
    QTest::newRow("OK") << true;
}

// Cancel must leave the download untouched; OK must remove the row, free its item and stop the
// request.
void tst_DownloadDialog::deletingARunningRowAsks()
{
    QFETCH(bool, agree);
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(ClipItem(dev, 0, At("07:00:00"), At("07:01:00")));
    m_dialog->StartDownload();
    QTableWidget* table = m_dialog->ExportingTable();
    const int id = RowId(table, 0);
    QStringList asked;
    // Runs while click() below is still waiting inside the modal box; it notes the question and
    // presses the button the data row asks for.
    ModalAnswer<CInformation> answer([&](CInformation* box) {
        asked << box->findChild<QLabel*>(QStringLiteral("labtext"))->text();
        agree ? box->btnOk_click() : box->btnCancel_click();
    });
    RowButton(table, 0, "btnDelete")->click();
    // Comparing the whole list also shows that the question came exactly once.
    QCOMPARE(asked, QStringList{TranslateKey("Playback.This item is loading now,are you sure to stop it?")});
    if (!agree) {
        QCOMPARE(table->rowCount(), 1);
        QVERIFY(m_dialog->IsBusy());
        QVERIFY(m_dialog->Item(id));
        QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 0);
        return;
    }
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(!m_dialog->Item(id));
    QVERIFY(!m_dialog->IsBusy());
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 1);
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).first().serial, Posts(MSG_PLAYBACK_START).first().serial);
    // The stop carries the mode of the item, here that of a clip.
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).first().mode, int(PLAYBACK_MODE_DOWNLOAD_TIME));
    // Late reports of the deleted request are dropped.
    m_dialog->SetDownloadPose(ulong(LastSerial()), PLAYBACK_PROGRESS_DONE, 0);
    // No start followed the deleted one, so LastSerial still gives its serial.
    m_dialog->SetDownloadStatus(ulong(LastSerial()), 4, QString());
    QCOMPARE(m_dialog->ExportedTable()->rowCount(), 0);
}

// The modal box runs an event loop of its own, so the download can finish while the question is
// open. By the time OK is pressed the row has moved, and the deletion must not touch the finished
// item.
void tst_DownloadDialog::downloadEndingDuringTheQuestion()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->StartDownload();
    const int serial = LastSerial();
    QTableWidget* table = m_dialog->ExportingTable();
    ModalAnswer<CInformation> answer([&](CInformation* box) {
        m_dialog->SetDownloadPose(ulong(serial), PLAYBACK_PROGRESS_DONE, 0);
        box->btnOk_click();
    });
    RowButton(table, 0, "btnDelete")->click();
    QCOMPARE(answer.Count(), 1);
    QCOMPARE(table->rowCount(), 0);
    // The finished row and its item are still there although the operator confirmed the deletion.
    QCOMPARE(m_dialog->ExportedTable()->rowCount(), 1);
    QVERIFY(m_dialog->Item(RowId(m_dialog->ExportedTable(), 0)));
    // Only the completion's stop.
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 1);
}

// The device is offline, so nothing ever starts: rows can be deleted without a question, and no
// stop is due at the end.
void tst_DownloadDialog::deletingFreesAnyItem()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, false);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 1, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 2, At("07:00:00")));
    QTableWidget* table = m_dialog->ExportingTable();
    // Read before deleting, because the rows left over are numbered anew.
    const int ids[3] = {RowId(table, 0), RowId(table, 1), RowId(table, 2)};
    table->item(0, 0)->setCheckState(Qt::Checked);
    // Rows 0 and 2 with an unchecked one between them: when row 0 goes first, row 2 becomes row 1,
    // and a deletion going by the old numbers would miss it.
    table->item(2, 0)->setCheckState(Qt::Checked);
    m_dialog->findChild<QPushButton*>(QStringLiteral("btndelete_1"))->click();
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(!m_dialog->Item(ids[0]));
    QVERIFY(m_dialog->Item(ids[1]));
    QVERIFY(!m_dialog->Item(ids[2]));
    RowButton(table, 0, "btnDelete")->click();
    QVERIFY(!m_dialog->Item(ids[1]));
    QCOMPARE(Posts(MSG_PLAYBACK_STOP).size(), 0);
}

// The header's box sums up the rows: unchecked for none, partly checked for some, checked for all.
// In the other direction, its signal sets the rows.
void tst_DownloadDialog::headerFollowsChecks()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, false);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 1, At("07:00:00")));
    QTableWidget* table = m_dialog->ExportingTable();
    auto* header = qobject_cast<CCheckBoxHeaderView*>(table->horizontalHeader());
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));
    table->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::PartiallyChecked));
    table->item(1, 0)->setCheckState(Qt::Checked);
    QCOMPARE(header->CheckState(), int(Qt::Checked));
    // Sent by hand in place of a click on the header's box.
    emit header->sig_HeardCheck(false);
    QCOMPARE(table->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(header->CheckState(), int(Qt::Unchecked));

    // The toolbar pauses and resumes the checked rows.
    m_dialog->ExportingTable()->item(1, 0)->setCheckState(Qt::Checked);
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnPause_1"))->click();
    // Row 0 is unchecked, so the toolbar must pass it by.
    QVERIFY(!RowButton(table, 0, "btnPause")->isChecked());
    QVERIFY(RowButton(table, 1, "btnPause")->isChecked());
    // Row 1 is still checked after the pause, so the start button acts on it without a new
    // selection.
    m_dialog->findChild<QPushButton*>(QStringLiteral("btnStart_1"))->click();
    QVERIFY(!RowButton(table, 1, "btnPause")->isChecked());
}

// Nothing writes files in this test, as the posts are only captured; it creates one of the two
// itself to compare a file that is there with one that is not.
void tst_DownloadDialog::playAndOpenFinishedFiles()
{
    const int dev = AddDevice("Gate", "10.0.0.1", 3, true);
    m_dialog->AddDownload(FileItem(dev, 0, At("07:00:00")));
    m_dialog->AddDownload(FileItem(dev, 1, At("07:00:00")));
    for (int i = 0; i < 2; ++i) {
        m_dialog->StartDownload();
        m_dialog->SetDownloadPose(ulong(LastSerial()), PLAYBACK_PROGRESS_DONE, 0);
    }
    QTableWidget* done = m_dialog->ExportedTable();
    QCOMPARE(done->rowCount(), 2);
    // Finished rows come in the order of completion, so row 0 is the first item; its file is left
    // out on purpose.
    const QString missing = m_dialog->Item(RowId(done, 0))->strFilePath;
    const QString present = m_dialog->Item(RowId(done, 1))->strFilePath;
    QVERIFY(missing.endsWith(QStringLiteral(".avi")));
    QFile file(present);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("recording");
    file.close();

    QSignalSpy opened(m_dialog.get(), &CDownloadDialog::sig_OpenDownFile);
    RowButton(done, 0, "btnPlay")->click();
    RowButton(done, 1, "btnPlay")->click();
    QCOMPARE(opened.size(), 2);
    QString h265 = missing;
    h265.replace(QStringLiteral(".avi"), QStringLiteral(".h265"));
    // The .avi is not on disk, so play turns to the same name with .h265 and keeps that path in
    // the item. The file that exists is opened under its own name.
    QCOMPARE(opened[0][0].toString(), h265);
    QCOMPARE(m_dialog->Item(RowId(done, 0))->strFilePath, h265);
    QCOMPARE(opened[1][0].toString(), present);

    UrlCatcher catcher;
    // Takes over file URLs for the moment, so that the click does not open a file manager on the
    // machine running the tests.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    RowButton(done, 1, "btnOpen")->click();
    // The handler is a local object, so it has to be withdrawn before the function ends.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Open shows the folder that holds the file, not the file itself.
    QCOMPARE(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(Folder())});
}

QTEST_MAIN(tst_DownloadDialog)
}  // namespace tst_downloaddialog

#include "tst_downloaddialog.moc"
