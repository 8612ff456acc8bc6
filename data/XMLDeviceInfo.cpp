/*
 * Keeps the organisations, devices and channel assignments of data.xml as an XML document in
 * memory, and answers lookups, walks and edits on it. Load parses and repairs the document, edits
 * change the tree and mark it, and a background thread writes it back through RunTick; Stop writes
 * what is still pending. m_docMutex guards the tree and the walk cursors: the methods ending in
 * Locked and the element helpers expect it to be held already. Groups and devices draw their ids
 * from one counter, m_nNextId, whose value the "GlobalID" element keeps in the file.
 */
#include "XMLDeviceInfo.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "DeviceXmlElements.h"
#include "XmlFile.h"
#include "XmlReadablePart.h"
#include "XmlValues.h"

#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <limits>

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

XMLElement* FirstOrg(XMLElement* parent)
{
    // Null is allowed, so a search may start at a container or group that does not exist.
    return parent ? parent->FirstChildElement(DataXml::kOrg) : nullptr;
}

XMLElement* NextOrg(XMLElement* org)
{
    return org->NextSiblingElement(DataXml::kOrg);
}

// Depth first through nested "Org" elements, each child searched completely before its next
// sibling; elements without their required attributes are skipped with what they hold.
template <typename Match>
XMLElement* FindOrgDepthFirst(XMLElement* parent, const Match& match)
{
    for (XMLElement* child = FirstOrg(parent); child; child = NextOrg(child)) {
        ORGINFO org;
        if (ReadOrgElement(child, org) != 0)
            continue;
        if (match(org))
            return child;
        if (XMLElement* found = FindOrgDepthFirst(child, match))
            return found;
    }
    return nullptr;
}

// A node counts as inside itself, so ModifyOrg refuses a group as its own parent by the same test.
bool IsInside(const tinyxml2::XMLNode* node, const tinyxml2::XMLNode* ancestor)
{
    for (; node; node = node->Parent()) {
        if (node == ancestor)
            return true;
    }
    return false;
}

// The root organisation of a new file: id 0, the language's name for the whole device tree.
XMLElement* NewRootOrg(XMLDocument& document)
{
    // The document owns the element from here on; it joins the tree only when the caller inserts
    // it.
    XMLElement* root = document.NewElement(DataXml::kOrg);
    root->SetAttribute(DataXml::kId, 0);
    root->SetAttribute("OrgName", TranslateKey(QStringLiteral("DeviceGroud")).toUtf8().constData());
    root->SetAttribute("OrgID", 0);
    root->SetAttribute("OrgType", 0);
    return root;
}

// The highest id that the elements drawing on the counter carry at any depth under the node:
// groups (nested), devices and the devices of channel assignments.
int HighestCounterId(const tinyxml2::XMLNode* parent)
{
    int highest = 0;
    for (const XMLElement* element = parent->FirstChildElement(); element; element = element->NextSiblingElement()) {
        const char* name = element->Name();
        int id = 0;
        // "GlobalID" is left out because its number is the next id to give, not one taken.
        // Elements that do not count are still searched below. A group 7, a device 12 and an
        // assignment of device 15 give 15.
        const bool counted =
            !std::strcmp(name, DataXml::kOrg) || !std::strcmp(name, DataXml::kDevice) || !std::strcmp(name, DataXml::kVideo);
        if (counted && QueryXmlDecimal(element, DataXml::kId, id))
            highest = std::max(highest, id);
        highest = std::max(highest, HighestCounterId(element));
    }
    return highest;
}

// The counter directly follows the declaration, the place SetGlobalIdLocked also gives it.
void WriteNewDocumentStart(XMLDocument& document, int nextId)
{
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    XMLElement* globalId = document.NewElement(DataXml::kGlobalId);
    globalId->SetAttribute(DataXml::kId, nextId);
    document.InsertEndChild(globalId);
}

} // namespace

XMLDeviceInfo::XMLDeviceInfo() = default;

XMLDeviceInfo::~XMLDeviceInfo()
{
    // Destroying a std::thread that is still joinable would terminate the program, so it is joined
    // first.
    Stop();
}

