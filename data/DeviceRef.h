#pragma once

#include "DEVICEINFO.h"

#include <memory>

struct DeviceRefRelease
{
    void operator()(DEVICEINFO* device) const { device->Release(); }
};

// Holds the reference that the store added to a record it handed out, and gives it back when
// it goes out of scope.
using DeviceRef = std::unique_ptr<DEVICEINFO, DeviceRefRelease>;
