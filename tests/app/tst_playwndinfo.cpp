// The play state of the video windows: the record's reset and copy, the context's tables and
// their range checks, the live and playback lookups and the free live-view page.

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CPlayWndInfo.h"
#include "FixedText.h"
#include "FixtureTree.h"

#include <QtTest>

#include <vector>

namespace {

// Gives a record the state, device and channel by which FindLiveWnd finds it; state 1 stands for
// live. Some tests call it for the device and channel only and then set another state.
void ShowLive(CPlayWndInfo* wnd, int devId, int channel)
{
    wnd->m_nPlayState = 1;
    wnd->m_nDevId = devId;
    wnd->m_nChannel = channel;
}

} // namespace

// Tests of a single record build their own CPlayWndInfo, while the table and lookup tests use the
// records inside m_context. Pointers got from m_context must not be kept beyond the test, since
// cleanup releases the context.
class tst_PlayWndInfo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newRecordStartsIdle();
    void resetKeepsTheWindow();
    void copyStateTakesThePlayStateOnly();
    void sameSourceAndChannel();
    void pictureIsAllocatedOnce();
    void tablesAreNumbered();
    void outOfRangeNumbersGiveNone_data();
    void outOfRangeNumbersGiveNone();
    void setWndReachesTheTables();
    void findLiveWndPrefersTheLaterPage();
    void findPlaybackWndSkipsLiveAndIdle();
    void freeLiveViewSlot_data();
    void freeLiveViewSlot();
    void deviceName_data();
    void deviceName();

private:
    FixtureTree m_tree;
    // Not owned: it points to the single instance, which cleanup releases through the class, and
    // is set again by the next init.
    CGlobalContext* m_context = nullptr;
};

// Runs before each test function and each data row. The rows of freeLiveViewSlot depend on the new
// context: if pages 0 and 1 stayed open from one row, opening 0 and 2 in the next would leave 3 as
// the free page instead of 1. The organisation files are written first so that they are in place
// when the context is created.
void tst_PlayWndInfo::init()
{
    m_tree.WriteEmptyOrganisation();
    m_context = CGlobalContext::CreateInstance(m_tree.ProgramFolder());
}

// Releases both single instances so that no device or window state reaches the next test. Of the
// tests, only deviceName asks for the data centre itself.
void tst_PlayWndInfo::cleanup()
{
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
}

void tst_PlayWndInfo::newRecordStartsIdle()
{
    const CPlayWndInfo wnd(1003, 2);
    QCOMPARE(wnd.m_nWndNo, 1003);
    QCOMPARE(wnd.m_nPage, 2);
    // Speed and function mode start at 1024 and -1, not at zero, and Reset must bring back the
    // same two values.
    QCOMPARE(wnd.m_nSpeed, 1024);
    QCOMPARE(wnd.m_nFunctionMode, -1);
    QCOMPARE(wnd.m_nPlayState, 0);
    QVERIFY(!wnd.m_pWnd);
    QVERIFY(!wnd.m_pLinkedWnd);
    QVERIFY(!wnd.Picture());
}

// Reset clears what is being played but keeps the widget, its handle, the window number and the
// time-play kind, so the record can serve the same window again without another SetWnd.
void tst_PlayWndInfo::resetKeepsTheWindow()
{
    QWidget widget;
    CPlayWndInfo wnd(4);
    wnd.SetWnd(&widget, 77);
    wnd.m_nTimePlayKind = 1;
    wnd.m_nPlayState = 2;
    wnd.m_nSpeed = 4096;
    wnd.m_nFunctionMode = 2;
    wnd.m_bRecording = 1;
    wnd.m_strTitle = QStringLiteral("Gate");
    // SetPicture gets a bare pointer without a size, so the buffer must hold the full
    // kPictureBytes.
    const std::vector<unsigned char> picture(CPlayWndInfo::kPictureBytes, 7);
    wnd.SetPicture(picture.data());
    wnd.Reset();
    QCOMPARE(wnd.m_nSpeed, 1024);
    QCOMPARE(wnd.m_nFunctionMode, -1);
    QCOMPARE(wnd.m_nPlayState, 0);
    QCOMPARE(int(wnd.m_bRecording), 0);
    QVERIFY(wnd.m_strTitle.isEmpty());
    QVERIFY(!wnd.Picture());
    QCOMPARE(wnd.m_pWnd, &widget);
    QCOMPARE(wnd.m_hWnd, WId(77));
    QCOMPARE(wnd.m_nWndNo, 4);
    QCOMPARE(wnd.m_nTimePlayKind, 1);
}

