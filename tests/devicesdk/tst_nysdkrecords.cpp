// Record search, playback and download through NySDK against the simulator's recordings.

#include "H264TestDecoder.h"
#include "MediaFileProbe.h"
#include "NySdkTestRig.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>
#include <list>
#include <memory>

namespace tst_nysdkrecords {

// 1: channel 0 holds 130 recordings of 20 s, one every 10 minutes from midnight, of the types
//    timed, motion, alarm in turn; channel 1 one from 23:50 past midnight, one at 08:00 and a
//    picture (type 12) at 12:00; every recording of channel 0 has a picture at its start too.
// 2: channel 0 holds exactly 64 recordings of 20 s, one every 10 minutes.
QByteArray RecordingDevices()
{
    // The tests' numbers rest on this layout. 130 recordings are two full pages of 64 and a rest
    // of 2, while the 64 of device 2 fill one page exactly. The types repeat every three
    // recordings, so the one at 00:10:00 is the first motion recording. The last of the 130 starts
    // at 129 * 600 s, which is 21:30:00. Changing a count, period or type here changes expected
    // values throughout the tests.
    return R"({
      "directory": {"port": 0},
      "devices": [
        {"id": 1, "password": "good", "analog_channels": 2, "main_stream": "176x144", "sub_stream": "176x144",
         "recordings": {"day": "2024-03-05", "count": 130, "length_s": 20, "period_s": 600, "types": [3, 2, 1],
                        "channels": [0], "pictures": true,
                        "extra": [{"channel": 1, "start": "2024-03-05 23:50:00", "length_s": 1200, "type": 3},
                                  {"channel": 1, "start": "2024-03-05 08:00:00", "length_s": 60, "type": 2},
                                  {"channel": 1, "start": "2024-03-05 12:00:00", "length_s": 10, "type": 12}]}},
        {"id": 2, "password": "good", "analog_channels": 1, "main_stream": "176x144", "sub_stream": "176x144",
         "recordings": {"day": "2024-03-05", "count": 64, "length_s": 20, "period_s": 600, "types": [3],
                        "channels": [0]}}
      ]})";
}

// An upper limit for each wait, not a delay: a wait ends as soon as its condition holds.
constexpr int kWait_ms = 20000;
// A number of the caller's own choosing, passed in with the search and expected back in every
// entry found.
constexpr int kDeviceId = 77;
// The picture counts and time stamps follow from this: 20 s of recording are 500 pictures, 40 ms
// apart.
constexpr int kFramesPerSecond = 25;
constexpr int kFastest = 3; // speed step: 8 times

qint64 At(const QString& time)
{
    // Read in the machine's local time zone, as QDateTime is given no other. The result is in
    // whole seconds; frame time stamps are in milliseconds, hence the factors of 1000 in the
    // playback tests.
    return QDateTime(QDate(2024, 3, 5), QTime::fromString(time, QStringLiteral("HH:mm:ss"))).toSecsSinceEpoch();
}

// One search's callback: its entries, and the count it reported.
struct SearchResult
{
    // Released once per callback, after the entries are stored, so a test that acquired it may
    // read count and files.
    QSemaphore done;
    // Starts with one permit, so the callback normally passes straight through. A test that takes
    // the permit first holds the callback, and with it the search, until it releases it.
    QSemaphore proceed{1}; // the callback returns once it may
    // -2 means the callback never ran; it is distinct from -1, a refused search, and from 0, a
    // search that found nothing.
    int count = -2;
    QList<Record_File_Info_t> files;
};

// Runs on the search's worker, not on the test's thread. A count of 0 or -1 skips the loop, so the
// entry pointer isn't read then.
void OnSearch(const Record_File_Info_t* files, int count, void* user)
{
    auto* result = static_cast<SearchResult*>(user);
    result->count = count;
    for (int index = 0; index < count; ++index)
        result->files.append(files[index]);
    // Must come after the count and entries are stored and before the wait below: a test holding
    // the callback back still needs to learn that it was reached.
    result->done.release();
    result->proceed.acquire();
}

// One piece of data as the play callback delivered it: the type passed beside the buffer, and the
// buffer split into its header and payload.
struct Frame
{
    int type = 0;
    NyFrameHeader header{};
    QByteArray payload;
};

// What a playback or download reports.
struct Playback
{
    // Filled by the callbacks while the test polls it. The object is passed to the SDK as the user
    // pointer, so it must live until the playback or download has been stopped.
    Collected<Frame> frames;
    Collected<int> positions;
};