// Builds the file from a document of its own and leaves m_pDoc alone, so the new file takes effect
// only through Load.
void XMLDeviceInfo::CreateDefault()
{
    const QString folder = CGlobalContext::GetInstance()->m_strOrgPath;
    if (folder.isEmpty())
        return;
    XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    XMLElement* globalId = document.NewElement(DataXml::kGlobalId);
    // The root holds id 0, so the first group or device added gets 1.
    globalId->SetAttribute(DataXml::kId, 1);
    document.InsertEndChild(globalId);
    XMLElement* orgInfo = document.NewElement(DataXml::kOrgInfo);
    orgInfo->InsertEndChild(NewRootOrg(document));
    document.InsertEndChild(orgInfo);
    document.InsertEndChild(document.NewElement(DataXml::kDeviceInfo));
    WriteXmlFile(document, folder + QStringLiteral("/data.xml"));
}

// Replaces the document with the file's content. Returns 0 when there is a document to work with,
// kNoPath for an empty path, and kFileError when the file is missing or is corrupt and could not
// be moved aside. After a missing file the path stays set, so a later save can create it.
int XMLDeviceInfo::Load(const QString& path)
{
    if (path.isEmpty())
        return kNoPath;
    QMutexLocker locker(&m_docMutex);
    m_strPath = path;
    if (!m_pDoc)
        m_pDoc = std::make_unique<XMLDocument>();
    // Both cursors point into the tree that is about to be replaced and would dangle.
    m_pDeviceCursor = nullptr;
    m_pOrgCursor = nullptr;
    // Reset before the load, not after it: the repairs below may mark the document changed again,
    // and that mark must last.
    m_bChanged = false;
    m_bSaveNow = false;
    switch (LoadXmlFile(*m_pDoc, path, m_strSetAsideFile)) {
    case XmlLoadResult::Loaded:
        if (const XMLElement* globalId = Container(DataXml::kGlobalId, false))
            QueryXmlDecimal(globalId, DataXml::kId, m_nNextId);
        DeleteRuntimeCloudOrgs();
        EncipherPlainPasswordsLocked();
        return 0;
    case XmlLoadResult::Corrupt:
        // The unreadable file could not be moved aside: never write over it.
        m_strPath.clear();
        // With the path empty, SaveLocked returns kNoPath until another Load sets one.
        return kFileError;
    // Counts as a successful load: what could be read of the file that was moved aside goes on as
    // the document.
    case XmlLoadResult::SetAside:
        KeepReadablePartLocked();
        return 0;
    case XmlLoadResult::Missing:
        break;
    }
    return kFileError;
}

// Rebuilds the document from the file that was moved aside, then brings it to the state a normal
// load leaves: counter read, root present, runtime cloud groups gone, passwords enciphered.
void XMLDeviceInfo::KeepReadablePartLocked()
{
    QFile kept(m_strSetAsideFile);
    if (!kept.open(QIODevice::ReadOnly) || !ParseReadableXmlPart(*m_pDoc, kept.readAll()))
        m_pDoc->Clear();
    // The counter element may be in the part that was lost; m_nNextId then keeps its value, and a
    // caller can raise it with HighestId and KeepNextIdAbove.
    if (const XMLElement* globalId = Container(DataXml::kGlobalId, false))
        QueryXmlDecimal(globalId, DataXml::kId, m_nNextId);
    // Without the root organisation no device or group could be added again.
    if (!FindOrgElement(0)) {
        XMLElement* orgInfo = Container(DataXml::kOrgInfo, true);
        // GetRootOrg takes the first "Org" for the root, so this one goes before any groups that
        // were recovered.
        orgInfo->InsertFirstChild(NewRootOrg(*m_pDoc));
    }
    DeleteRuntimeCloudOrgs();
    EncipherPlainPasswordsLocked();
    // Written soon, so that the next start finds a whole file again.
    m_bChanged = true;
    m_bSaveNow = true;
}

void XMLDeviceInfo::EncipherPlainPasswordsLocked()
{
    bool changed = false;
    // The call stands left of the ||, so every device is visited; the other way round, the first
    // change would stop the enciphering of the devices after it.
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice))
        changed = EncipherPlainPassword(device) || changed;
    // Soon, so that a plain password does not stay on disk until some other change.
    if (changed) {
        m_bChanged = true;
        m_bSaveNow = true;
    }
}

