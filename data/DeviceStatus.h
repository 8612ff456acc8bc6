#pragma once

// A device's status in the store (CDataCenter::GetDeviceStatus and SetDeviceStatus).
enum DEVICE_STATUS {
    DEVICE_LOGGED_OUT = 0, // or never logged in
    DEVICE_LOGGED_IN = 2,
    DEVICE_RECONNECTING = 3, // the connection was lost and is being re-established
};
