// The device handler: what its requests post, and what replies and notifications change in the
// windows' play state, the store, the recording index and the main window's signals.

#include "CDeviceHandle.h"
#include "CHandleRegistry.h"
#include "CRecordFileStore.h"
#include "ChannelKey.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "NotifyMessages.h"
#include "RecordingMainWindowCalls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

// Differs from the window indexes and result codes in most tests, so a value read from the wrong
// slot tends to show up.
constexpr int kChannel = 3;

// The counterpart of a posted request: type INNER_MSG_NOTIFY, device in nParam[6] and the rest
// zero. Tests rely on those zeros; a real-play result whose nParam[1] is left alone, for instance,
// counts as a success.
Inner_Msg_t Notification(int msgId, int devId)
{
    Inner_Msg_t message{};
    message.nMsgId = msgId;
    message.nMsgType = INNER_MSG_NOTIFY;
    message.nParam[6] = devId;
    return message;
}

// Comparing the list of ids checks the number, the kind and the order of the messages in one step,
// and makes indexing into the messages afterwards valid.
QList<int> IdsOf(const std::vector<Inner_Msg_t>& messages)
{
    QList<int> ids;
    for (const Inner_Msg_t& message : messages)
        ids << message.nMsgId;
    return ids;
}

// True only if the file opened and took all its bytes. The QFile closes on return, so the data is
// flushed before the handler looks at the size.
bool WriteFile(const QString& path, int size_bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(size_bytes, 'x')) == size_bytes;
}

// Noon local time leaves room for an hour on either side within the same day, which Indexed uses
// as its query range. The value still fits the 32-bit time fields it is cast to.
qint64 NoonOfTestDay()
{
    return QDateTime(QDate(2026, 3, 2), QTime(12, 0)).toSecsSinceEpoch();
}

} // namespace

// Tests prepare windows and store directly, drive the handler through its request methods,
// OnResponse or OnNotify, and compare what the recorder collected. Window numbers combine page and
// index as page * 1000 + index, so page 2, index 4 is 2004.
class tst_DeviceHandle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void laterPageWindowWinsForAChannel();
    void reopeningALiveWindowStopsItFirst();
    void loginReplyReopensTheParkedView_data();
    void loginReplyReopensTheParkedView();
    void recordClosedReasons_data();
    void recordClosedReasons();
    void smallRecordingsAreDeleted_data();
    void smallRecordingsAreDeleted();
    void pictureTypesOfTheIndex_data();
    void pictureTypesOfTheIndex();
    void recordToggleChecksTheDisk_data();
    void recordToggleChecksTheDisk();
    void windowNumbersAreRangeChecked();
    void alreadyOpenResetsOnlyADuplicate_data();
    void alreadyOpenResetsOnlyADuplicate();
    void openResultFreesTheChannelForTheNextOpen_data();
    void openResultFreesTheChannelForTheNextOpen();
    void ptzCommandTable_data();
    void ptzCommandTable();
    void resultForAReusedWindowClosesTheNewStream();
    void successfulResultTitlesTheWindow();
    void deletingAShownDeviceLogsOutAfterTheStop_data();
    void deletingAShownDeviceLogsOutAfterTheStop();

private:
    void LogIn(int devId);
    CPlayWndInfo* MakeLive(int page, int index, int devId, int channel);
    QString Records() const { return m_store->Context()->m_strOrgPath + "/records"; }
    QList<Record_File_Info_t> Indexed(bool picture, int recordType);

    std::unique_ptr<HandlerStoreFixture> m_store;
    std::unique_ptr<RecordingMainWindowCalls> m_mainWindow;
    CDeviceHandle* m_handle = nullptr;
    int m_devId = 0;
};

// A failed QVERIFY here makes Qt Test skip the test function for that row. The folder has to exist
// because the recording tests write real files into it.
void tst_DeviceHandle::init()
{
    m_store = std::make_unique<HandlerStoreFixture>();
    m_mainWindow = std::make_unique<RecordingMainWindowCalls>();
    m_handle = CDeviceHandle::GetInstance();
    m_devId = m_store->AddDevice();
    QVERIFY(m_devId > 0);
    QVERIFY(QDir().mkpath(Records()));
}

// The handler is released before the objects it works on. The recording index is a singleton too
// and is dropped for each row, so that the next one does not go on with the same instance.
void tst_DeviceHandle::cleanup()
{
    CDeviceHandle::ReleaseInstance();
    CRecordFileStore::ReleaseInstance();
    m_mainWindow.reset();
    m_store.reset();
}