// The groups are recognised by their translated names, so the language must be set before Load. At
// most one group per name goes, and DeleteCloudOrgLocked keeps it when it holds a device that is
// not a cloud one.
void XMLDeviceInfo::DeleteRuntimeCloudOrgs()
{
    for (const char* key : {LANG_KEY("danale"), LANG_KEY("AliCloud")}) {
        const int orgId = FindOrgIdByNameLocked(TranslateKey(QString::fromLatin1(key)).toUtf8().constData());
        // Id 0 is the root, which must stay.
        if (orgId > 0)
            DeleteCloudOrgLocked(orgId);
    }
}

int XMLDeviceInfo::Save()
{
    QMutexLocker locker(&m_docMutex);
    return SaveLocked();
}

int XMLDeviceInfo::SaveLocked()
{
    // An empty document is no document: writing it would leave a file that cannot be loaded.
    if (m_strPath.isEmpty() || !m_pDoc || m_pDoc->NoChildren())
        return kNoPath;
    if (!WriteXmlFile(*m_pDoc, m_strPath))
        return kFileError;
    // Reached only after a successful write. After a failed one both flags keep their values, so
    // the change stays pending for the thread.
    m_bChanged = false;
    m_bSaveNow = false;
    return 0;
}

void XMLDeviceInfo::RequestSave()
{
    QMutexLocker locker(&m_docMutex);
    // Set before m_bChanged, because RunTick looks at m_bChanged first and does so without the
    // mutex.
    m_bSaveNow = true;
    m_bChanged = true;
}

