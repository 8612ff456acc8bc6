// The playback page in the main window: its grid, tabs, active window, view type and context
// menu; replies and notifications handed over by the window's real pump and dispatcher; and the
// page's actions (file names, stops, time clips, refused local files). The page's handler posts
// into a recording of the main window's calls; replies come in through the window.

#include "CDataCenter.h"
#include "CDownloadDialog.h"
#include "CHintDialog.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CIconButton.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "CTimeClipDialog.h"
#include "DeviceRef.h"
#include "FixedText.h"
#include "MainWindowRig.h"
#include "MessageView.h"
#include "NotifyMessages.h"
#include "PlaybackMessages.h"
#include "RecordingMainWindowCalls.h"
#include "TreeItemRoles.h"

#include <QDir>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// The skin handed to the rig. tabIcons loads its comparison pictures from the skin path that the
// context then holds.
constexpr int kDarkSkin = 1;
// 2017-03-04 05:06:07 local time.
const QDateTime kNow(QDate(2017, 3, 4), QTime(5, 6, 7));

// The time that both the page and the handle see through their clocks. A test moves it by hand to
// pass a waiting time without sleeping; it is atomic so that another thread may read it meanwhile.
std::atomic<qint64> g_now_s{0};

// QIcon has no comparison, so the icons are drawn at one size and in one pixel format, and the
// images are compared pixel by pixel.
QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// One page, store and handle serve all tests of this class. A test that changes the windows, the
// tab, the geometry or the stored queries must therefore leave them as it found them, as far as
// init() and cleanup() do not do it.
class tst_PlaybackPage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void ninePlaybackWindows();
    void tabIcons();
    void contextMenuRegionEntry_data();
    void contextMenuRegionEntry();
    void activeWindowAndViewType_data();
    void activeWindowAndViewType();
    void splitButtons_data();
    void splitButtons();
    void searchResultsOpenInsideTheWindow_data();
    void searchResultsOpenInsideTheWindow();

    void staleQueryIsDropped();
    void failedSearchGoesOn();
    void emptyPictureSearch();
    void progressHeldAfterSeek();
    void progressOfNineWindowsMovesTheActiveOnesBar();
    void fileEnd_data();
    void fileEnd();
    void timePlaybackReachingItsEndStops();
    void pictureDownloadStaysOffTheList();
    void devicePictureNeedsTheDownloadFolder_data();
    void devicePictureNeedsTheDownloadFolder();
    void seekReplyResetsSpeed();
    void playButtonShowsWhatAClickDoes_data();
    void playButtonShowsWhatAClickDoes();
    void decodePasswordMessage();

    void snapshotName();
    void clipNameOfALocalFile();
    void takenNameGetsASuffix();
    void stopWhileSeveralPlayByTime();
    void fiveCheckedChannelsPlayInSixWindows();
    void timeClip_data();
    void timeClip();
    void addedNoticeRestsBesideTheDownloadList_data();
    void addedNoticeRestsBesideTheDownloadList();
    void localFilesRefusedWhileSeveralPlayByTime();

private:
    int AddDevice(const QByteArray& name, const QByteArray& address);
    // A reply to a request, through the window's pump and dispatcher.
    void Reply(Inner_Msg_t request, int result);
    void Notify(int event, int mode, int serial, int value, int total = 0);
    // The page's queued work has run once the dispatcher's marker came through and the
    // events behind it were handled.
    void Settle();
    // Both start helpers return the play id that the handle writes into the request. Notifications
    // name a playback by this number, so the tests pass it on to Notify() as the serial.
    int PlayFiles(int wndNo, int devId, int files);
    int PlayTime(int wndNo, int devId, qint64 begin_s, qint64 end_s);
    // Channels 0 to windows - 1 of the door in windows 0 to windows - 1, played together by time.
    void PlayTimeMulti(int windows);
    bool TimelineShown() const;

    std::unique_ptr<MainWindowRig> m_rig;
    std::unique_ptr<RecordingMainWindowCalls> m_calls;
    std::unique_ptr<CPlaybackData> m_store;
    std::unique_ptr<CPlaybackHandle> m_handle;
    // Made by the factory in initTestCase() and deleted by hand in cleanupTestCase(), ahead of the
    // objects it works with.
    CPlayBackWidget* m_page = nullptr;
    // The texts of the message boxes in the order they were asked for. No box is really opened;
    // the runDialog seam records the text and goes on.
    QStringList m_boxes;
    // Gets one mark each time the page asks for a file, so an empty list proves that the file
    // dialog was not reached.
    QStringList m_chosenFiles;
    QList<QUrl> m_opened;
    // Stands in for the operator in dialogs other than message boxes. Without it they return 0;
    // cleanup() drops it because the tests capture their own local variables in it.
    std::function<int(QDialog*)> m_answer;
    QTemporaryDir m_folder;
    int m_door = 0;
};

// Builds the rig first, as its context goes into the handle and the page, then the recorder, the
// store and the handle, and last the page through the real GUI center. The seams keep modal
// dialogs from blocking the run.
void tst_PlaybackPage::initTestCase()
{
    m_rig = std::make_unique<MainWindowRig>(MainWindowParts{}, MainWindowRig::Modules{}, kDarkSkin);
    m_rig->Context()->ReleaseLogicMdl();
    m_calls = std::make_unique<RecordingMainWindowCalls>();
    m_store = std::make_unique<CPlaybackData>();
    PlaybackHandleServices services;
    services.context = m_rig->Context();
    services.playbackData = m_store.get();
    services.clock_s = [] { return g_now_s.load(); };
    m_handle = std::make_unique<CPlaybackHandle>(services);

    PlaybackPageSeams seams;
    seams.clock_s = [] { return g_now_s.load(); };
    seams.chooseFile = [this](QWidget*, const QString&, const QString&, const QString&) {
        m_chosenFiles << QStringLiteral("asked");
        return QString();
    };
    seams.openUrl = [this](const QUrl& url) { m_opened << url; };
    // A message box is told from other dialogs by its type; its label text is stored and it is
    // answered with 1. Everything else goes to the answer of the running test.
    seams.runDialog = [this](QDialog* dialog) {
        if (auto* box = qobject_cast<CInformation*>(dialog)) {
            if (const auto* text = box->findChild<QLabel*>(QStringLiteral("labtext")))
                m_boxes << text->text();
            return 1;
        }
        return m_answer ? m_answer(dialog) : 0;
    };
    // The factory has to be known before GetPlayBackWidget() below asks for the page. It copies
    // the seams, because the local variable is gone when initTestCase() returns while the factory
    // stays registered.
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, [this, seams](int) -> QWidget* {
        return new CPlayBackWidget(nullptr, m_rig->Context(), m_handle.get(), m_store.get(), seams);
    });
    m_page = qobject_cast<CPlayBackWidget*>(CGuiCenter::GetInstance()->GetPlayBackWidget());
    QVERIFY(m_page);
    m_page->resize(1200, 700);
    m_door = AddDevice("Door", "10.1.2.3");
}

