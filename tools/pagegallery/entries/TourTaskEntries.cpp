// The tour and task page with a demo plan of three tasks selected, and the task editor with
// channels of the demo devices in two windows.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CMosaiq.h"
#include "CTaskEditDialog.h"
#include "CTourTaskWidget.h"
#include "DeviceRef.h"
#include "MonitorSchemeLock.h"
#include "XMLMonitorScheme.h"

#include <QListWidget>

#include <memory>

namespace {

// The ids of the first demo devices, in store order.
QList<int> DemoDevices(int count)
{
    QList<int> ids;
    CDataCenter* store = CDataCenter::GetInstance();
    for (DeviceRef device(store->GetFirstDevice()); device && ids.size() < count; device.reset(store->GetNextDevice()))
        ids << device->ID;
    return ids;
}

// Window w of the task cycles the given channels of the device, 10 s each.
void AddChannels(XMLTask& task, int window, int deviceId, std::initializer_list<int> channels)
{
    for (int channel : channels)
        task.GetWindow(window)->AddChannel(deviceId, channel, 2, 10, 0);
}

std::unique_ptr<XMLTask> DemoTask(const char* name, int windows, int time_s)
{
    auto task = std::make_unique<XMLTask>(-1, name, windows, time_s);
    const QList<int> devices = DemoDevices(2);
    if (!devices.isEmpty())
        AddChannels(*task, 0, devices.first(), {0, 1});
    if (devices.size() > 1)
        AddChannels(*task, 1, devices.at(1), {0});
    return task;
}

} // namespace

REGISTER_GALLERY_PAGE("tour_task_page", QSize(1000, 640), false, [](PageGalleryHost&) -> QWidget* {
    CDataCenter* store = CDataCenter::GetInstance();
    {
        MonitorSchemeLock lock(store);
        XMLMonitorScheme* scheme = store->GetMonitorScheme();
        if (!scheme->HasPlan("Entrances")) {
            scheme->AddPlan("Night watch");
            XMLPlan* plan = scheme->AddPlan("Entrances");
            plan->AddTask(DemoTask("Gates", 4, 60));
            plan->AddTask(DemoTask("Overview", 9, 120));
            plan->AddTask(DemoTask("Lobby", 1, 30));
        }
    }
    auto* page = new CTourTaskWidget(nullptr, store, [] {});
    QListWidget* list = page->PlanList();
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->text() == QLatin1String("Entrances"))
            list->setCurrentRow(row);
    }
    return page;
});
REGISTER_GALLERY_PAGE("tour_task_editor", QSize(960, 720), true, [](PageGalleryHost&) -> QWidget* {
    // The editor works on a task it does not own; this one lives as long as the gallery.
    static const std::unique_ptr<XMLTask> task = DemoTask("Gates", 4, 60);
    auto* editor = new CTaskEditDialog(nullptr, CDataCenter::GetInstance());
    editor->SetTask(task.get());
    return editor;
});
