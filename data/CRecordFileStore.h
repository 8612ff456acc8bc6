#pragma once

#include "CMyThread.h"
#include "CStorageInfoDb.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// The process-wide recording and picture index. It indexes every local recording and picture,
// answers the playback page's local search (dropping rows whose file has vanished), and, when
// asked, recycles the disk of the manual-recording folder: its worker deletes indexed manual
// recordings of that folder, oldest first, until the drive has more free space than
// Storage/MiniLimitSpace (in GB).
class CRecordFileStore : public CMyThread
{
public:
    // The free-space test: -1 when the path's drive cannot be queried, -2 when its free space
    // in MiB is not above the limit, 0 otherwise (CheckDiskFreeSpace).
    using FreeSpaceCheck = std::function<int(const QString& path, int limit_mb)>;

    static constexpr int kMiBPerGB = 1024;
    static constexpr int kFilesPerCycle = 10;
    static constexpr int kRowsPerCycleA = 10;
    static constexpr int kRowsPerCycleB = 50;
    // Longest a caller waits for a clean-up it asked to wait for.
    static constexpr int kCleanupWaitLimit_ms = 5000;

    // The first call builds the store: opens the index and creates its tables.
    static CRecordFileStore* GetInstance();
    // Stops the clean-up, waiting for it, closes the index and deletes the store.
    static void ReleaseInstance();
    // The name the index's file was kept under when the store found it damaged, else empty.
    QString IndexSetAside() const { return m_db.FileSetAside(); }

    // Fills the array (room for the condition's maximum) with the matching files that still
    // exist; returns their number, or -1 when the search failed.
    int QueryFiles(const Query_Condition_t& condition, Record_File_Info_t* files);
    bool AddFile(const Record_File_Info_t& file);
    // Asks for a clean-up pass (true: pass B, false: pass A) and starts the worker unless it
    // runs. With wait, returns once the worker ended or after the wait limit; false when the
    // limit ran out first.
    bool RequestCleanup(bool passB, bool bWait);

    // Tests measure free space their own way and shorten the wait limit. Set while idle.
    void SetFreeSpaceCheck(FreeSpaceCheck check);
    void SetCleanupWaitLimit(int limit_ms);

private:
    // Where one pass stands within a run of the worker.
    struct PassState
    {
        bool bStarted = false;
        StoredFile last; // the last row looked at
    };

    CRecordFileStore();
    ~CRecordFileStore() override;

    static void CleanupThreadFunc(void* self);
    void RunCleanup();
    // One cycle of a pass; false when the pass is done.
    bool RecycleCycle(int pass, PassState& state, const QString& folder, int limit_mb);
    // True when every request has been served; then marks the worker idle.
    bool FinishIfServed();
    void WaitForWorkerEnd();

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWorkerEnded{false};
    CStorageInfoDb m_db;

    std::mutex m_requestMutex;
    std::condition_variable m_idle;
    bool m_bRunning = false;
    // Per pass (0 A, 1 B): requests made and requests served, both only rising.
    quint64 m_nRequested[2] = {0, 0};
    quint64 m_nServed[2] = {0, 0};
    // The recording folder and the free-space limit, taken from the settings at each request.
    QString m_strRecordFolder;
    int m_nLimit_mb = 1;

    FreeSpaceCheck m_freeSpaceCheck;
    int m_nCleanupWaitLimit_ms = kCleanupWaitLimit_ms;
};
