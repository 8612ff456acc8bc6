/*
 * Maps a failed login's error code to a connection state: -11307 gives 2, and a code without its
 * own case, such as -1, gives 10.
 */
#include "LoginConnState.h"

#include "CNetSdkApi.h"

int ConnStateOfLoginError(int error)
{
    switch (error) {
    case kLoginErrorUnset:
        return kConnLoggedOut;
    case 0:
        return kConnRefused;
    case -11307:
        return 2;
    case -11301:
        return 3;
    case -11302:
        return 4;
    case -10005:
        return 5;
    case -11305:
        return 6;
    case -11303:
        return 7;
    case -11304:
        return 8;
    case 7:
        return 9;
    case CNetSdkApi::kLoginCountsOutOfRange:
        return kConnCountsOutOfRange;
    default:
        return 10;
    }
}