// Ends the thread and writes pending changes. Works without a running thread too, and Start may be
// called again afterwards.
void XMLDeviceInfo::Stop()
{
    {
        // The flag is set under m_sleepMutex so that it cannot change between the thread's test of
        // it and its going to sleep; the wake-up would be missed and the join would last a whole
        // period.
        const std::lock_guard<std::mutex> sleepLocker(m_sleepMutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // Joined before m_docMutex is taken: the thread may be in Save and need that mutex to finish.
    if (m_thread.joinable())
        m_thread.join();
    m_bStop = false;
    // What the thread had not written yet is written now rather than lost.
    QMutexLocker locker(&m_docMutex);
    if (m_bChanged)
        SaveLocked();
}

void XMLDeviceInfo::SetTickPeriod(std::chrono::milliseconds period)
{
    // Applies from the next wait on; a wait under way keeps the old period.
    m_tickPeriod_ms = period.count();
}

// One step of the saving thread: true means sleep before the next step, false means run it again
// at once. Ordinary changes wait for kSaveTicks ticks, so that several edits share one write;
// m_bSaveNow skips that wait.
bool XMLDeviceInfo::RunTick()
{
    if (!m_bChanged)
        return true;
    if (m_bSaveNow) {
        m_nTickCount = 0;
        // The result is not needed here: a failed write leaves m_bSaveNow set, so the next tick
        // tries again.
        Save();
        return true;
    }
    // Further edits do not restart the count, so steady editing cannot put the write off forever.
    if (++m_nTickCount < kSaveTicks)
        return true;
    m_nTickCount = 0;
    // A failed write returns true, so the thread sleeps before it counts again instead of
    // spinning. After a successful one the next step finds nothing changed and sleeps.
    return Save() != 0;
}

void XMLDeviceInfo::Start()
{
    // Assigning to a thread that is still joinable would terminate the program, so a second Start
    // does nothing.
    if (!m_thread.joinable())
        m_thread = std::thread(&XMLDeviceInfo::Run, this);
}

void XMLDeviceInfo::Run()
{
    while (!m_bStop) {
        if (!RunTick())
            continue;
        std::unique_lock<std::mutex> sleepLocker(m_sleepMutex);
        // The condition makes a stop requested before the wait end it at once, and sends a
        // spurious wake-up back to sleep.
        m_wake.wait_for(sleepLocker, std::chrono::milliseconds(m_tickPeriod_ms.load()),
                        [this] { return m_bStop.load(); });
    }
}

QString XMLDeviceInfo::GetSetAsideFile() const
{
    QMutexLocker locker(&m_docMutex);
    return m_strSetAsideFile;
}

// Never hands out an empty document: after Clear, or without a Load, it starts a new one. The
// counter comes from m_nNextId, so ids given earlier are not given again.
XMLDocument& XMLDeviceInfo::Document()
{
    if (!m_pDoc)
        m_pDoc = std::make_unique<XMLDocument>();
    if (m_pDoc->NoChildren())
        WriteNewDocumentStart(*m_pDoc, m_nNextId);
    return *m_pDoc;
}

// Without create this only looks and may return null. With create the result is never null, and a
// missing container is added at the end of the document.
XMLElement* XMLDeviceInfo::Container(const char* name, bool create)
{
    if (!create)
        return m_pDoc ? m_pDoc->FirstChildElement(name) : nullptr;
    XMLDocument& document = Document();
    XMLElement* container = document.FirstChildElement(name);
    if (!container)
        container = document.InsertEndChild(document.NewElement(name))->ToElement();
    return container;
}

XMLElement* XMLDeviceInfo::FirstChildOf(const char* containerName, const char* name)
{
    XMLElement* container = Container(containerName, false);
    return container ? container->FirstChildElement(name) : nullptr;
}

int XMLDeviceInfo::ReadGlobalId(int& id)
{
    QMutexLocker locker(&m_docMutex);
    const XMLElement* globalId = Container(DataXml::kGlobalId, false);
    if (!globalId)
        return kNotFound;
    int value = 0;
    if (!QueryXmlDecimal(globalId, DataXml::kId, value))
        return kMissingAttribute;
    // Reading also makes the file's number the counter that AllocateId uses. On both failures
    // above, the counter and the caller's id stay as they were.
    m_nNextId = value;
    id = value;
    return 0;
}

void XMLDeviceInfo::SetGlobalId(int id)
{
    QMutexLocker locker(&m_docMutex);
    // Changes only the element; m_nNextId follows when ReadGlobalId is called.
    SetGlobalIdLocked(id);
}

void XMLDeviceInfo::SetGlobalIdLocked(int id)
{
    XMLDocument& document = Document();
    XMLElement* globalId = document.FirstChildElement(DataXml::kGlobalId);
    if (!globalId) {
        globalId = document.NewElement(DataXml::kGlobalId);
        // An XML declaration has to stay first in the file, so the counter goes behind it.
        if (tinyxml2::XMLNode* first = document.FirstChild(); first && first->ToDeclaration())
            document.InsertAfterChild(first, globalId);
        else
            document.InsertFirstChild(globalId);
    }
    globalId->SetAttribute(DataXml::kId, id);
}

// Id 0 means not numbered yet. With the counter at 8, such a record gets 8 and the next one 9; an
// id the caller brings is kept and leaves the counter alone.
void XMLDeviceInfo::AllocateId(int& id)
{
    if (id == 0)
        id = m_nNextId++;
}

int XMLDeviceInfo::HighestId() const
{
    QMutexLocker locker(&m_docMutex);
    return m_pDoc ? HighestCounterId(m_pDoc.get()) : 0;
}

// Raises the counter past an id that is in use somewhere, and never lowers it. With the counter at
// 8, a highest id of 7 changes nothing and 8 makes it 9.
void XMLDeviceInfo::KeepNextIdAbove(int highestTaken)
{
    QMutexLocker locker(&m_docMutex);
    if (highestTaken < m_nNextId)
        return;
    // One more would overflow int, so the counter stays where it is.
    if (highestTaken == std::numeric_limits<int>::max()) {
        qWarning("Device id %d is referenced: no higher id is left to give", highestTaken);
        return;
    }
    m_nNextId = highestTaken + 1;
    // The file keeps the counter, so the next start gives no lower id even when the file that
    // referred to that id is gone by then.
    if (m_pDoc && !m_pDoc->NoChildren()) {
        SetGlobalIdLocked(m_nNextId);
        MarkChanged();
    }
}

// Null when no complete element has the id. The pointer is good only while m_docMutex is held,
// since another thread may delete the element afterwards.
XMLElement* XMLDeviceInfo::FindOrgElement(int orgId)
{
    return FindOrgDepthFirst(Container(DataXml::kOrgInfo, false),
                             [orgId](const ORGINFO& org) { return org.ID == orgId; });
}

// Starts the walk that GetNextRootOrg continues. It covers the top-level groups only; nested ones
// come from GetChildOrgs.
int XMLDeviceInfo::GetRootOrg(ORGINFO& org)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* root = FirstOrg(Container(DataXml::kOrgInfo, false));
    if (!root)
        return kNotFound;
    m_pOrgCursor = NextOrg(root);
    return ReadOrgElement(root, org) == 0 ? 0 : kNotFound;
}

int XMLDeviceInfo::GetNextRootOrg(ORGINFO& org)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* current = m_pOrgCursor;
    if (!current)
        return kNotFound;
    // Moved on before the element is read, so an incomplete group gives kNotFound once and the
    // next call goes past it.
    m_pOrgCursor = NextOrg(current);
    return ReadOrgElement(current, org) == 0 ? 0 : kNotFound;
}