// The source's fields get values unlike those of a new record, so a field that is wrongly copied
// or left out shows in the target. The target has its own number, page and widget, which must
// survive the copy.
void tst_PlayWndInfo::copyStateTakesThePlayStateOnly()
{
    QWidget widget;
    CPlayWndInfo from(1, 0);
    from.m_bOpened = 1;
    from.m_nPlayState = 1;
    from.m_nWndKind = 3;
    from.m_nStreamType = 2;
    from.m_nDevId = 9;
    from.m_nChannel = 3;
    from.m_bRecording = 1;
    from.m_nAlarmValue[1] = 5;
    from.m_strTitle = QStringLiteral("Yard");
    from.m_nOpenArg = 8;
    from.m_nSeekTime = 100;
    from.m_bSoundOn = 1;
    from.m_nFunctionMode = 1;
    CPlayWndInfo to(2, 1);
    to.SetWnd(&widget, 5);
    to.CopyState(from);
    QCOMPARE(to.m_bOpened, 1);
    QCOMPARE(to.m_nWndKind, 3);
    QCOMPARE(to.m_nStreamType, 2);
    QVERIFY(to.IsChannel(9, 3));
    QCOMPARE(int(to.m_bRecording), 1);
    QCOMPARE(to.m_nAlarmValue[1], 5);
    QCOMPARE(to.m_strTitle, QStringLiteral("Yard"));
    // Not the window itself, nor what belongs to it alone.
    QCOMPARE(to.m_nWndNo, 2);
    QCOMPARE(to.m_nPage, 1);
    QCOMPARE(to.m_pWnd, &widget);
    QCOMPARE(to.m_nOpenArg, 0);
    QCOMPARE(to.m_nSeekTime, 0);
    QCOMPARE(int(to.m_bSoundOn), 0);
    // Still the starting value -1, although the source has 1.
    QCOMPARE(to.m_nFunctionMode, -1);
}

// The window number plays no part in either comparison. IsSameSource also looks at the stream
// type, so changing it parts the two records, while IsChannel goes by device and channel alone and
// still matches.
void tst_PlayWndInfo::sameSourceAndChannel()
{
    CPlayWndInfo a(0);
    CPlayWndInfo b(1);
    ShowLive(&a, 4, 1);
    ShowLive(&b, 4, 1);
    QVERIFY(a.IsSameSource(b));
    b.m_nStreamType = 1;
    QVERIFY(!a.IsSameSource(b));
    QVERIFY(b.IsChannel(4, 1));
    QVERIFY(!b.IsChannel(4, 2));
}

void tst_PlayWndInfo::pictureIsAllocatedOnce()
{
    CPlayWndInfo wnd(0);
    std::vector<unsigned char> picture(CPlayWndInfo::kPictureBytes, 1);
    wnd.SetPicture(picture.data());
    const unsigned char* first = wnd.Picture();
    // Changing the last byte shows that the second call copies the picture to its very end, while
    // the pointer stays the same. Whoever holds that pointer therefore sees the new picture.
    picture.back() = 9;
    wnd.SetPicture(picture.data());
    QCOMPARE(wnd.Picture(), first);
    QCOMPARE(int(wnd.Picture()[CPlayWndInfo::kPictureBytes - 1]), 9);
}