// The page goes first, since it uses the handle, the store and the context. The factory is cleared
// because it refers to this object's members; the rest follows in the reverse order of creation.
void tst_PlaybackPage::cleanupTestCase()
{
    delete m_page;
    CGuiCenter::SetPageFactory(TAB_PLAYBACK, {});
    m_handle.reset();
    m_store.reset();
    m_calls.reset();
    m_rig.reset();
}

// Puts clock, folders and windows into a known state before each test. The three folders are only
// named here and not made, so a test can check that the page creates the one it needs.
void tst_PlaybackPage::init()
{
    g_now_s = kNow.toSecsSinceEpoch();
    CGlobalContext* context = m_rig->Context();
    context->m_strPicturePath = m_folder.path() + QStringLiteral("/pictures");
    context->m_strHandleRecordPath = m_folder.path() + QStringLiteral("/clips");
    context->m_strRemoteRecordPath = m_folder.path() + QStringLiteral("/downloads");
    m_page->Mosaiq()->SetShowWndNo(9);
    m_page->Mosaiq()->SetActiveWnd(0);
    // Called in addition to setting the active window, so the page updates itself for window 0
    // even when that window was already the active one.
    m_page->slot_onActiveWnd(0);
}

// Stops the playbacks before the windows are reset, and empties the recorder after that, so the
// stop messages caused here do not show up in the next test.
void tst_PlaybackPage::cleanup()
{
    m_handle->StopAll();
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo)
        m_rig->Context()->GetPlaybackWndInfo(wndNo)->Reset();
    m_calls->Clear();
    m_boxes.clear();
    m_chosenFiles.clear();
    m_opened.clear();
    m_answer = nullptr;
    if (m_page->DeviceTabButton() && !m_page->IsDeviceTab())
        m_page->DeviceTabButton()->click();
    // Removes what a test has written but keeps the path, as the folder must exist again under the
    // same name for the next test.
    QDir(m_folder.path()).removeRecursively();
    QDir().mkpath(m_folder.path());
}

// The port is the same for these devices, so the address must tell them apart. Four channels are
// enough for the largest joint playback on this device, which uses three.
int tst_PlaybackPage::AddDevice(const QByteArray& name, const QByteArray& address)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, address);
    device.Port = 37777;
    device.TotalChannel = 4;
    device.DevType = 1;
    return CDataCenter::GetInstance()->AddDevice(&device);
}

// Takes the message by value and uses it twice: first as the request, sent through the window,
// then as its response with the given result. Sending the request first makes the response belong
// to one the window has seen.
void tst_PlaybackPage::Reply(Inner_Msg_t request, int result)
{
    request.nMsgType = INNER_MSG_REQUEST;
    m_rig->Window()->PostLogicMsg(request);
    Inner_Msg_t response = request;
    response.nMsgType = INNER_MSG_RESPONSE;
    response.nResult = result;
    m_rig->Push(response);
    Settle();
}

// Sends a playback event as the module would. The meaning of value depends on the mode: a position
// for files, seconds since 1970 for playback by time. The total is needed for downloads only.
void tst_PlaybackPage::Notify(int event, int mode, int serial, int value, int total)
{
    Inner_Msg_t message = MainWindowRig::Notify(MSG_NOTIFY_PLAYBACK_EVENT);
    WriteMsg(PlaybackEventMsg{event, mode, serial, value, total}, message);
    m_rig->Push(message);
    Settle();
}

// A failed QVERIFY here leaves just this helper; the test is marked as failed but its next lines
// still run.
void tst_PlaybackPage::Settle()
{
    QVERIFY(m_rig->WaitDispatched());
    QCoreApplication::processEvents();
}

// Starts a playback of one or more files in a window. The files begin ten minutes apart and last
// 20 seconds: the second runs from 05:16:07 to 05:16:27. With several files the test can see what
// happens when one ends and another follows.
int tst_PlaybackPage::PlayFiles(int wndNo, int devId, int files)
{
    Series_Play_Info_t request;
    request.lDevID = devId;
    request.nWndNo = wndNo;
    for (int i = 0; i < files; ++i) {
        Record_File_Info_t entry;
        entry.lDevID = devId;
        entry.tBegin = int32_t(kNow.toSecsSinceEpoch() + i * 600);
        entry.tEnd = entry.tBegin + 20;
        request.records.push_back(entry);
    }
    m_handle->PlayFile(&request);
    return request.lPlayID;
}

// Starts at the beginning of the span, since the play time equals the begin time. The times are
// seconds since 1970, so a progress value can be compared with them directly.
int tst_PlaybackPage::PlayTime(int wndNo, int devId, qint64 begin_s, qint64 end_s)
{
    Time_Play_Info_t request;
    request.lDevID = devId;
    request.nWndNo = wndNo;
    request.tBegin = int32_t(begin_s);
    request.tPlay = int32_t(begin_s);
    request.tEnd = int32_t(end_s);
    m_handle->PlayByTime(&request);
    return request.lPlayID;
}

// Gives window n channel n of the same device over ten minutes. The handle takes them as one joint
// playback, which is the state that the stop and refusal tests need.
void tst_PlaybackPage::PlayTimeMulti(int windows)
{
    const qint64 begin = kNow.toSecsSinceEpoch();
    QList<Time_Play_Info_t> requests;
    for (int wndNo = 0; wndNo < windows; ++wndNo) {
        Time_Play_Info_t request;
        request.lDevID = m_door;
        request.nChannel = wndNo;
        request.nWndNo = wndNo;
        request.tBegin = int32_t(begin);
        request.tEnd = int32_t(begin + 600);
        requests << request;
    }
    m_handle->PlayByTimeMulti(requests);
}

// Asks isHidden() and not isVisible(), because the page itself is mostly not shown here and
// isVisible() would then be false for any child. A missing timeline counts as not shown.
bool tst_PlaybackPage::TimelineShown() const
{
    const QWidget* timeline = m_page->findChild<QWidget*>(QStringLiteral("m_timerTypeWidget"));
    return timeline && !timeline->isHidden();
}

// The context, the grid and the widget itself must name the same native window for each number; a
// playback started for window n would otherwise be drawn somewhere else.
void tst_PlaybackPage::ninePlaybackWindows()
{
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo) {
        const CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(wndNo);
        QVERIFY(wnd->m_pWnd);
        QCOMPARE(static_cast<void*>(wnd->m_pWnd), m_page->Mosaiq()->GetHWND(wndNo));
        QCOMPARE(wnd->m_hWnd, wnd->m_pWnd->winId());
    }
}

