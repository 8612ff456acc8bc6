#pragma once

#include "DEVICEINFO.h"
#include "ORGINFO.h"
#include "StoreRecords.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// data.xml: the organisation tree, the devices and the channel assignments between runs. Owns
// the parsed document, edits it element by element for the central store and writes it back;
// most changes are written by its own thread a while after they happen, some at once.
//
// Every operation holds the document mutex. The store may call in while it holds its device
// mutex; the document mutex is always the inner one. The save thread is a std::thread, whose
// synchronisation thread checkers see (Qt's own thread and wait-condition internals they do not).
class XMLDeviceInfo
{
public:
    // Results besides 0.
    static constexpr int kNotFound = -1;
    static constexpr int kNoPath = -101;
    static constexpr int kFileError = -102;
    static constexpr int kMissingAttribute = -401;

    // Ticks a change waits for before the thread writes it.
    static constexpr int kSaveTicks = 30;
    static constexpr std::chrono::milliseconds kDefaultTickPeriod{1000};

    XMLDeviceInfo();
    ~XMLDeviceInfo();
    XMLDeviceInfo(const XMLDeviceInfo&) = delete;
    XMLDeviceInfo& operator=(const XMLDeviceInfo&) = delete;

    // Writes the first-run file (GlobalID 1, the root organisation, no devices) to the
    // organisation folder, replacing any file there.
    static void CreateDefault();

    // Loads the file and drops the organisations that cloud accounts create at run time. A file
    // that cannot be parsed is set aside (GetSetAsideFile) and what can still be read of it is
    // kept: the elements written whole before the damage, under the root organisation, made
    // again when it was lost; that document is written at the next tick.
    int Load(const QString& path);
    int Save();
    // The thread saves at its next tick.
    void RequestSave();
    // Starts the save thread, which runs with the priority of the thread that starts it.
    void Start();
    // Ends the thread and waits for it; changes still pending are written then.
    void Stop();
    bool IsRunning() const { return m_thread.joinable(); }

    int ReadGlobalId(int& id);
    void SetGlobalId(int id);
    // The highest id an organisation, a device or an assignment of the document carries; 0 when
    // none does.
    int HighestId() const;
    // The next id handed out lies above the given one (an id some other file still refers to);
    // the file's counter is raised with it.
    void KeepNextIdAbove(int highestTaken);

    int GetRootOrg(ORGINFO& org);
    int GetNextRootOrg(ORGINFO& org);
    int GetChildOrgs(int orgId, QList<ORGINFO>& children, bool recursive);
    int FindOrgIdByName(const char* name);
    // Allocates the id when the record's ID is 0. False when the document refused the element.
    bool AddOrg(ORGINFO& org);
    // Rewrites the organisation's attributes; when its parent changed, its element (with all it
    // holds) moves under the new parent's, since nesting is what a load reads as the tree.
    // False when the organisation has no element.
    bool ModifyOrg(const ORGINFO& org);
    // Removes the organisation's element (or, without removeSelf, only its child organisations)
    // and the devices of it and of every descendant.
    int DeleteOrg(int orgId, bool removeSelf);
    // Deletes a run-time cloud organisation with its descendants, but only when every device in
    // them is a cloud device, so that an operator's own group of that name is kept. The root is
    // never deleted. True when it was deleted.
    bool DeleteCloudOrg(int orgId);

    int GetFirstDevice(DEVICEINFO& device);
    int GetNextDevice(DEVICEINFO& device);
    bool HasDeviceAddress(const char* address, int port);
    bool HasDeviceMac(const char* mac);
    // Whether a device's element has exactly that name.
    bool HasDeviceName(const char* name);
    // Allocates the id when the record's ID is 0.
    bool AddDevice(DEVICEINFO& device);
    // Rewrites the device's element and saves the file at once; false when it has no element.
    bool ModifyDevice(int deviceId, const DEVICEINFO& device);
    int DeleteDevice(int deviceId);
    void DeleteDevicesOfOrg(int orgId);

    int GetFirstVideo(ORGCHANNELINFO& video);
    int GetNextVideo(ORGCHANNELINFO& video);
    bool HasVideo(int deviceId, int orgId, int channel);
    // Appends the assignment; with insert, places it after the neighbour's element, or before
    // the first assignment when the neighbour's device id is -1 or it has no element.
    void AddVideo(const ORGCHANNELINFO& video, const ORGCHANNELINFO* neighbour, bool insert);
    int DeleteVideo(int deviceId, int orgId, int channel);

    // Empties the document (nothing is written until something is added) and ends any walk.
    void Clear();

    // The name a file that could not be parsed was kept under by the last Load, else empty.
    QString GetSetAsideFile() const;
    bool IsChanged() const { return m_bChanged; }

    // The save thread's clock: the pause between ticks. Tests shorten it.
    void SetTickPeriod(std::chrono::milliseconds period);
    // One tick of the save thread; true when the thread should pause before the next one.
    // Runs on the save thread only (tests call it while the thread is not running).
    bool RunTick();

private:
    void Run();
    int SaveLocked();
    void MarkChanged() { m_bChanged = true; }
    tinyxml2::XMLDocument& Document();
    tinyxml2::XMLElement* Container(const char* name, bool create);
    tinyxml2::XMLElement* FirstChildOf(const char* containerName, const char* name);
    tinyxml2::XMLElement* FindOrgElement(int orgId);
    tinyxml2::XMLElement* FindDeviceElement(int deviceId);
    tinyxml2::XMLElement* FindVideoElement(int deviceId, int orgId, int channel);
    int FindOrgIdByNameLocked(const char* name);
    void AllocateId(int& id);
    void SetGlobalIdLocked(int id);
    void CollectDescendants(tinyxml2::XMLElement* orgElement, QList<ORGINFO>& out, bool recursive);
    int DeleteOrgLocked(int orgId, bool removeSelf);
    bool DeleteCloudOrgLocked(int orgId);
    void DeleteDevicesOfOrgLocked(int orgId);
    // Deletes an element, first moving any cursor that stands on it to its next sibling.
    void DeleteElement(tinyxml2::XMLElement* element);
    void DeleteRuntimeCloudOrgs();
    void KeepReadablePartLocked();
    void EncipherPlainPasswordsLocked();

    QString m_strPath;
    int m_nNextId = 1;
    std::unique_ptr<tinyxml2::XMLDocument> m_pDoc;
    tinyxml2::XMLElement* m_pDeviceCursor = nullptr; // next "Device" or "Video" of a running walk
    tinyxml2::XMLElement* m_pOrgCursor = nullptr;    // next top-level "Org"
    QString m_strSetAsideFile;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bChanged{false};
    std::atomic<bool> m_bSaveNow{false};
    mutable QMutex m_docMutex;

    int m_nTickCount = 0;
    std::atomic<long long> m_tickPeriod_ms{kDefaultTickPeriod.count()};
    std::mutex m_sleepMutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};