// Without this OpenRealPlay posts a login instead of an open. Both the login handle and status 2
// are set. GetDevice hands out a counted reference, which has to be given back with Release.
void tst_DeviceHandle::LogIn(int devId)
{
    DEVICEINFO* device = m_store->Store()->GetDevice(devId);
    device->LoginHandle = 7;
    device->Release();
    m_store->Store()->SetDeviceStatus(devId, 2);
}

// Puts a window into the playing state by writing its fields, so nothing is posted and no open is
// pending for the channel. The context owns the returned window; it stays valid until cleanup.
CPlayWndInfo* tst_DeviceHandle::MakeLive(int page, int index, int devId, int channel)
{
    CPlayWndInfo* wnd = m_store->Context()->GetLiveWndInfo(page, index);
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
    wnd->m_nPlayState = 1;
    wnd->m_bOpened = 1;
    wnd->m_nWndKind = 1;
    return wnd;
}

// Asks the index for files of the test channel within an hour of noon. recordType must match what
// the handler stored, so a wrong type shows up as an empty list.
QList<Record_File_Info_t> tst_DeviceHandle::Indexed(bool picture, int recordType)
{
    Query_Condition_t condition;
    condition.bPicture = picture ? 1 : 0;
    condition.lDevID = m_devId;
    condition.nChannel = kChannel;
    condition.tBegin = static_cast<int32_t>(NoonOfTestDay() - 3600);
    condition.tEnd = static_cast<int32_t>(NoonOfTestDay() + 3600);
    condition.nRecordType = recordType;
    condition.nMaxCount = 8;
    condition.nSource = 1;
    // The buffer must hold at least nMaxCount entries, as QueryFiles writes through a bare
    // pointer. Change the two eights together.
    std::vector<Record_File_Info_t> files(8);
    const int count = CRecordFileStore::GetInstance()->QueryFiles(condition, files.data());
    // A negative count would put the end before the beginning, so it is treated as an empty
    // result.
    return QList<Record_File_Info_t>(files.begin(), files.begin() + qMax(count, 0));
}

// Two live windows show the same channel, on pages 0 and 2. The recording state goes to one window
// only, the one on the later page.
void tst_DeviceHandle::laterPageWindowWinsForAChannel()
{
    const CPlayWndInfo* first = MakeLive(0, 3, m_devId, kChannel);
    const CPlayWndInfo* second = MakeLive(2, 4, m_devId, kChannel);
    // Despite its name the message reports any closed recording; nParam[1] gives the reason, and
    // recordClosedReasons goes through the values.
    Inner_Msg_t closed = Notification(MSG_NOTIFY_DISK_FULL, m_devId);
    closed.nParam[0] = kChannel;
    closed.nParam[1] = 1; // the file was closed, recording goes on
    m_handle->OnNotify(closed);

    const auto buttons = m_mainWindow->Calls("SetWndBtnState");
    QCOMPARE(buttons.size(), size_t(1));
    // 2004 is page 2, index 4, the second window. The first must get neither a button update nor
    // the recording flag.
    QCOMPARE(buttons[0].numbers, (QList<qint64>{2004, 1, 1}));
    QCOMPARE(int(second->m_bRecording), 1);
    QCOMPARE(int(first->m_bRecording), 0);
}

void tst_DeviceHandle::reopeningALiveWindowStopsItFirst()
{
    // Logged in, so that the opens are posted at once and not parked behind a login.
    LogIn(m_devId);
    QWidget cell;
    // Gives page 1, index 5, which is window 1005, a widget and 99 as its native handle. Both must
    // come back in the open request.
    m_store->Context()->SetLiveWnd(&cell, 99, 5, 1);
    m_handle->OpenRealPlay(m_devId, 1, 2, 1005, 1);
    m_handle->OpenRealPlay(m_devId, 2, 2, 1005, 1);

    const auto posted = m_mainWindow->Posted();
    // The second call finds the window playing and stops it before opening again. The stop has to
    // name the old channel 1, the last open the new channel 2.
    QCOMPARE(IdsOf(posted), (QList<int>{MSG_REALPLAY_OPEN, MSG_REALPLAY_STOP, MSG_REALPLAY_OPEN}));
    QCOMPARE(posted[1].nParam[1], 1005);
    QCOMPARE(posted[1].nParam[0], 1);
    // The widget travels as a registry key, the native handle as it is.
    QCOMPARE(CHandleRegistry::Resolve<QWidget>(posted[2].nParam[4]), &cell);
    QCOMPARE(posted[2].nParam[5], 99);
    QCOMPARE(posted[2].nParam[0], 2);
    // The live page waits for the first result before a second open of the same channel.
    CHANNELSTATEINFO state;
    QVERIFY(m_store->Store()->GetChannelState(MakeChannelKey(m_devId, 2), &state));
    QCOMPARE(state.nOpenResult, 0);
}

