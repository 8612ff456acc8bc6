#include "CRecordFileStore.h"

#include "CGlobalContext.h"
#include "CInstanceSlot.h"
#include "DiskSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

CInstanceSlot<CRecordFileStore> g_recordFileStore;

// Whether the existing file lies inside the folder once links and ".." are resolved, so a row
// can never make the clean-up delete anything outside the recording folder.
bool IsFileUnderFolder(const QString& filePath, const QString& folder)
{
    QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(filePath).canonicalFilePath();
    if (canonicalFolder.isEmpty() || canonicalFile.isEmpty())
        return false;
    if (!canonicalFolder.endsWith(QLatin1Char('/')))
        canonicalFolder += QLatin1Char('/');
    return canonicalFile.startsWith(canonicalFolder);
}

} // namespace

CRecordFileStore* CRecordFileStore::GetInstance()
{
    return g_recordFileStore.Get([] {
        auto* store = new CRecordFileStore();
        store->m_db.Open();
        // The client writes timed recordings nowhere itself, but a search for them must find
        // an empty table rather than fail.
        for (int kind : {STORAGE_MANUAL_RECORD, STORAGE_TIME_RECORD, STORAGE_PICTURE})
            store->m_db.CreateTable(kind);
        return store;
    });
}

void CRecordFileStore::ReleaseInstance()
{
    delete g_recordFileStore.Replace(nullptr);
}

CRecordFileStore::CRecordFileStore()
    : m_freeSpaceCheck(&CheckDiskFreeSpace)
{
    SetThreadFunc(&CRecordFileStore::CleanupThreadFunc, this);
}

CRecordFileStore::~CRecordFileStore()
{
    m_bStop = true;
    WaitForWorkerEnd();
    m_db.Close();
}

int CRecordFileStore::QueryFiles(const Query_Condition_t& condition, Record_File_Info_t* files)
{
    if (!files)
        return -1;
    QList<StoredFile> rows;
    if (m_db.Select(condition, rows) < 0)
        return -1;
    const int kind = CStorageInfoDb::TableKindOf(condition.bPicture, condition.nRecordType);
    int written = 0;
    for (const StoredFile& row : std::as_const(rows)) {
        if (!QFileInfo::exists(row.strPath)) {
            m_db.Delete(row.strPath, kind);
            continue;
        }
        files[written] = row.entry;
        files[written].bPicture = condition.bPicture;
        ++written;
    }
    return written;
}

bool CRecordFileStore::AddFile(const Record_File_Info_t& file)
{
    return m_db.Insert(file);
}

bool CRecordFileStore::RequestCleanup(bool passB, bool bWait)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    std::unique_lock<std::mutex> lock(m_requestMutex);
    ++m_nRequested[passB ? 1 : 0];
    m_strRecordFolder = QDir::cleanPath(context->m_strHandleRecordPath);
    // The setting is in GB, as the settings dialog shows it; free space is measured in MiB.
    m_nLimit_mb = context->EffectiveMiniLimitSpace() * kMiBPerGB;
    if (!m_bRunning) {
        // A worker that has just marked itself idle may still be on its way out.
        WaitForWorkerEnd();
        m_bStop = false;
        m_bWorkerEnded = false;
        m_bRunning = true;
        start(QThread::InheritPriority);
    }
    if (!bWait)
        return true;
    // Recording starts on the GUI thread wait here; they get the space freed so far.
    return m_idle.wait_for(lock, std::chrono::milliseconds(m_nCleanupWaitLimit_ms), [this] { return !m_bRunning; });
}

void CRecordFileStore::SetFreeSpaceCheck(FreeSpaceCheck check)
{
    m_freeSpaceCheck = std::move(check);
}

void CRecordFileStore::SetCleanupWaitLimit(int limit_ms)
{
    m_nCleanupWaitLimit_ms = limit_ms;
}

void CRecordFileStore::CleanupThreadFunc(void* self)
{
    static_cast<CRecordFileStore*>(self)->RunCleanup();
}

void CRecordFileStore::RunCleanup()
{
    PassState states[2];
    while (!m_bStop) {
        bool active = false;
        for (int pass = 0; pass < 2 && !m_bStop; ++pass) {
            quint64 requested = 0;
            QString folder;
            int limit_mb = 1;
            {
                std::lock_guard<std::mutex> lock(m_requestMutex);
                if (m_nServed[pass] == m_nRequested[pass])
                    continue;
                requested = m_nRequested[pass];
                folder = m_strRecordFolder;
                limit_mb = m_nLimit_mb;
            }
            active = true;
            if (RecycleCycle(pass, states[pass], folder, limit_mb))
                continue;
            // A request made during the cycle starts the pass again from the oldest file.
            states[pass] = PassState();
            std::lock_guard<std::mutex> lock(m_requestMutex);
            m_nServed[pass] = requested;
        }
        if (!active && FinishIfServed())
            break;
    }
    if (m_bStop) {
        std::lock_guard<std::mutex> lock(m_requestMutex);
        m_bRunning = false;
        m_idle.notify_all();
    }
    m_db.ReleaseThisThread();
    m_bWorkerEnded.store(true, std::memory_order_release);
}

void CRecordFileStore::WaitForWorkerEnd()
{
    QThread::wait();
    // Pairs with the store at the end of the worker: QThread::wait orders the worker's last
    // steps before this point too, but through primitives a thread checker cannot follow.
    m_bWorkerEnded.load(std::memory_order_acquire);
}

bool CRecordFileStore::FinishIfServed()
{
    std::lock_guard<std::mutex> lock(m_requestMutex);
    if (m_nServed[0] != m_nRequested[0] || m_nServed[1] != m_nRequested[1])
        return false;
    m_bRunning = false;
    m_idle.notify_all();
    return true;
}

bool CRecordFileStore::RecycleCycle(int pass, PassState& state, const QString& folder, int limit_mb)
{
    // Space is tested before every cycle, so a request on a disk with room deletes nothing;
    // a drive that cannot be measured is not recycled blindly.
    if (folder.isEmpty() || m_freeSpaceCheck(folder, limit_mb) != -2)
        return false;
    QList<StoredFile> rows;
    const int rowLimit = pass == 0 ? kRowsPerCycleA : kRowsPerCycleB;
    if (m_db.SelectOldestUnder(folder, STORAGE_MANUAL_RECORD, state.bStarted ? &state.last : nullptr, rowLimit, rows) <=
        0)
        return false;
    // Every row is looked at once per pass, so a file that cannot be deleted is passed over
    // and a pass always ends.
    int deleted = 0;
    for (const StoredFile& row : std::as_const(rows)) {
        if (m_bStop || deleted == kFilesPerCycle)
            break;
        state.bStarted = true;
        state.last = row;
        if (!QFileInfo::exists(row.strPath)) {
            m_db.Delete(row.strPath, STORAGE_MANUAL_RECORD);
            continue;
        }
        if (IsFileUnderFolder(row.strPath, folder) && QFile::remove(row.strPath)) {
            m_db.Delete(row.strPath, STORAGE_MANUAL_RECORD);
            ++deleted;
        }
    }
    return true;
}
