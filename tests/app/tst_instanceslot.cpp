/*
 * Checks that a CInstanceSlot hands out one shared object when several threads ask for it at once,
 * and that an emptied slot builds a new one on the next request. Both tests give Get() a factory
 * that counts its own calls, so the count tells how many objects were built. Replace(nullptr)
 * empties the slot and returns the pointer it held, which the test then deletes.
 */
#include "CInstanceSlot.h"

#include <QtTest>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Service
{
    int generation = 0;
};

} // namespace

class tst_InstanceSlot : public QObject
{
    Q_OBJECT
private slots:
    void racingFirstUsesShareOneInstance_data();
    void racingFirstUsesShareOneInstance();
    void releasedSlotMakesANewInstance();
};

void tst_InstanceSlot::racingFirstUsesShareOneInstance_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("two") << 2;
    QTest::newRow("many") << 16;
}

void tst_InstanceSlot::racingFirstUsesShareOneInstance()
{
    QFETCH(int, threads);
    CInstanceSlot<Service> slot;
    std::atomic<int> made{0};
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<Service*> seen(static_cast<size_t>(threads), nullptr);
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // The index is copied because the loop changes it while the threads run; the locals taken
        // by reference outlive the threads, which are joined below.
        workers.emplace_back([&, i] {
            ++ready;
            while (!go.load())
                std::this_thread::yield();
            seen[static_cast<size_t>(i)] = slot.Get([&made] {
                ++made;
                return new Service;
            });
        });
    }
    // Holding the workers until the last one has reported in makes their first calls collide;
    // otherwise an early thread could fill the slot alone.
    while (ready.load() < threads)
        std::this_thread::yield();
    go = true;
    for (std::thread& worker : workers)
        worker.join();
    QCOMPARE(made.load(), 1);
    QCOMPARE(std::set<Service*>(seen.begin(), seen.end()).size(), size_t(1));
    delete slot.Replace(nullptr);
}

void tst_InstanceSlot::releasedSlotMakesANewInstance()
{
    CInstanceSlot<Service> slot;
    int generation = 0;
    auto make = [&generation] {
        auto* service = new Service;
        service->generation = ++generation;
        return service;
    };
    Service* const first = slot.Get(make);
    QCOMPARE(slot.Get(make), first);
    QCOMPARE(slot.Replace(nullptr), first);
    delete first;
    Service* const second = slot.Get(make);
    // The factory ran for first and not for the repeated Get(), so the rebuilt object carries 2.
    // The pointers are not compared, since a new allocation may reuse the freed address.
    QCOMPARE(second->generation, 2);
    delete slot.Replace(nullptr);
}

QTEST_GUILESS_MAIN(tst_InstanceSlot)
#include "tst_instanceslot.moc"