void tst_PlaybackPage::tabIcons()
{
    const QString skin = m_rig->Context()->m_strSkinPath + QStringLiteral("/Playback/");
    // A missing picture file would give empty icons on both sides, and comparing them would
    // succeed without proving anything. The check that lit and dim differ guards the same point.
    QVERIFY(QFile::exists(skin + QStringLiteral("TreeDevice_n.png")));
    const QImage deviceLit = IconImage(QIcon(skin + QStringLiteral("TreeDevice_n.png")));
    const QImage deviceDim = IconImage(QIcon(skin + QStringLiteral("TreeDevice_d.png")));
    QVERIFY(deviceLit != deviceDim);
    CIconButton* device = m_page->DeviceTabButton();

    // The device tab is shown: leaving keeps the lit icon.
    m_page->slo_btnDevice_enter();
    m_page->slo_btnDevice_leave();
    QCOMPARE(IconImage(device->icon()), deviceLit);

    // Switching tabs swaps the two icons. From here on the device button is the one not chosen, so
    // it may light up while the mouse is over it and has to go dim again when the mouse leaves.
    m_page->LocalTabButton()->click();
    QVERIFY(!m_page->IsDeviceTab());
    QCOMPARE(IconImage(device->icon()), deviceDim);
    QCOMPARE(IconImage(m_page->LocalTabButton()->icon()), IconImage(QIcon(skin + QStringLiteral("TreeLocal_n.png"))));
    QEvent enter(QEvent::Enter);
    // Sends real events through the button, which also proves that the button passes them on to
    // the page; above, the page's slots were called directly.
    QCoreApplication::sendEvent(device, &enter);
    QCOMPARE(IconImage(device->icon()), deviceLit);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(device, &leave);
    QCOMPARE(IconImage(device->icon()), deviceDim);
}

// The entry for enlarging a region needs a running playback, and a local file played with SDK 4 or
// 9 does not offer it.
void tst_PlaybackPage::contextMenuRegionEntry_data()
{
    QTest::addColumn<int>("playState");
    QTest::addColumn<int>("playSdk");
    QTest::addColumn<bool>("offered");
    QTest::newRow("idle") << int(PLAY_IDLE) << 0 << false;
    QTest::newRow("local file") << int(PLAY_LOCAL) << 1 << true;
    QTest::newRow("SDK 4") << int(PLAY_LOCAL) << 4 << false;
    QTest::newRow("SDK 9") << int(PLAY_LOCAL) << 9 << false;
    QTest::newRow("remote") << int(PLAY_REMOTE) << 0 << true;
}

void tst_PlaybackPage::contextMenuRegionEntry()
{
    QFETCH(int, playState);
    QFETCH(int, playSdk);
    QFETCH(bool, offered);
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(3);
    Series_Play_Info_t request;
    request.nPlaySdk = playSdk;
    // The window itself does not know its SDK. It holds a serial, and the play info stored under
    // that serial has the SDK number, so the test has to fill in both.
    m_store->AddPlayInfo(4711, &request);
    wnd->m_nPlayState = playState;
    wnd->m_nSerial = 4711;

    // An entry is a pair of text and command number. The region entry is looked for by both, so a
    // right text with another command would not count; the two entries checked below are offered
    // whatever the window plays.
    const auto entries = m_page->MenuEntries(3);
    const QString region = TranslateKey(QStringLiteral("PlayBack.Region enlarge"));
    bool found = false;
    for (const auto& entry : entries)
        found = found || (entry.first == region && entry.second == 3);
    QCOMPARE(found, offered);
    QVERIFY(entries.contains({TranslateKey(QStringLiteral("LiveView.Full Screen")), 10}));
    QVERIFY(entries.contains({QStringLiteral("  16:9"), 19}));
    m_store->DelPlayInfo(4711);
    wnd->Reset();
}

// A playing window decides by its own kind: the timeline for playback by time, the file bar
// otherwise. The open tab matters just for an idle window, where the device tab shows the timeline
// and the local tab selects record source 1.
void tst_PlaybackPage::activeWindowAndViewType_data()
{
    QTest::addColumn<int>("playState");
    QTest::addColumn<bool>("byTime");
    QTest::addColumn<bool>("deviceTab");
    QTest::addColumn<bool>("timeline");
    QTest::addColumn<int>("recordSource");
    QTest::newRow("idle, device tab") << int(PLAY_IDLE) << false << true << true << 0;
    QTest::newRow("idle, local tab") << int(PLAY_IDLE) << false << false << false << 1;
    QTest::newRow("by file, device tab") << int(PLAY_REMOTE) << false << true << false << 0;
    QTest::newRow("by file, local tab") << int(PLAY_REMOTE) << false << false << false << 0;
    QTest::newRow("by time, device tab") << int(PLAY_REMOTE) << true << true << true << 0;
    QTest::newRow("by time, local tab") << int(PLAY_REMOTE) << true << false << true << 0;
    QTest::newRow("local file, device tab") << int(PLAY_LOCAL) << false << true << false << 0;
    QTest::newRow("local file, local tab") << int(PLAY_LOCAL) << false << false << false << 0;
}

void tst_PlaybackPage::activeWindowAndViewType()
{
    QFETCH(int, playState);
    QFETCH(bool, byTime);
    QFETCH(bool, deviceTab);
    QFETCH(bool, timeline);
    QFETCH(int, recordSource);
    if (!deviceTab)
        m_page->LocalTabButton()->click();
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(5);
    // The state is written straight into the window's data, so the page has to work out its view
    // from that alone, without a start message before it.
    wnd->m_nPlayState = playState;
    wnd->m_bByTime = byTime ? 1 : 0;
    wnd->m_nPauseState = 1;
    if (byTime)
        wnd->SetPicture(reinterpret_cast<const unsigned char*>(m_page->Timeline().data()));

    // Set through the grid to prove that the page follows the grid's report. init() left window 0
    // active, so 5 is a real change.
    m_page->Mosaiq()->SetActiveWnd(5);
    QCOMPARE(m_rig->Context()->m_nActivePlaybackWnd, 5);
    QCOMPARE(TimelineShown(), timeline);
    QCOMPARE(m_page->ResultsDialog()->RecordSource(), recordSource);
}

void tst_PlaybackPage::splitButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("windows");
    QTest::newRow("19") << int(BTN_PLAYBACK_SPLIT_1) << 1;
    QTest::newRow("20") << int(BTN_PLAYBACK_SPLIT_4) << 4;
    QTest::newRow("21") << int(BTN_PLAYBACK_SPLIT_6) << 6;
    QTest::newRow("22") << int(BTN_PLAYBACK_SPLIT_8) << 8;
    QTest::newRow("23") << int(BTN_PLAYBACK_SPLIT_9) << 9;
}

