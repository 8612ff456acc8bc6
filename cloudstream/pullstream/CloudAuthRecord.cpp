/*
 * Copies the registry's authentication strings into the fixed-size record.
 */
#include "CloudAuthRecord.h"

#include "CStreamMdl.h"

#include <cstring>

CorvAuthRecord CloudAuthRecord(CStreamMdl& registry)
{
    const CorvAuthInfo info = registry.GetAuthInfo();
    CorvAuthRecord auth;
    memset(&auth, 0, sizeof(auth));
    // Each copy stops one byte short, so the zeroed last byte terminates even a truncated string.
    strncpy(auth.appKey, info.appKey.c_str(), sizeof(auth.appKey) - 1);
    strncpy(auth.appSecret, info.appSecret.c_str(), sizeof(auth.appSecret) - 1);
    strncpy(auth.apiBaseUrl, info.apiBaseUrl.c_str(), sizeof(auth.apiBaseUrl) - 1);
    strncpy(auth.iotToken, info.iotToken.c_str(), sizeof(auth.iotToken) - 1);
    return auth;
}
