#include "CAlarmHandle.h"

#include "AlarmEvent.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "CInstanceSlot.h"
#include "DeviceRef.h"
#include "HandlerMessages.h"
#include "HeapSettings.h"
#include "NotifyMessages.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace {

CInstanceSlot<CAlarmHandle> g_instance;

constexpr int kAlarmStart = 1;
constexpr int kLoggedAlarm = 1;
// The quiet after a drained burst before the heap is trimmed: long enough that a flood arriving in
// waves is trimmed once, after its last wave, and the user interface has mostly caught up.
constexpr std::chrono::milliseconds kTrimQuiet{3000};
// From a pop-up window's stay running out to its stream closed and its pictures freed.
constexpr std::chrono::milliseconds kVideoStop{5000};

enum AlarmChannelType {
    VIDEO_CHANNEL = 0,
    ALARM_INPUT_CHANNEL = 1,
    WHOLE_DEVICE = 2,
};

// A private copy of the channel's linkage for the kind, taken under the store's alarm-link lock.
std::unique_ptr<CAlarmLinkChannel> CopyLinkage(int devId, int channel, int alarmKind)
{
    CDataCenter* store = CDataCenter::GetInstance();
    store->LockAlarmLinks();
    std::unique_ptr<CAlarmLinkChannel> copy;
    const CAlarmLinkDevice* source =
        store->GetAlarmLinkManager()->GetAlarmDevice(devId, channel, CAlarmHandle::ChannelTypeOf(alarmKind));
    if (const CAlarmLinkChannel* link = source ? source->GetAlarm(alarmKind) : nullptr)
        copy = link->Clone();
    store->UnlockAlarmLinks();
    return copy;
}

} // namespace

CAlarmHandle* CAlarmHandle::GetInstance()
{
    return g_instance.Get([] { return new CAlarmHandle(); });
}

void CAlarmHandle::ReleaseInstance()
{
    delete g_instance.Replace(nullptr);
}

CAlarmHandle::CAlarmHandle()
    : m_heapTrim(GiveBackFreedHeapMemory)
    , m_trimQuiet(kTrimQuiet)
    , m_videoStop(kVideoStop)
    , m_clock(std::make_shared<CAlarmClock>())
{
    Start(QThread::InheritPriority);
}

CAlarmHandle::~CAlarmHandle()
{
    Stop(-1);
    ClearQueue();
}

void CAlarmHandle::Start(int priority)
{
    start(static_cast<QThread::Priority>(priority));
}

bool CAlarmHandle::Stop(int timeout_ms)
{
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_queue.clear();
        m_bStop = true;
        m_queueWake.notify_all();
    }
    return timeout_ms < 0 ? wait() : wait(static_cast<unsigned long>(timeout_ms));
}

void CAlarmHandle::ClearQueue()
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_queue.clear();
}

void CAlarmHandle::PushMsg(const Inner_Msg_t& message)
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_queue.push_back(message);
    m_queueWake.notify_one();
}

void CAlarmHandle::SetHeapTrim(std::function<void()> trim, int quiet_ms, int videoStop_ms,
                               std::shared_ptr<CAlarmClock> clock)
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_heapTrim = std::move(trim);
    m_trimQuiet = std::chrono::milliseconds(quiet_ms);
    m_videoStop = std::chrono::milliseconds(videoStop_ms);
    if (clock)
        m_clock = std::move(clock);
}

void CAlarmHandle::run()
{
    bool handledSinceTrim = false;
    while (!m_bStop) {
        if (ProcessOne() >= 0) {
            handledSinceTrim = true;
            continue;
        }
        // Both the push and the stop happen under the lock, so neither is missed between the
        // empty queue and the wait.
        std::unique_lock<std::mutex> locker(m_queueMutex);
        if (!m_queue.empty() || m_bStop)
            continue;
        // Held through the wait: the clock may be replaced meanwhile.
        const std::shared_ptr<CAlarmClock> clock = m_clock;
        const CAlarmClock::TimePoint now = clock->Now();
        // After a burst the quiet period, which a push starts again once the queue is empty
        // again; then the end of the pop-up video the burst opened.
        const bool videoPlays = m_videoStoppedAt > now;
        if (!handledSinceTrim && !videoPlays) {
            m_queueWake.wait(locker);
            continue;
        }
        const CAlarmClock::TimePoint trimAt = handledSinceTrim ? now + m_trimQuiet : m_videoStoppedAt;
        // A push or the stop ends the wait; a wait that ran out found the queue empty.
        if (!clock->WaitUntil(m_queueWake, locker, trimAt, [this] { return !m_queue.empty() || m_bStop; })) {
            const std::function<void()> trim = m_heapTrim;
            locker.unlock();
            if (trim)
                trim();
            handledSinceTrim = false;
        }
    }
}