void tst_DeviceHandle::loginReplyReopensTheParkedView_data()
{
    QTest::addColumn<int>("wndNo");
    QTest::addColumn<int>("wndKind");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("reopened");
    // The reply counts as a success for result 0 and result 1 alike; -1 drops the parked open.
    // Live windows, tour windows and alarm windows follow the same rule.
    QTest::newRow("live page, success") << 2010 << 1 << 0 << true;
    QTest::newRow("live page, result 1") << 2010 << 1 << 1 << true;
    QTest::newRow("live page, failure") << 2010 << 1 << -1 << false;
    QTest::newRow("tour window, result 1") << 11 << 3 << 1 << true;
    QTest::newRow("alarm window, sent as parked") << 4 << 2 << 0 << true;
    QTest::newRow("alarm window, failure") << 4 << 2 << -1 << false;
}

void tst_DeviceHandle::loginReplyReopensTheParkedView()
{
    QFETCH(int, wndNo);
    QFETCH(int, wndKind);
    QFETCH(int, result);
    QFETCH(bool, reopened);
    // The device is not logged in, so the open is kept back under a key and a login is posted in
    // its place. The key travels in nOrigKey, by which the reply finds the parked open again; it
    // must not be 0.
    m_handle->OpenRealPlay(m_devId, kChannel, 1, wndNo, wndKind);
    const auto login = m_mainWindow->Posted();
    QCOMPARE(IdsOf(login), QList<int>{MSG_LOGIN_DEVICE});
    QCOMPARE(login[0].nParam[0], wndKind == 3 ? 1 : 0);
    QVERIFY(login[0].nOrigKey != 0);

    // The store shows the login before the reply is handled, so the reopened view can go out.
    // Clear then removes the login request, leaving only what the reply causes.
    if (result == 0 || result == 1)
        LogIn(m_devId);
    m_mainWindow->Clear();
    m_handle->OnResponse(login[0], ReplyTo(login[0], result));

    const auto posted = m_mainWindow->Posted();
    QCOMPARE(IdsOf(posted), reopened ? QList<int>{MSG_REALPLAY_OPEN} : QList<int>{});
    if (reopened) {
        QCOMPARE(posted[0].nParam[8], wndNo);
        QCOMPARE(posted[0].nParam[0], kChannel);
    }
    // The parked open is gone either way.
    Inner_Msg_t parked{};
    // TakeWaitingMsg returns -1 when nothing waits under the key. A failed login must discard the
    // open as well, or it would stay parked.
    QCOMPARE(m_handle->TakeWaitingMsg(login[0].nOrigKey, parked), -1);
    QCOMPARE(m_mainWindow->Calls("InsertOperateLog").size(), size_t(1));
}

void tst_DeviceHandle::recordClosedReasons_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<bool>("windowRecording");
    QTest::addColumn<bool>("diskFullTip");
    QTest::addColumn<QList<int>>("iconStates");
    // The icon goes to 2 when recording ends and to 3 when it continues in the next file.
    QTest::newRow("0 stopped") << 0 << false << false << false << QList<int>{2};
    QTest::newRow("1 next file") << 1 << true << true << false << QList<int>{3};
    QTest::newRow("2 disk full") << 2 << false << false << true << QList<int>{2};
    // The window's flag stays so that its recording starts again after the reconnection.
    QTest::newRow("3 device lost") << 3 << false << true << false << QList<int>{};
}