int OnPlayData(int /*play*/, int data_type, const unsigned char* buffer, int length, void* user)
{
    Frame frame;
    frame.type = data_type;
    // Data that doesn't parse as a frame is dropped without a message. It shows up as a missing
    // frame where a test checks the number or the time stamps.
    if (ParseNyFrame(buffer, length, &frame.header, &frame.payload))
        static_cast<Playback*>(user)->frames.Add(frame);
    return 0;
}

void OnPosition(int /*play*/, int /*total*/, int position, void* user)
{
    // Keeps every position in order of arrival, including the -1 that marks the end. The total is
    // ignored.
    static_cast<Playback*>(user)->positions.Add(position);
}

bool Ended(const Playback& playback)
{
    // Looks for the end mark anywhere in the list, so it stays true once the mark has arrived.
    return playback.positions.Items().contains(-1);
}


// The tests share one rig and one login per device, made in initTestCase() and kept to the end. A
// search test builds its condition with Condition(), runs it through Search() into an object from
// NewResult(), and can ask Searches() which pages the SDK requested from the device. Playback and
// download tests first get an entry or a time span, then collect callbacks in a Playback until
// Ended() or enough frames, and stop the handle before judging what arrived.
class tst_NySdkRecords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void searchOf130FilesTakesThreePages();
    void exactly64FilesAskForTheNextPage();
    void maximumEndsTheSearch();
    void wildMaximumIsBounded_data();
    void wildMaximumIsBounded();
    void fileRunningPastMidnightEndsWithTheSearch();
    void fileEndingAtTheSearchStartIsSkipped();
    void typesFilterAndMarkPictures();
    void pictureSearches_data();
    void pictureSearches();
    void pictureDownloadIsAJpeg();
    void refusedSearchReportsMinusOne();
    void searchRefusedByTheDevice();
    void secondSearchWhileOneRunsIsRefused();
    void downloadByFileMatchesTheRecording();
    void downloadByTimeIsDecodable();
    void playbackByTimeStartsAtTheAskedTime();
    void playbackByFilePlaysEveryFrameAndEnds();
    void seekByTimeMovesThePlayback();

private:
    // Type 0 finds recordings but no pictures. The default maximum of 320 lies above the 130
    // entries of the fullest channel, so it cuts nothing off.
    Query_Condition_t Condition(int device, int channel, const QString& from, const QString& to, int type = 0,
                                int maximum = 320) const;
    // Starts a search once the last one is over: a search runs until its callback returned.
    int StartSearch(const Query_Condition_t& condition, SearchResult* result);
    // Runs a search to its callback.
    void Search(const Query_Condition_t& condition, SearchResult* result);
    // The page requests the simulator noted for this device since init() last cleared them, one
    // string each.
    QStringList Searches(int device);
    Record_File_Info_t FirstFile(int device, int channel, const QString& from, const QString& to);
    // A result that outlives the test function: the search's worker may still be returning
    // from the callback when the test has what it needs.
    SearchResult& NewResult();

    // Declared before the rig, so it is destroyed after it: members go in reverse order, and a
    // late callback still finds its result.
    std::list<std::unique_ptr<SearchResult>> m_results;
    NySdkTestRig m_rig;
    // Login handle by device number, 1 and 2.
    QMap<int, int> m_logins;
    QTemporaryDir m_dir;
};

void tst_NySdkRecords::initTestCase()
{
    // Its logins are never to be lost: a loaded machine may leave the simulator silent past the
    // short link timeout of the tests that lose links.
    QVERIFY2(m_rig.Start(RecordingDevices(), 0, NySdkTestRig::kSteadyLinkTimeout_ms), qPrintable(m_rig.sim.Output()));
    for (int device = 1; device <= 2; ++device) {
        m_logins[device] = m_rig.Login(device);
        QVERIFY(m_logins[device] != 0);
    }
}

void tst_NySdkRecords::init()
{
    // Runs before every test function and every data row. Without it, Searches() would also count
    // the pages of earlier tests, and the expected 3, 2 or 1 would not hold.
    for (int device = 1; device <= 2; ++device)
        m_rig.sim.Control(QStringLiteral("searchclear %1").arg(device));
}

