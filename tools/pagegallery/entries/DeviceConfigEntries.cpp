// The device configuration page bound to the first logged-in demo device, and the page once Demo
// NVR, a kind of device the screen does not serve, is chosen after it.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceConfig.h"
#include "DeviceRef.h"

namespace {

constexpr int kNotServedDemoNvr = 2;

QWidget* BoundToFirst(PageGalleryHost&)
{
    auto* page = new CDeviceConfig;
    page->resize(1024, 600);
    const DeviceRef first(CDataCenter::GetInstance()->GetFirstDevice());
    if (first)
        page->SelectDevice(first->ID);
    return page;
}

QWidget* NvrChosenNext(PageGalleryHost& host)
{
    auto* page = static_cast<CDeviceConfig*>(BoundToFirst(host));
    page->SelectDevice(kNotServedDemoNvr);
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("device_config_page", QSize(1024, 600), true, BoundToFirst);
REGISTER_GALLERY_PAGE("device_config_page_not_served", QSize(1024, 600), true, NvrChosenNext);