void tst_DeviceHandle::recordClosedReasons()
{
    QFETCH(int, reason);
    QFETCH(bool, recording);
    QFETCH(bool, windowRecording);
    QFETCH(bool, diskFullTip);
    QFETCH(QList<int>, iconStates);
    const QString key = MakeChannelKey(m_devId, kChannel);
    // Store and window both start out as recording, so a false in the table proves that the
    // handler cleared the flag and a true that it left it set.
    m_store->Store()->SetChannelRecording(key, true);
    CPlayWndInfo* wnd = MakeLive(1, 2, m_devId, kChannel);
    wnd->m_bRecording = 1;

    Inner_Msg_t closed = Notification(MSG_NOTIFY_DISK_FULL, m_devId);
    closed.nParam[0] = kChannel;
    closed.nParam[1] = reason;
    m_handle->OnNotify(closed);

    QCOMPARE(m_store->Store()->IsChannelRecording(key), recording);
    QCOMPARE(bool(wnd->m_bRecording), windowRecording);
    QCOMPARE(m_mainWindow->Calls("ShowTipMessage").size(), size_t(diskFullTip ? 1 : 0));
    QList<int> states;
    for (const auto& image : m_mainWindow->Images())
        states << image.state;
    QCOMPARE(states, iconStates);
}

void tst_DeviceHandle::smallRecordingsAreDeleted_data()
{
    QTest::addColumn<int>("size_bytes");
    QTest::addColumn<bool>("kept");
    // The limit lies between these rows: 1024 bytes or less is deleted and not indexed, one byte
    // more is kept.
    QTest::newRow("1024 bytes") << 1024 << false;
    QTest::newRow("1025 bytes") << 1025 << true;
}

