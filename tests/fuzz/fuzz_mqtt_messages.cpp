// Messages as the account's MQTT link receives them, one after the other: each on one of the
// link's six topics (or another one), handed by the MQTT client to the registry, which passes P2P
// signalling to the peer connection library and thing messages to the caller as event 11.
//
// Input: messages of a topic byte (its low three bits: 0-5 the link's topics in the order the
// client subscribes them, 6 a topic of the text up to the next line feed, 7 none), a 2-byte
// big-endian payload length and the payload (cut by the input's end).
#include "CMqttClient.h"
#include "CStreamMdl.h"
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "FuzzQuiet.h"
#include "IotMqttClient.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char kProductKey[] = "a1fuzzProduct";
const char kDeviceName[] = "fuzz-device";

struct Expected
{
    std::string payload;
    int events = 0;
};

void OnEvent(int port, int code, const char* text, int len, void* user)
{
    auto* expected = static_cast<Expected*>(user);
    FUZZ_CHECK(code == CORV_EVENT_THING_MESSAGE);
    FUZZ_CHECK(port >= 0);
    // The whole payload, as it came.
    FUZZ_CHECK(len == static_cast<int>(expected->payload.size()));
    FUZZ_CHECK(len == 0 || (text != nullptr && std::memcmp(text, expected->payload.data(), expected->payload.size()) == 0));
    ++expected->events;
}

std::string Topic(int index)
{
    const std::string base = std::string("/sys/") + kProductKey + "/" + kDeviceName;
    static const char* const kTopics[] = {"/vision/p2p/app/data/upstream", "/vision/p2p/app/data/downstream",
                                          "/app/up/account/bind",          "/app/down/thing/properties",
                                          "/app/down/thing/events",        "/app/down/thing/status"};
    return base + kTopics[index];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzQuietLogs();
    // Settings without a broker: the client's connect is refused before any connection, and the
    // link's topics are laid out all the same.
    static const std::string settings = "/tmp/welo-fuzz-mqtt-" + std::to_string(getpid()) + ".ini";
    std::ofstream(settings) << "; no broker\n";
    setenv("CORVANE_INI", settings.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CStreamMdl registry;
    Expected expected;
    registry.SetEventCallBack(&OnEvent, &expected);
    CMqttClient client(&registry);
    FUZZ_CHECK(client.Connect(kProductKey, kDeviceName, "fuzz-secret", &registry) < 0);
    FuzzBytes input(data, size);
    unsigned packetId = 0;
    while (!input.empty()) {
        const int selector = input.Byte() & 7;
        std::string topic;
        if (selector < 6)
            topic = Topic(selector);
        else if (selector == 6)
            topic = input.Until('\n');
        const size_t length = static_cast<size_t>(input.Byte()) << 8 | input.Byte();
        const std::string payload = input.Take(length);
        // The kit hands topic and payload over without terminators: copies exactly as long.
        const std::vector<char> topicBytes(topic.begin(), topic.end());
        const std::vector<char> payloadBytes(payload.begin(), payload.end());
        IotMqttTopicInfo info = {topicBytes.data(), topicBytes.size(), payloadBytes.data(), payloadBytes.size()};
        IotMqttEvent event = {IOT_MQTT_EVENT_PUBLISH_RECEIVED, ++packetId, &info};
        const int kind = client.KindOfTopic(topic);
        expected.payload = payload;
        expected.events = 0;
        CMqttClient::TopicHandler(&client, nullptr, &event);
        // Thing messages reach the caller once each; the rest never.
        FUZZ_CHECK(expected.events == (kind >= 1 && kind <= 3 ? 1 : 0));
    }
    return 0;
}
