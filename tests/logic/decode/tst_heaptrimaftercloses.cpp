// The heap trim after streams close: one trim a period after the first close of a burst, however
// many streams closed and from whichever thread, and again after a later burst.
#include "HeapTrimAfterCloses.h"

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

class tst_HeapTrimAfterCloses : public QObject
{
    Q_OBJECT
private slots:
    void oneTrimPerBurst();
};

void tst_HeapTrimAfterCloses::oneTrimPerBurst()
{
    constexpr int kPeriod_ms = 200;
    std::atomic<int> trims{0};
    HeapTrimAfterCloses trim([&trims] { ++trims; }, kPeriod_ms);

    // Sixteen streams close at once on the threads that ran them.
    std::vector<std::thread> closers;
    for (int i = 0; i < 16; ++i)
        closers.emplace_back([&trim] { trim.StreamClosed(); });
    for (std::thread& closer : closers)
        closer.join();
    QCOMPARE(trims.load(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 1, 10000);
    // Nothing more comes of that burst.
    QTest::qWait(3 * kPeriod_ms);
    QCOMPARE(trims.load(), 1);

    trim.StreamClosed();
    QTRY_COMPARE_WITH_TIMEOUT(trims.load(), 2, 10000);
}

QTEST_MAIN(tst_HeapTrimAfterCloses)
#include "tst_heaptrimaftercloses.moc"
