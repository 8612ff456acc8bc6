/*
 * Sends firmware to a device piece by piece and relays the installation reports that follow. Run
 * works on the job's own thread while OnEvent receives reports from the connection, so
 * m_orderMutex guards m_transferDone and the held reports. Reports that come before the transfer
 * is over wait in a list, which Run then plays back in order.
 */
#include "UpgradeJob.h"

#include "DeviceSession.h"
#include "HandleTable.h"
#include "NetSdkContext.h"

namespace {

constexpr int kStageTransfer = 0;
constexpr int kStageInstall = 1;
constexpr int kStateRunning = 0;
constexpr int kStateDone = 1;
constexpr int kStateFailed = -1;

} // namespace

std::shared_ptr<UpgradeJob> UpgradeJob::Start(DeviceSession& session, int login, std::string firmware,
                                              NetSdkUpgradeCallback callback, void* user)
{
    std::shared_ptr<UpgradeJob> job(new UpgradeJob(NextStandInHandle(), login));
    job->m_firmware = std::move(firmware);
    // With no firmware there is no transfer to wait for, so install reports pass straight through.
    // No lock is needed, as neither the connection nor the thread exists yet.
    job->m_transferDone = job->m_firmware.empty();
    job->m_callback.Set(callback, user);
    UpgradeJob* raw = job.get();
    int error = NETSDK_ERR_NONE;
    job->m_link = session.OpenCompanion(
        NY_SIM_UPGRADE_OPEN, SimFields().Set("size", static_cast<long long>(job->m_firmware.size())),
        [raw](const SimMessage& message) { raw->OnEvent(message); }, &error);
    if (!job->m_link) {
        SetLastNetSdkError(error);
        return nullptr;
    }
    // Started last, because Run uses m_link without checking it.
    job->m_thread = std::thread([raw] { raw->Run(); });
    return job;
}

UpgradeJob::UpgradeJob(int handle, int login)
    : m_handle(handle)
    , m_login(login)
{
}

UpgradeJob::~UpgradeJob()
{
    if (m_link)
        m_link->Close();
    // Run uses the job's members, so it must have ended before they go; destroying a joinable
    // std::thread would also terminate the program.
    if (m_thread.joinable())
        m_thread.join();
}

void UpgradeJob::Report(int stage, int percent, int state)
{
    m_callback.Call(m_login, stage, percent, state);
}

void UpgradeJob::Run()
{
    const int wait_ms = NetSdkContext::Instance().wait_ms;
    // Each piece waits for the device's OK. For 600 KiB the pieces are 256, 256 and 88 KiB,
    // reported as 42, 85 and 100 percent; a refused second piece reports 42 with state -1. Empty
    // firmware skips the loop, and with it the division by zero.
    for (size_t sent = 0; sent < m_firmware.size();) {
        const size_t piece = std::min(kPiece_bytes, m_firmware.size() - sent);
        SimMessage answer;
        if (!m_link->Request(NY_SIM_UPGRADE_DATA, m_firmware.substr(sent, piece), &answer, wait_ms) ||
            answer.status != NY_SIM_OK) {
            m_finished = true;
            Report(kStageTransfer, static_cast<int>(sent * 100 / m_firmware.size()), kStateFailed);
            return;
        }
        sent += piece;
        Report(kStageTransfer, static_cast<int>(sent * 100 / m_firmware.size()), kStateRunning);
    }
    m_firmware.clear();
    // The device starts installing as soon as it has the last piece, so its first reports can
    // come before the last transfer report above; they were held back to keep the order.
    std::lock_guard<std::mutex> lock(m_orderMutex);
    m_transferDone = true;
    // The lock is held during the playback, so a new report cannot overtake the held ones.
    for (const SimFields& fields : m_heldInstallReports)
        ReportInstall(fields);
    m_heldInstallReports.clear();
}

void UpgradeJob::OnEvent(const SimMessage& message)
{
    if (message.command != NY_SIM_UPGRADE_PROGRESS || m_finished)
        return;
    const SimFields fields = SimFields::Parse(message.body);
    std::lock_guard<std::mutex> lock(m_orderMutex);
    if (m_transferDone)
        ReportInstall(fields);
    else
        m_heldInstallReports.push_back(fields);
}

void UpgradeJob::ReportInstall(const SimFields& fields)
{
    const int state = static_cast<int>(fields.Number("state"));
    // Any state but running is final: OnEvent drops the reports that come after it.
    if (state != kStateRunning)
        m_finished = true;
    Report(kStageInstall, static_cast<int>(fields.Number("percent")), state);
}
