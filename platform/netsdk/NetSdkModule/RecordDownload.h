#pragma once

#include "NetSdkModule.h"
#include "RelaySlot.h"
#include "SimFields.h"
#include "SimLink.h"

#include <cstdio>
#include <memory>
#include <string>

class DeviceSession;

// One download of recordings into a local file: the device sends the recording's bytes (H.264
// Annex-B, as the device stores them) on a connection of their own; each piece is written to
// the file and reported through the progress callback, and the end with position -1.
class RecordDownload
{
public:
    // `request`: the file's name, or channel, start and end (time_t) and type. Null with the last
    // error set when the file cannot be created or the device refuses.
    static std::shared_ptr<RecordDownload> Open(DeviceSession& session, const SimFields& request,
                                                const std::string& path, NetSdkPlayPosCallback progress, void* user);
    ~RecordDownload();

    int Handle() const { return m_handle; }
    // Stops the callback and the transfer; the file keeps what arrived.
    void Close();

private:
    explicit RecordDownload(int handle);
    void OnEvent(const SimMessage& message);
    void CloseFile();

    int m_handle = 0;
    std::FILE* m_file = nullptr; // written on the connection's reader thread only
    long long m_total = 0;
    long long m_written = 0;
    RelaySlot<NetSdkPlayPosCallback> m_progress;
    std::unique_ptr<SimLink> m_link;
};
