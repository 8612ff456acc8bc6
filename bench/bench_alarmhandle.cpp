// Alarm-handler figures: 10,000 device alarms pushed as the message pump pushes them, the time
// each push takes the pump (it must never wait on the arming checks), and the time until the
// handler has queued every linkage and log message for the user interface.

#include "BenchTiming.h"
#include "CAlarmHandle.h"
#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CHandleRegistry.h"
#include "FixedText.h"
#include "FixtureTree.h"

#include <QCoreApplication>
#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kAlarms = 10000;
constexpr int kChannels = 16;
constexpr int kMotion = 1;

// A device whose channels are all armed for motion, every day, all day.
int ArmedDevice(CDataCenter* store)
{
    DEVICEINFO device;
    CopyFixedText(device.DevName, "bench");
    CopyFixedText(device.Adress, "127.0.0.1");
    device.Port = 37777;
    const int id = store->AddDevice(&device);
    store->LockAlarmLinks();
    for (int channel = 0; channel < kChannels; ++channel) {
        CAlarmLinkChannel* link = store->GetAlarmLinkManager()->AddAlarmDevice(id, channel, 0)->AddAlarm(kMotion);
        link->ResetSchedule();
        link->Open = 1;
    }
    store->UnlockAlarmLinks();
    return id;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const FixtureTree tree;
    tree.WriteEmptyOrganisation();
    CGlobalContext* context = CGlobalContext::CreateInstance(tree.ProgramFolder());
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();
    const int device = ArmedDevice(store);

    Inner_Msg_t alarm{};
    alarm.nMsgId = MSG_NOTIFY_DEVICE_ALARM;
    alarm.nMsgType = INNER_MSG_NOTIFY;
    alarm.nParam[6] = device;
    alarm.nParam[1] = kMotion;
    alarm.nParam[7] = static_cast<int>(QDateTime::currentSecsSinceEpoch());

    CAlarmHandle* handle = CAlarmHandle::GetInstance();
    std::vector<double> pushMs;
    pushMs.reserve(kAlarms);
    const BenchClock::time_point start = BenchClock::now();
    for (int index = 0; index < kAlarms; ++index) {
        alarm.nParam[0] = index % kChannels;
        alarm.nParam[2] = (index / kChannels) % 2 == 0 ? 1 : 0;
        const BenchClock::time_point pushStart = BenchClock::now();
        handle->PushMsg(alarm);
        pushMs.push_back(MillisecondsSince(pushStart));
    }
    const double pushedMs = MillisecondsSince(start);

    // Every alarm is linked (4); the starts, half of them, are logged too (5).
    const int expected = kAlarms + kAlarms / 2;
    int received = 0;
    Inner_Msg_t message{};
    while (received < expected) {
        if (context->PopGuiMsg(message) != 0) {
            std::this_thread::yield();
            continue;
        }
        ++received;
        Alarm_Event_t event{};
        if (message.nMsgId == MSG_NOTIFY_ALARM_LINK && context->TakeAlarmEvent(message.nParam[0], event) == 0)
            CHandleRegistry::Release(event.nLinkageKey);
    }
    const double totalMs = MillisecondsSince(start);

    std::sort(pushMs.begin(), pushMs.end());
    double sumMs = 0;
    for (double ms : pushMs)
        sumMs += ms;
    std::printf("alarm handler: %d alarms, %d channels armed all day\n", kAlarms, kChannels);
    std::printf("  push (pump side): mean %.2f us, median %.2f us, p99 %.2f us, max %.2f us\n",
                1000.0 * sumMs / kAlarms, 1000.0 * pushMs[kAlarms / 2], 1000.0 * pushMs[kAlarms * 99 / 100],
                1000.0 * pushMs.back());
    std::printf("  all pushes: %.1f ms\n", pushedMs);
    std::printf("  until %d linkage and log messages were queued: %.1f ms (%.1f us per alarm)\n", expected, totalMs,
                1000.0 * totalMs / kAlarms);

    CAlarmHandle::ReleaseInstance();
    CDataCenter::ReleaseInstance();
    CGlobalContext::ReleaseInstance();
    return 0;
}