// The notification gives the file name in szText1 and its folder in szText2; the handler joins
// them to the path that is deleted or indexed. nParam[1] stays 0, a plain stop.
void tst_DeviceHandle::smallRecordingsAreDeleted()
{
    QFETCH(int, size_bytes);
    QFETCH(bool, kept);
    const QString path = Records() + "/rec.mp4";
    QVERIFY(WriteFile(path, size_bytes));
    Inner_Msg_t closed = Notification(MSG_NOTIFY_DISK_FULL, m_devId);
    closed.nParam[0] = kChannel;
    // Begin and end are a minute apart and inside the range that Indexed queries.
    closed.nParam[7] = static_cast<int32_t>(NoonOfTestDay() - 60);
    closed.nParam[8] = static_cast<int32_t>(NoonOfTestDay());
    CopyFixedText(closed.szText1, "rec.mp4");
    CopyFixedText(closed.szText2, Records().toUtf8());
    m_handle->OnNotify(closed);

    QCOMPARE(QFile::exists(path), kept);
    const QList<Record_File_Info_t> files = Indexed(false, 4);
    QCOMPARE(files.size(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(QString::fromUtf8(FixedText(files[0].szFileName)), path);
        // The index counts in units of 1024 bytes and drops the remainder: 1025 bytes are stored
        // as 1.
        QCOMPARE(files[0].nFileSize, 1);
        QCOMPARE(int(files[0].nRecordType), 4);
    }
}

void tst_DeviceHandle::pictureTypesOfTheIndex_data()
{
    QTest::addColumn<int>("pictureType");
    QTest::addColumn<int>("recordType");
    // 16 and 17 are both stored as type 11, while 14 keeps its number.
    QTest::newRow("17") << 17 << 11;
    QTest::newRow("16") << 16 << 11;
    QTest::newRow("14") << 14 << 14;
}

void tst_DeviceHandle::pictureTypesOfTheIndex()
{
    QFETCH(int, pictureType);
    QFETCH(int, recordType);
    const QString path = Records() + "/snap.jpg";
    QVERIFY(WriteFile(path, 4096));
    Inner_Msg_t picture = Notification(MSG_NOTIFY_RECORD_FILE, m_devId);
    picture.nParam[0] = kChannel;
    picture.nParam[1] = pictureType;
    picture.nParam[7] = static_cast<int32_t>(NoonOfTestDay());
    // Pictures come with the full path in szText1, unlike recordings, whose folder is sent
    // separately.
    CopyFixedText(picture.szText1, path.toUtf8());
    m_handle->OnNotify(picture);

    const QList<Record_File_Info_t> files = Indexed(true, recordType);
    QCOMPARE(files.size(), 1);
    QCOMPARE(int(files[0].nRecordType), recordType);
    QCOMPARE(int(files[0].bPicture), 1);
    // 4096 bytes are 4 units of 1024.
    QCOMPARE(files[0].nFileSize, 4);
    // A picture is a single moment, so the one time in nParam[7] serves as both begin and end.
    QCOMPARE(files[0].tBegin, files[0].tEnd);
}

void tst_DeviceHandle::recordToggleChecksTheDisk_data()
{
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<QList<int>>("checks"); // the free-space answers in turn
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("started");
    QTest::newRow("room") << true << QList<int>{0} << false << 0 << true;
    // The free-space answer would allow recording, so -1 can only come from the missing folder.
    // Disk problems give -2.
    QTest::newRow("no folder") << false << QList<int>{0} << false << -1 << false;
    QTest::newRow("unreadable drive") << true << QList<int>{-1} << false << -2 << false;
    // Nothing is recorded, so the caller must hear of it.
    QTest::newRow("full, no overwrite") << true << QList<int>{-2} << false << -2 << false;
    // Two answers are needed: the first check reports a full disk, old files are recycled because
    // overwriting is allowed, and the second check finds room. Without overwrite there is no
    // second check.
    QTest::newRow("full, room after recycling") << true << QList<int>{-2, 0} << true << 0 << true;
    QTest::newRow("full after recycling") << true << QList<int>{-2, -2} << true << -2 << false;
}

void tst_DeviceHandle::recordToggleChecksTheDisk()
{
    QFETCH(bool, folderSet);
    QFETCH(QList<int>, checks);
    QFETCH(bool, overwrite);
    QFETCH(int, result);
    QFETCH(bool, started);
    CGlobalContext* context = m_store->Context();
    context->m_strHandleRecordPath = folderSet ? Records() : QString();
    context->m_bIsCover = overwrite;
    context->m_nRecordType = 1;
    // Hands out the prepared answers one by one. A check with a limit other than 1 MB, or one more
    // check than the row lists, gets -1 and so makes the row fail. The lambda refers to the local
    // list, so it may only be called while this function runs.
    m_handle->SetFreeSpaceCheck([&checks](const QString&, int limit_mb) {
        return limit_mb == 1 && !checks.isEmpty() ? checks.takeFirst() : -1;
    });
    MakeLive(2, 5, m_devId, kChannel);

    QCOMPARE(m_handle->ToggleLocalRecord(2005), result);
    const auto posted = m_mainWindow->Posted();
    QCOMPARE(IdsOf(posted), started ? QList<int>{MSG_REALPLAY_START_RECORD} : QList<int>{});
    if (started) {
        // The start request carries the window number as its key; 2005 is page 2, index 5.
        QCOMPARE(posted[0].nOrigKey, 2005);
        QCOMPARE(posted[0].nParam[1], 1);
        QCOMPARE(posted[0].nParam[0], kChannel);
    }
}

// Numbers past the pages or cells must be dropped before they are used to look up a window. The
// device is logged in, so an accepted number would be seen as a posted message.
void tst_DeviceHandle::windowNumbersAreRangeChecked()
{
    LogIn(m_devId);
    // 4000 would be page 4 and 1075 would be index 75 on page 1. The next two calls try a number
    // beyond the alarm windows and a window kind that does not exist.
    m_handle->OpenRealPlay(m_devId, 0, 1, 4000, 1);
    m_handle->OpenRealPlay(m_devId, 0, 1, 1075, 1);
    m_handle->OpenRealPlay(m_devId, 0, 1, 75, 2);
    m_handle->OpenRealPlay(m_devId, 0, 1, 2, 5);
    m_handle->CloseWindow(-1, 1);
    // Returns 0 although nothing was started: 0 means there is no error to show, not that a
    // recording runs.
    QCOMPARE(m_handle->ToggleLocalRecord(9999), 0);
    QCOMPARE(m_mainWindow->Posted().size(), size_t(0));

    // Results are checked in the same way. This one reports success for window 9999 and must not
    // set a title.
    Inner_Msg_t result = Notification(MSG_NOTIFY_REALPLAY_RESULT, m_devId);
    result.nParam[3] = 9999;
    result.nParam[7] = 1;
    m_handle->OnNotify(result);
    QCOMPARE(m_mainWindow->Calls("SetWndTitle").size(), size_t(0));
}

void tst_DeviceHandle::alreadyOpenResetsOnlyADuplicate_data()
{
    QTest::addColumn<int>("wndKind");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<bool>("reset");
    // A live window is reset only if another window already shows the channel. If it is the only
    // one, the stream is its own and it stays open. The configuration preview is reset even
    // without a second window.
    QTest::newRow("live, shown elsewhere") << 1 << true << false << true;
    QTest::newRow("live, shown only here") << 1 << false << false << false;
    QTest::newRow("configuration preview") << 4 << false << false << true;
    // A window waiting for its device whose channel streams already waits no longer.
    QTest::newRow("live waiting, shown elsewhere") << 1 << true << true << true;
    QTest::newRow("live waiting, shown only here") << 1 << false << true << false;
}

void tst_DeviceHandle::alreadyOpenResetsOnlyADuplicate()
{
    QFETCH(int, wndKind);
    QFETCH(bool, duplicate);
    QFETCH(bool, waiting);
    QFETCH(bool, reset);
    // The configuration preview is a single window of the context, outside the live pages, and its
    // results use window number 0.
    CPlayWndInfo* wnd = wndKind == 4 ? m_store->Context()->GetConfigWndInfo() : MakeLive(1, 1, m_devId, kChannel);
    wnd->m_nDevId = m_devId;
    wnd->m_nChannel = kChannel;
    wnd->m_nPlayState = 1;
    wnd->m_bReconnecting = waiting ? 1 : 0;
    if (duplicate)
        MakeLive(3, 0, m_devId, kChannel);

    Inner_Msg_t result = Notification(MSG_NOTIFY_REALPLAY_RESULT, m_devId);
    result.nParam[0] = kChannel;
    // The result code for a channel that is already open.
    result.nParam[1] = -14;
    result.nParam[3] = wndKind == 4 ? 0 : 1001;
    result.nParam[7] = wndKind;
    m_handle->OnNotify(result);

    QCOMPARE(wnd->m_nPlayState, reset ? 0 : 1);
    // Cleared in every row, whether or not the window was reset, or it would go on waiting for a
    // device that already streams.
    QCOMPARE(int(wnd->m_bReconnecting), 0);
    QCOMPARE(m_mainWindow->Calls("SetWndMessage").size(), size_t(1));
}

void tst_DeviceHandle::openResultFreesTheChannelForTheNextOpen_data()
{
    QTest::addColumn<int>("wndNo");
    QTest::addColumn<int>("wndKind");
    QTest::addColumn<bool>("otherOpen");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("freed");
    // Only the answer to the open that holds the channel frees it, and a failure does so as well
    // as a success; otherwise a failed open would block the channel for good.
    QTest::newRow("its success") << 1005 << 1 << false << 0 << true;
    QTest::newRow("its failure") << 1005 << 1 << false << -1 << true;
    QTest::newRow("the failure of another open of the window") << 1005 << 1 << true << -1 << false;
    // Carries the serial of the live open but names an alarm window, so a matching serial alone is
    // not enough.
    QTest::newRow("an alarm cell's answer") << 4 << 2 << false << 0 << false;
}

void tst_DeviceHandle::openResultFreesTheChannelForTheNextOpen()
{
    QFETCH(int, wndNo);
    QFETCH(int, wndKind);
    QFETCH(bool, otherOpen);
    QFETCH(int, result);
    QFETCH(bool, freed);
    LogIn(m_devId);
    QWidget cell;
    m_store->Context()->SetLiveWnd(&cell, 99, 5, 1);
    m_handle->OpenRealPlay(m_devId, kChannel, 1, 1005, 1);
    // The open leaves its serial in the window. The answer repeats it in nSeq, which lets the
    // handler tell this open from an earlier or later one of the same window.
    const int number = m_store->Context()->GetLiveWndInfo(1, 5)->m_nSerial;
    QVERIFY(number != 0);
    const QString key = MakeChannelKey(m_devId, kChannel);
    // Held for that open: a second one of the channel goes out only once it is answered.
    QVERIFY(!CDeviceHandle::ClaimChannelOpen(key));

    Inner_Msg_t answer = Notification(MSG_NOTIFY_REALPLAY_RESULT, m_devId);
    WriteMsg(RealPlayResultMsg{kChannel, result, wndNo, m_devId, wndKind}, answer);
    // One more than the window's serial stands for a different open. It is set after WriteMsg has
    // filled in the channel, result, window, device and kind.
    answer.nSeq = otherOpen ? number + 1 : number;
    m_handle->OnNotify(answer);

    CHANNELSTATEINFO state;
    // The state is read before the claim below, because a successful claim takes the channel
    // again.
    QVERIFY(m_store->Store()->GetChannelState(key, &state));
    QCOMPARE(state.nOpenResult, freed ? 1 : 0);
    QCOMPARE(CDeviceHandle::ClaimChannelOpen(key), freed);
}

void tst_DeviceHandle::ptzCommandTable_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("ptzMode");
    QTest::addColumn<QList<int>>("expected"); // id, command, nParam[2], nParam[8]; empty: nothing
    // Movement and lens commands keep their number, send 8 in nParam[2] and pass the parameter on
    // in nParam[8].
    QTest::newRow("move up, page speed") << 0 << 5 << 0 << QList<int>{259, 0, 8, 5};
    QTest::newRow("lens") << 6 << 1 << 0 << QList<int>{260, 6, 8, 1};
    // Preset, tour and aux commands take nParam[2] from the numbers set in the context: 21, 22 and
    // 23. They differ, so a mix-up shows.
    QTest::newRow("preset call") << 11 << 0 << 0 << QList<int>{261, 11, 21, 0};
    QTest::newRow("preset call with parameter") << 11 << 1 << 0 << QList<int>{};
    QTest::newRow("tour") << 14 << 2 << 0 << QList<int>{261, 14, 22, 2};
    // The parameter chooses the command here and is not passed on: aux with 1 becomes 54 and the
    // wiper with 0 becomes 53.
    QTest::newRow("aux on") << 15 << 1 << 0 << QList<int>{261, 54, 23, 0};
    QTest::newRow("wiper off") << 16 << 0 << 0 << QList<int>{261, 53, 2, 0};
    // 40, 44 and 48 are toggles whose stop command is the next number. If the stored mode says
    // that the movement is running, the stop goes out: 40 in mode 4 becomes 41, 44 in mode 1
    // becomes 45. When idle, 48 is sent unchanged and starts it.
    QTest::newRow("pan while panning") << 40 << 0 << 4 << QList<int>{261, 41, 0, 0};
    QTest::newRow("scan stop while scanning") << 44 << 0 << 1 << QList<int>{261, 45, 1, 0};
    QTest::newRow("pattern 48 while idle") << 48 << 0 << 0 << QList<int>{261, 48, 1, 0};
    // A stop stays a stop whatever the store says runs.
    QTest::newRow("scan stop while idle") << 44 << 1 << 0 << QList<int>{261, 45, 1, 0};
    QTest::newRow("scan stop while a pattern runs") << 44 << 1 << 2 << QList<int>{261, 45, 1, 0};
    QTest::newRow("pattern stop while idle") << 48 << 1 << 0 << QList<int>{261, 49, 1, 0};
    QTest::newRow("pattern stop while scanning") << 48 << 1 << 1 << QList<int>{261, 49, 1, 0};
    QTest::newRow("10 outside the table") << 10 << 0 << 0 << QList<int>{};
    QTest::newRow("41 outside the table") << 41 << 0 << 0 << QList<int>{};
}