void tst_PlaybackPage::splitButtons()
{
    QFETCH(int, button);
    QFETCH(int, windows);
    // Starts from another number of windows than the button stands for; otherwise a button without
    // effect would pass. For the nine-window button that start is four.
    m_page->Mosaiq()->SetShowWndNo(button == BTN_PLAYBACK_SPLIT_9 ? 4 : 9);
    m_page->slot_BtnClicked(0, Btn_type_EX(button));
    QCOMPARE(m_page->Mosaiq()->PageWndCount(), windows);
}

void tst_PlaybackPage::searchResultsOpenInsideTheWindow_data()
{
    // The screen here is 800 x 600; the dialog 600 x 400 would open at the page's middle.
    QTest::addColumn<QRect>("window");
    QTest::newRow("700 wide at the screen's left") << QRect(0, 0, 700, 560);
    QTest::newRow("700 wide at the screen's right") << QRect(100, 30, 700, 560);
    QTest::newRow("1024 x 768, past the screen") << QRect(0, 0, 1024, 768);
}

// Shows the page in different places and sizes and expects the result dialog to lie wholly in the
// part of the page that is on the screen. The page is hidden and put back at the end because the
// other tests share it.
void tst_PlaybackPage::searchResultsOpenInsideTheWindow()
{
    QFETCH(QRect, window);
    const QRect before = m_page->geometry();
    m_page->setGeometry(window);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    m_page->slot_ShowSearchResult();
    CSeachResultsDialog* results = m_page->ResultsDialog();
    QTRY_VERIFY_WITH_TIMEOUT(results->isVisible(), 10000);
    // For the page of 1024 x 768 the visible part is smaller than the page, so the dialog has to
    // respect the screen and not just the page's borders.
    const QRect area =
        QRect(m_page->mapToGlobal(QPoint(0, 0)), m_page->size()).intersected(m_page->screen()->availableGeometry());
    const QRect shown(results->mapToGlobal(QPoint(0, 0)), results->size());
    const QString where = QStringLiteral("dialog at %1,%2 %3x%4")
                              .arg(shown.x())
                              .arg(shown.y())
                              .arg(shown.width())
                              .arg(shown.height());
    QVERIFY2(area.contains(shown), qPrintable(where));
    QTableWidget* table = results->Table();
    // The first column begins at the left edge and fits into the table, so its contents can be
    // read without scrolling sideways.
    QCOMPARE(table->columnViewportPosition(0), 0);
    QVERIFY(table->columnWidth(0) > 0 && table->columnWidth(0) <= table->viewport()->width());
    results->hide();
    m_page->hide();
    m_page->setGeometry(before);
}

// A reply arrives for query 9001 while the panel is already at 9002. The page has to throw away
// the old condition and its result, show nothing, and enable the search button again.
void tst_PlaybackPage::staleQueryIsDropped()
{
    Query_Condition_t condition;
    condition.nQueryID = 9001;
    condition.lDevID = m_door;
    m_store->SetQueryCondition(9001, &condition);
    VG_Record_Result_Info result;
    result.nTotal = 1;
    result.pRecords = new Record_File_Info_t[1];
    m_store->SetQueryResult(9001, &result);
    m_page->DevicePanel()->m_nCurQueryID = 9002;
    QSignalSpy enabled(m_page->DevicePanel(), &CPlaybackMenuwnd::sig_EnableSearch);
    QSignalSpy shown(m_page, &CPlayBackWidget::sig_ShowDevRecords);

    Inner_Msg_t request{};
    request.nMsgId = MSG_PLAYBACK_QUERY;
    WriteMsg(PlaybackQueryMsg{9001}, request);
    Reply(request, 0);

    QTRY_COMPARE(enabled.size(), 1);
    QCOMPARE(enabled.at(0).at(0).toBool(), true);
    QCOMPARE(shown.size(), 0);
    Query_Condition_t left;
    // The store answers -1 for an id it does not hold, so these two lines prove that both parts
    // were removed.
    QCOMPARE(m_store->GetQueryCondition(9001, &left), -1);
    QCOMPARE(m_store->GetQueryResult(9001, &result), -1);
    QVERIFY(m_boxes.isEmpty());
}

void tst_PlaybackPage::failedSearchGoesOn()
{
    Query_Condition_t condition;
    condition.nQueryID = 9011;
    condition.lDevID = m_door;
    condition.nChannel = 1;
    std::strcpy(condition.szDevAddress, "10.1.2.3");
    m_store->SetQueryCondition(9011, &condition);
    m_page->DevicePanel()->m_nCurQueryID = 9011;
    QSignalSpy enabled(m_page->DevicePanel(), &CPlaybackMenuwnd::sig_EnableSearch);

    Inner_Msg_t request{};
    request.nMsgId = MSG_PLAYBACK_QUERY;
    WriteMsg(PlaybackQueryMsg{9011}, request);
    Reply(request, -1);

    QTRY_COMPARE(m_boxes, QStringList{QStringLiteral("10.1.2.3:2") + TranslateKey(QStringLiteral("PlayBack.Query Failed!"))});
    // The panel went on: with no further channel, searching is enabled again.
    QTRY_COMPARE(enabled.size(), 1);
    Query_Condition_t left;
    QCOMPARE(m_store->GetQueryCondition(9011, &left), -1);
}

// Here the query succeeded but found nothing, which is told apart from a failure by its own text.
// The display is cleared, and the timeline ends up with one uniform value in all its cells.
void tst_PlaybackPage::emptyPictureSearch()
{
    Query_Condition_t condition;
    condition.nQueryID = 9021;
    condition.lDevID = m_door;
    condition.nChannel = 0;
    condition.bPicture = 1;
    std::strcpy(condition.szDevAddress, "10.1.2.3");
    m_store->SetQueryCondition(9021, &condition);
    VG_Record_Result_Info empty;
    m_store->SetQueryResult(9021, &empty);
    m_page->DevicePanel()->m_nCurQueryID = 9021;
    QSignalSpy cleared(m_page, &CPlayBackWidget::sig_ClearSearchResult);

    Inner_Msg_t request{};
    request.nMsgId = MSG_PLAYBACK_QUERY;
    WriteMsg(PlaybackQueryMsg{9021}, request);
    Reply(request, 0);

    QTRY_COMPARE(m_boxes,
                 QStringList{QStringLiteral("10.1.2.3:1") + TranslateKey(QStringLiteral("PlayBack.No Picture!"))});
    QCOMPARE(cleared.size(), 1);
    for (unsigned int colour : m_page->Timeline())
        QCOMPARE(colour, 0x80808080u);
    VG_Record_Result_Info kept;
    // Unlike a stale result, the empty one stays in the store as the answer for this channel, so
    // the test removes it and its condition itself.
    QCOMPARE(m_store->GetQueryResult(9021, &kept), 0);
    m_store->DelQueryResult(9021);
    m_store->DelQueryCondition(9021);
}

