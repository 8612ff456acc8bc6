// The simulated cloud on the account link's broker: the puller's P2P offer is answered by the
// cloud with the device's own address, so the link connects directly; a device message the cloud
// publishes on command comes to the caller as event 11. Through the puller's exports.
#include "CStreamMdl.h"
#include "CloudSimProcess.h"
#include "MosquittoBroker.h"
#include "PullEvents.h"
#include "RelaySimProcess.h"
#include "TestCloud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

const std::string kClientId = "client-device&a1TestProduct";
constexpr const char* kCloudPassword = "cloudsim-test-pass";

TEST(CloudSimLink, CloudAnswersOffersAndPublishesDeviceMessages)
{
    // The cloud answers at once: give the answer its time on a loaded machine.
    setenv("PEERCONN_ANSWER_WAIT_MS", "10000", 1);
    RelaySimProcess relay;
    ASSERT_TRUE(relay.Start());
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Start({{kClientId, DevicePassword(kClientId, "client-secret"),
                               {"topic readwrite /sys/a1TestProduct/client-device/#"}},
                              {"cloud", kCloudPassword, {"topic readwrite #"}}}))
        << broker.ErrorText();
    const std::string passwordFile = CloudSimProcess::PkiFolder() + "/mqtt-password";
    std::ofstream(passwordFile) << kCloudPassword << "\n";
    const std::string live = "{\"relayUrl\":\"" + relay.Url("h264-noaudio-cloudsim") +
                             "\",\"signalUrl\":\"wss://127.0.0.1/signal?client=1&session=sim-session\","
                             "\"stunUrl\":\"127.0.0.1:" +
                             std::to_string(relay.P2pPort()) + "?key=p2p-test-key\"}";
    CloudSimProcess sim;
    ASSERT_TRUE(sim.Start(TestCloudConfig("[{\"iotId\":\"dev-1\",\"deviceName\":\"camera-1\",\"productKey\":"
                                          "\"a1Camera\",\"status\":1,\"owned\":1,\"live\":" +
                                          live + "}]"),
                          {"--mqtt-port", std::to_string(broker.Port()), "--mqtt-user", "cloud",
                           "--mqtt-password-file", passwordFile}))
        << sim.ErrorText();
    sim.WriteSettings("MqttHost=127.0.0.1\nMqttPort=" + std::to_string(broker.Port()));

    CStreamMdl& registry = *CStreamMdl::GetInstance();
    PullEvents events(registry);
    Corv_Stream_Init();
    CorvSessionRecord session{};
    strcpy(session.appKey, kTestAppKey);
    strcpy(session.appSecret, kTestAppSecret);
    strcpy(session.apiBaseUrl, sim.BaseUrl().c_str());
    strcpy(session.loginId, kTestLoginId);
    strcpy(session.password, kTestPassword);
    ASSERT_TRUE(Corv_Stream_CreateSessionByAuth(&session));

    const int port = Corv_Stream_RealPlay("dev-1", 0);
    ASSERT_GT(port, 0);
    EXPECT_TRUE(events.WaitFor(port, CORV_EVENT_P2P_FIRST_I_FRAME));
    EXPECT_EQ(Corv_Stream_P2P_GetConnType(port), 0);
    Corv_Stream_Close(port);

    EXPECT_EQ(sim.Control("thing events eyJldmVudCI6Im1vdGlvbiJ9"), "OK"); // {"event":"motion"}
    ASSERT_TRUE(events.WaitFor(port, CORV_EVENT_THING_MESSAGE));
    EXPECT_EQ(events.Events().back().text, "{\"event\":\"motion\"}");
    EXPECT_EQ(sim.Control("thing status not-base64!"), "ERROR bad thing arguments");
    Corv_Stream_Exit();
    EXPECT_TRUE(sim.Stop()) << sim.ErrorText();
    EXPECT_TRUE(relay.Stop()) << "CorvRelaySim did not end cleanly";
}

} // namespace
