// The device management page over the logged-in demo devices, and its add and edit dialog.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceAddDialog.h"
#include "CDevicesWidget.h"
#include "DeviceRef.h"

namespace {

CDeviceAddDialog* Dialog(DEVICEINFO* device)
{
    auto* dialog = new CDeviceAddDialog(nullptr);
    dialog->InitDevice(0, device);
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
