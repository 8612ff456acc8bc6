#ifndef IOT_MQTT_CLIENT_H
#define IOT_MQTT_CLIENT_H

/* Our stand-in for the IoT device kit's MQTT client (README.md), over libmosquitto. A static
   library linked into the stream puller. Plain C99. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where and as whom a device connects. */
typedef struct IotConnInfo
{
    char host[128];
    uint16_t port;
    char clientId[192];
    char username[192];
    char password[72]; /* hex HMAC-SHA256 of the client id, keyed with the device secret */
    char caFile[512];  /* empty: plain TCP */
} IotConnInfo;

/* Kinds of IotMqttEvent. */
enum {
    IOT_MQTT_EVENT_UNDEFINED = 0,
    IOT_MQTT_EVENT_DISCONNECT = 1,
    IOT_MQTT_EVENT_RECONNECT = 2,
    IOT_MQTT_EVENT_SUBSCRIBE_SUCCESS = 3,
    IOT_MQTT_EVENT_SUBSCRIBE_TIMEOUT = 4,
    IOT_MQTT_EVENT_SUBSCRIBE_NACK = 5,
    IOT_MQTT_EVENT_UNSUBSCRIBE_SUCCESS = 6,
    IOT_MQTT_EVENT_UNSUBSCRIBE_TIMEOUT = 7,
    IOT_MQTT_EVENT_UNSUBSCRIBE_NACK = 8,
    IOT_MQTT_EVENT_PUBLISH_SUCCESS = 9,
    IOT_MQTT_EVENT_PUBLISH_TIMEOUT = 10,
    IOT_MQTT_EVENT_PUBLISH_NACK = 11,
    IOT_MQTT_EVENT_PUBLISH_RECEIVED = 12,
    IOT_MQTT_EVENT_BUFFER_OVERFLOW = 13
};

/* A received message; valid during the handler call only. Lengths are full, never cut. */
typedef struct IotMqttTopicInfo
{
    const char* topic;
    size_t topicLen;
    const char* payload;
    size_t payloadLen;
} IotMqttTopicInfo;

typedef struct IotMqttEvent
{
    int type;
    unsigned packetId;
    const IotMqttTopicInfo* message; /* IOT_MQTT_EVENT_PUBLISH_RECEIVED only */
} IotMqttEvent;

typedef void (*IotMqttEventHandler)(void* context, void* client, const IotMqttEvent* event);

typedef struct IotMqttParam
{
    const IotConnInfo* info;
    int cleanSession;
    unsigned requestTimeout_ms;
    unsigned keepaliveInterval_ms;
    /* Accepted for the kit's form; libmosquitto keeps its own buffers, so messages are not limited
       by them. */
    char* writeBuf;
    size_t writeBufSize;
    char* readBuf;
    size_t readBufSize;
    IotMqttEventHandler handler; /* connection events */
    void* context;
} IotMqttParam;

typedef struct IotMqttMessage
{
    int qos;
    int retain;
    int dup;
    uint16_t packetId;
    const void* payload;
    size_t payloadLen;
} IotMqttMessage;

/* Fills info from the deployment settings (MqttHost, MqttPort, MqttCaFile in Corvane.ini) and the
   device's credentials: 0, or -1 when a credential is empty or too long or no broker is set. */
int IOT_SetupConnInfo(const char* productKey, const char* deviceName, const char* deviceSecret, IotConnInfo* info);
/* Connects and waits for the broker's answer (request time-out): a client, or null. */
void* IOT_MQTT_Construct(const IotMqttParam* param);
/* Disconnects and frees the client; *client becomes null. */
int IOT_MQTT_Destroy(void** client);
/* Topics start with "/" and have at most 128 characters. Waits for the broker's answer: the
   packet id (0 or more), or negative when refused, timed out or not sent. Later messages on the
   topic reach handler from IOT_MQTT_Yield. */
int IOT_MQTT_Subscribe(void* client, const char* topic, int qos, IotMqttEventHandler handler, void* context);
/* Queues the message for the next yield: 0 or more, negative on failure. Any thread. */
int IOT_MQTT_Publish(void* client, const char* topic, const IotMqttMessage* message);
/* One pass of the client's work for up to timeout_ms: keepalive, sending, receiving and
   delivering, reconnecting after a lost connection. One thread at a time. */
int IOT_MQTT_Yield(void* client, int timeout_ms);

#ifdef __cplusplus
}
#endif

#endif