void tst_PlayWndInfo::tablesAreNumbered()
{
    QCOMPARE(m_context->GetLiveWndInfo(3, 74)->m_nWndNo, 74);
    QCOMPARE(m_context->GetLiveWndInfo(3, 74)->m_nPage, 3);
    QCOMPARE(m_context->GetLiveWndInfo(2, 0)->m_nPage, 2);
    QCOMPARE(m_context->GetAlarmWndInfo(74)->m_nWndNo, 74);
    QCOMPARE(m_context->GetPlaybackWndInfo(8)->m_nWndNo, 8);
    QCOMPARE(m_context->GetEmapWndInfo(1)->m_nWndNo, 1);
    QVERIFY(m_context->GetConfigWndInfo());
    // The same index on two pages must lead to two separate records.
    QVERIFY(m_context->GetLiveWndInfo(0, 5) != m_context->GetLiveWndInfo(1, 5));
}

// The rows sit just outside each table: live view has pages 0 to 3 with indexes 0 to 74, alarm 0
// to 74, playback 0 to 8 and the e-map 0 to 1. The second number counts for the live table only.
void tst_PlayWndInfo::outOfRangeNumbersGiveNone_data()
{
    QTest::addColumn<int>("table"); // 0 live, 1 alarm, 2 playback, 3 e-map
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::newRow("live page 4") << 0 << 4 << 0;
    QTest::newRow("live page -1") << 0 << -1 << 0;
    QTest::newRow("live index 75") << 0 << 0 << 75;
    QTest::newRow("live index -1") << 0 << 1 << -1;
    QTest::newRow("alarm 75") << 1 << 75 << 0;
    QTest::newRow("alarm -1") << 1 << -1 << 0;
    QTest::newRow("playback 9") << 2 << 9 << 0;
    QTest::newRow("playback -1") << 2 << -1 << 0;
    QTest::newRow("e-map 2") << 3 << 2 << 0;
    QTest::newRow("e-map -1") << 3 << -1 << 0;
}

void tst_PlayWndInfo::outOfRangeNumbersGiveNone()
{
    QFETCH(int, table);
    QFETCH(int, first);
    QFETCH(int, second);
    // Null is also the expected result, so a new table number in the rows needs its own case below
    // to be tested at all.
    CPlayWndInfo* wnd = nullptr;
    switch (table) {
    case 0:
        wnd = m_context->GetLiveWndInfo(first, second);
        break;
    case 1:
        wnd = m_context->GetAlarmWndInfo(first);
        break;
    case 2:
        wnd = m_context->GetPlaybackWndInfo(first);
        break;
    case 3:
        wnd = m_context->GetEmapWndInfo(first);
        break;
    }
    QVERIFY(!wnd);
}

void tst_PlayWndInfo::setWndReachesTheTables()
{
    QWidget widget;
    // The index comes before the page here, the reverse of GetLiveWndInfo: this sets index 7 on
    // page 1. Each call passes a different handle, so a window that lands in the wrong table
    // shows.
    m_context->SetLiveWnd(&widget, 11, 7, 1);
    m_context->SetAlarmWnd(&widget, 12, 3);
    m_context->SetPlaybackWnd(&widget, 13, 8);
    m_context->SetConfigWnd(&widget, 14);
    m_context->SetEmapWnd(&widget, 15, 1);
    // Out of range: ignored.
    m_context->SetLiveWnd(&widget, 16, 75, 1);
    m_context->SetPlaybackWnd(&widget, 17, 9);
    QCOMPARE(m_context->GetLiveWndInfo(1, 7)->m_hWnd, WId(11));
    QCOMPARE(m_context->GetAlarmWndInfo(3)->m_hWnd, WId(12));
    QCOMPARE(m_context->GetPlaybackWndInfo(8)->m_hWnd, WId(13));
    QCOMPARE(m_context->GetConfigWndInfo()->m_hWnd, WId(14));
    QCOMPARE(m_context->GetEmapWndInfo(1)->m_pWnd, &widget);
    // A neighbour that was not set keeps the handle 0.
    QCOMPARE(m_context->GetLiveWndInfo(1, 8)->m_hWnd, WId(0));
}