// Right after a seek the player may still report positions from before it, which would make the
// bar jump back. A report one second after the seek is ignored; three seconds after it, 420
// reaches the bar and the seek time is cleared.
void tst_PlaybackPage::progressHeldAfterSeek()
{
    const int serial = PlayFiles(0, m_door, 2);
    m_page->slot_onActiveWnd(0);
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(0);
    QSignalSpy bar(m_page, &CPlayBackWidget::sig_wndPose);

    QVERIFY(m_handle->SeekFilePlayback(0, 400));
    // The module answered the seek.
    wnd->m_bHoldPosition = 0;
    g_now_s += 1;
    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_FILE, serial, 410);
    QCOMPARE(bar.size(), 0);

    g_now_s += 2;
    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_FILE, serial, 420);
    QTRY_COMPARE(bar.size(), 1);
    QCOMPARE(bar.at(0).at(1).toULongLong(), 420ULL);
    QCOMPARE(bar.at(0).at(2).toBool(), false);
    QCOMPARE(wnd->m_nSeekTime, 0);
}

// All nine windows report progress, but the bar may follow the active one only. The two rounds use
// different active windows to show that the bar changes over with them.
void tst_PlaybackPage::progressOfNineWindowsMovesTheActiveOnesBar()
{
    int serials[CPlayBackWidget::WINDOW_COUNT] = {};
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo) {
        serials[wndNo] = PlayFiles(wndNo, m_door, 1);
        m_rig->Context()->GetPlaybackWndInfo(wndNo)->m_bHoldPosition = 0;
    }
    // The bar of the grid's tool bar.
    const auto* bar_widget = m_page->findChild<QWidget*>(QStringLiteral("m_fileTypeWidget"));
    const auto* slider = bar_widget ? bar_widget->findChild<QSlider*>() : nullptr;
    QVERIFY(slider);
    QSignalSpy bar(m_page, &CPlayBackWidget::sig_wndPose);

    for (int active : {6, 2}) {
        bar.clear();
        m_page->Mosaiq()->SetActiveWnd(active);
        // The values differ by window and by round: with window 6 active it reports 706, with
        // window 2 active that one reports 302. A value from a wrong window or from the round
        // before would be noticed.
        for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo)
            Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_FILE, serials[wndNo], 100 * (wndNo + 1) + active);

        QTRY_COMPARE(bar.size(), 1);
        QCOMPARE(bar.at(0).at(0).toInt(), active);
        QCOMPARE(bar.at(0).at(1).toULongLong(), 100ULL * ulong(active + 1) + ulong(active));
        QCOMPARE(slider->value(), 100 * (active + 1) + active);
    }
}

void tst_PlaybackPage::fileEnd_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("last file") << 1 << false;
    QTest::newRow("earlier file") << 2 << true;
}

// The end of a file is reported as a special progress value and must not move the bar. With a
// further file the playback keeps its serial and goes on; after the last one the window becomes
// idle.
void tst_PlaybackPage::fileEnd()
{
    QFETCH(int, files);
    QFETCH(bool, goesOn);
    const int serial = PlayFiles(1, m_door, files);
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(1);
    QSignalSpy bar(m_page, &CPlayBackWidget::sig_wndPose);
    // Drops the start message from PlayFiles(), so the first message seen below is the one caused
    // by the end of the file.
    m_calls->Clear();

    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_FILE, serial, PLAYBACK_PROGRESS_DONE);

    QCOMPARE(bar.size(), 0);
    const auto posted = m_calls->Posted();
    QVERIFY(!posted.empty());
    QCOMPARE(posted.front().nMsgId, int(MSG_PLAYBACK_STOP));
    // The stop message tells through its flag whether the whole playback is over: set after the
    // last file, not set when another file follows.
    QCOMPARE(ReadMsg<PlaybackRefMsg>(posted.front()).flag, !goesOn);
    if (goesOn) {
        QCOMPARE(wnd->m_nSerial, serial);
        // The index counts from zero, so 1 is the second file. Its start is posted after the stop
        // of the first.
        QCOMPARE(m_store->GetPlayInfo(serial)->nIndex, 1);
        QCOMPARE(posted.back().nMsgId, int(MSG_PLAYBACK_START));
    } else {
        QCOMPARE(wnd->m_nPlayState, int(PLAY_IDLE));
        QCOMPARE(posted.size(), size_t(1));
    }
}

// In playback by time the progress is the absolute time. Thirty seconds into the span it moves the
// bar and the window keeps playing; when it equals the end of the span, the page stops the window
// by itself.
void tst_PlaybackPage::timePlaybackReachingItsEndStops()
{
    const qint64 begin = kNow.toSecsSinceEpoch();
    const int serial = PlayTime(0, m_door, begin, begin + 60);
    m_page->slot_onActiveWnd(0);
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(0);
    wnd->m_bHoldPosition = 0;
    QSignalSpy bar(m_page, &CPlayBackWidget::sig_wndPose);

    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_TIME, serial, int(begin + 30));
    QTRY_COMPARE(bar.size(), 1);
    QCOMPARE(bar.at(0).at(2).toBool(), true);
    QCOMPARE(wnd->m_nPlayState, int(PLAY_REMOTE));

    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_TIME, serial, int(begin + 60));
    QCOMPARE(wnd->m_nPlayState, int(PLAY_IDLE));
}

// A picture fetched to be opened at once is a download for the module, but the operator should not
// find it in the download list. Half-way, at 500 of 1000, nothing may happen; at the end a single
// stop for its serial is posted.
void tst_PlaybackPage::pictureDownloadStaysOffTheList()
{
    Series_Play_Info_t request;
    request.lDevID = m_door;
    request.bOpenWhenDone = 1;
    request.bPicture = 1;
    Record_File_Info_t entry;
    entry.lDevID = m_door;
    entry.bPicture = 1;
    request.records.push_back(entry);
    QVERIFY(m_handle->DownloadFile(&request, m_folder.path() + QStringLiteral("/p.jpg")));
    QSignalSpy listed(m_page->DownloadDialog(), &CDownloadDialog::sig_downLoadPose);
    m_calls->Clear();

    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_DOWNLOAD_FILE, request.lPlayID, 500, 1000);
    QVERIFY(m_calls->Posted().empty());
    Notify(PLAYBACK_EVENT_PROGRESS, PLAYBACK_MODE_DOWNLOAD_FILE, request.lPlayID, PLAYBACK_PROGRESS_DONE, 1000);

    QCOMPARE(listed.size(), 0);
    const auto posted = m_calls->Posted();
    QCOMPARE(posted.size(), size_t(1));
    QCOMPARE(posted.front().nMsgId, int(MSG_PLAYBACK_STOP));
    QCOMPARE(ReadMsg<PlaybackRefMsg>(posted.front()).serial, request.lPlayID);
    // The entry stays in the store after the stop, so it is removed here by hand.
    m_store->DelPlayInfo(request.lPlayID);
}

