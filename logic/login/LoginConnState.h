#pragma once

// Connection-state codes of a device record (ConnState), as the user interface shows them.
enum LoginConnState {
    kConnLoggedOut = 0, // also: the SDK reported no error code
    kConnRefused = 1,   // refused with error code 0
    kConnLoggedIn = 11,
    kConnCloudOnline = 12,
    kConnCountsOutOfRange = 13, // refused: the device reports counts the client cannot hold
};

// What Brav_LoginDevice leaves in its error code when it reports none.
constexpr int kLoginErrorUnset = 32;

// The connection state of a refused login from the SDK's error code.
int ConnStateOfLoginError(int error);
