#pragma once

#include "CloudSimConfig.h"
#include "MqttLoopThread.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>

struct mosquitto;
struct mosquitto_message;

// The cloud's side of the stream puller's account link on an MQTT broker on 127.0.0.1: the
// account's devices publish status, events and properties to the puller's identity on command,
// and answer the puller's P2P offers on the downstream topic with the address of the device's
// P2P service (the host and port of its stream answer's stunUrl), so links connect directly.
// A thread of its own runs the connection (MqttLoopThread); PublishThing may be called from any
// thread.
class CloudSimMqtt
{
public:
    explicit CloudSimMqtt(const CloudSimConfig& config);
    ~CloudSimMqtt();
    CloudSimMqtt(const CloudSimMqtt&) = delete;
    CloudSimMqtt& operator=(const CloudSimMqtt&) = delete;

    bool Start(quint16 port, const QString& user, const QString& password, QString* error);
    // kind: "status", "events" or "properties".
    bool PublishThing(const QByteArray& kind, const QByteArray& payload);

private:
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

    std::string m_base; // "/sys/<productKey>/<deviceName>" of the puller's identity
    std::map<std::string, std::string> m_answers; // session -> "<host> <port>"
    int m_nAnswerDelay_ms = 0;
    mosquitto* m_pMosq = nullptr;
    std::unique_ptr<MqttLoopThread> m_pLoop;
};
