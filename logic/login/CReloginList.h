#pragma once

#include <deque>
#include <mutex>
#include <set>

// A device waiting to be logged in again.
struct ReloginEntry
{
    int nDevId = 0;
    int nFailures = 0; // capped at kMaxCountedFailures
    int nPass = 0;     // 1 to kPassCycle once counted

    static constexpr int kMaxCountedFailures = 3;
    static constexpr int kPassCycle = 5;

    void CountFailure();
    // After three failures a device is only tried on every fifth pass of its entry.
    bool IsDue() const { return nFailures < kMaxCountedFailures || nPass % kPassCycle == 0; }
};

// The first-in-first-out list of devices that failed to log in. Its lock is held only while the
// list changes, never across a login: an entry being tried is "in flight", off the list, and
// comes back with PutBack unless the device was taken off the list meanwhile.
class CReloginList
{
public:
    // True when the device is listed or in flight.
    bool Contains(int deviceId) const;
    // Appends (device, 0, 0) unless the device is listed or in flight; false when it was.
    bool AddUnlisted(int deviceId);
    // Takes the device off the list; an entry in flight is not put back.
    void Remove(int deviceId);

    // The oldest entry, now in flight; false when the list is empty.
    bool TakeFirst(ReloginEntry& entry);
    // The device's entry, now in flight; false when it is not listed.
    bool Take(int deviceId, ReloginEntry& entry);
    // Ends the flight of an entry and appends it again, unless it was removed meanwhile or the
    // device was listed anew (that entry stays).
    void PutBack(const ReloginEntry& entry);
    // Ends the flight of a device's entry without listing it again.
    void Finish(int deviceId);

    int Size() const;

private:
    bool IsListedLocked(int deviceId) const;

    mutable std::mutex m_mutex;
    std::deque<ReloginEntry> m_entries;
    std::set<int> m_inFlight;
};