void tst_NySdkRecords::cleanupTestCase()
{
    // Cleanup also runs when initTestCase() failed. The function pointer may then still be null,
    // and calling it would crash.
    if (!m_rig.sdk.Brav_UnInitSDK)
        return;
    // Logins are closed while the SDK is still initialised.
    for (int login : std::as_const(m_logins))
        m_rig.sdk.Brav_Logout(login);
    m_rig.sdk.Brav_UnInitSDK();
}

Query_Condition_t tst_NySdkRecords::Condition(int device, int channel, const QString& from, const QString& to, int type,
                                              int maximum) const
{
    Query_Condition_t condition;
    // value() gives 0 for a device that isn't logged in and adds no entry to the map.
    condition.lLoginHandle = m_logins.value(device);
    condition.lDevID = kDeviceId;
    condition.nChannel = channel;
    // The condition holds 32-bit seconds, which are large enough for the 2024 date used here.
    condition.tBegin = static_cast<int32_t>(At(from));
    condition.tEnd = static_cast<int32_t>(At(to));
    condition.nRecordType = type;
    condition.nMaxCount = maximum;
    return condition;
}

int tst_NySdkRecords::StartSearch(const Query_Condition_t& condition, SearchResult* result)
{
    // The SDK refuses a search while the previous one is still returning from its callback, so a
    // refusal is retried every millisecond. The loop can't tell this from any other refusal: a
    // lasting one is returned only after the 20 s are over. At least one attempt is made in any
    // case.
    const QDeadlineTimer deadline(kWait_ms);
    int started = -1;
    while ((started = m_rig.sdk.Brav_QueryRecrodFile(&condition, &OnSearch, result)) != 0 && !deadline.hasExpired())
        QThread::msleep(1);
    return started;
}

void tst_NySdkRecords::Search(const Query_Condition_t& condition, SearchResult* result)
{
    // A failed check leaves only this helper, not the test that called it. The test goes on with a
    // result whose count is still -2, so its own comparison fails as well.
    QCOMPARE(StartSearch(condition, result), 0);
    QVERIFY(result->done.tryAcquire(1, kWait_ms));
}

QStringList tst_NySdkRecords::Searches(int device)
{
    // Drops the three characters in front of the list, then splits it at spaces. Within an entry
    // the parts are separated by colons, and part 2 is the time the page starts from, which the
    // page tests read.
    return m_rig.sim.Control(QStringLiteral("searches %1").arg(device))
        .mid(3)
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

Record_File_Info_t tst_NySdkRecords::FirstFile(int device, int channel, const QString& from, const QString& to)
{
    SearchResult& result = NewResult();
    Search(Condition(device, channel, from, to), &result);
    // value(0) returns a default-constructed entry when nothing was found, where an index would
    // run past the end of the empty list.
    return result.files.value(0);
}

SearchResult& tst_NySdkRecords::NewResult()
{
    // Each result is allocated on its own and kept until the test object goes, so the returned
    // reference and the pointer held by the SDK stay valid when more are added.
    m_results.push_back(std::make_unique<SearchResult>());
    return *m_results.back();
}

void tst_NySdkRecords::searchOf130FilesTakesThreePages()
{
    SearchResult& result = NewResult();
    Search(Condition(1, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59")), &result);
    QCOMPARE(result.count, 130);
    for (int index = 0; index < result.count; ++index) {
        const Record_File_Info_t& file = result.files[index];
        QCOMPARE(file.lDevID, kDeviceId);
        QCOMPARE(int(file.nChannel), 0);
        // The entries come in order of time across page borders: index 64, the first of the second
        // page, must start 64 * 600 s after midnight, at 10:40:00.
        QCOMPARE(file.tBegin, At(QStringLiteral("00:00:00")) + index * 600);
        QCOMPARE(file.tEnd, file.tBegin + 20);
        QVERIFY(file.nFileSize > 0);
        QVERIFY(QByteArray(file.szFileName).endsWith(".h264"));
    }
    const qint64 day = At(QStringLiteral("00:00:00"));
    const QStringList pages = Searches(1);
    // 64 + 64 + 2 entries: the third page isn't full, which ends the search.
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pages[0].section(QLatin1Char(':'), 2, 2).toLongLong(), day);
    // A page starts one second after the end of the last entry before it. Entry 63 runs from
    // 10:30:00 to 10:30:20, so the second page is asked from 10:30:21. Likewise entry 127 ends at
    // 21:10:20 and the third page starts at 21:10:21. Starting at the end time itself could bring
    // the same recording again.
    QCOMPARE(pages[1].section(QLatin1Char(':'), 2, 2).toLongLong(), day + 63 * 600 + 20 + 1);
    QCOMPARE(pages[2].section(QLatin1Char(':'), 2, 2).toLongLong(), day + 127 * 600 + 20 + 1);
}

void tst_NySdkRecords::exactly64FilesAskForTheNextPage()
{
    SearchResult& result = NewResult();
    Search(Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59")), &result);
    QCOMPARE(result.count, 64);
    const QStringList pages = Searches(2);
    // A full page doesn't show whether more follow, so a second one is requested. It adds nothing,
    // and the count stays 64.
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[1].section(QLatin1Char(':'), 2, 2).toLongLong(), qint64(result.files.last().tEnd) + 1);
}

void tst_NySdkRecords::maximumEndsTheSearch()
{
    SearchResult& result = NewResult();
    Search(Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, 5), &result);
    QCOMPARE(result.count, 5);
    // Five entries are taken from the first page; the maximum is reached, so no second page is
    // requested even though the device holds 64.
    QCOMPARE(Searches(2).size(), 1);
}

void tst_NySdkRecords::wildMaximumIsBounded_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("count");
    QTest::newRow("the largest int: all 64") << std::numeric_limits<int>::max() << 64;
    // A negative maximum gives an empty result with count 0, not the -1 of a refused search.
    QTest::newRow("negative: none") << -5 << 0;
}