void tst_DeviceHandle::ptzCommandTable()
{
    QFETCH(int, command);
    QFETCH(int, parameter);
    QFETCH(int, ptzMode);
    QFETCH(QList<int>, expected);
    CGlobalContext* context = m_store->Context();
    // The command names only page 1; device and channel come from that page's active window, index
    // 6, which is made live below.
    context->m_nActiveLiveWnd[1] = 6;
    context->m_nPtzPreset = 21;
    context->m_nPtzTour = 22;
    context->m_nPtzAux = 23;
    MakeLive(1, 6, m_devId, kChannel);
    // Mode 0 stores no state at all, so the idle rows also cover a channel without an entry.
    if (ptzMode != 0) {
        PTZSTATEINFO state;
        state.nMode = ptzMode;
        m_store->Store()->SetPtzState(MakeChannelKey(m_devId, kChannel), state);
    }
    m_handle->SendPtzCommand(1, command, parameter, 0);

    const auto posted = m_mainWindow->Posted();
    if (expected.isEmpty()) {
        QCOMPARE(posted.size(), size_t(0));
        return;
    }
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE((QList<int>{posted[0].nMsgId, posted[0].nParam[1], posted[0].nParam[2], posted[0].nParam[8]}), expected);
    QCOMPARE(posted[0].nParam[6], m_devId);
    QCOMPARE(posted[0].nParam[0], kChannel);
}

