#pragma once

#include "HandleTable.h"
#include "LoopbackEndpoint.h"
#include "NetSdkModule.h"
#include "RelaySlot.h"

#include <atomic>
#include <mutex>
#include <set>
#include <string>

class DeviceSession;
class LiveStream;
class RecordDownload;
class RecordPlayback;
class TalkStream;
class UpgradeJob;

// The library's process-wide state: registered relays, settings and the handle tables.
class NetSdkContext
{
public:
    static NetSdkContext& Instance();

    RelaySlot<NetSdkConnEventRelay> connection_relay;
    RelaySlot<NetSdkMessageRelay> message_relay;
    RelaySlot<NetSdkDevStatusCallback> device_status_callback;

    HandleTable<DeviceSession> sessions;
    HandleTable<LiveStream> streams;
    HandleTable<TalkStream> talks;
    HandleTable<RecordPlayback> playbacks;
    HandleTable<RecordDownload> downloads;
    HandleTable<UpgradeJob> upgrades;

    // Waits for connects and answers; ordinal 4 sets it.
    std::atomic<int> wait_ms{kDefaultWait_ms};
    // Silence after which a login counts as lost: NY_NETSDK_LINK_TIMEOUT_MS, else 6000 ms.
    int LinkTimeout_ms() const { return m_link_timeout_ms; }
    // Where P2P and cloud logins find devices: NY_NETSDK_DIRECTORY ("host:port" on loopback),
    // else 127.0.0.1:8888.
    const LoopbackEndpoint& Directory() const { return m_directory; }
    // Where LAN searches go: NY_NETSDK_LAN_SEARCH ("host:port" on loopback), else
    // 127.0.0.1:34568.
    const LoopbackEndpoint& LanSearch() const { return m_lan_search; }

    bool IsPreLinked(const std::string& device_id) const;
    void AddPreLink(const std::string& device_id);

    static constexpr int kDefaultWait_ms = 5000;

private:
    NetSdkContext();

    int m_link_timeout_ms = 0;
    LoopbackEndpoint m_directory;
    LoopbackEndpoint m_lan_search;
    mutable std::mutex m_prelink_mutex;
    std::set<std::string> m_prelinked;
};

// The error of the calling thread's last failed call (ordinal 3).
void SetLastNetSdkError(int error);
int LastNetSdkError();
