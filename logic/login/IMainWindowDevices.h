#pragma once

#include "DEVICEINFO.h"
#include "ORGINFO.h"

// The main window's device and organisation operations that the logic calls. Each changes the
// store and announces the change to the pages, so it runs on the GUI thread only.
class IMainWindowDevices
{
public:
    virtual ~IMainWindowDevices() = default;

    // AddDevice's results: added, or why not.
    enum AddResult {
        kDeviceAdded = 0,
        kDeviceExists = -1,       // an equal device is stored
        kDeviceGroupMissing = -2, // its organisation is not stored
        kDeviceNotSaved = -3,     // data.xml could not be written: the device is not kept
    };
    virtual int AddDevice(DEVICEINFO device) = 0;
    // The store's result; logs the device in again when the change needs it.
    virtual int UpdateDevice(DEVICEINFO device) = 0;
    // The store's result; logs the device out first when needed.
    virtual int DelDevice(DEVICEINFO device) = 0;
    // 0, or -1 when an organisation of that name exists.
    virtual int AddGroupOrg(ORGINFO org) = 0;

    // The main window installs itself when it is built and removes itself (null) when it goes;
    // both on the GUI thread.
    static void Install(IMainWindowDevices* mainWindow);
    static IMainWindowDevices* Installed();
};