void tst_NySdkRecords::wildMaximumIsBounded()
{
    QFETCH(int, maximum);
    QFETCH(int, count);
    SearchResult& result = NewResult();
    Search(Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 0, maximum), &result);
    QCOMPARE(result.count, count);
}

void tst_NySdkRecords::fileRunningPastMidnightEndsWithTheSearch()
{
    SearchResult& result = NewResult();
    Search(Condition(1, 1, QStringLiteral("23:00:00"), QStringLiteral("23:59:59")), &result);
    QCOMPARE(result.count, 1);
    QCOMPARE(qint64(result.files[0].tBegin), At(QStringLiteral("23:50:00")));
    // The recording starts at 23:50:00 and lasts 1200 s, until 00:10:00 of the next day. The
    // entry's end is cut to the end of the search, while its start stays as recorded.
    QCOMPARE(qint64(result.files[0].tEnd), At(QStringLiteral("23:59:59")));
}

void tst_NySdkRecords::fileEndingAtTheSearchStartIsSkipped()
{
    // The device reports the 08:00:00-08:01:00 recording for a search from 08:01:00.
    SearchResult& result = NewResult();
    Search(Condition(1, 1, QStringLiteral("08:01:00"), QStringLiteral("09:00:00")), &result);
    QCOMPARE(result.count, 0);
    // The single request shows that the device was asked, so the 0 comes from leaving out its
    // answer and not from a search that never took place.
    QCOMPARE(Searches(1).size(), 1);
}

void tst_NySdkRecords::typesFilterAndMarkPictures()
{
    SearchResult& motion = NewResult();
    Search(Condition(1, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 2), &motion);
    // Of the indices 0 to 129, those of type 2 are 1, 4, 7 and so on up to 127, which makes 126 /
    // 3 + 1 = 43.
    QCOMPARE(motion.count, 43);
    for (const Record_File_Info_t& file : std::as_const(motion.files)) {
        QCOMPARE(int(file.nRecordType), 2);
        QCOMPARE(int(file.bPicture), 0);
    }
    SearchResult& pictures = NewResult();
    // Channel 1 also holds two recordings in this span; only the picture at 12:00 may pass the
    // filter.
    Search(Condition(1, 1, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), 12), &pictures);
    QCOMPARE(pictures.count, 1);
    QCOMPARE(int(pictures.files[0].bPicture), 1);
    QCOMPARE(int(pictures.files[0].nRecordType), 12);
    QCOMPARE(qint64(pictures.files[0].tBegin), At(QStringLiteral("12:00:00")));
}

