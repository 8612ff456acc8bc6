// The playback store: search conditions and results, playback requests, and which stored result
// a channel's timeline finds.

#include "CPlaybackData.h"

#include <QtTest>

#include <thread>
#include <vector>

namespace {

// A result of count entries on one device channel, its array made as a stored result's is.
VG_Record_Result_Info ResultOf(int deviceId, int channel, int count)
{
    // A count of 0 leaves the result without an array. Device and channel are written only into
    // entries, so an empty result says nothing about which channel it came from.
    VG_Record_Result_Info result;
    result.nTotal = count;
    result.nLastCount = count;
    if (count > 0) {
        result.pRecords = new Record_File_Info_t[static_cast<size_t>(count)];
        for (int index = 0; index < count; ++index) {
            result.pRecords[index].lDevID = deviceId;
            result.pRecords[index].nChannel = static_cast<uint8_t>(channel);
            // Makes the entries tell apart by time: entry 2 of a result begins at 1002.
            result.pRecords[index].tBegin = 1000 + index;
        }
    }
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, once, to supply the rows for the test of the same name.
class tst_PlaybackData : public QObject
{
    Q_OBJECT
private slots:
    void conditionIsCopiedWhole();
    void unknownIdsOfEachDelete_data();
    void unknownIdsOfEachDelete();
    void deletedResultIsGone();
    void oldestResultOfAChannelWins_data();
    void oldestResultOfAChannelWins();
    void requestsAreStoredByValue();
    void timeRequestsAreStoredByValue();
    void concurrentWritersKeepEveryEntry();
    void singleInstance();
};

void tst_PlaybackData::conditionIsCopiedWhole()
{
    CPlaybackData store;
    Query_Condition_t condition;
    condition.bPicture = 1;
    condition.nQueryID = 17;
    condition.lDevID = 4;
    condition.nChannel = 2;
    condition.nMaxCount = 320;
    qstrcpy(condition.szDevAddress, "127.0.0.1");
    condition.nStreamType = 1;
    QCOMPARE(store.SetQueryCondition(17, &condition), 0);

    Query_Condition_t copy;
    QCOMPARE(store.GetQueryCondition(17, &copy), 0);
    // Compares the raw bytes, so a field that the store failed to carry over shows up here even if
    // no line names it.
    QCOMPARE(memcmp(&copy, &condition, sizeof(condition)), 0);

    // Storing under an id already in use must replace the old condition and still return 0.
    condition.nChannel = 3;
    QCOMPARE(store.SetQueryCondition(17, &condition), 0);
    QCOMPARE(store.GetQueryCondition(17, &copy), 0);
    QCOMPARE(copy.nChannel, 3);

    // The 99 marks the caller's struct: a lookup that fails returns -1 and must not write to it.
    Query_Condition_t untouched;
    untouched.nChannel = 99;
    QCOMPARE(store.GetQueryCondition(18, &untouched), -1);
    QCOMPARE(untouched.nChannel, 99);
}

void tst_PlaybackData::unknownIdsOfEachDelete_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    // Deleting a condition that was never stored counts as success, unlike the other three
    // deletes, which report -1.
    QTest::newRow("condition: 0") << 0 << 0;
    QTest::newRow("result: -1") << 1 << -1;
    QTest::newRow("file request: -1") << 2 << -1;
    QTest::newRow("time request: -1") << 3 << -1;
}

void tst_PlaybackData::unknownIdsOfEachDelete()
{
    QFETCH(int, kind);
    QFETCH(int, expected);
    CPlaybackData store;
    // All four deletes run for each data row and kind only picks the answer to check, so the order
    // here must match the kind numbers in the data: 0 condition, 1 result, 2 file request, 3 time
    // request.
    const int results[] = {store.DelQueryCondition(5), store.DelQueryResult(5), store.DelPlayInfo(5),
                           store.DelTimePlayInfo(5)};
    QCOMPARE(results[kind], expected);
}

void tst_PlaybackData::deletedResultIsGone()
{
    CPlaybackData store;
    const VG_Record_Result_Info stored = ResultOf(1, 0, 3);
    QCOMPARE(store.SetQueryResult(8, &stored), 0);
    VG_Record_Result_Info copy;
    QCOMPARE(store.GetQueryResult(8, &copy), 0);
    QCOMPARE(copy.nTotal, 3);
    QCOMPARE(copy.pRecords, stored.pRecords); // shared, not copied
    QCOMPARE(store.DelQueryResult(8), 0);
    // Once deleted, the id is unknown to both the lookup and a second delete.
    QCOMPARE(store.GetQueryResult(8, &copy), -1);
    QCOMPARE(store.DelQueryResult(8), -1);
}

void tst_PlaybackData::oldestResultOfAChannelWins_data()
{
    // Results stored under query ids 10, 11 and 12, in that order: (device, channel, entries).
    QTest::addColumn<QList<int>>("layout");
    QTest::addColumn<int>("deviceId");
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("foundTotal"); // 0: none found
    // Read in threes: id 10 holds 4 entries of device 1 channel 0, id 11 holds 7 of the same
    // channel and id 12 holds 9 of device 2. Both 10 and 11 match, so the lower id gives 4.
    QTest::newRow("two of one channel: the lower id") << QList<int>{1, 0, 4, 1, 0, 7, 2, 0, 9} << 1 << 0 << 4;
    // Id 10 is empty and matches no channel, so the search has to go on to id 11 and its 7
    // entries.
    QTest::newRow("empty result skipped") << QList<int>{1, 0, 0, 1, 0, 7, 2, 0, 9} << 1 << 0 << 7;
    QTest::newRow("only empty results: none") << QList<int>{1, 0, 0, 1, 0, 0, 2, 0, 9} << 1 << 0 << 0;
    QTest::newRow("other channel") << QList<int>{1, 0, 4, 1, 1, 5, 2, 0, 9} << 1 << 1 << 5;
    QTest::newRow("other device") << QList<int>{1, 0, 4, 1, 1, 5, 2, 0, 9} << 2 << 0 << 9;
    QTest::newRow("no such channel") << QList<int>{1, 0, 4, 1, 1, 5, 2, 0, 9} << 3 << 0 << 0;
}

void tst_PlaybackData::oldestResultOfAChannelWins()
{
    QFETCH(QList<int>, layout);
    QFETCH(int, deviceId);
    QFETCH(int, channel);
    QFETCH(int, foundTotal);
    CPlaybackData store;
    // Stored from the highest id down, so map order, not insertion order, decides.
    for (int index = 2; index >= 0; --index) {
        // Takes the three numbers of one result; index 1 reads layout[3] to layout[5] and is
        // stored under id 11.
        const VG_Record_Result_Info result = ResultOf(layout[index * 3], layout[index * 3 + 1], layout[index * 3 + 2]);
        store.SetQueryResult(10 + index, &result);
    }
    QCOMPARE(store.HasResultFor(deviceId, channel), foundTotal > 0);
    VG_Record_Result_Info found;
    // A value no result can have, so that a search without a match proves it left the struct
    // alone.
    found.nTotal = -5;
    QCOMPARE(store.FindResultFor(deviceId, channel, &found), foundTotal > 0);
    QCOMPARE(found.nTotal, foundTotal > 0 ? foundTotal : -5);
}

void tst_PlaybackData::requestsAreStoredByValue()
{
    CPlaybackData store;
    Series_Play_Info_t request;
    request.nSource = 0;
    request.lDevID = 3;
    request.nChannel = 1;
    request.records.resize(2);
    request.records[1].nFileSize = 1234;
    request.bOpenWhenDone = 1;
    QCOMPARE(store.AddPlayInfo(40, &request), 0);
    // Empties the caller's vector after the call; the stored request must still have its two
    // records, which it can only if the store copied them.
    request.records.clear();

    Series_Play_Info_t* stored = store.GetPlayInfo(40);
    QVERIFY(stored);
    QCOMPARE(stored->records.size(), size_t(2));
    QCOMPARE(stored->records[1].nFileSize, 1234);
    QCOMPARE(stored->bOpenWhenDone, uint8_t(1));
    // The test never sets a window number, so -1 is what a request carries until one is given.
    QCOMPARE(stored->nWndNo, -1);

    // Changes nPlaySdk inside the stored request, which the next lookup shows; an unknown id such
    // as 41 is refused with -1.
    QCOMPARE(store.SetPlayInfoValue(40, 5), 0);
    QCOMPARE(store.GetPlayInfo(40)->nPlaySdk, 5);
    QCOMPARE(store.SetPlayInfoValue(41, 5), -1);
    QCOMPARE(store.DelPlayInfo(40), 0);
    QVERIFY(!store.GetPlayInfo(40));
}

void tst_PlaybackData::timeRequestsAreStoredByValue()
{
    CPlaybackData store;
    Time_Play_Info_t request;
    request.tBegin = 100;
    request.tPlay = 150;
    request.tEnd = 200;
    request.lDevID = 3;
    request.nChannel = 1;
    QCOMPARE(store.SetTimePlayInfo(41, &request), 0);
    // Changes only the caller's struct; the stored request must keep 150.
    request.tPlay = 0;
    Time_Play_Info_t* stored = store.GetTimePlayInfo(41);
    QVERIFY(stored);
    QCOMPARE(stored->tPlay, 150);
    QCOMPARE(stored->nWndNo, -1);
    QVERIFY(!store.GetTimePlayInfo(42));
    QCOMPARE(store.DelTimePlayInfo(41), 0);
    QVERIFY(!store.GetTimePlayInfo(41));
}

void tst_PlaybackData::concurrentWritersKeepEveryEntry()
{
    // The search thread stores results while the GUI thread registers requests and conditions.
    CPlaybackData store;
    constexpr int kEach = 500;
    std::vector<std::thread> writers;
    writers.emplace_back([&] {
        for (int id = 0; id < kEach; ++id) {
            const VG_Record_Result_Info result = ResultOf(1, 0, 1);
            store.SetQueryResult(id, &result);
        }
    });
    writers.emplace_back([&] {
        for (int id = 0; id < kEach; ++id) {
            Query_Condition_t condition;
            condition.nQueryID = id;
            store.SetQueryCondition(id, &condition);
            // Walks the stored results while the first thread is still adding to them, so reading
            // and writing overlap.
            store.HasResultFor(1, 0);
        }
    });
    writers.emplace_back([&] {
        for (int id = 0; id < kEach; ++id) {
            const Series_Play_Info_t request;
            store.AddPlayInfo(id, &request);
            const Time_Play_Info_t timeRequest;
            store.SetTimePlayInfo(id, &timeRequest);
        }
    });
    // The checks below start only after the joins, when the writers have finished with the store.
    for (std::thread& writer : writers)
        writer.join();
    // The writers ignore return values, so a lost entry is noticed here: each id from 0 to 499
    // must be found in all four collections.
    for (int id = 0; id < kEach; ++id) {
        VG_Record_Result_Info result;
        Query_Condition_t condition;
        QCOMPARE(store.GetQueryResult(id, &result), 0);
        QCOMPARE(store.GetQueryCondition(id, &condition), 0);
        QVERIFY(store.GetPlayInfo(id));
        QVERIFY(store.GetTimePlayInfo(id));
    }
}

void tst_PlaybackData::singleInstance()
{
    CPlaybackData* store = CPlaybackData::GetInstance();
    QVERIFY(store);
    QCOMPARE(CPlaybackData::GetInstance(), store);
    // The other tests build their own store on the stack, so the shared one still has its starting
    // value here.
    QCOMPARE(store->nStreamType, 0);
}

QTEST_GUILESS_MAIN(tst_PlaybackData)
#include "tst_playbackdata.moc"
