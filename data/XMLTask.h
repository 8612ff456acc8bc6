#pragma once

#include "XMLWindow.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>

// One layout a plan shows: up to 64 windows, each in the slot of its index, shown for time
// seconds. Slots at and above the window count may still hold windows.
class XMLTask
{
public:
    static constexpr int kMaxWindows = 64;

    // All 64 slots get empty windows, whatever the window count.
    XMLTask(int id, const char* name, int windows, int time);
    XMLTask(const XMLTask&) = delete;
    XMLTask& operator=(const XMLTask&) = delete;

    int GetId() const { return m_id; }
    // Tells this task apart from every other task object of the run, even one made later at the
    // same address; copies get their own.
    uint64_t GetSerial() const { return m_serial; }
    // UTF-8; a name is kept to 63 bytes, cut before a character that does not fit.
    QByteArray GetName() const;
    void SetName(const char* name);
    int GetTime() const { return m_time; }
    void SetTime(int seconds) { m_time = seconds; }
    int GetWindowCount() const { return m_windows; }

    // The window in the slot; null for an empty slot and outside 0 to 63.
    XMLWindow* GetWindow(int index) const;
    // -1 for a count outside 0 to 64. Deletes the windows from the new count up to the old
    // one, or creates empty windows in the empty slots from the old count up to the new one.
    int SetWindowCount(int count);
    // -1 for a count outside 0 to 64. Sets the count and fills the empty slots below it.
    int EnsureWindows(int count);
    // Puts the window into the slot of its index, deleting the window there; -1 for null or an
    // index outside 0 to 63.
    int SetWindow(std::unique_ptr<XMLWindow> window);
    // Empties all 64 slots; the window count becomes 0.
    void ClearWindows();
    // Exchanges two slots and renumbers their windows; nothing for a slot outside 0 to 63.
    void SwapWindows(int i, int j);

    // Takes id, name, window count, time and a clone of each of the other's windows below its
    // count; -1 for null. Windows of this task are deleted first unless its count is 0.
    int CopyFrom(const XMLTask* other);
    std::unique_ptr<XMLTask> Clone() const;

private:
    friend class XMLPlan; // numbers its tasks

    static bool IsSlot(int index) { return index >= 0 && index < kMaxWindows; }
    void FillEmptySlots(int from, int to);

    char m_name[64] = {};
    int m_time = 0;
    int m_windows = 0;
    int m_id = 0;
    uint64_t m_serial = 0;
    std::array<std::unique_ptr<XMLWindow>, kMaxWindows> m_slots;
};