void tst_PlaybackPage::devicePictureNeedsTheDownloadFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("fileInItsPlace");
    QTest::addColumn<QString>("box");
    QTest::newRow("folder set") << "downloads" << false << QString();
    QTest::newRow("no folder set") << QString() << false
                                   << "PlayBack.No download folder: set the device recording path in the settings.";
    QTest::newRow("folder cannot be made") << "downloads" << true << "PlayBack.The download folder cannot be made.";
}

// A picture on a device is downloaded into the download folder and opened; without a usable
// folder the operator is told why, and nothing lands in the working folder.
void tst_PlaybackPage::devicePictureNeedsTheDownloadFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, fileInItsPlace);
    QFETCH(QString, box);
    // An unset folder must stay empty; joining it with the test folder would give a usable path
    // and spoil the row.
    const QString folderPath = folder.isEmpty() ? QString() : m_folder.path() + QLatin1Char('/') + folder;
    m_rig->Context()->m_strRemoteRecordPath = folderPath;
    if (fileInItsPlace) {
        // A plain file with the folder's name makes it impossible to create the folder. It stays
        // on disk after the block and is removed by cleanup().
        QFile blocker(folderPath);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Taken before the call and compared at the end, so a picture written to a relative path would
    // be noticed.
    const QStringList workingFolderBefore = QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    Series_Play_Info_t request;
    request.lDevID = m_door;
    Record_File_Info_t entry;
    entry.lDevID = m_door;
    entry.bPicture = 1;
    entry.tBegin = kNow.toSecsSinceEpoch();
    request.records.push_back(entry);

    m_page->slot_StartFilePlayback(request);

    const auto posted = m_calls->Posted();
    if (box.isEmpty()) {
        QCOMPARE(posted.size(), size_t(1));
        QCOMPARE(posted.front().nMsgId, int(MSG_PLAYBACK_START));
        // The picture is requested as a download and not as a playback, and the target path
        // travels in the message's text, where the checks below read it.
        QCOMPARE(ReadMsg<PlaybackStartMsg>(posted.front()).mode, int(PLAYBACK_MODE_DOWNLOAD_FILE));
        const QString target = QString::fromUtf8(posted.front().szText1);
        QCOMPARE(QFileInfo(target).absolutePath(), folderPath);
        QVERIFY2(QFileInfo(target).fileName().startsWith(QStringLiteral("Picture_")), qPrintable(target));
        m_store->DelPlayInfo(ReadMsg<PlaybackStartMsg>(posted.front()).serial);
    } else {
        QTRY_COMPARE(m_boxes, QStringList{TranslateKey(box)});
        QVERIFY(posted.empty());
    }
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), workingFolderBefore);
}

// After a seek the player runs at normal speed again, so the page has to forget what it showed
// before. The window starts with a changed speed, a pause and a held position, and the reply must
// reset all three and the button.
void tst_PlaybackPage::seekReplyResetsSpeed()
{
    PlayFiles(2, m_door, 1);
    m_page->Mosaiq()->SetActiveWnd(2);
    m_page->slot_onActiveWnd(2);
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(2);
    wnd->m_nSpeed = 4096;
    wnd->m_nPauseState = 2;
    wnd->m_bHoldPosition = 1;
    auto* play = m_page->findChild<QToolButton*>(QStringLiteral("m_playBtn"));
    play->setChecked(false);
    QSignalSpy speed(m_page, &CPlayBackWidget::sig_SetSpeedInfo);

    Inner_Msg_t request{};
    request.nMsgId = MSG_PLAYBACK_SEEK;
    WriteMsg(PlaybackSeekMsg{wnd->m_nSerial, PLAYBACK_MODE_FILE, -1, true, 500, 2}, request);
    Reply(request, 0);

    QTRY_COMPARE(speed.size(), 1);
    QCOMPARE(speed.at(0).at(0).toInt(), 2);
    // 1024 is the normal speed, a quarter of the 4096 set above. The signal names window 2, so the
    // display of that window is the one to change.
    QCOMPARE(speed.at(0).at(1).toInt(), 1024);
    // Playing again: the button offers a pause.
    QVERIFY(play->isChecked());
    QCOMPARE(wnd->m_nSpeed, 1024);
    QCOMPARE(wnd->m_nPauseState, 1);
    QCOMPARE(int(wnd->m_bHoldPosition), 0);
}

void tst_PlaybackPage::playButtonShowsWhatAClickDoes_data()
{
    QTest::addColumn<int>("playState");
    QTest::addColumn<bool>("byTime");
    QTest::newRow("a file of a device") << int(PLAY_REMOTE) << false;
    QTest::newRow("a time span of a device") << int(PLAY_REMOTE) << true;
    QTest::newRow("a local file") << int(PLAY_LOCAL) << false;
}

// The button is checked while the window plays and a click would pause it. This is tried on both
// ways that set it, enabling the tool bar and making a window active, so that neither leaves an
// old state behind.
void tst_PlaybackPage::playButtonShowsWhatAClickDoes()
{
    QFETCH(int, playState);
    QFETCH(bool, byTime);
    auto* play = m_page->findChild<QToolButton*>(QStringLiteral("m_playBtn"));
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(0);
    wnd->m_nPlayState = playState;
    wnd->m_bByTime = byTime ? 1 : 0;
    wnd->m_nPauseState = 1;
    // As a start's reply or a local file's opening enables the tool bar.
    m_page->slot_SetToolBtnEnable(true, true);
    QVERIFY(play->isChecked());
    wnd->m_nPauseState = 2;
    m_page->slot_onActiveWnd(0);
    QVERIFY(!play->isChecked());
    wnd->m_nPauseState = 1;
    m_page->slot_onActiveWnd(0);
    QVERIFY(play->isChecked());
    // An idle window offers play.
    wnd->Reset();
    m_page->slot_onActiveWnd(0);
    QVERIFY(!play->isChecked());
}

