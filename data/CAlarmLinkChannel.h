#pragma once

#include "ALARMLINKITEM.h"
#include "CursorList.h"
#include "Time_Section_t.h"

#include <cstdint>
#include <memory>

// The linkage of one alarm kind on one channel: whether it is armed and when, what the client
// does when the alarm arrives, and which channels it opens. Links are matched on DevID as a
// 32-bit value and on Channel as a 16-bit value; operations on a (device, channel) pair act on
// the first such link.
class CAlarmLinkChannel
{
public:
    explicit CAlarmLinkChannel(int kind);
    CAlarmLinkChannel(const CAlarmLinkChannel&) = delete;
    CAlarmLinkChannel& operator=(const CAlarmLinkChannel&) = delete;

    int GetKind() const { return m_kind; }

    // Every day armed from 00:00:00 to 23:59:59 in period 0, the other periods empty.
    void ResetSchedule();

    bool IsLinkListEmpty() const { return m_links.IsEmpty(); }
    bool HasLink(int devId, int channel) const;
    // 0 with a copy of the link; -1 (out untouched) when there is none.
    int GetLink(int devId, int channel, ALARMLINKITEM& link) const;
    // Appends without looking for an equal link; 0.
    int AddLink(const ALARMLINKITEM& link);
    int UpdateLink(int devId, int channel, const ALARMLINKITEM& link);
    int DeleteLink(int devId, int channel);
    void ClearLinks() { m_links.Clear(); }
    // The links in order through the record's one walk position: 0 with a copy, -1 at the end.
    int GetFirstLink(ALARMLINKITEM& link);
    int GetNextLink(ALARMLINKITEM& link);
    // The links for walks that must not move the walk position (writers, copies).
    const CursorList<ALARMLINKITEM>& Links() const { return m_links; }

    // Whether a link of another (device, channel) uses the pop-up window.
    bool IsWindowTaken(int devId, int channel, int window) const;
    // The highest device id a link opens or switches (its decoder); 0 when none is above 0.
    int HighestDeviceId() const;
    // Whether a link of another (device, channel) uses the decoder's channel.
    bool IsDecoderChannelTaken(int devId, int channel, int decoder, int decoderChannel) const;

    // Copies the kind, the settings, the schedule and the links; -1 for null.
    int CopyFrom(const CAlarmLinkChannel* other);
    std::unique_ptr<CAlarmLinkChannel> Clone() const;

    int16_t Open = 0;    // armed; alarms act only on an armed record
    int16_t Emap = 0;    // show the alarm on the e-map
    int16_t Capture = 0; // capture pictures of the linked channels
    int16_t Sound = 0;   // play the alarm sound
    // The arming schedule; a day's used periods stand before its empty ones.
    Time_Section_t week[kWeekSections] = {};
    int16_t AlarmRecord = 0;
    int16_t TimeBefore = 10; // seconds of alarm recording before the alarm
    int16_t TimeAfter = 60;  // seconds after it
    int32_t WndCount = 4;    // windows of the alarm pop-up grid

private:
    int IndexOfLink(int devId, int channel) const;

    int16_t m_kind = 0;
    CursorList<ALARMLINKITEM> m_links;
};
