/*
 * Manages 64 slots that own the windows of one layout, next to a separate count of the windows in
 * use. The constructor fills every slot; later calls may empty slots, and FillEmptySlots creates
 * windows only where none is left. A window's own number has to match its slot, so SetWindow takes
 * the slot from the window and SwapWindows renumbers after the exchange.
 */
#include "XMLTask.h"

#include "FixedText.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// Raised before use, so the first task gets 1 and none gets 0. Being atomic, it gives distinct
// numbers to tasks made on different threads.
std::atomic<uint64_t> g_lastSerial{0};

} // namespace

XMLTask::XMLTask(int id, const char* name, int windows, int time)
    : m_time(time)
    , m_windows(windows)
    , m_id(id)
    , m_serial(++g_lastSerial)
{
    CopyFixedText(m_name, name);
    FillEmptySlots(0, kMaxWindows);
}

QByteArray XMLTask::GetName() const
{
    return FixedText(m_name);
}

void XMLTask::SetName(const char* name)
{
    CopyFixedText(m_name, name);
}

XMLWindow* XMLTask::GetWindow(int index) const
{
    return IsSlot(index) ? m_slots[static_cast<std::size_t>(index)].get() : nullptr;
}

void XMLTask::FillEmptySlots(int from, int to)
{
    for (int index = std::max(from, 0); index < std::min(to, kMaxWindows); ++index) {
        auto& slot = m_slots[static_cast<std::size_t>(index)];
        if (!slot)
            slot = std::make_unique<XMLWindow>(index);
    }
}

int XMLTask::SetWindowCount(int count)
{
    if (count < 0 || count > kMaxWindows)
        return -1;
    // Going from 9 to 4 deletes slots 4 to 8 and leaves windows from slot 9 on alone. Going from 4
    // to 9 keeps any window already in slots 4 to 8.
    if (count < m_windows) {
        for (int index = count; index < std::min(m_windows, kMaxWindows); ++index)
            m_slots[static_cast<std::size_t>(index)].reset();
    } else {
        FillEmptySlots(m_windows, count);
    }
    m_windows = count;
    return 0;
}

int XMLTask::EnsureWindows(int count)
{
    if (count < 0 || count > kMaxWindows)
        return -1;
    m_windows = count;
    FillEmptySlots(0, count);
    return 0;
}

int XMLTask::SetWindow(std::unique_ptr<XMLWindow> window)
{
    if (!window || !IsSlot(window->GetWndNO()))
        return -1;
    m_slots[static_cast<std::size_t>(window->GetWndNO())] = std::move(window);
    return 0;
}

void XMLTask::ClearWindows()
{
    for (auto& slot : m_slots)
        slot.reset();
    m_windows = 0;
}

void XMLTask::SwapWindows(int i, int j)
{
    if (!IsSlot(i) || !IsSlot(j))
        return;
    auto& first = m_slots[static_cast<std::size_t>(i)];
    auto& second = m_slots[static_cast<std::size_t>(j)];
    std::swap(first, second);
    // A slot may be empty, so each window is checked before it is renumbered.
    if (first)
        first->m_wndNO = i;
    if (second)
        second->m_wndNO = j;
}

int XMLTask::CopyFrom(const XMLTask* other)
{
    if (!other)
        return -1;
    if (other == this)
        return 0;
    if (m_windows != 0)
        ClearWindows();
    for (int index = 0; index < std::min(other->m_windows, kMaxWindows); ++index) {
        if (const XMLWindow* window = other->GetWindow(index))
            SetWindow(window->Clone());
    }
    m_id = other->m_id;
    std::copy(std::begin(other->m_name), std::end(other->m_name), m_name);
    m_windows = other->m_windows;
    m_time = other->m_time;
    return 0;
}

std::unique_ptr<XMLTask> XMLTask::Clone() const
{
    // The count of 0 keeps CopyFrom from clearing the slots the constructor filled, so slots
    // without a copied window hold empty ones.
    auto clone = std::make_unique<XMLTask>(0, "", 0, 10);
    clone->CopyFrom(this);
    return clone;
}