// The ports count from 75, so 79 stands for window 4 and 81 for window 6. The playing window 4
// gets the message about the password; window 6 is idle and gets an empty text.
void tst_PlaybackPage::decodePasswordMessage()
{
    PlayFiles(4, m_door, 1);
    QSignalSpy messages(m_page, &CPlayBackWidget::sig_SetWndMessage);
    Inner_Msg_t message = MainWindowRig::Notify(MSG_NOTIFY_DECODE_PASSWORD);
    for (int port : {75 + 4, 75 + 6}) {
        WriteMsg(DecodePasswordMsg{port}, message);
        m_rig->Push(message);
        Settle();
    }
    QTRY_COMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0).at(0).toInt(), 4);
    QCOMPARE(messages.at(0).at(1).toString(), TranslateKey(QStringLiteral("Main.Please input right decode password!")));
    QCOMPARE(messages.at(1).at(0).toInt(), 6);
    QCOMPARE(messages.at(1).at(1).toString(), QString());
}

// With the clock standing at 05:06:07 the whole file name can be compared. The last argument
// selects the type, 0 for jpg and 1 for bmp, and the folder is made along the way.
void tst_PlaybackPage::snapshotName()
{
    PlayFiles(2, m_door, 1);
    QString path;
    QVERIFY(m_page->MakeFileName(1, 2, path, 0));
    QCOMPARE(path, m_rig->Context()->m_strPicturePath + QStringLiteral("/Door_1_2CapTime_20170304_050607.jpg"));
    QVERIFY(QDir(m_rig->Context()->m_strPicturePath).exists());

    // A device name that tries to leave the folder stays inside it.
    const int evil = AddDevice("../../x/y", "10.9.9.9");
    PlayFiles(3, evil, 1);
    QVERIFY(m_page->MakeFileName(1, 3, path, 1));
    QCOMPARE(QFileInfo(path).absolutePath(), m_rig->Context()->m_strPicturePath);
    QVERIFY(path.endsWith(QStringLiteral("CapTime_20170304_050607.bmp")));
    CDataCenter::GetInstance()->DeleteDevice(evil);
}

// A local file has no device whose name could be used, so the name starts with the SDK number from
// the play info and the word Local. The first argument 2 asks for a clip, which goes to the clip
// folder and not to the picture folder.
void tst_PlaybackPage::clipNameOfALocalFile()
{
    CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(4);
    Series_Play_Info_t request;
    request.nPlaySdk = 7;
    m_store->AddPlayInfo(4712, &request);
    wnd->m_nPlayState = PLAY_LOCAL;
    wnd->m_nSerial = 4712;
    QString path;
    QVERIFY(m_page->MakeFileName(2, 4, path, 2));
    QCOMPARE(path,
             m_rig->Context()->m_strHandleRecordPath + QStringLiteral("/7_Local_WndNo_4_StartTime_20170304_050607.mp4"));
    m_store->DelPlayInfo(4712);
}

// MakeFileName() only finds a free name and does not create the file, so the test makes it. A
// second call within the same second then gets "_2" before the extension and does not overwrite
// the first picture.
void tst_PlaybackPage::takenNameGetsASuffix()
{
    PlayFiles(2, m_door, 1);
    QString first;
    QVERIFY(m_page->MakeFileName(1, 2, first, 0));
    QFile taken(first);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    QString second;
    QVERIFY(m_page->MakeFileName(1, 2, second, 0));
    QCOMPARE(second, m_rig->Context()->m_strPicturePath + QStringLiteral("/Door_1_2CapTime_20170304_050607_2.jpg"));
}

// Windows that play together by time are stopped together: a stop in window 1 ends all three. The
// buttons are reset for all nine windows, including those that played nothing.
void tst_PlaybackPage::stopWhileSeveralPlayByTime()
{
    PlayTimeMulti(3);
    QVERIFY(m_handle->IsMultiTimePlay());
    QSignalSpy resets(m_page, &CPlayBackWidget::sig_ResetWndBtnStatus);

    m_page->slot_BtnClicked(1, BTN_STOP_VIDEO);

    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo)
        QCOMPARE(m_rig->Context()->GetPlaybackWndInfo(wndNo)->m_nPlayState, int(PLAY_IDLE));
    QVERIFY(!m_handle->IsMultiTimePlay());
    // Collected first and then searched, because the order of the signals and a repeated window
    // number do not matter here.
    QList<int> reset;
    for (const auto& args : resets)
        reset << args.at(0).toInt();
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo)
        QVERIFY(reset.contains(wndNo));
}

// The page picks the smallest layout with enough windows. The layouts are 1, 4, 6, 8 and 9, so
// five channels lead to six windows. The test needs a device with more than the four channels of
// the shared one.
void tst_PlaybackPage::fiveCheckedChannelsPlayInSixWindows()
{
    DEVICEINFO recorder;
    CopyFixedText(recorder.DevName, QByteArray("Recorder"));
    CopyFixedText(recorder.Adress, QByteArray("10.1.2.4"));
    recorder.Port = 37778;
    recorder.TotalChannel = 8;
    recorder.DevType = 1;
    const int devId = CDataCenter::GetInstance()->AddDevice(&recorder);
    // The tree takes in channels of a device that is logged in and whose user has the playback
    // right, so both are set before the device is inserted.
    DeviceRef(CDataCenter::GetInstance()->GetDevice(devId))->LoginHandle = 1;
    m_rig->Context()->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    CPlaybackMenuwnd* panel = m_page->DevicePanel();
    panel->slot_InsertDevice(devId);
    std::vector<Record_File_Info_t> entries(5);
    int checked = 0;
    // Takes the first five channels of this device in tree order and gives each a stored result of
    // one file. Items of other kinds and channels of other devices are passed over.
    for (QTreeWidgetItemIterator it(panel->Tree()); *it && checked < 5; ++it) {
        QTreeWidgetItem* item = *it;
        if (!item->data(0, TREE_KIND_ROLE).isValid() || item->data(0, TREE_KIND_ROLE).toInt() != TREE_NODE_CHANNEL ||
            item->data(0, TREE_DEVICE_ROLE).toInt() != devId)
            continue;
        item->setCheckState(0, Qt::Checked);
        Record_File_Info_t& entry = entries[size_t(checked)];
        entry.lDevID = devId;
        entry.nChannel = uint8_t(item->data(0, TREE_ID_ROLE).toInt());
        entry.tBegin = int32_t(kNow.toSecsSinceEpoch());
        entry.tEnd = entry.tBegin + 600;
        VG_Record_Result_Info result;
        result.nTotal = 1;
        result.pRecords = new Record_File_Info_t[1]{entry};
        m_store->SetQueryResult(9100 + checked, &result);
        ++checked;
    }
    QCOMPARE(checked, 5);
    QCOMPARE(panel->CheckedItems().size(), 5);

    m_page->slot_StartTimePlayback();

    QCOMPARE(m_page->Mosaiq()->PageWndCount(), 6);
    QVERIFY(m_handle->IsMultiTimePlay());
    // The channels fill the windows from 0 on in the order they were checked; the sixth visible
    // window and the hidden ones stay idle.
    for (int wndNo = 0; wndNo < CPlayBackWidget::WINDOW_COUNT; ++wndNo) {
        const CPlayWndInfo* wnd = m_rig->Context()->GetPlaybackWndInfo(wndNo);
        QCOMPARE(wnd->m_nPlayState, wndNo < 5 ? int(PLAY_REMOTE) : int(PLAY_IDLE));
        if (wndNo < 5)
            QCOMPARE(wnd->m_nChannel, int(entries[size_t(wndNo)].nChannel));
    }
    // The panel and the store outlive this test, so checks and results left here would join the
    // searches of later tests.
    for (QTreeWidgetItem* item : panel->CheckedItems())
        item->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < 5; ++i)
        m_store->DelQueryResult(9100 + i);
}