void tst_NySdkRecords::pictureSearches_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<QByteArray>("suffix");
    // Every recording of channel 0 has a picture at its start, yet type 0 returns 130 entries and
    // not 260.
    QTest::newRow("recordings only") << 0 << 0 << 130 << false << QByteArray(".h264");
    // Type 9 returns picture files with bPicture left at 0, so the mark and the file suffix are
    // separate columns.
    QTest::newRow("several-channel pictures: unmarked") << 0 << 9 << 130 << false << QByteArray(".jpg");
    QTest::newRow("all pictures") << 0 << 10 << 130 << true << QByteArray(".jpg");
    // The same 43 as the motion recordings, since each has one picture.
    QTest::newRow("motion pictures") << 0 << 12 << 43 << true << QByteArray(".jpg");
    QTest::newRow("the one picture of channel 1") << 1 << 10 << 1 << true << QByteArray(".jpg");
}

void tst_NySdkRecords::pictureSearches()
{
    QFETCH(int, channel);
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(bool, marked);
    QFETCH(QByteArray, suffix);
    SearchResult& result = NewResult();
    Search(Condition(1, channel, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"), type), &result);
    // Checked first, as the loop below would pass without a single check on an empty list.
    QCOMPARE(result.count, count);
    for (const Record_File_Info_t& file : std::as_const(result.files)) {
        QCOMPARE(int(file.bPicture), marked ? 1 : 0);
        QVERIFY(QByteArray(file.szFileName).endsWith(suffix));
        QVERIFY(file.nFileSize > 0);
    }
}

void tst_NySdkRecords::pictureDownloadIsAJpeg()
{
    SearchResult& result = NewResult();
    // The span covers only the second recording's picture, at 00:10:00. That recording is the
    // first one of type motion, which type 12 asks for; the next picture is at 00:20:00.
    Search(Condition(1, 0, QStringLiteral("00:10:00"), QStringLiteral("00:15:00"), 12), &result);
    QCOMPARE(result.count, 1);
    const Record_File_Info_t picture = result.files.first();
    const QString path = m_dir.filePath(QStringLiteral("picture.jpg"));
    Playback download;
    // The temporary that holds the path's UTF-8 bytes lives until this call returns.
    const int handle = m_rig.sdk.Brav_DownLoadByRecordFile(m_logins[1], 0, &picture, path.toUtf8().constData(),
                                                           &OnPosition, &download);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    QTRY_VERIFY_WITH_TIMEOUT(Ended(download), kWait_ms);
    // The file is read only after the download is stopped.
    QVERIFY(m_rig.sdk.Brav_StopDownLoad(handle, 0, 0));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), picture.nFileSize);
    // A JPEG starts with FF D8, followed by the FF of the next marker, and ends with FF D9.
    // Together with the size, this shows that neither end of the file was lost.
    QVERIFY(bytes.startsWith("\xFF\xD8\xFF"));
    QVERIFY(bytes.endsWith("\xFF\xD9"));
    const MediaFileProbe probe = MediaFileProbe::Decode(path);
    QVERIFY(probe.opened);
    QCOMPARE(probe.pictures, 1);
    QCOMPARE(probe.width, 176);

    // A picture has nothing to play.
    Playback playback;
    // Playing the entry just downloaded is refused with handle 0.
    QCOMPARE(m_rig.sdk.Brav_PlaybackByRecordFile(m_logins[1], 0, &picture, &OnPlayData, &OnPosition, &playback), 0);
}

void tst_NySdkRecords::refusedSearchReportsMinusOne()
{
    SearchResult& result = NewResult();
    // Device 1 has two channels, so channel 9 doesn't exist. Starting the search still succeeds;
    // the refusal arrives as count -1 in the callback.
    Search(Condition(1, 9, QStringLiteral("00:00:00"), QStringLiteral("23:59:59")), &result);
    QCOMPARE(result.count, -1);
}

