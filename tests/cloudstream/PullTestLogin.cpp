/*
 * Logs the test account in and copies its keys, base URL and token to the registry, which is left
 * untouched when the login fails.
 */
#include "PullTestLogin.h"

#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "TestCloud.h"

bool StoreTestLogin(const CloudSimProcess& sim, CStreamMdl& registry)
{
    CorvAuthRecord auth = TestAuth(sim);
    if (!LogIn(&auth))
        return false;
    CorvAuthInfo info;
    info.appKey = auth.appKey;
    info.appSecret = auth.appSecret;
    info.apiBaseUrl = auth.apiBaseUrl;
    info.iotToken = auth.iotToken;
    registry.SetAuthInfo(info);
    return true;
}
