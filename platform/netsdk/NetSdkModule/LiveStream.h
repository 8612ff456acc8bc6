#pragma once

#include "NetSdkModule.h"
#include "RelaySlot.h"
#include "SimLink.h"

#include <memory>

class DeviceSession;

// One live stream of a login: its own connection that carries NYFR frames, handed one by one
// to the registered data relay.
class LiveStream
{
public:
    // Null with the last error set when the device refuses or cannot be reached.
    static std::shared_ptr<LiveStream> Open(DeviceSession& session, const NetSdkLiveRequest& request);
    ~LiveStream();

    int Handle() const { return m_handle; }
    RelaySlot<NetSdkRealDataRelay>& Relay() { return m_relay; }
    bool EnableAudio(bool on);
    // Asks the device for frames, which begin with a key frame; called once a relay is set, so
    // that no key frame is lost before anyone takes it.
    bool Start();
    void Close();

private:
    explicit LiveStream(int handle);
    void OnEvent(const SimMessage& message);

    int m_handle = 0;
    RelaySlot<NetSdkRealDataRelay> m_relay;
    std::unique_ptr<SimLink> m_link;
};