// Appends to the list without clearing it, each group before the groups below it. A null element
// adds nothing, and an incomplete one is skipped with all it holds.
void XMLDeviceInfo::CollectDescendants(XMLElement* orgElement, QList<ORGINFO>& out, bool recursive)
{
    for (XMLElement* child = FirstOrg(orgElement); child; child = NextOrg(child)) {
        ORGINFO org;
        if (ReadOrgElement(child, org) != 0)
            continue;
        out.append(org);
        if (recursive)
            CollectDescendants(child, out, true);
    }
}

int XMLDeviceInfo::GetChildOrgs(int orgId, QList<ORGINFO>& children, bool recursive)
{
    QMutexLocker locker(&m_docMutex);
    CollectDescendants(FindOrgElement(orgId), children, recursive);
    // An unknown group is no error: the list just gains nothing.
    return 0;
}

int XMLDeviceInfo::FindOrgIdByName(const char* name)
{
    QMutexLocker locker(&m_docMutex);
    return FindOrgIdByNameLocked(name);
}

int XMLDeviceInfo::FindOrgIdByNameLocked(const char* name)
{
    ORGINFO found;
    // When several groups share the name, the first in depth-first order wins.
    const XMLElement* element = FindOrgDepthFirst(Container(DataXml::kOrgInfo, false), [name](const ORGINFO& org) {
        return std::strcmp(org.OrgName, name) == 0;
    });
    return element && ReadOrgElement(element, found) == 0 ? found.ID : kNotFound;
}

bool XMLDeviceInfo::AddOrg(ORGINFO& org)
{
    QMutexLocker locker(&m_docMutex);
    // The new id goes back to the caller in the record.
    AllocateId(org.ID);
    XMLElement* parent = FindOrgElement(org.OrgID);
    // With an unknown parent the group goes to the top level, beside the root.
    if (!parent)
        parent = Container(DataXml::kOrgInfo, true);
    XMLElement* element = Document().NewElement(DataXml::kOrg);
    WriteOrgElement(element, org);
    parent->InsertEndChild(element);
    // Stored with each addition, so that the counter in the file keeps up with the ids given.
    SetGlobalIdLocked(m_nNextId);
    MarkChanged();
    return true;
}

bool XMLDeviceInfo::ModifyOrg(const ORGINFO& org)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* element = FindOrgElement(org.ID);
    if (!element)
        return false;
    WriteOrgElement(element, org);
    // The root is its own parent, so no move is looked up for it. For other groups, InsertEndChild
    // takes the element out of its old place and moves it with everything it holds.
    XMLElement* newParent = org.ID == org.OrgID ? nullptr : FindOrgElement(org.OrgID);
    // A group never moves below itself; the organisation tree refuses such a drop already.
    if (newParent && element->Parent() != newParent && !IsInside(newParent, element))
        newParent->InsertEndChild(element);
    MarkChanged();
    return true;
}

int XMLDeviceInfo::DeleteOrg(int orgId, bool removeSelf)
{
    QMutexLocker locker(&m_docMutex);
    return DeleteOrgLocked(orgId, removeSelf);
}

// Deletes the groups below, and the devices of all these groups and of the group itself. With
// removeSelf false, the emptied group stays.
int XMLDeviceInfo::DeleteOrgLocked(int orgId, bool removeSelf)
{
    XMLElement* element = FindOrgElement(orgId);
    QList<ORGINFO> descendants;
    // Collected first, because the ids are needed for the devices after the elements are gone.
    CollectDescendants(element, descendants, true);
    if (element) {
        if (removeSelf) {
            DeleteElement(element);
        } else {
            for (XMLElement* child = FirstOrg(element); child;) {
                XMLElement* next = NextOrg(child);
                DeleteElement(child);
                child = next;
            }
        }
    }
    // Done even when the group has no element, so devices that still name its id go as well.
    DeleteDevicesOfOrgLocked(orgId);
    for (const ORGINFO& descendant : descendants)
        DeleteDevicesOfOrgLocked(descendant.ID);
    MarkChanged();
    return 0;
}

bool XMLDeviceInfo::DeleteCloudOrg(int orgId)
{
    QMutexLocker locker(&m_docMutex);
    return DeleteCloudOrgLocked(orgId);
}

