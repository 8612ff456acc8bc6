/*
 * Builds the simulator's JSON cloud description and the client record from one set of constants,
 * so the record's key, secret and login match what the simulator was configured with. The record
 * needs a simulator that already has its base URL, and LogIn then takes it through both login
 * steps.
 */
#include "TestCloud.h"

#include "CloudSimProcess.h"

#include <cstring>

const char kTestAppKey[] = "24681357";
const char kTestAppSecret[] = "test-secret-0f1e2d3c4b5a69788796a5b4c3d2e1f0";
const char kTestLoginId[] = "alice@example.test";
const char kTestPassword[] = "wonderland-7";

std::string TestCloudConfig(const std::string& devicesJson)
{
    return std::string("{\"appKeys\":[{\"appKey\":\"") + kTestAppKey + "\",\"appSecret\":\"" + kTestAppSecret +
           "\"}],\"accounts\":[{\"loginId\":\"" + kTestLoginId + "\",\"password\":\"" + kTestPassword +
           "\",\"identityId\":\"identity-alice\",\"devices\":" + devicesJson +
           "}],\"aep\":{\"productKey\":\"a1TestProduct\",\"deviceName\":\"client-device\",\"deviceSecret\":\"client-"
           "secret\"}}";
}

std::string NumberedDevices(int count)
{
    // The comma goes before each device but the first, so a count of 0 gives "[]".
    std::string devices = "[";
    for (int i = 1; i <= count; ++i) {
        const std::string n = std::to_string(i);
        devices += (i > 1 ? "," : "") + std::string("{\"iotId\":\"dev-") + n + "\",\"deviceName\":\"camera-" + n +
                   "\",\"productKey\":\"a1Camera\",\"nickName\":\"Camera " + n +
                   "\",\"netType\":\"NET_WIFI\",\"status\":1,\"owned\":1}";
    }
    return devices + "]";
}

CorvAuthRecord TestAuth(const CloudSimProcess& sim)
{
    CorvAuthRecord auth{};
    // The record starts zeroed and each copy leaves the last byte alone, so a text too long for
    // its field is cut but still ended.
    std::strncpy(auth.appKey, kTestAppKey, sizeof auth.appKey - 1);
    std::strncpy(auth.appSecret, kTestAppSecret, sizeof auth.appSecret - 1);
    std::strncpy(auth.apiBaseUrl, sim.BaseUrl().c_str(), sizeof auth.apiBaseUrl - 1);
    std::strncpy(auth.loginId, kTestLoginId, sizeof auth.loginId - 1);
    std::strncpy(auth.password, kTestPassword, sizeof auth.password - 1);
    return auth;
}

bool LogIn(CorvAuthRecord* auth)
{
    // The login writes the authCode that the token call exchanges, so the order matters. Success
    // is code 1 for the first and 200 for the second.
    Corvane_GetOAToken(auth);
    if (auth->code != 1)
        return false;
    Corvane_GetIotToken(auth);
    return auth->code == 200 && auth->iotToken[0] != '\0';
}