void tst_PlaybackPage::timeClip_data()
{
    QTest::addColumn<bool>("byTime");
    QTest::newRow("by time") << true;
    QTest::newRow("by file") << false;
}

// A clip can be cut from playback by time only. The dialog then gets the window's device and
// start, the chosen minute goes to the export list, the list opens, and the window stops. By file
// nothing is asked and the playback goes on.
void tst_PlaybackPage::timeClip()
{
    QFETCH(bool, byTime);
    const qint64 begin = kNow.toSecsSinceEpoch();
    if (byTime)
        PlayTime(6, m_door, begin, begin + 3600);
    else
        PlayFiles(6, m_door, 1);
    int asked = 0;
    m_answer = [&](QDialog* dialog) {
        auto* clip = qobject_cast<CTimeClipDialog*>(dialog);
        if (!clip)
            return 0;
        ++asked;
        // The dialog is offered the window's channel and day.
        if (clip->m_clip.lDevID != m_door || clip->m_clip.tBegin != begin)
            return 0;
        clip->m_clip.tBegin = int32_t(begin + 60);
        clip->m_clip.tEnd = int32_t(begin + 120);
        return 1;
    };
    // Counted relative to the rows already there, as the list belongs to the shared page and is
    // not emptied between tests.
    const int rowsBefore = m_page->DownloadDialog()->ExportingTable()->rowCount();
    QSignalSpy opened(m_page, &CPlayBackWidget::sig_btnDownload_click);

    m_page->slot_BtnClicked(6, BTN_TIME_CLIP);

    QCOMPARE(asked, byTime ? 1 : 0);
    QCOMPARE(m_page->DownloadDialog()->ExportingTable()->rowCount(), rowsBefore + (byTime ? 1 : 0));
    QCOMPARE(opened.size(), byTime ? 1 : 0);
    QCOMPARE(m_rig->Context()->GetPlaybackWndInfo(6)->m_nPlayState, byTime ? int(PLAY_IDLE) : int(PLAY_REMOTE));
}

// The list opens with the notice that a clip was added to it; wherever the list stands over the
// page, the notice rests inside the page beside it, not beneath it.
void tst_PlaybackPage::addedNoticeRestsBesideTheDownloadList_data()
{
    QTest::addColumn<QRect>("list"); // where the list stands, from the page's top left
    // This list reaches past the right and lower edges of the 800 x 560 page, so the room for the
    // notice is to its left or above it.
    QTest::newRow("over the lower right corner") << QRect(500, 300, 500, 350);
    QTest::newRow("over the right half") << QRect(350, 20, 420, 520);
    QTest::newRow("over the bottom edge") << QRect(20, 340, 760, 200);
}

void tst_PlaybackPage::addedNoticeRestsBesideTheDownloadList()
{
    QFETCH(QRect, list);
    const QRect before = m_page->geometry();
    m_page->setGeometry(0, 0, 800, 560);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    CDownloadDialog* download = m_page->DownloadDialog();
    // The rectangle is given relative to the page, while a top-level window is placed in screen
    // coordinates, hence the shift.
    download->setGeometry(list.translated(m_page->mapToGlobal(QPoint(0, 0))));
    const qint64 begin = kNow.toSecsSinceEpoch();
    PlayTime(6, m_door, begin, begin + 3600);
    m_answer = [&](QDialog* dialog) {
        auto* clip = qobject_cast<CTimeClipDialog*>(dialog);
        if (!clip)
            return 0;
        clip->m_clip.tBegin = int32_t(begin + 60);
        clip->m_clip.tEnd = int32_t(begin + 120);
        return 1;
    };

    // Notices from earlier tests may still be children of the shared page. They are taken out of
    // the list, so the one left is the notice of this clip.
    const QList<CHintDialog*> earlier = m_page->findChildren<CHintDialog*>();

    m_page->slot_BtnClicked(6, BTN_TIME_CLIP);

    QTRY_VERIFY_WITH_TIMEOUT(download->isVisible(), 10000);
    QList<CHintDialog*> notices = m_page->findChildren<CHintDialog*>();
    for (CHintDialog* notice : earlier)
        notices.removeAll(notice);
    QCOMPARE(notices.size(), qsizetype(1));
    // The notice slides in, so its present place says little. The end value of the animation is
    // where it will rest, and it is known at once without waiting.
    const QRect rest = notices.first()->findChild<QPropertyAnimation*>(QStringLiteral("slide"))->endValue().toRect();
    const QRect shown = download->frameGeometry();
    const QString where = QStringLiteral("notice at %1,%2 %3x%4, list at %5,%6 %7x%8")
                              .arg(rest.x()).arg(rest.y()).arg(rest.width()).arg(rest.height())
                              .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    QVERIFY2(!rest.intersects(shown), qPrintable(where));
    QVERIFY2(QRect(m_page->mapToGlobal(QPoint(0, 0)), m_page->size()).contains(rest), qPrintable(where));
    // Removed here with its animation, so it does not turn up in a later test; the list and the
    // page are hidden and the page's old geometry is restored.
    delete notices.first();
    download->hide();
    m_page->hide();
    m_page->setGeometry(before);
}

// Local files may not be opened while several windows play together. Both ways are tried, the
// button and a file from the download list, and each is refused before a file dialog appears or a
// window starts to play.
void tst_PlaybackPage::localFilesRefusedWhileSeveralPlayByTime()
{
    PlayTimeMulti(2);
    const QString refusal = TranslateKey(QStringLiteral("PlayBack.Multiplaying now,please first close multiplay!"));

    m_page->slot_BtnClicked(5, BTN_OPEN_LOCAL_FILE);
    m_page->slot_OpenDownFile(m_folder.path() + QStringLiteral("/clip.mp4"));

    QTRY_COMPARE(m_boxes, (QStringList{refusal, refusal}));
    QVERIFY(m_chosenFiles.isEmpty());
    QCOMPARE(m_rig->Context()->GetPlaybackWndInfo(5)->m_nPlayState, int(PLAY_IDLE));
}

QTEST_MAIN(tst_PlaybackPage)
#include "tst_playbackpage.moc"