// All or nothing: the devices are checked before anything is deleted, and one that is not a cloud
// device, in the group or anywhere below, keeps the whole group. The root is refused.
bool XMLDeviceInfo::DeleteCloudOrgLocked(int orgId)
{
    XMLElement* element = orgId != 0 ? FindOrgElement(orgId) : nullptr;
    if (!element)
        return false;
    QList<ORGINFO> descendants;
    CollectDescendants(element, descendants, true);
    QSet<int> orgIds{orgId};
    for (const ORGINFO& descendant : descendants)
        orgIds.insert(descendant.ID);
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice)) {
        const DeviceElementKeys keys = ReadDeviceElementKeys(device);
        if (keys.complete && orgIds.contains(keys.OrgID) && !IsCloudAddressKind(keys.bIp))
            return false;
    }
    DeleteOrgLocked(orgId, true);
    return true;
}

// The one place where single elements are deleted, so that a cursor standing on the element moves
// to its successor and the walk goes on.
void XMLDeviceInfo::DeleteElement(XMLElement* element)
{
    // The element's own name is used because this cursor serves the walks over devices and over
    // channel assignments.
    if (element == m_pDeviceCursor)
        m_pDeviceCursor = element->NextSiblingElement(element->Name());
    if (element == m_pOrgCursor)
        m_pOrgCursor = NextOrg(element);
    element->Parent()->DeleteChild(element);
}

XMLElement* XMLDeviceInfo::FindDeviceElement(int deviceId)
{
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice)) {
        const DeviceElementKeys keys = ReadDeviceElementKeys(device);
        if (keys.complete && keys.ID == deviceId)
            return device;
    }
    return nullptr;
}

int XMLDeviceInfo::GetFirstDevice(DEVICEINFO& device)
{
    QMutexLocker locker(&m_docMutex);
    m_pDeviceCursor = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice);
    // GetNextDevice locks the mutex itself, so it must be free by then.
    locker.unlock();
    return GetNextDevice(device);
}

int XMLDeviceInfo::GetNextDevice(DEVICEINFO& device)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* current = m_pDeviceCursor;
    if (!current)
        return kNotFound;
    m_pDeviceCursor = current->NextSiblingElement(DataXml::kDevice);
    // An incomplete element fills only part of the record; cleared, it holds nothing of the device
    // before. The cursor has moved on already, so the caller can go on after the error.
    device.Clear();
    return ReadDeviceElement(current, device);
}

bool XMLDeviceInfo::HasDeviceAddress(const char* address, int port)
{
    QMutexLocker locker(&m_docMutex);
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice)) {
        const DeviceElementKeys keys = ReadDeviceElementKeys(device);
        // Both must match: the same address with another port is a different device.
        if (keys.complete && keys.Port == port && std::strcmp(keys.Adress, address) == 0)
            return true;
    }
    return false;
}

bool XMLDeviceInfo::HasDeviceMac(const char* mac)
{
    QMutexLocker locker(&m_docMutex);
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice)) {
        const DeviceElementKeys keys = ReadDeviceElementKeys(device);
        // Compared byte by byte, so upper and lower case or other separators make a different
        // address.
        if (keys.complete && std::strcmp(keys.MAC, mac) == 0)
            return true;
    }
    return false;
}

bool XMLDeviceInfo::HasDeviceName(const char* name)
{
    QMutexLocker locker(&m_docMutex);
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;
         device = device->NextSiblingElement(DataXml::kDevice)) {
        // The lookup keys hold no name, so the attribute is read directly, and incomplete devices
        // count here as well.
        const char* deviceName = device->Attribute("DevName");
        if (deviceName && std::strcmp(deviceName, name) == 0)
            return true;
    }
    return false;
}

// Empties only the document in memory. The file stays as it is, because SaveLocked refuses an
// empty document, and m_nNextId goes on from its value.
void XMLDeviceInfo::Clear()
{
    QMutexLocker locker(&m_docMutex);
    if (m_pDoc)
        m_pDoc->Clear();
    // Both walks stood on elements that are gone.
    m_pDeviceCursor = nullptr;
    m_pOrgCursor = nullptr;
}

