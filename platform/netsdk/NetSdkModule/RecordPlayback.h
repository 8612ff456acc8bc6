#pragma once

#include "NetSdkModule.h"
#include "RelaySlot.h"
#include "SimFields.h"
#include "SimLink.h"

#include <memory>

class DeviceSession;

// One remote playback: its own connection that carries the recording's NYFR frames, paced by
// the device, and position reports; controlled with pause, resume, seek and speed.
class RecordPlayback
{
public:
    struct Callbacks
    {
        NetSdkPlayDataCallback data = nullptr;
        void* data_user = nullptr;
        NetSdkPlayPosCallback position = nullptr;
        void* position_user = nullptr;
    };

    // `request`: the file's name, or channel, start and end (time_t) and value. Null with the
    // last error set when the device refuses.
    static std::shared_ptr<RecordPlayback> Open(DeviceSession& session, const SimFields& request,
                                                const Callbacks& callbacks);
    ~RecordPlayback();

    int Handle() const { return m_handle; }
    bool Control(int code, int value);
    // Stops the callbacks (waiting for running ones) and closes the connection.
    void Close();

private:
    explicit RecordPlayback(int handle);
    void OnEvent(const SimMessage& message);

    int m_handle = 0;
    RelaySlot<NetSdkPlayDataCallback> m_data;
    RelaySlot<NetSdkPlayPosCallback> m_position;
    std::unique_ptr<SimLink> m_link;
};
