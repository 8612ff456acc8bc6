// The device management page over the logged-in demo devices and with every status a device
// can show, its add and edit dialog, the LAN search with its login and network-change dialogs,
// and the device-list export and import.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceAddDialog.h"
#include "CDeviceExport.h"
#include "CDeviceImport.h"
#include "CDeviceLogindialog.h"
#include "CDeviceModifyDialog.h"
#include "CDeviceSearchDialog.h"
#include "CDevicesWidget.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DeviceRef.h"
#include "DeviceRowStatus.h"
#include "FixedText.h"
#include "LoginConnState.h"

#include <QTableWidget>

#include <cstring>

namespace {

// Builds the device management page and its dialogs, one factory per picture, each returning a
// newly made widget without a parent. Most registrations at the end only construct their widget;
// the helpers here serve those that need data first. The add and edit dialogs share one helper and
// differ only in the device pointer, null for adding. The edit entry takes its device from the
// data centre when the page is asked for, not when it is registered.
CDeviceAddDialog* Dialog(DEVICEINFO* device)
{
    auto* dialog = new CDeviceAddDialog(nullptr);
    dialog->InitDevice(0, device);
    return dialog;
}

// A found device for the network-change dialog to start from.
CDeviceModifyDialog* ModifyDialog()
{
    // Zeroed first, so every field not set below reads as zero rather than as stack contents.
    SEARCHDEVINFO found{};
    CopyFixedText(found.szIp, "127.0.0.5");
    found.nPort = 17005;
    const unsigned char mask[4] = {255, 0, 0, 0};
    const unsigned char gateway[4] = {127, 0, 0, 1};
    std::memcpy(found.netCfg.byNetMask, mask, sizeof(mask));
    std::memcpy(found.netCfg.byGateway, gateway, sizeof(gateway));
    auto* dialog = new CDeviceModifyDialog(nullptr);
    // The pointer is to a local and is good only until this function returns, while the dialog
    // lives on.
    dialog->SetSearchInfo(&found);
    return dialog;
}

// The device table's status column with the text of every connection state, as devices that
// failed their logins in every way show it.
QWidget* StatesPage()
{
    auto* page = new CDevicesWidget;
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("tableAll"));
    if (!table)
        return page;
    constexpr int kStatusColumn = 8;
    const CGlobalContext* context = CGlobalContext::GetInstance();
    const QString picture = context->m_strSkinPath + QStringLiteral("/Devices/OnlineState.png");
    // The state number doubles as the row number, and the upper bound is included. A row is added
    // only where the table has none: with two rows to start, states 0 and 1 reuse them and state 2
    // appends row 2.
    for (int state = 0; state <= kConnCountsOutOfRange; ++state) {
        if (state >= table->rowCount())
            table->insertRow(state);
        const RowStatus status = DeviceRowStatus(DeviceTableKind::Local, state, 0);
        auto* item = new QTableWidgetItem(QIcon(context->GetHSlicePixmap(picture, 2, status.pictureHalf)),
                                          TranslateKey(QLatin1String(status.textKey)));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // The table takes ownership of the item and deletes one already in that cell.
        table->setItem(state, kStatusColumn, item);
    }
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("devices_page_states", QSize(1024, 600), true,
                      [](PageGalleryHost&) -> QWidget* { return StatesPage(); });
REGISTER_GALLERY_PAGE("devices_page", QSize(1024, 600), true,
                      [](PageGalleryHost&) -> QWidget* { return new CDevicesWidget; });
REGISTER_GALLERY_PAGE("device_add_dialog", QSize(468, 387), false,
                      [](PageGalleryHost&) -> QWidget* { return Dialog(nullptr); });
REGISTER_GALLERY_PAGE("device_edit_dialog", QSize(468, 387), false, [](PageGalleryHost&) -> QWidget* {
    CDataCenter* store = CDataCenter::GetInstance();
    // Held in a local so that the reference lasts while InitDevice works on the raw pointer.
    const DeviceRef first(store->GetFirstDevice());
    return Dialog(first.get());
});
REGISTER_GALLERY_PAGE("device_search_dialog", QSize(717, 455), false,
                      [](PageGalleryHost&) -> QWidget* { return new CDeviceSearchDialog(nullptr); });
REGISTER_GALLERY_PAGE("device_login_dialog", QSize(250, 150), false,
                      [](PageGalleryHost&) -> QWidget* { return new CDeviceLogindialog(nullptr); });
REGISTER_GALLERY_PAGE("device_modify_dialog", QSize(300, 230), false,
                      [](PageGalleryHost&) -> QWidget* { return ModifyDialog(); });
REGISTER_GALLERY_PAGE("device_export_dialog", QSize(419, 238), false,
                      [](PageGalleryHost&) -> QWidget* { return new CDeviceExport(nullptr); });
REGISTER_GALLERY_PAGE("device_import_dialog", QSize(419, 238), false,
                      [](PageGalleryHost&) -> QWidget* { return new CDeviceImport(nullptr); });