bool XMLDeviceInfo::AddDevice(DEVICEINFO& device)
{
    QMutexLocker locker(&m_docMutex);
    AllocateId(device.ID);
    XMLElement* element = Document().NewElement(DataXml::kDevice);
    WriteDeviceElement(element, device);
    Container(DataXml::kDeviceInfo, true)->InsertEndChild(element);
    SetGlobalIdLocked(m_nNextId);
    MarkChanged();
    return true;
}

bool XMLDeviceInfo::ModifyDevice(int deviceId, const DEVICEINFO& device)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* element = FindDeviceElement(deviceId);
    if (!element)
        return false;
    WriteDeviceElement(element, device);
    // Marked before the save, so that a change whose write fails stays pending for the thread.
    MarkChanged();
    SaveLocked();
    return true;
}

int XMLDeviceInfo::DeleteDevice(int deviceId)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* element = FindDeviceElement(deviceId);
    if (!element)
        return kNotFound;
    DeleteElement(element);
    MarkChanged();
    return 0;
}

void XMLDeviceInfo::DeleteDevicesOfOrg(int orgId)
{
    QMutexLocker locker(&m_docMutex);
    DeleteDevicesOfOrgLocked(orgId);
}

void XMLDeviceInfo::DeleteDevicesOfOrgLocked(int orgId)
{
    for (XMLElement* device = FirstChildOf(DataXml::kDeviceInfo, DataXml::kDevice); device;) {
        // Taken before the deletion, which frees the element.
        XMLElement* next = device->NextSiblingElement(DataXml::kDevice);
        const DeviceElementKeys keys = ReadDeviceElementKeys(device);
        if (keys.complete && keys.OrgID == orgId)
            DeleteElement(device);
        device = next;
    }
}

XMLElement* XMLDeviceInfo::FindVideoElement(int deviceId, int orgId, int channel)
{
    for (XMLElement* video = FirstChildOf(DataXml::kVideoChannelInfo, DataXml::kVideo); video;
         video = video->NextSiblingElement(DataXml::kVideo)) {
        ORGCHANNELINFO read;
        // A channel can be assigned to several groups, so only all three values together name one
        // assignment.
        if (ReadVideoElement(video, read) == 0 && read == ORGCHANNELINFO{deviceId, orgId, channel})
            return video;
    }
    return nullptr;
}

int XMLDeviceInfo::GetFirstVideo(ORGCHANNELINFO& video)
{
    QMutexLocker locker(&m_docMutex);
    // Shares its cursor with the device walk, so starting one walk ends the other, and the two
    // cannot be interleaved.
    m_pDeviceCursor = FirstChildOf(DataXml::kVideoChannelInfo, DataXml::kVideo);
    locker.unlock();
    return GetNextVideo(video);
}

int XMLDeviceInfo::GetNextVideo(ORGCHANNELINFO& video)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* current = m_pDeviceCursor;
    if (!current)
        return kNotFound;
    m_pDeviceCursor = current->NextSiblingElement(DataXml::kVideo);
    video = ORGCHANNELINFO();
    return ReadVideoElement(current, video);
}

bool XMLDeviceInfo::HasVideo(int deviceId, int orgId, int channel)
{
    QMutexLocker locker(&m_docMutex);
    return FindVideoElement(deviceId, orgId, channel) != nullptr;
}

// The place depends on the arguments: at the end without insert or without a neighbour, right
// after the neighbour when it is found, and first of all when its ID is -1 or it has no element.
void XMLDeviceInfo::AddVideo(const ORGCHANNELINFO& video, const ORGCHANNELINFO* neighbour, bool insert)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* container = Container(DataXml::kVideoChannelInfo, true);
    XMLElement* element = Document().NewElement(DataXml::kVideo);
    WriteVideoElement(element, video);
    XMLElement* after = insert && neighbour && neighbour->ID != -1
                            ? FindVideoElement(neighbour->ID, neighbour->OrgID, neighbour->ChannelNo)
                            : nullptr;
    if (!insert || !neighbour)
        container->InsertEndChild(element);
    else if (after)
        container->InsertAfterChild(after, element);
    else
        container->InsertFirstChild(element);
    MarkChanged();
}

int XMLDeviceInfo::DeleteVideo(int deviceId, int orgId, int channel)
{
    QMutexLocker locker(&m_docMutex);
    XMLElement* element = FindVideoElement(deviceId, orgId, channel);
    if (!element)
        return kNotFound;
    DeleteElement(element);
    MarkChanged();
    return 0;
}
