// The playback page's side panels: the device panel over the logged-in demo devices with two
// channels checked, and the local panel over every demo device.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "TreeItemRoles.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

CPlaybackMenuwnd* Panel(int mode)
{
    return new CPlaybackMenuwnd(nullptr, mode, CPlaybackHandle::GetInstance(), CPlaybackData::GetInstance());
}

} // namespace

REGISTER_GALLERY_PAGE("playback_panel_device", QSize(281, 594), true, [](PageGalleryHost&) -> QWidget* {
    CPlaybackMenuwnd* const panel = Panel(CPlaybackMenuwnd::DEVICE_PANEL);
    panel->Tree()->expandAll();
    int checked = 0;
    for (QTreeWidgetItemIterator it(panel->Tree()); *it && checked < 2; ++it) {
        if ((*it)->data(0, TREE_KIND_ROLE).toInt() == TREE_NODE_CHANNEL &&
            (*it)->data(0, TREE_KIND_ROLE).isValid()) {
            (*it)->setCheckState(0, Qt::Checked);
            ++checked;
        }
    }
    return panel;
});
REGISTER_GALLERY_PAGE("playback_panel_local", QSize(281, 594), false, [](PageGalleryHost&) -> QWidget* {
    return Panel(CPlaybackMenuwnd::LOCAL_PANEL);
});
