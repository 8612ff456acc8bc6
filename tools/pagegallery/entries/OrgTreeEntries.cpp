// The group name dialog in both forms, the save-view dialog, the view tree with a group of
// views, and the channel-name editor with the demo NVR's names.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CChannelNameWidget.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CLiveViewWidget.h"
#include "COrganizationswnd.h"
#include "CSaveViewDialog.h"
#include "CVideoGroupAddDialog.h"
#include "CViewTreeWidget.h"
#include "XMLViewInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Builds the pages for group and view dialogs, the view tree and the channel name editor. The
// save-view dialog and the view tree share the groups that FillViewFile writes, so either page may
// be built first. The editor page instead drives the organisation tree of live view 0, and yields
// no widget when the page, the device or the editor is absent.
constexpr int kDemoNvr = 2;

// Two view groups, the first with two views, once per run.
void FillViewFile()
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetGroups(groups);
    // Any group already present ends the staging, so a second call adds no duplicates.
    if (!groups.isEmpty())
        return;
    XMLViewInfo::AddGroup(QStringLiteral("Entrances"));
    XMLViewInfo::AddGroup(QStringLiteral("Yard"));
    // The map was read while there were no groups; it is read again because the loop below looks
    // up the new group's key in it.
    XMLViewInfo::GetGroups(groups);
    for (const char* name : {"Front doors", "Loading bay"}) {
        VIEWINFO view;
        // The map runs from key to name, so this searches by value; a name that is not found would
        // give an empty string.
        view.Groudid = groups.key(QStringLiteral("Entrances"));
        view.Name = QLatin1String(name);
        view.ScreenNumber = QStringLiteral("4");
        XMLViewInfo::AddView(view);
    }
}

} // namespace

REGISTER_GALLERY_PAGE("orgtree_group_add", QSize(320, 120), false, [](PageGalleryHost&) -> QWidget* {
    auto* dialog = new CVideoGroupAddDialog(nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("Parking"));
    return dialog;
});
REGISTER_GALLERY_PAGE("orgtree_group_rename_hint", QSize(320, 120), false, [](PageGalleryHost&) -> QWidget* {
    auto* dialog = new CVideoGroupAddDialog(nullptr);
    dialog->SetRenameMode();
    // Saves straight after switching to rename mode, with no name entered here, so the dialog is
    // pictured in the state this call leaves it in.
    dialog->SaveRename();
    return dialog;
});
REGISTER_GALLERY_PAGE("view_save_dialog", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    FillViewFile();
    auto* dialog = new CSaveViewDialog(nullptr);
    dialog->findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Night shift"));
    return dialog;
});
REGISTER_GALLERY_PAGE("view_tree", QSize(225, 345), false, [](PageGalleryHost&) -> QWidget* {
    FillViewFile();
    return new CViewTreeWidget(0, nullptr);
});
REGISTER_GALLERY_PAGE("channel_name_editor", QSize(), true, [](PageGalleryHost&) -> QWidget* {
    // The cast gives null for a missing page as well as for one of another type, and both end in
    // the return below.
    auto* const page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
    COrganizationswnd* const tree = page ? page->OrganisationTree() : nullptr;
    if (!tree || !tree->DeviceItem(kDemoNvr))
        return nullptr;
    // The device is made the current item before the menu action is run.
    tree->Tree()->setCurrentItem(tree->DeviceItem(kDemoNvr));
    tree->RunMenuAction(COrganizationswnd::MENU_REFRESH_NAMES);
    CChannelNameWidget* const editor = tree->ChannelNameEditor();
    if (!editor)
        return nullptr;
    auto* picture = new QLabel;
    // The page gets a still image in a label of its own, so the editor is not handed over as the
    // result; it can be hidden once grabbed.
    picture->setPixmap(editor->grab());
    editor->hide();
    return picture;
});