// Window 1001 was given channel 5 while the open of channel 3 was still under way. The late
// success must stop the stream of channel 3 only and leave the window's channel, state and title
// alone.
void tst_DeviceHandle::resultForAReusedWindowClosesTheNewStream()
{
    const CPlayWndInfo* wnd = MakeLive(1, 1, m_devId, 5);
    Inner_Msg_t result = Notification(MSG_NOTIFY_REALPLAY_RESULT, m_devId);
    result.nParam[0] = kChannel;
    result.nParam[3] = 1001;
    result.nParam[7] = 1;
    m_handle->OnNotify(result);

    const auto posted = m_mainWindow->Posted();
    QCOMPARE(IdsOf(posted), QList<int>{MSG_REALPLAY_STOP});
    QCOMPARE(posted[0].nParam[0], kChannel);
    QCOMPARE(posted[0].nParam[1], 1001);
    QCOMPARE(wnd->m_nChannel, 5);
    QCOMPARE(wnd->m_nPlayState, 1);
    QCOMPARE(m_mainWindow->Calls("SetWndTitle").size(), size_t(0));
}

// nParam[1] stays 0, so this is a success for the channel the window still shows. It sets the
// title in the window and in the main window alike, ends the reconnecting state and updates one
// channel image.
void tst_DeviceHandle::successfulResultTitlesTheWindow()
{
    CPlayWndInfo* wnd = MakeLive(3, 7, m_devId, kChannel);
    wnd->m_bReconnecting = 1;
    Inner_Msg_t result = Notification(MSG_NOTIFY_REALPLAY_RESULT, m_devId);
    result.nParam[0] = kChannel;
    result.nParam[3] = 3007;
    result.nParam[7] = 1;
    m_handle->OnNotify(result);

    const auto titles = m_mainWindow->Calls("SetWndTitle");
    QCOMPARE(titles.size(), size_t(1));
    QCOMPARE(titles[0].numbers, (QList<qint64>{3007, 0}));
    QVERIFY(titles[0].text.startsWith("device:"));
    QCOMPARE(wnd->m_strTitle, titles[0].text);
    QCOMPARE(int(wnd->m_bReconnecting), 0);
    QCOMPARE(m_mainWindow->Calls("EnableRefresWnd")[0].numbers, (QList<qint64>{3007, 0, 0}));
    QCOMPARE(m_mainWindow->Images().size(), size_t(1));
}

