// The device configuration page bound to the first logged-in demo device.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "DeviceRef.h"

REGISTER_GALLERY_PAGE("device_config_page", QSize(1024, 600), true, [](PageGalleryHost&) -> QWidget* {
    auto* page = new CDeviceConfig;
    page->resize(1024, 600);
    const DeviceRef first(CDataCenter::GetInstance()->GetFirstDevice());
    if (first)
        page->SelectDevice(first->ID);
    return page;
});
