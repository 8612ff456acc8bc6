#pragma once

#include "NetSdkModule.h"
#include "RelaySlot.h"
#include "SimLink.h"

#include <memory>

class DeviceSession;

// Two-way talk with a device: the client's talk packets go out, the device's audio comes back
// as NYFR audio frames through the talk callback.
class TalkStream
{
public:
    static std::shared_ptr<TalkStream> Open(DeviceSession& session, NetSdkTalkDataCallback callback, void* user);
    ~TalkStream();

    int Handle() const { return m_handle; }
    bool Send(const char* buffer, int length);
    // Stops the callback (waiting for a running call) and closes the connection.
    void Close();

private:
    explicit TalkStream(int handle);
    void OnEvent(const SimMessage& message);

    int m_handle = 0;
    RelaySlot<NetSdkTalkDataCallback> m_callback;
    std::unique_ptr<SimLink> m_link;
};
