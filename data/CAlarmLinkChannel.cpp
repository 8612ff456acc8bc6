/*
 * Keeps the links of one alarm record and answers questions about them. Reading, updating and
 * deleting by (device, channel) share one index search. The two conflict checks use the same
 * source test inverted, so a source never clashes with its own links. Copying rebuilds the list
 * from new records, so a clone shares no link with its origin.
 */
#include "CAlarmLinkChannel.h"

#include <algorithm>
#include <iterator>

namespace {

// The channel is narrowed to the width the link stores, so 65537 matches Channel 1.
bool IsOtherSource(const ALARMLINKITEM& link, int devId, int channel)
{
    return link.DevID != devId || link.Channel != static_cast<int16_t>(channel);
}

// 0 with a copy of the link; -1, leaving the out record alone, when there is none.
int CopyOut(const ALARMLINKITEM* found, ALARMLINKITEM& link)
{
    if (!found)
        return -1;
    link = *found;
    return 0;
}

} // namespace

CAlarmLinkChannel::CAlarmLinkChannel(int kind)
    : m_kind(static_cast<int16_t>(kind))
{
}

void CAlarmLinkChannel::ResetSchedule()
{
    for (int day = 0; day < kScheduleDays; ++day) {
        Time_Section_t* periods = week + day * kSectionsPerDay;
        // This zeroes the begin times too, so period 0 needs only its end set. With six periods a
        // day, day 2 starts at index 12.
        std::fill(periods, periods + kSectionsPerDay, Time_Section_t{});
        periods[0].EndHour = 23;
        periods[0].EndMin = 59;
        periods[0].EndSec = 59;
    }
}

int CAlarmLinkChannel::IndexOfLink(int devId, int channel) const
{
    return m_links.IndexOf(
        [devId, channel](const ALARMLINKITEM& link) { return !IsOtherSource(link, devId, channel); });
}

bool CAlarmLinkChannel::HasLink(int devId, int channel) const
{
    return IndexOfLink(devId, channel) >= 0;
}

int CAlarmLinkChannel::GetLink(int devId, int channel, ALARMLINKITEM& link) const
{
    return CopyOut(m_links.At(IndexOfLink(devId, channel)), link);
}

int CAlarmLinkChannel::AddLink(const ALARMLINKITEM& link)
{
    m_links.Append(std::make_unique<ALARMLINKITEM>(link));
    return 0;
}

// Overwrites the whole link in its place in the list, DevID and Channel included, so it may answer
// to another pair afterwards.
int CAlarmLinkChannel::UpdateLink(int devId, int channel, const ALARMLINKITEM& link)
{
    ALARMLINKITEM* found = m_links.At(IndexOfLink(devId, channel));
    if (!found)
        return -1;
    *found = link;
    return 0;
}

// Removes one link per call; a duplicate of the pair stays and is found next.
int CAlarmLinkChannel::DeleteLink(int devId, int channel)
{
    return m_links.RemoveAt(IndexOfLink(devId, channel)) ? 0 : -1;
}

int CAlarmLinkChannel::GetFirstLink(ALARMLINKITEM& link)
{
    return CopyOut(m_links.First(), link);
}

int CAlarmLinkChannel::GetNextLink(ALARMLINKITEM& link)
{
    return CopyOut(m_links.Next(), link);
}

// With one link, (5, 0) on window 2, asking for (5, 0) gives false and for (5, 1) true.
bool CAlarmLinkChannel::IsWindowTaken(int devId, int channel, int window) const
{
    return m_links.IndexOf([=](const ALARMLINKITEM& link) {
        return IsOtherSource(link, devId, channel) && link.window == static_cast<int16_t>(window);
    }) >= 0;
}

bool CAlarmLinkChannel::IsDecoderChannelTaken(int devId, int channel, int decoder, int decoderChannel) const
{
    return m_links.IndexOf([=](const ALARMLINKITEM& link) {
        return IsOtherSource(link, devId, channel) && link.Decoder == decoder &&
               link.DecoderChanner == static_cast<int16_t>(decoderChannel);
    }) >= 0;
}

int CAlarmLinkChannel::CopyFrom(const CAlarmLinkChannel* other)
{
    if (!other)
        return -1;
    // Without this exit, Clear would empty the source before it is read.
    if (other == this)
        return 0;
    m_kind = other->m_kind;
    m_links.Clear();
    for (const auto& link : other->m_links)
        m_links.Append(std::make_unique<ALARMLINKITEM>(*link));
    // Settings are copied by name, so a new field must be added here or clones lose it.
    Emap = other->Emap;
    Capture = other->Capture;
    Sound = other->Sound;
    AlarmRecord = other->AlarmRecord;
    TimeBefore = other->TimeBefore;
    TimeAfter = other->TimeAfter;
    WndCount = other->WndCount;
    Open = other->Open;
    std::copy(std::begin(other->week), std::end(other->week), week);
    return 0;
}

std::unique_ptr<CAlarmLinkChannel> CAlarmLinkChannel::Clone() const
{
    auto clone = std::make_unique<CAlarmLinkChannel>(m_kind);
    clone->CopyFrom(this);
    return clone;
}

int CAlarmLinkChannel::HighestDeviceId() const
{
    int highest = 0;
    for (const auto& link : m_links)
        highest = std::max({highest, int(link->DevID), int(link->Decoder)});
    return highest;
}