int CAlarmHandle::ProcessOne()
{
    Inner_Msg_t message{};
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        if (m_queue.empty())
            return -1;
        message = m_queue.front();
        m_queue.pop_front();
    }
    if (message.nMsgId == MSG_NOTIFY_DEVICE_ALARM) {
        const DeviceAlarmMsg alarm = ReadMsg<DeviceAlarmMsg>(message);
        CheckAlarm(alarm.deviceId, alarm.channel, alarm.alarmKind, alarm.alarmState, alarm.time_s);
    }
    return 0;
}

int CAlarmHandle::ChannelTypeOf(int alarmKind)
{
    switch (alarmKind) {
    case ALARM_INPUT:
        return ALARM_INPUT_CHANNEL;
    case ALARM_DISK_FULL:
    case ALARM_DISK_ERROR:
    case ALARM_DISCONNECT:
        return WHOLE_DEVICE;
    default:
        return VIDEO_CHANNEL;
    }
}

bool CAlarmHandle::IsInSchedule(const CAlarmLinkChannel& link, time_t alarmTime)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(alarmTime);
    // Qt counts Monday 1 to Sunday 7; the schedule's day 0 is Sunday.
    const int day = local.date().dayOfWeek() % 7;
    const QTime clock = local.time();
    const int seconds = clock.hour() * 3600 + clock.minute() * 60 + clock.second();
    for (int period = 0; period < kSectionsPerDay; ++period) {
        const Time_Section_t& section = link.week[day * kSectionsPerDay + period];
        if (section.IsEmpty())
            return false;
        if (section.BeginSeconds() <= seconds && seconds <= section.EndSeconds())
            return true;
    }
    return false;
}

void CAlarmHandle::NoteLinkedVideo(const CAlarmLinkChannel& linkage)
{
    int longestStay_s = -1;
    for (const auto& link : linkage.Links())
        longestStay_s = std::max(longestStay_s, int(link->stayTime));
    if (longestStay_s < 0)
        return;
    std::chrono::milliseconds videoStop;
    std::shared_ptr<CAlarmClock> clock;
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        videoStop = m_videoStop;
        clock = m_clock;
    }
    m_videoStoppedAt = std::max(m_videoStoppedAt, clock->Now() + std::chrono::seconds(longestStay_s) + videoStop);
}

void CAlarmHandle::CheckAlarm(int devId, int channel, int alarmKind, int alarmState, int alarmTime)
{
    if (!DeviceRef(CDataCenter::GetInstance()->GetDevice(devId)))
        return;
    CGlobalContext* context = CGlobalContext::GetInstance();
    bool log = context->m_bAcceptAll;

    std::unique_ptr<CAlarmLinkChannel> linkage = CopyLinkage(devId, channel, alarmKind);
    if (linkage && linkage->Open != 0 && IsInSchedule(*linkage, alarmTime)) {
        NoteLinkedVideo(*linkage);
        Alarm_Event_t event{0, devId, channel, alarmKind, CHandleRegistry::RegisterOwned(linkage.release())};
        const int key = context->AddAlarmEvent(event);
        Inner_Msg_t link = MakeHandlerMsg(MSG_NOTIFY_ALARM_LINK, INNER_MSG_NOTIFY);
        WriteMsg(AlarmLinkMsg{key, alarmState}, link);
        context->PushGuiMsg(link);
        log = true;
    }
    if (log && alarmState == kAlarmStart) {
        Inner_Msg_t entry = MakeHandlerMsg(MSG_NOTIFY_LOG, INNER_MSG_NOTIFY);
        WriteMsg(AlarmLogMsg{channel, alarmKind, devId, alarmTime, kLoggedAlarm}, entry);
        context->PushGuiMsg(entry);
    }
}
