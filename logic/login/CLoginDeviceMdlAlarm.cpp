// CLoginDeviceMdl: alarm starts and ends from the devices' alarm reports.
#include "CLoginDeviceMdl.h"

#include "CDataCenter.h"
#include "DeviceRef.h"
#include "NotifyMessages.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the devices' alarm reports into start and end messages for the user interface.
// ReceiveReport queues a report under m_reportMutex; AlarmLoop takes the reports out one at a time
// and compares them with the state kept for the device. SweepLoop runs beside it and ends alarms
// whose hold time has passed. Both loops work on m_alarmStates under m_alarmStateMutex. Reports
// take effect only while the device has an entry there, which ResetAlarmState makes and
// RemoveAlarmState drops.
constexpr int kAlarmHold_s = 10;
// Types the sweep ends, in sweep order; the others end only when the device reports it.
constexpr int kSweptTypes[] = {1, 3, 2, 0};

} // namespace

int CLoginDeviceMdl::GetAlarmHoldTime(int, int)
{
    return kAlarmHold_s;
}

// AlarmWorker and SweepAlarms get here with m_alarmStateMutex held, so nothing called from here
// may lock that mutex again on the same thread.
void CLoginDeviceMdl::SendAlarm(int deviceId, int alarmType, int channel, uint32_t time, int start)
{
    Inner_Msg_Envelope_t notify{};
    notify.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    DeviceAlarmMsg alarm;
    alarm.channel = channel;
    alarm.alarmKind = alarmType;
    alarm.alarmState = start;
    alarm.deviceId = deviceId;
    alarm.time_s = static_cast<int32_t>(time);
    WriteMsg(alarm, notify);
    SendToGui(notify);
}

void CLoginDeviceMdl::ReceiveReport(int login, int msgType, const unsigned char* data, int length)
{
    AlarmQueueItem item;
    item.nLoginHandle = login;
    item.nMsgType = msgType;
    item.nLength = length;
    if (data && length > 0)
        std::memcpy(item.byData, data, std::min<size_t>(static_cast<size_t>(length), sizeof(item.byData)));
    // The handle is turned into a device ID before queueing, because the alarm states are keyed by
    // ID.
    const DeviceRef device(CDataCenter::GetInstance()->GetDeviceByLoginHandle(login));
    if (!device)
        return;
    item.nDevId = device->ID;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        m_reports.push_back(item);
    }
    // The worker pauses only while the queue is empty: the report is handled at once.
    m_alarmStop.Wake();
}

bool CLoginDeviceMdl::AlarmWorker()
{
    AlarmQueueItem item;
    {
        std::lock_guard<std::mutex> lock(m_reportMutex);
        if (m_reports.empty())
            return true;
        // Copied out so that the queue lock is free again while the report is handled.
        item = m_reports.front();
        m_reports.pop_front();
    }
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    const auto found = m_alarmStates.find(item.nDevId);
    // No entry means the report is dropped; false still goes back, since more reports may be
    // waiting.
    if (found == m_alarmStates.end())
        return false;
    DeviceAlarmState& state = found->second;
    if (item.nMsgType == DeviceAlarmState::kDeviceType) {
        AlarmBlock<1>& block = state.deviceBlock;
        UpdateChannelAlarms(item, block.byState, block.nStartTime, block.byEndReported, block.kChannels);
    } else if (AlarmBlock<ALARM_STATE_CHANNELS>* block = state.ChannelBlock(item.nMsgType)) {
        if (item.nMsgType == DeviceAlarmState::kMotionType) {
            // Motion ends by its hold time, not by what was reported: every report starts
            // with no end reported, and nothing of that is kept.
            uint8_t endReported[AlarmBlock<ALARM_STATE_CHANNELS>::kChannels] = {};
            UpdateChannelAlarms(item, block->byState, block->nStartTime, endReported, block->kChannels);
        } else {
            UpdateChannelAlarms(item, block->byState, block->nStartTime, block->byEndReported, block->kChannels);
        }
    }
    return false;
}

void CLoginDeviceMdl::UpdateChannelAlarms(const AlarmQueueItem& item, uint8_t* states, uint32_t* startTimes,
                                          uint8_t* endReported, int channelCount)
{
    const uint32_t now = m_clock->Now();
    const int type = item.nMsgType;
    // A report shorter than the block leaves the remaining channels as they are; a length of zero
    // or less changes nothing.
    const int count = std::min(item.nLength, channelCount);
    for (int channel = 0; channel < count; ++channel) {
        const uint8_t reported = item.byData[channel];
        // A repeated value does not renew the start time, so it does not prolong the hold.
        if (reported == states[channel])
            continue;
        if (reported != 0) {
            states[channel] = reported;
            startTimes[channel] = now;
            SendAlarm(item.nDevId, type, channel, now, 1);
            endReported[channel] = 0;
            continue;
        }
        // Subtracted in 64 bits because the clock may step back: start 100 and now 95 give -5,
        // still held, where unsigned 32-bit arithmetic would give a huge age.
        const bool held = static_cast<int64_t>(now) - startTimes[channel] >= GetAlarmHoldTime(item.nDevId, type);
        if (type == DeviceAlarmState::kMotionType && !held)
            continue; // the sweep ends it
        states[channel] = 0;
        if (!endReported[channel]) {
            SendAlarm(item.nDevId, type, channel, now, 0);
            endReported[channel] = 1;
        }
    }
}

void CLoginDeviceMdl::SweepAlarms()
{
    const uint32_t now = m_clock->Now();
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    for (auto& [deviceId, state] : m_alarmStates) {
        for (int channel = 0; channel < AlarmBlock<ALARM_STATE_CHANNELS>::kChannels; ++channel) {
            for (int type : kSweptTypes) {
                // Dereferenced unchecked, so kSweptTypes may list only types that ChannelBlock
                // knows.
                AlarmBlock<ALARM_STATE_CHANNELS>& block = *state.ChannelBlock(type);
                if (block.byState[channel] == 0 ||
                    static_cast<int64_t>(now) - block.nStartTime[channel] < GetAlarmHoldTime(deviceId, type))
                    continue;
                // With the state at zero, a later report of zero matches it and sends no second
                // end. An alarm started at 100 ends in the first sweep at 110 or later.
                block.byState[channel] = 0;
                SendAlarm(deviceId, type, channel, now, 0);
            }
        }
    }
}

void CLoginDeviceMdl::ResetAlarmState(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    DeviceAlarmState& state = m_alarmStates[deviceId];
    // Alarms still running are forgotten without an end message. The assignment clears the ID too,
    // so it is set afterwards.
    state = DeviceAlarmState();
    state.nDevId = deviceId;
}

void CLoginDeviceMdl::RemoveAlarmState(int deviceId)
{
    std::lock_guard<std::mutex> lock(m_alarmStateMutex);
    m_alarmStates.erase(deviceId);
}

void CLoginDeviceMdl::AlarmLoop(void* module)
{
    auto* self = static_cast<CLoginDeviceMdl*>(module);
    while (!self->m_alarmStop.IsSet()) {
        if (self->AlarmWorker())
            self->m_clock->Pause(LoginWorker::Alarm, kAlarmIdlePause_ms, self->m_alarmStop);
    }
}

void CLoginDeviceMdl::SweepLoop(void* module)
{
    auto* self = static_cast<CLoginDeviceMdl*>(module);
    while (!self->m_sweepStop.IsSet()) {
        self->SweepAlarms();
        self->m_clock->Pause(LoginWorker::Sweep, kSweepPause_ms, self->m_sweepStop);
    }
}
