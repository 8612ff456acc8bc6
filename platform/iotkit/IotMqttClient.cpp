/*
 * Offers a plain C interface in front of IotMqttSession. The functions check their arguments, then
 * cast the opaque handle back to the session and pass the call on. A caller fills the connection
 * data, constructs a client, subscribes or publishes, and keeps calling the yield function, which
 * does the network work, until it destroys the client.
 */
#include "IotMqttClient.h"

#include "IotMqttSession.h"
#include "SdkIniFile.h"

#include <mosquitto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr size_t kMaxTopicChars = 128;

// Refuses a text that does not fit instead of cutting it, and keeps room for the terminator: a
// 128-byte field takes at most 127 characters. The zero fill supplies that terminator.
bool CopyField(char* field, size_t size, const std::string& text)
{
    if (text.size() >= size)
        return false;
    memset(field, 0, size);
    memcpy(field, text.data(), text.size());
    return true;
}

// SHA-256 gives 32 bytes, hence 64 lower-case hex digits, which fit the 72-byte password field.
std::string HexHmacSha256(const std::string& key, const std::string& data)
{
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
         data.size(), digest, &length);
    std::string hex;
    char pair[3] = {};
    for (unsigned int i = 0; i < length; ++i) {
        snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

bool TopicAccepted(const char* topic)
{
    return topic && topic[0] == '/' && strlen(topic) <= kMaxTopicChars;
}

} // namespace

extern "C" {

// For device "cam1" of product "pk" the client id and user name are both "cam1&pk", and the
// password signs that same text. A port that is not a number parses as 0 and is refused. After -1
// the fields may be partly filled, so the caller must not use them.
int IOT_SetupConnInfo(const char* productKey, const char* deviceName, const char* deviceSecret, IotConnInfo* info)
{
    if (!info || !productKey || !deviceName || !deviceSecret || !productKey[0] || !deviceName[0] || !deviceSecret[0])
        return -1;
    const SdkIniFile ini = SdkReadCorvaneIni();
    const std::string host = ini.Text("MqttHost");
    const long port = std::strtol(ini.Text("MqttPort").c_str(), nullptr, 10);
    if (host.empty() || port <= 0 || port > 65535)
        return -1;
    const std::string clientId = std::string(deviceName) + "&" + productKey;
    memset(info, 0, sizeof(*info));
    info->port = static_cast<uint16_t>(port);
    if (!CopyField(info->host, sizeof(info->host), host) ||
        !CopyField(info->clientId, sizeof(info->clientId), clientId) ||
        !CopyField(info->username, sizeof(info->username), clientId) ||
        !CopyField(info->password, sizeof(info->password), HexHmacSha256(deviceSecret, clientId)) ||
        !CopyField(info->caFile, sizeof(info->caFile), ini.Path("MqttCaFile")))
        return -1;
    return 0;
}

void* IOT_MQTT_Construct(const IotMqttParam* param)
{
    // The library has to be initialised once before its other calls, even if several threads
    // construct clients at the same time.
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    if (!param || !param->info)
        return nullptr;
    auto* session = new IotMqttSession(*param);
    if (!session->Connect()) {
        delete session;
        return nullptr;
    }
    return session;
}

int IOT_MQTT_Destroy(void** client)
{
    if (!client || !*client)
        return -1;
    // No other thread may still be inside a call on this client, as the session is freed here.
    // Clearing the caller's handle makes a second destroy return -1.
    delete static_cast<IotMqttSession*>(*client);
    *client = nullptr;
    return 0;
}

int IOT_MQTT_Subscribe(void* client, const char* topic, int qos, IotMqttEventHandler handler, void* context)
{
    if (!client || !TopicAccepted(topic))
        return -1;
    return static_cast<IotMqttSession*>(client)->Subscribe(topic, qos, handler, context);
}

int IOT_MQTT_Publish(void* client, const char* topic, const IotMqttMessage* message)
{
    if (!client || !message || !TopicAccepted(topic))
        return -1;
    return static_cast<IotMqttSession*>(client)->Publish(topic, *message);
}

int IOT_MQTT_Yield(void* client, int timeout_ms)
{
    if (!client)
        return -1;
    return static_cast<IotMqttSession*>(client)->Yield(timeout_ms);
}

} // extern "C"
