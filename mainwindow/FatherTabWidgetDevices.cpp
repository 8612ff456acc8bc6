/*
 * Adds, changes and deletes devices and groups on the GUI thread, keeping the records in
 * CDataCenter, the logins in CDeviceHandle and the listeners of the window's signals in step.
 * Additions and changes go to the store first; signals and logins follow only once it has accepted
 * them. Deleting a device runs the other way round: logout and signals come first, and the record
 * goes last.
 */
#include "FatherTabWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "DeviceRef.h"
#include "DeviceStatus.h"
#include "GuiThread.h"

int FatherTabWidget::AddDevice(DEVICEINFO device)
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    // A positive result is the new device's ID. A negative one means its group is missing and 0
    // that the device exists already; neither reaches the save below.
    const int deviceId = store->AddDevice(&device);
    if (deviceId < 0)
        return kDeviceGroupMissing;
    if (deviceId == 0)
        return kDeviceExists;
    // Written at once, so the operator learns now that a full disk would lose it at quit.
    if (store->SaveDeviceFile() == XMLDeviceInfo::kFileError) {
        // Takes the addition back, so the store holds no device its file lacks. Nothing has been
        // announced yet, so no signal has to undo it.
        store->DeleteDevice(deviceId);
        return kDeviceNotSaved;
    }
    emit sig_AddDevice(deviceId);
    CDeviceHandle::GetInstance()->NotifyDeviceAdded(deviceId);
    return 0;
}

int FatherTabWidget::UpdateDevice(DEVICEINFO device)
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    const DeviceRef stored(store->GetDevice(device.ID));
    if (!stored)
        return -1;
    // Login state and difference are read before ModifyDevice, while the stored record still has
    // the old values to compare with.
    const bool wasLoggedIn = stored->LoginHandle != 0;
    const int difference = CDataCenter::CompareDevice(*stored, device);
    const int result = store->ModifyDevice(device.ID, &device);
    if (result != 0)
        return result;
    emit sig_UpdateDevice(device.ID);
    // Only new connection data need a new login; a new SDK factory or name does not.
    if (wasLoggedIn && difference == 1)
        CDeviceHandle::GetInstance()->NotifyDeviceModified(device.ID);
    return 0;
}

int FatherTabWidget::DelDevice(DEVICEINFO device)
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    int loginHandle = 0;
    int sdkFactory = 0;
    int orgId = 0;
    {
        // The stored record knows the login; the caller's copy may be older.
        const DeviceRef stored(store->GetDevice(device.ID));
        if (!stored)
            return -1;
        // Copied out, so the reference can end with this block, before the logout and the
        // deletion.
        loginHandle = stored->LoginHandle;
        sdkFactory = stored->DevFac;
        orgId = stored->OrgID;
    }
    CDeviceHandle* handle = CDeviceHandle::GetInstance();
    // A reconnecting device can have login handle 0 and must still be closed, so the handle alone
    // does not decide.
    if (loginHandle != 0 || store->GetDeviceStatus(device.ID) == DEVICE_RECONNECTING)
        handle->CloseDeviceAndLogout(device.ID, loginHandle, sdkFactory);
    emit sig_DelDevTreeItem(device.ID, true);
    emit sig_DelDevice(device.ID, orgId);
    handle->NotifyDeviceDeleted(device.ID);
    store->DeleteDevice(device.ID);
    return 0;
}

int FatherTabWidget::AddGroupOrg(ORGINFO org)
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    if (store->GetOrgIdByName(org.OrgName) != 0)
        return -1;
    const int orgId = store->AddOrg(&org);
    if (orgId <= 0)
        return -1;
    emit sig_AddGroupOrg(orgId);
    return 0;
}

int FatherTabWidget::DelGroupOrg(ORGINFO org)
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    QList<DEVSTATUSINFO> devices;
    // Collected before DeleteOrg, since afterwards the group can no longer be asked for its
    // devices.
    const bool collected = store->GetOrgTreeDevices(org.ID, devices) == 0;
    store->DeleteOrg(org.ID, true);
    // Logged out only once the group is gone, so no tree shows them again meanwhile.
    if (collected) {
        for (const DEVSTATUSINFO& device : std::as_const(devices)) {
            if (device.LoginHandle > 0 || device.nStatus == DEVICE_RECONNECTING)
                CDeviceHandle::GetInstance()->CloseDeviceAndLogout(device.nDevId, device.LoginHandle, device.DevFac);
        }
    }
    if (org.TreeItem)
        emit sig_DelOrgItem(org.ID, true);
    emit sig_DelGroupOrg(org.ID);
    return 0;
}

int FatherTabWidget::EditGroupOrg(ORGINFO org)
{
    ASSERT_GUI_THREAD();
    const int result = CDataCenter::GetInstance()->ModifyOrg(org);
    if (result == 0)
        emit sig_EditGroupOrg(org.ID);
    return result;
}

void FatherTabWidget::LoginAllDevices()
{
    ASSERT_GUI_THREAD();
    CDataCenter* store = CDataCenter::GetInstance();
    // The IDs are gathered first, so the store's first/next walk has ended and each device is
    // released before any login is asked for.
    QList<int> deviceIds;
    for (DEVICEINFO* device = store->GetFirstDevice(); device; device = store->GetNextDevice()) {
        deviceIds.append(device->ID);
        device->Release();
    }
    for (int deviceId : std::as_const(deviceIds))
        CDeviceHandle::GetInstance()->NotifyDeviceAdded(deviceId);
}
