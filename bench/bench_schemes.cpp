// Saving and loading a large alarmlink.xml and MonitorScheme.xml; prints the times.
#include "AlarmLinkKinds.h"
#include "CAlarmLinkManager.h"
#include "XMLMonitorScheme.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Builds two large models in memory, saves each to a temporary folder and loads it into a second,
// separate object, timing the saves and the loads. The alarm model holds 1000 x 8 x 2 = 16,000
// links and the scheme 100 x 10 = 1,000 tasks with every window filled. Each save is timed before
// its load, because the save creates the file that the load reads. The reported figure is the best
// of five runs, and the folder goes when main ends.
constexpr int kAlarmDevices = 1000;
constexpr int kKindsPerDevice = 8;
constexpr int kLinksPerKind = 2;
constexpr int kPlans = 100;
constexpr int kTasksPerPlan = 10;
constexpr int kChannelsPerWindow = 2;
constexpr int kRuns = 5;

// Takes the first kKindsPerDevice entries of kAlarmLinkFileKinds, so that table must keep at least
// eight entries.
void FillAlarmLinks(CAlarmLinkManager& model)
{
    for (int devId = 1; devId <= kAlarmDevices; ++devId) {
        CAlarmLinkDevice* device = model.AddAlarmDevice(devId, 0, 0);
        for (int k = 0; k < kKindsPerDevice; ++k) {
            CAlarmLinkChannel* alarm = device->AddAlarm(kAlarmLinkFileKinds[static_cast<std::size_t>(k)].kind);
            alarm->Open = 1;
            alarm->ResetSchedule();
            for (int l = 0; l < kLinksPerKind; ++l) {
                // Each link points back at its own alarm device: link 0 uses channel 0 and window
                // 0, link 1 channel 1 and window 1.
                ALARMLINKITEM link;
                link.DevID = devId;
                link.Channel = static_cast<int16_t>(l);
                link.window = static_cast<int16_t>(l);
                link.stayTime = 20;
                link.DecoderChanner = -1;
                alarm->AddLink(link);
            }
        }
    }
}

void FillScheme(XMLMonitorScheme& scheme)
{
    for (int p = 0; p < kPlans; ++p) {
        // The temporary byte array lives until the whole statement ends, so the pointer is good
        // for the length of the call only.
        XMLPlan* plan = scheme.AddPlan(QByteArray("plan " + QByteArray::number(p)).constData());
        for (int t = 0; t < kTasksPerPlan; ++t) {
            // The task is filled completely before it is handed to the plan, since the local
            // pointer is null after the move.
            auto task = std::make_unique<XMLTask>(-1, "task", XMLTask::kMaxWindows, 60);
            for (int w = 0; w < XMLTask::kMaxWindows; ++w) {
                for (int c = 0; c < kChannelsPerWindow; ++c)
                    task->GetWindow(w)->AddChannel(w + 1, c, 2, 10, -1);
            }
            plan->AddTask(std::move(task));
        }
    }
}

// Best of kRuns, in milliseconds.
double BestTime(const std::function<void()>& run)
{
    // Larger than any real time, so the first run always replaces it.
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        // Nanoseconds become milliseconds: 2,500,000 ns gives 2.5. The minimum drops runs slowed
        // by other work on the machine.
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;

    const QByteArray alarmPath = folder.filePath(QStringLiteral("alarmlink.xml")).toUtf8();
    CAlarmLinkManager alarmLinks;
    FillAlarmLinks(alarmLinks);
    const double alarmSave = BestTime([&] { alarmLinks.Save(alarmPath.constData()); });
    // Not cleared between runs, so from the second load on it starts from whatever the load before
    // left in it.
    CAlarmLinkManager reloadedLinks;
    const double alarmLoad = BestTime([&] { reloadedLinks.Load(alarmPath.constData()); });
    std::printf("alarmlink.xml: %d devices x %d kinds x %d links, %lld KiB: save %.1f ms, load %.1f ms\n",
                kAlarmDevices, kKindsPerDevice, kLinksPerKind, QFileInfo(QString::fromUtf8(alarmPath)).size() / 1024,
                alarmSave, alarmLoad);

    const QByteArray schemePath = folder.filePath(QStringLiteral("MonitorScheme.xml")).toUtf8();
    XMLMonitorScheme scheme;
    scheme.Load(schemePath.constData()); // no file yet: sets the path for saving
    // Comes after the Load above, so that the plans go into a scheme that already knows its path;
    // Save takes none.
    FillScheme(scheme);
    const double schemeSave = BestTime([&] { scheme.Save(); });
    XMLMonitorScheme reloadedScheme;
    const double schemeLoad = BestTime([&] { reloadedScheme.Load(schemePath.constData()); });
    std::printf(
        "MonitorScheme.xml: %d plans x %d tasks x %d windows x %d channels, %lld KiB: save %.1f ms, load %.1f ms\n",
        kPlans, kTasksPerPlan, XMLTask::kMaxWindows, kChannelsPerWindow,
        QFileInfo(QString::fromUtf8(schemePath)).size() / 1024, schemeSave, schemeLoad);
    return 0;
}
