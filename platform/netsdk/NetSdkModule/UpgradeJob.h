#pragma once

#include "NetSdkModule.h"
#include "RelaySlot.h"
#include "SimFields.h"
#include "SimLink.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DeviceSession;

// One firmware upgrade of a device, on a thread of its own: the file's bytes go to the device
// in pieces (stage 0), then the device reports its installation (stage 1) until it is done. An
// upgrade from the upgrade server skips the first stage. Progress goes to the callback as
// (login, stage, percent, state): state 0 running, 1 done, -1 failed.
class UpgradeJob
{
public:
    // `firmware` empty: from the upgrade server. Null when the device refuses at once.
    static std::shared_ptr<UpgradeJob> Start(DeviceSession& session, int login, std::string firmware,
                                             NetSdkUpgradeCallback callback, void* user);
    ~UpgradeJob();

    int Handle() const { return m_handle; }

    static constexpr size_t kPiece_bytes = 256 * 1024;

private:
    UpgradeJob(int handle, int login);
    void Run();
    void OnEvent(const SimMessage& message);
    void Report(int stage, int percent, int state);
    // Runs with m_orderMutex held.
    void ReportInstall(const SimFields& fields);

    int m_handle = 0;
    int m_login = 0;
    std::string m_firmware;
    RelaySlot<NetSdkUpgradeCallback> m_callback;
    std::unique_ptr<SimLink> m_link;
    std::atomic<bool> m_finished{false};
    std::mutex m_orderMutex;
    bool m_transferDone = false;
    std::vector<SimFields> m_heldInstallReports;
    std::thread m_thread;
};
