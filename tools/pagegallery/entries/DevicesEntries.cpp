// The device management page over the logged-in demo devices, its add and edit dialog, the LAN
// search with its login and network-change dialogs, and the device-list export and import.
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
#include "DeviceRef.h"
#include "FixedText.h"

#include <cstring>

namespace {

CDeviceAddDialog* Dialog(DEVICEINFO* device)
{
    auto* dialog = new CDeviceAddDialog(nullptr);
    dialog->InitDevice(0, device);
    return dialog;
}

// A found device for the network-change dialog to start from.
CDeviceModifyDialog* ModifyDialog()
{
    SEARCHDEVINFO found{};
    CopyFixedText(found.szIp, "127.0.0.5");
    found.nPort = 17005;
    const unsigned char mask[4] = {255, 0, 0, 0};
    const unsigned char gateway[4] = {127, 0, 0, 1};
    std::memcpy(found.netCfg.byNetMask, mask, sizeof(mask));
    std::memcpy(found.netCfg.byGateway, gateway, sizeof(gateway));
    auto* dialog = new CDeviceModifyDialog(nullptr);
    dialog->SetSearchInfo(&found);
    return dialog;
}

} // namespace

REGISTER_GALLERY_PAGE("devices_page", QSize(1024, 600), true,
                      [](PageGalleryHost&) -> QWidget* { return new CDevicesWidget; });
REGISTER_GALLERY_PAGE("device_add_dialog", QSize(468, 387), false,
                      [](PageGalleryHost&) -> QWidget* { return Dialog(nullptr); });
REGISTER_GALLERY_PAGE("device_edit_dialog", QSize(468, 387), false, [](PageGalleryHost&) -> QWidget* {
    CDataCenter* store = CDataCenter::GetInstance();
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