void tst_DeviceHandle::deletingAShownDeviceLogsOutAfterTheStop_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("streams stopped") << 0;
    // The live-view module holds no stream at all (the device's window never opened one).
    QTest::newRow("no stream at all") << -1;
}

// Deleting takes two steps: the streams are stopped, and the logout is sent only once that stop is
// answered. The handler must keep the arguments 41 and 6 until then; they come back in nParam[7]
// and nParam[1] of the logout.
void tst_DeviceHandle::deletingAShownDeviceLogsOutAfterTheStop()
{
    QFETCH(int, answer);
    const CPlayWndInfo* live = MakeLive(0, 9, m_devId, kChannel);
    m_handle->CloseDeviceAndLogout(m_devId, 41, 6);
    // The window is reset at once, without waiting for the reply.
    QCOMPARE(live->m_nPlayState, 0);
    QCOMPARE(m_mainWindow->Calls("ResetWnd")[0].numbers, (QList<qint64>{9, 0}));
    const auto stop = m_mainWindow->Posted();
    QCOMPARE(IdsOf(stop), QList<int>{MSG_REALPLAY_STOP_DEVICE});
    QCOMPARE(stop[0].nParam[0], 1);

    m_mainWindow->Clear();
    // An answer of -1 must lead to the logout too, or a device without streams would stay logged
    // in.
    m_handle->OnResponse(stop[0], ReplyTo(stop[0], answer));
    const auto logout = m_mainWindow->Posted();
    QCOMPARE(IdsOf(logout), QList<int>{MSG_LOGOUT_DEVICE});
    QCOMPARE((QList<int>{logout[0].nParam[6], logout[0].nParam[7], logout[0].nParam[1]}), (QList<int>{m_devId, 41, 6}));

    // Without a window the logout goes out at once.
    m_mainWindow->Clear();
    // The first call has already reset the only window of the device, so the same call now has
    // nothing to stop.
    m_handle->CloseDeviceAndLogout(m_devId, 41, 6);
    QCOMPARE(IdsOf(m_mainWindow->Posted()), QList<int>{MSG_LOGOUT_DEVICE});
}

QTEST_MAIN(tst_DeviceHandle)
#include "tst_devicehandle.moc"
