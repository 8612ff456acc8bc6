#pragma once

#include <string>

// Receives the account link's messages. kind: 0 P2P signalling, 1 status, 2 events,
// 3 properties, 4 any other topic. The MQTT yield thread.
class IMsgListener
{
public:
    virtual ~IMsgListener() = default;
    virtual void OnMessage(int kind, std::string payload) = 0;
    // The link was lost and could not be made again; no message follows. why: for the caller.
    virtual void OnLinkLost(const std::string& why) = 0;
};
