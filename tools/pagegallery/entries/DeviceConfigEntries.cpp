// The device configuration page bound to the first logged-in demo device, the page once Demo
// NVR, a kind of device the screen does not serve, is chosen after it, the page of a device gone
// offline with a value changed and not saved, the same back online with the change kept, Demo NVR
// gone offline, and an upgrade the device does not offer.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDataCenter.h"
#include "CDeviceBroadcasts.h"
#include "CDeviceConfig.h"
#include "CGuiCenter.h"
#include "ConfigureApi.h"
#include "ConfigureTypes.h"
#include "DeviceRef.h"

#include <QSpinBox>
#include <QTabWidget>

namespace {

constexpr int kNotServedDemoNvr = 2;

// The registry's page, as the main window has it: the replies of its requests reach that page,
// and the registry would make a second one for them, whose host would take over the one screen
// the configuration library draws.
QWidget* BoundToFirst(PageGalleryHost&)
{
    auto* page = dynamic_cast<CDeviceConfig*>(CGuiCenter::GetInstance()->GetDeviceConfig());
    if (!page)
        return nullptr;
    page->setParent(nullptr);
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

QWidget* OnTab(PageGalleryHost& host, int tab)
{
    auto* page = static_cast<CDeviceConfig*>(BoundToFirst(host));
    if (auto* tabs = page->findChild<QTabWidget*>(QStringLiteral("configureTabs")))
        tabs->setCurrentIndex(tab);
    return page;
}

// The link lost as a value waited to be saved: the page greys and says why; the device stays in
// the tree, shown offline. The loss is announced as the main window announces it.
QWidget* GoneOfflineUnsaved(PageGalleryHost& host)
{
    constexpr int kSettingsTab = 1;
    QWidget* page = OnTab(host, kSettingsTab);
    if (auto* option = page->findChild<QSpinBox*>(QStringLiteral("option1")))
        option->setValue(option->value() + 1);
    const DeviceRef first(CDataCenter::GetInstance()->GetFirstDevice());
    if (first)
        emit CDeviceBroadcasts::GetInstance()->sig_LogoutDevice(first->ID, first->OrgID);
    return page;
}

// The same device back online: the page shows it again, says it is back and keeps the change.
QWidget* BackOnlineUnsaved(PageGalleryHost& host)
{
    QWidget* page = GoneOfflineUnsaved(host);
    const DeviceRef first(CDataCenter::GetInstance()->GetFirstDevice());
    if (first)
        emit CDeviceBroadcasts::GetInstance()->sig_LoginDevice(first->ID);
    return page;
}

// Demo NVR, which the screen does not serve, dropping: the page says it is offline and that it
// cannot be configured here, and promises no change kept.
QWidget* NotServedGoneOffline(PageGalleryHost& host)
{
    QWidget* page = NvrChosenNext(host);
    const DeviceRef nvr(CDataCenter::GetInstance()->GetDevice(kNotServedDemoNvr));
    if (nvr)
        emit CDeviceBroadcasts::GetInstance()->sig_LogoutDevice(nvr->ID, nvr->OrgID);
    return page;
}

QWidget* UpgradeNotSupported(PageGalleryHost& host)
{
    constexpr int kMaintenanceTab = 3;
    QWidget* page = OnTab(host, kMaintenanceTab);
    Configure_UpgradePos(0, CONFIGURE_UPGRADE_NOT_SUPPORTED);
    return page;
}

} // namespace

REGISTER_GALLERY_PAGE("device_config_page", QSize(1024, 600), true, BoundToFirst);
REGISTER_GALLERY_PAGE("device_config_page_offline", QSize(1024, 600), true, GoneOfflineUnsaved);
REGISTER_GALLERY_PAGE("device_config_page_back_online", QSize(1024, 600), true, BackOnlineUnsaved);
REGISTER_GALLERY_PAGE("device_config_upgrade_not_supported", QSize(1024, 600), true, UpgradeNotSupported);
REGISTER_GALLERY_PAGE("device_config_page_not_served", QSize(1024, 600), true, NvrChosenNext);
REGISTER_GALLERY_PAGE("device_config_page_not_served_offline", QSize(1024, 600), true, NotServedGoneOffline);
