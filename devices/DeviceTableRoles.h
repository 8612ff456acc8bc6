#pragma once

#include <Qt>

// Item roles of the device page's rows. The device id is under WhatsThisRole of column 1, as
// everything that looks a row up expects; the row's Login button (column 0) and Config button
// (column 8) are kept under roles of their own, as QObject pointers (null when the row has none).
enum DeviceTableRole {
    DEVICE_ID_ROLE = Qt::WhatsThisRole,
    LOGIN_BUTTON_ROLE = Qt::UserRole + 20,
    CONFIG_BUTTON_ROLE = Qt::UserRole + 21,
};
