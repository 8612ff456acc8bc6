// Alarm-linkage page figures: selecting a kind with 64 linked channels (the link table and the
// window texts rebuilt) and saving a model of 256 sources with 10 kinds each, with the store's
// write of the file alone beside it.

#include "AlarmKindTexts.h"
#include "AlarmLinkLock.h"
#include "BenchGoal.h"
#include "BenchOrganisation.h"
#include "BenchTiming.h"
#include "CDataCenter.h"
#include "CEventCfg.h"
#include "CGlobalContext.h"
#include "HeapSettings.h"

#include <QApplication>
#include <QListWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int kLinks = 64;
constexpr int kSources = 256;
constexpr int kLinksPerKind = 4;
// An odd count, so the sorted times have one middle value, the 11th.
constexpr int kRounds = 21;

QByteArray DataXml()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GlobalID ID=\"2\"/>\n<OrgInfo>\n"
           "<Org ID=\"0\" OrgName=\"Root\" OrgID=\"0\" OrgType=\"0\"/>\n</OrgInfo>\n<DeviceInfo>\n"
           "<Device ID=\"1\" bIp=\"0\" MAC=\"\" DevName=\"Bench NVR\" Adress=\"127.0.0.1\" Port=\"17001\" "
           "UserName=\"admin\" PassWord=\"x\" TotalChannel=\"64\" DigitChannel=\"64\" AlarmChannel=\"4\" DevFac=\"0\" "
           "DevType=\"4\" OrgID=\"0\"/>\n</DeviceInfo>\n";
}

// Gives one alarm kind a fresh schedule, switches it on and adds its links, each joining channel i
// of device 1 to window i. The links are appended, so calling this twice on the same kind would
// add them again.
void FillKind(CAlarmLinkChannel& alarm, int links, int wndCount)
{
    alarm.ResetSchedule();
    alarm.Open = 1;
    alarm.WndCount = wndCount;
    for (int i = 0; i < links; ++i) {
        ALARMLINKITEM link;
        link.DevID = 1;
        link.Channel = static_cast<int16_t>(i);
        link.window = static_cast<int16_t>(i);
        link.stayTime = 20;
        link.DecoderChanner = -1;
        alarm.AddLink(link);
    }
}

// Source 0 gets one kind with 64 links, the one the selection is timed on; the other 255 get each
// kind of the table with 4 links. With ten kinds that makes 2551 kinds and 10264 links. The lock
// is held until the whole model is filled.
void FillModel(CDataCenter* store)
{
    AlarmLinkLock lock(store);
    CAlarmLinkManager* model = store->GetAlarmLinkManager();
    FillKind(*model->AddAlarmDevice(1, 0, 0)->AddAlarm(1), kLinks, kLinks);
    for (int source = 1; source < kSources; ++source) {
        // Sources are spread 64 to a device: source 70 becomes channel 6 of device 2. The loop
        // starts at 1 because source 0 is already filled.
        CAlarmLinkDevice* device = model->AddAlarmDevice(1 + source / 64, source % 64, 0);
        for (const AlarmKindText& kind : kAlarmKindTexts)
            FillKind(*device->AddAlarm(kind.kind), kLinksPerKind, 4);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // As the client runs.
    LimitFreedHeapMemoryKept();
    // Has to be set before QApplication is constructed, which is when Qt picks its platform
    // plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    CGlobalContext::CreateInstance(WriteBenchOrganisation(root, DataXml()));
    CDataCenter* store = CDataCenter::GetInstance();
    store->LoadAll();
    FillModel(store);

    CEventCfg page(nullptr, store);
    // The same three values as source 0 in FillModel, so the page shows the source with the 64
    // links.
    page.slot_currentCHNNL(1, 0, 0);
    std::vector<double> selections;
    for (int round = 0; round < kRounds; ++round) {
        // Moves off row 0 untimed, so that the timed call is a real change of kind in every round.
        page.slot_currentRowChanged(1);
        const BenchClock::time_point start = BenchClock::now();
        page.slot_currentRowChanged(0);
        selections.push_back(MillisecondsSince(start));
    }
    std::vector<double> saves;
    for (int round = 0; round < kRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        page.slot_btnSaveclick();
        saves.push_back(MillisecondsSince(start));
    }
    std::vector<double> writes;
    for (int round = 0; round < kRounds; ++round) {
        const BenchClock::time_point start = BenchClock::now();
        // Called directly on the store, without the page, so its median can be set against that of
        // the whole save.
        store->SaveAlarmLink();
        writes.push_back(MillisecondsSince(start));
    }
    std::printf("kind with %d links selected (table and window texts rebuilt): %.2f ms median (goal < 100 ms)\n",
                kLinks, Median(selections));
    std::printf("save of %d sources x %zu kinds: %.2f ms median (goal < 200 ms), of which the store's write of "
                "alarmlink.xml %.2f ms\n",
                kSources, std::size(kAlarmKindTexts), Median(saves), Median(writes));
    PrintGoalBelow("linkage_kind_select", Median(selections), "ms", 100);
    PrintGoalBelow("linkage_save", Median(saves), "ms", 200);
    return 0;
}
