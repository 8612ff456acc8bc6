// The alarm-linkage page with Demo DVR channel 1 picked, its motion linkage and sound switched
// on and its channels linked: once on the Notify tab and once on the Link Video tab; and the day
// dialog of its arming time, with a working day's two periods.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDefTimeSet.h"
#include "CDeviceTreeWidget.h"
#include "CEventCfg.h"
#include "CLoginDeviceTree.h"
#include "CMosaiq.h"
#include "TreeItemRoles.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kDemoDvr = 1;

QTreeWidgetItem* ChannelItem(const CLoginDeviceTree* tree, int devId, int channel)
{
    for (QTreeWidgetItemIterator it(tree->TreeWidget()); *it; ++it) {
        const QTreeWidgetItem* item = *it;
        if (item->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL &&
            item->data(0, TREE_DEVICE_ROLE).toInt() == devId && item->data(0, TREE_ID_ROLE).toInt() == channel)
            return *it;
    }
    return nullptr;
}

QWidget* DemoPage(int tab)
{
    auto* page = new CEventCfg(nullptr, CDataCenter::GetInstance());
    if (QTreeWidgetItem* source = ChannelItem(page->SourceTree(), kDemoDvr, 0))
        page->SourceTree()->TreeWidget()->setCurrentItem(source);
    if (!page->CurrentAlarm())
        return page;
    for (const char* toggle : {"btnOpen", "btnSound"}) {
        auto* button = page->findChild<QPushButton*>(QLatin1String(toggle));
        if (!button->isChecked())
            button->click();
    }
    // Channels the demo organisation's linkage holds already stay where they are.
    const struct
    {
        int channel;
        int window;
    } links[] = {{0, 0}, {2, 3}};
    for (const auto& link : links) {
        QTreeWidgetItem* item = ChannelItem(page->ChannelTree(), kDemoDvr, link.channel);
        if (item && !page->CurrentAlarm()->HasLink(kDemoDvr, link.channel))
            emit page->Grid()->sig_DragEvent(item, link.window);
    }
    page->findChild<QTabWidget*>(QStringLiteral("tabWidget"))->setCurrentIndex(tab);
    return page;
}

QWidget* ArmingDay(PageGalleryHost&)
{
    Time_Section_t day[kSectionsPerDay] = {};
    day[0] = {8, 0, 0, 12, 0, 0};
    day[1] = {13, 30, 0, 18, 0, 0};
    auto* dialog = new CDefTimeSet(nullptr);
    dialog->SetSections(day);
    dialog->SetDay(1);
    return dialog;
}

} // namespace

REGISTER_GALLERY_PAGE("event_cfg_page", QSize(1100, 700), true,
                      [](PageGalleryHost&) -> QWidget* { return DemoPage(0); });
REGISTER_GALLERY_PAGE("event_cfg_links", QSize(1100, 700), true,
                      [](PageGalleryHost&) -> QWidget* { return DemoPage(1); });
REGISTER_GALLERY_PAGE("event_cfg_arming_day", QSize(), false, ArmingDay);