void tst_NySdkRecords::searchRefusedByTheDevice()
{
    // Makes the simulator refuse searches on channel 0 of device 2 until the matching off command.
    QCOMPARE(m_rig.sim.Control(QStringLiteral("refusesearch 2 0 on")), QStringLiteral("OK"));
    SearchResult& refused = NewResult();
    Search(Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59")), &refused);
    QCOMPARE(refused.count, -1);
    QCOMPARE(m_rig.sim.Control(QStringLiteral("refusesearch 2 0 off")), QStringLiteral("OK"));
    SearchResult& answered = NewResult();
    // The identical search must work afterwards, so a refusal may not leave the SDK believing that
    // a search is still running.
    Search(Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59")), &answered);
    QCOMPARE(answered.count, 64);
}

void tst_NySdkRecords::secondSearchWhileOneRunsIsRefused()
{
    SearchResult& first = NewResult();
    // Uses up the only permit, so OnSearch will block in its own acquire.
    first.proceed.acquire(); // its callback waits until the second search was tried
    const Query_Condition_t condition = Condition(2, 0, QStringLiteral("00:00:00"), QStringLiteral("23:59:59"));
    QCOMPARE(StartSearch(condition, &first), 0);
    // Once this succeeds the first search is inside its callback and therefore still counts as
    // running.
    QVERIFY(first.done.tryAcquire(1, kWait_ms));
    SearchResult& second = NewResult();
    // Calls the SDK directly, because StartSearch() would keep retrying the refusal that is wanted
    // here.
    QCOMPARE(m_rig.sdk.Brav_QueryRecrodFile(&condition, &OnSearch, &second), -1);
    first.proceed.release();
    QCOMPARE(first.count, 64);
    QCOMPARE(second.count, -2); // never called
    // Once the first search is over the next one starts.
    QCOMPARE(StartSearch(condition, &second), 0);
    QVERIFY(second.done.tryAcquire(1, kWait_ms));
    QCOMPARE(second.count, 64);
}

void tst_NySdkRecords::downloadByFileMatchesTheRecording()
{
    // The span ends before the second recording starts at 00:10:00, so the first one is the only
    // match.
    const Record_File_Info_t file = FirstFile(1, 0, QStringLiteral("00:00:00"), QStringLiteral("00:05:00"));
    QVERIFY(file.nFileSize > 0);
    const QString path = m_dir.filePath(QStringLiteral("byfile.h264"));
    Playback download;
    const int handle =
        m_rig.sdk.Brav_DownLoadByRecordFile(m_logins[1], 0, &file, path.toUtf8().constData(), &OnPosition, &download);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    QTRY_VERIFY_WITH_TIMEOUT(Ended(download), kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopDownLoad(handle, 0, 0));
    QCOMPARE(QFileInfo(path).size(), qint64(file.nFileSize));
    const QList<int> positions = download.positions.Items();
    // At least one progress report and the end mark; the next line needs both for its index.
    QVERIFY(positions.size() >= 2);
    // The position before the closing -1 equals the file size, so progress of a download by file
    // is counted in bytes.
    QCOMPARE(positions[positions.size() - 2], file.nFileSize);
    const MediaFileProbe probe = MediaFileProbe::Decode(path);
    QVERIFY(probe.opened);
    QVERIFY(probe.first_is_key);
    // The whole recording: 20 s at 25 pictures a second make 500.
    QCOMPARE(probe.pictures, 20 * kFramesPerSecond);
    QCOMPARE(probe.width, 176);
}

void tst_NySdkRecords::downloadByTimeIsDecodable()
{
    // The second half of the first recording and the first half of the second.
    const QString path = m_dir.filePath(QStringLiteral("bytime.h264"));
    Playback download;
    // From 00:00:10 to 00:10:10 the device has 10 s of the first recording and 10 s of the second;
    // the gap between them holds nothing.
    const int handle =
        m_rig.sdk.BRAV_DownLoadByTime(m_logins[1], 0, At(QStringLiteral("00:00:10")), At(QStringLiteral("00:10:10")), 0,
                                      path.toUtf8().constData(), false, &OnPosition, &download, 0);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    QTRY_VERIFY_WITH_TIMEOUT(Ended(download), kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopDownLoad(handle, 0, 0));
    const MediaFileProbe probe = MediaFileProbe::Decode(path);
    // The span begins in the middle of a recording, and a decoder can only start at a key frame.
    QVERIFY(probe.first_is_key);
    // 250 pictures from each recording, 500 together.
    QCOMPARE(probe.pictures, 20 * kFramesPerSecond);
}

void tst_NySdkRecords::playbackByTimeStartsAtTheAskedTime()
{
    // Five seconds into the second recording, so the playback can't simply begin with the file's
    // first frame.
    const qint64 asked = At(QStringLiteral("00:10:05"));
    Playback playback;
    const int handle = m_rig.sdk.Brav_PlaybackByTime(m_logins[1], 0, asked, At(QStringLiteral("00:10:20")), &OnPlayData,
                                                     &OnPosition, &playback, 0, 0);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    // At 8 times the speed the 50 frames waited for, 2 s of recording, arrive sooner.
    QVERIFY(m_rig.sdk.Brav_PlaybackControl(handle, 1, kFastest));
    QTRY_VERIFY_WITH_TIMEOUT(playback.frames.Count() >= 2 * kFramesPerSecond, kWait_ms);
    // Stopped before the frames are copied, so that the list judged below is complete.
    QVERIFY(m_rig.sdk.Brav_StopPlayback(handle, 0, 0));

    const QList<Frame> frames = playback.frames.Items();
    QCOMPARE(frames.first().type, int(NY_FRAME_KEY));
    QCOMPARE(qint64(frames.first().header.pts_ms), asked * 1000);
    H264TestDecoder decoder;
    for (int index = 0; index < frames.size(); ++index) {
        // Frame 3, for example, must be stamped 3 * 1000 / 25 = 120 ms after the asked time. Exact
        // steps show that no frame is missing and that the faster speed leaves the time stamps
        // alone.
        QCOMPARE(qint64(frames[index].header.pts_ms), asked * 1000 + index * 1000 / kFramesPerSecond);
        // Frames are decoded in order with one decoder, as later ones may depend on earlier ones.
        QVERIFY(decoder.Decode(frames[index].payload));
    }
    QCOMPARE(decoder.Width(), 176);
}

void tst_NySdkRecords::playbackByFilePlaysEveryFrameAndEnds()
{
    const Record_File_Info_t file = FirstFile(1, 0, QStringLiteral("00:10:00"), QStringLiteral("00:15:00"));
    Playback playback;
    const int handle = m_rig.sdk.Brav_PlaybackByRecordFile(m_logins[1], 0, &file, &OnPlayData, &OnPosition, &playback);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    QVERIFY(m_rig.sdk.Brav_PlaybackControl(handle, 1, kFastest));
    // Waits for the end mark, since this test needs every frame of the recording and not just the
    // first ones.
    QTRY_VERIFY_WITH_TIMEOUT(Ended(playback), kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopPlayback(handle, 0, 0));
    const QList<Frame> frames = playback.frames.Items();
    QCOMPARE(frames.size(), 20 * kFramesPerSecond);
    QCOMPARE(qint64(frames.first().header.pts_ms), qint64(file.tBegin) * 1000);
    // The last of the 500 frames starts one frame length before the end: 499 * 40 ms = 19960 ms,
    // which is 20000 - 40.
    QCOMPARE(qint64(frames.last().header.pts_ms), qint64(file.tEnd) * 1000 - 1000 / kFramesPerSecond);
    H264TestDecoder decoder;
    for (const Frame& frame : frames)
        QVERIFY(decoder.Decode(frame.payload));
}

void tst_NySdkRecords::seekByTimeMovesThePlayback()
{
    Playback playback;
    const int handle =
        m_rig.sdk.Brav_PlaybackByTime(m_logins[1], 0, At(QStringLiteral("00:20:00")), At(QStringLiteral("00:20:20")),
                                      &OnPlayData, &OnPosition, &playback, 0, 0);
    QVERIFY2(handle != 0, qPrintable(m_rig.sdk.LastDeviceError()));
    // Seeks only once frames arrive, so that the seek meets a running playback.
    QTRY_VERIFY_WITH_TIMEOUT(playback.frames.Count() > 0, kWait_ms);
    QVERIFY(!m_rig.sdk.Brav_SeekPlayBack(handle, 100, 200, 0, 0)); // two positions: which one?
    // Twelve seconds into the recording that starts at 00:20:00.
    const qint64 target = At(QStringLiteral("00:20:12"));
    // The time is passed alone; -1 marks the other position as not given, which makes the request
    // unambiguous.
    QVERIFY(m_rig.sdk.Brav_SeekPlayBack(handle, static_cast<int>(target), -1, 0, 0));
    // Looks for the first frame stamped exactly with the target time, which must be a key frame so
    // that a picture can be decoded from there on. As long as no such frame has arrived it gives
    // false and is asked again.
    const auto reached = [&] {
        for (const Frame& frame : playback.frames.Items()) {
            if (qint64(frame.header.pts_ms) == target * 1000)
                return frame.type == int(NY_FRAME_KEY);
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reached(), kWait_ms);
    QVERIFY(m_rig.sdk.Brav_StopPlayback(handle, 0, 0));
}

QTEST_GUILESS_MAIN(tst_NySdkRecords)
}  // namespace tst_nysdkrecords
#include "tst_nysdkrecords.moc"