// Among the pages the later one wins, but within a page the lower index does: of page 0 index 3,
// page 2 index 40 and page 2 index 9, the last is found. Index 40 is filled before 9, so the order
// of filling does not decide.
void tst_PlayWndInfo::findLiveWndPrefersTheLaterPage()
{
    QVERIFY(!m_context->FindLiveWnd(5, 1));
    ShowLive(m_context->GetLiveWndInfo(0, 3), 5, 1);
    ShowLive(m_context->GetLiveWndInfo(2, 40), 5, 1);
    ShowLive(m_context->GetLiveWndInfo(2, 9), 5, 1);
    // Same channel, but not live.
    CPlayWndInfo* idle = m_context->GetLiveWndInfo(3, 0);
    // This record is on the last page and would win if the lookup did not check the play state.
    idle->m_nDevId = 5;
    idle->m_nChannel = 1;
    QCOMPARE(m_context->FindLiveWnd(5, 1), m_context->GetLiveWndInfo(2, 9));
    QVERIFY(!m_context->FindLiveWnd(5, 2));
}

// States 2 and 3 both count as playback, and the lower index is found first. Index 0 matches in
// device and channel but is live, so 4 is found; once that is reset to idle, 6 is.
void tst_PlayWndInfo::findPlaybackWndSkipsLiveAndIdle()
{
    CPlayWndInfo* live = m_context->GetPlaybackWndInfo(0);
    ShowLive(live, 6, 0);
    CPlayWndInfo* local = m_context->GetPlaybackWndInfo(4);
    ShowLive(local, 6, 0);
    local->m_nPlayState = 3;
    CPlayWndInfo* remote = m_context->GetPlaybackWndInfo(6);
    ShowLive(remote, 6, 0);
    remote->m_nPlayState = 2;
    QCOMPARE(m_context->FindPlaybackWnd(6, 0), local);
    local->Reset();
    QCOMPARE(m_context->FindPlaybackWnd(6, 0), remote);
    QVERIFY(!m_context->FindPlaybackWnd(6, 1));
}

// The lowest closed page is given, even when it lies between open ones, and -1 when none is left.
void tst_PlayWndInfo::freeLiveViewSlot_data()
{
    QTest::addColumn<QList<int>>("openPages");
    QTest::addColumn<int>("slot");
    QTest::newRow("none open") << QList<int>{} << 0;
    QTest::newRow("0 and 1 open") << QList<int>{0, 1} << 2;
    QTest::newRow("0 and 2 open") << QList<int>{0, 2} << 1;
    QTest::newRow("all open") << QList<int>{0, 1, 2, 3} << -1;
}

void tst_PlayWndInfo::freeLiveViewSlot()
{
    QFETCH(QList<int>, openPages);
    QFETCH(int, slot);
    for (int page : openPages)
        m_context->m_bLiveViewPageOpen[page] = 1;
    QCOMPARE(m_context->GetFreeLiveViewSlot(), slot);
}

void tst_PlayWndInfo::deviceName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("named") << QByteArray("Lobby ✓") << QStringLiteral("Lobby ✓");
    QTest::newRow("unnamed: its address") << QByteArray() << QStringLiteral("127.0.0.1");
}

void tst_PlayWndInfo::deviceName()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    // Loaded before the device is added, so the empty organisation cannot replace it afterwards.
    CDataCenter::GetInstance()->LoadAll();
    DEVICEINFO device;
    CopyFixedText(device.DevName, name);
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 9000;
    const int id = CDataCenter::GetInstance()->AddDevice(&device);
    QVERIFY(id > 0);
    CPlayWndInfo wnd(0);
    wnd.m_nDevId = id;
    QString text;
    QVERIFY(wnd.GetDeviceName(text));
    QCOMPARE(text, shown);
    // The data centre holds just the one device, so the next id belongs to none and the lookup
    // must report failure.
    wnd.m_nDevId = id + 1;
    QVERIFY(!wnd.GetDeviceName(text));
}

// Several tests create a QWidget, which needs the full application object that this macro sets up.
QTEST_MAIN(tst_PlayWndInfo)
#include "tst_playwndinfo.moc"
