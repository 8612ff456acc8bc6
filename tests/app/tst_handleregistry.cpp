/*
 * Checks the registry that hands out integer keys for objects, so that a key can stand in for a
 * pointer. Register or RegisterOwned gives a key, Resolve turns it back into a pointer if the type
 * matches, and Release ends it. The registry is reached through static calls and shared by all
 * tests here, so each test releases the keys it was given.
 */
#include "CHandleRegistry.h"

#include <QtTest>
#include <set>
#include <thread>

namespace {

struct Widget
{
    int value = 0;
};

// Counts its own destruction through a pointer, so the count can still be read once the object is
// gone.
struct Owned
{
    explicit Owned(int* deleted)
        : m_deleted(deleted)
    {
    }
    ~Owned() { ++*m_deleted; }
    int* m_deleted;
};

} // namespace

class tst_HandleRegistry : public QObject
{
    Q_OBJECT
private slots:
    void registeredObjectResolvesUntilReleased();
    void otherTypeResolvesToNull();
    void nullObjectGetsNoKey();
    void ownedObjectDeletedOnRelease();
    void keysDistinctWhileLiveAcrossThreads();
};

void tst_HandleRegistry::registeredObjectResolvesUntilReleased()
{
    Widget widget;
    const int32_t key = CHandleRegistry::Register(&widget);
    QVERIFY(key > 0);
    QCOMPARE(CHandleRegistry::Resolve<Widget>(key), &widget);
    QVERIFY(CHandleRegistry::Release(key));
    QVERIFY(!CHandleRegistry::Resolve<Widget>(key));
    QVERIFY(!CHandleRegistry::Release(key));
    QCOMPARE(widget.value, 0); // not owned: left alone
}

void tst_HandleRegistry::otherTypeResolvesToNull()
{
    Widget widget;
    const int32_t key = CHandleRegistry::Register(&widget);
    // The key is live, but asking for another type gives null instead of a wrongly typed pointer.
    QVERIFY(!CHandleRegistry::Resolve<int>(key));
    QVERIFY(!CHandleRegistry::Resolve<Widget>(key + 1000));
    CHandleRegistry::Release(key);
}

void tst_HandleRegistry::nullObjectGetsNoKey()
{
    // Key 0 means "no object"; real keys are positive.
    QCOMPARE(CHandleRegistry::Register(static_cast<Widget*>(nullptr)), 0);
    QVERIFY(!CHandleRegistry::Resolve<Widget>(0));
}

void tst_HandleRegistry::ownedObjectDeletedOnRelease()
{
    int deleted = 0;
    const int32_t key = CHandleRegistry::RegisterOwned(new Owned(&deleted));
    QVERIFY(CHandleRegistry::Resolve<Owned>(key));
    QCOMPARE(deleted, 0);
    QVERIFY(CHandleRegistry::Release(key));
    QCOMPARE(deleted, 1);
    // A second release fails and does not delete again.
    QVERIFY(!CHandleRegistry::Release(key));
    QCOMPARE(deleted, 1);
}

void tst_HandleRegistry::keysDistinctWhileLiveAcrossThreads()
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 1000;
    std::vector<Widget> widgets(kThreads * kPerThread);
    // Sized before the threads start: each thread writes its own range, and no element moves.
    std::vector<int32_t> keys(widgets.size(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t * kPerThread; i < (t + 1) * kPerThread; ++i)
                keys[i] = CHandleRegistry::Register(&widgets[i]);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // All keys are still live here, so a set of the same size proves that none was given out
    // twice.
    QCOMPARE(std::set<int32_t>(keys.begin(), keys.end()).size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        QCOMPARE(CHandleRegistry::Resolve<Widget>(keys[i]), &widgets[i]);
        CHandleRegistry::Release(keys[i]);
    }
}

QTEST_GUILESS_MAIN(tst_HandleRegistry)
#include "tst_handleregistry.moc"
