#pragma once

// Views of the requests and notifications to the device-login module (ids 202-249). 203, 204 and
// 205 carry a DeviceMsg; the cloud-account requests 207-214, 217 and 218 carry texts only.

#include "MessageView.h"

// 202: log a device in.
struct LoginDeviceMsg
{
    bool forTour = false; // a tour's login logs only its success
    int32_t deviceId = 0;

    static constexpr auto Words()
    {
        using V = LoginDeviceMsg;
        return std::make_tuple(Word(0, &V::forTour), Word(6, &V::deviceId));
    }
};

// The SDK factory id of a logout (206) that ends a lost login before reconnecting.
constexpr int32_t kLogoutForReconnect = 16;

// 206: log a device out.
struct LogoutDeviceMsg
{
    int32_t sdkFactory = 0; // or kLogoutForReconnect
    int32_t deviceId = 0;
    int32_t loginHandle = 0; // 0 the device's own

    static constexpr auto Words()
    {
        using V = LogoutDeviceMsg;
        return std::make_tuple(Word(1, &V::sdkFactory), Word(6, &V::deviceId), Word(7, &V::loginHandle));
    }
};

// 215: share a device; the three texts name it and the target.
struct CloudShareMsg
{
    int32_t value = 0;

    static constexpr auto Words() { return std::make_tuple(Word(0, &CloudShareMsg::value)); }
};

// 216: query the cloud devices' states.
struct CloudDevStateMsg
{
    bool withLogins = false; // also log in the P2P devices

    static constexpr auto Words() { return std::make_tuple(Word(6, &CloudDevStateMsg::withLogins)); }
};
