/*
 * Opens streams as numbered ports and routes traffic between the application, the stream units,
 * the player, the P2P library and the account's MQTT link. Calls naming a port find their unit in
 * m_units; player callbacks arrive with a handle, which is translated to a port first. Signalling
 * text from the P2P library goes out over MQTT, and text for it comes back through OnMessage.
 * Separate mutexes guard the registry, the callback settings, the login data and the MQTT client.
 * RaiseEvent and the relays copy a callback out and let go of the lock before calling it.
 */
#include "CStreamMdl.h"

#include "CMqttClient.h"
#include "CStreamUnit.h"
#include "PullLogTag.h"
#include "SdkLog.h"
#include "SdkTick.h"

#include <cjson/cJSON.h>

#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

CStreamMdl* CStreamMdl::GetInstance()
{
    // The first caller creates it, and C++ makes threads arriving meanwhile wait. It is never
    // deleted, so the static relays for the player and the P2P library still find it while the
    // process exits.
    static CStreamMdl* const instance = new CStreamMdl;
    return instance;
}

// The order matters: the yield thread ends first, as it drives the MQTT client and calls into this
// object, then the client goes, then the units.
CStreamMdl::~CStreamMdl()
{
    {
        // The flag changes under the lock that the yield thread waits with. Otherwise the wake-up
        // could fall between its look at m_bStop and the start of its wait, and Join would last
        // until that wait timed out.
        std::lock_guard<std::mutex> guard(m_mqttLock);
        m_bStop = true;
    }
    m_yieldWake.notify_all();
    m_yieldThread.Join();
    m_pMqttClient.reset();
    std::map<int, std::shared_ptr<CStreamUnit>> units;
    {
        std::unique_lock<std::mutex> guard(m_registryLock);
        // Emptying the map first means FindUnit finds nothing any more. The wait then lets go of
        // the lock so that closing threads can count themselves down; without it they would do so
        // on a destroyed object. The remaining units are closed with the lock free.
        units.swap(m_units);
        m_closed.wait(guard, [this] { return m_nClosing == 0; });
    }
    for (auto& entry : units)
        entry.second->Close();
}

int CStreamMdl::open(const char* url, bool encrypted, const uint8_t* iv, const uint8_t* key, int realtime,
                     unsigned long window)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::open");
    auto unit = std::make_shared<CStreamUnit>(this);
    // Keys go in before StartUnit, since data may arrive as soon as the unit runs. For a plain
    // stream iv and key are not looked at.
    if (encrypted)
        unit->SetKeys(iv, key);
    const int port = StartUnit(unit, [&](int port) { return unit->Start("", port, url, realtime, window); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::open");
    return port;
}

int CStreamMdl::p2pOpen(const char* iotId, const CorvP2PServerRecord* server, const char* url, bool encrypted,
                        const uint8_t* iv, const uint8_t* key, int realtime, unsigned long window)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::p2pOpen");
    auto unit = std::make_shared<CStreamUnit>(this);
    if (encrypted)
        unit->SetKeys(iv, key);
    // The start is given its port because the P2P callbacks name their stream by this number
    // alone.
    const int port = StartUnit(
        unit, [&](int port) { return unit->StartP2p(iotId, port, server, url, realtime, window); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::p2pOpen, port=%d", port);
    return port;
}

int CStreamMdl::OpenHLS(const char* url, int startPosition_ms, unsigned long window)
{
    SdkLog(1, kPullLogTag, "before CStreamMdl::OpenHLS");
    auto unit = std::make_shared<CStreamUnit>(this);
    // The 0 tells StartUnit that the start succeeded, so an HLS unit is registered in every case.
    const int port = StartUnit(unit, [&](int port) {
        unit->StartHls(port, url, startPosition_ms, window);
        return 0;
    });
    SdkLog(1, kPullLogTag, "after CStreamMdl::OpenHLS");
    return port;
}

// Returns the new port, or 0 when start gives a negative result. The number is used up either way:
// if port 5 fails to start, the next stream gets 6. The start function must not come back to
// FindUnit or PortCounter on this thread, as both take m_registryLock, which is not recursive.
int CStreamMdl::StartUnit(const std::shared_ptr<CStreamUnit>& unit, const std::function<int(int)>& start)
{
    // The unit starts under the registry lock: a P2P callback for its port waits until the unit
    // is in the map instead of missing it. A start calls none of the caller's code.
    std::lock_guard<std::mutex> guard(m_registryLock);
    const int port = ++m_nPortCounter;
    if (start(port) < 0)
        return 0;
    m_units[port] = unit;
    return port;
}

// The returned pointer keeps the unit alive even when close() removes it from the map a moment
// later, so a caller may be working on a unit that has already been stopped.
std::shared_ptr<CStreamUnit> CStreamMdl::FindUnit(int port)
{
    std::lock_guard<std::mutex> guard(m_registryLock);
    auto found = m_units.find(port);
    return found == m_units.end() ? nullptr : found->second;
}

// Taking the unit out of the map under the lock lets only one caller close it; a second close of
// the same port finds nothing. The result is true for an unknown port too.
bool CStreamMdl::close(int port)
{
    SdkLog(2, kPullLogTag, "port=%d, before CStreamMdl::close", port);
    std::shared_ptr<CStreamUnit> unit;
    {
        std::lock_guard<std::mutex> guard(m_registryLock);
        auto found = m_units.find(port);
        if (found != m_units.end()) {
            unit = std::move(found->second);
            m_units.erase(found);
        }
    }
    if (unit) {
        // Stop comes first on the caller's own thread, so the stream begins to end at once even
        // when the waiting is handed to another thread.
        unit->Stop();
        // A callback may not wait for threads: the waiting is left to another.
        if (CallbackGate::InACallback() || unit->OnItsOwnThread())
            CloseOnAThreadOfItsOwn(std::move(unit));
        else
            unit->Close();
    }
    // Freed here, or by the last operation still using it.
    unit.reset();
    SdkLog(2, kPullLogTag, "port=%d, after CStreamMdl::close", port);
    return true;
}

// Hands the blocking Close to a detached thread. The count goes up before that thread exists, so
// the destructor cannot see zero while a close is still on its way.
void CStreamMdl::CloseOnAThreadOfItsOwn(std::shared_ptr<CStreamUnit> unit)
{
    {
        std::lock_guard<std::mutex> guard(m_registryLock);
        ++m_nClosing;
    }
    // Notifies with the lock held: the destructor cannot leave its wait, and m_closed cannot be
    // destroyed, before this guard is released.
    const auto counted = [this] {
        std::lock_guard<std::mutex> guard(m_registryLock);
        --m_nClosing;
        m_closed.notify_all();
    };
    // Let go of here only after the closing thread has it: never freed on its own thread.
    const std::shared_ptr<CStreamUnit> kept = unit;
    try {
        // The thread owns a reference of its own. It counts down only after Close has returned, so
        // a count of zero means that no such unit still has threads to wait for.
        std::thread([counted, closing = std::move(unit)]() mutable {
            // Waits for the callback that closed it to return, then for the unit's threads to end.
            closing->Close();
            counted();
            closing.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to close it on: stopped, its threads end on their own; it is never freed, as
        // freeing it would pull the running callback's unit away.
        new std::shared_ptr<CStreamUnit>(kept);
        SdkLog(4, kPullLogTag, "no thread to close a unit on");
        counted();
    }
}

bool CStreamMdl::seek(int port, int position_ms)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::seek");
    const bool result = OnUnit(port, false, [&](CStreamUnit& unit) { return unit.Seek(position_ms); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::seek");
    return result;
}

bool CStreamMdl::pause(int port, bool pause)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::pause, %d", pause ? 1 : 0);
    const bool result = OnUnit(port, false, [&](CStreamUnit& unit) { return unit.Pause(pause); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::pause");
    return result;
}

bool CStreamMdl::SetSpeed(int port, int speed)
{
    SdkLog(2, kPullLogTag, "CStreamMdl::SetSpeed, speed=[%d]", speed);
    return OnUnit(port, false, [&](CStreamUnit& unit) { return Corv_Play_SetSpeed(unit.PlayerHandle(), speed); });
}

double CStreamMdl::GetDuration(int port)
{
    return OnUnit(port, 0.0, [](CStreamUnit& unit) { return unit.GetDuration(); });
}

int CStreamMdl::GetCurrentDuration(int port)
{
    return OnUnit(port, 0, [](CStreamUnit& unit) { return unit.Position(); });
}

bool CStreamMdl::GetPlayInfo(int port, int* info)
{
    return OnUnit(port, false, [&](CStreamUnit& unit) { return Corv_Play_GetPlayInfo(unit.PlayerHandle(), info); });
}

bool CStreamMdl::StartConvMp4(int port, const char* path)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::StartConvMp4");
    const bool result = OnUnit(port, false, [&](CStreamUnit& unit) { return unit.StartConvMp4(path); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::StartConvMp4");
    return result;
}

bool CStreamMdl::StopConvMp4(int port)
{
    SdkLog(2, kPullLogTag, "before CStreamMdl::StopConvMp4");
    const bool result =
        OnUnit(port, false, [](CStreamUnit& unit) { return unit.StopConvMp4(); });
    SdkLog(2, kPullLogTag, "after CStreamMdl::StopConvMp4");
    return result;
}

bool CStreamMdl::SetTalkFormat(int port, int format, int bitsPerSample, int samplesPerSec, int channels)
{
    return OnUnit(port, false, [&](CStreamUnit& unit) {
        // The order differs from this method's own: the format goes last. All four are plain ints,
        // so the compiler would not notice a mix-up.
        return unit.SetTalkFormat(bitsPerSample, samplesPerSec, channels, format);
    });
}

bool CStreamMdl::SendTalkData(int port, const void* data, int len, uint32_t time_ms)
{
    return OnUnit(port, false, [&](CStreamUnit& unit) { return unit.SendTalkData(data, len, time_ms); });
}

bool CStreamMdl::SetColor(int port, int brightness, int contrast, int saturation, int hue)
{
    // The player's answer is dropped: the caller gets true even for an unknown port.
    OnUnit(port, true, [&](CStreamUnit& unit) {
        return Corv_Play_SetColor(unit.PlayerHandle(), brightness, contrast, saturation, hue);
    });
    return true;
}

bool CStreamMdl::GetColor(int port, int* brightness, int* contrast, int* saturation, int* hue)
{
    OnUnit(port, true, [&](CStreamUnit& unit) {
        return Corv_Play_GetColor(unit.PlayerHandle(), brightness, contrast, saturation, hue);
    });
    return true;
}

int CStreamMdl::GetDecType(int port)
{
    return OnUnit(port, 0, [](CStreamUnit& unit) { return Corv_Play_GetDecType(unit.PlayerHandle()); });
}

// Records the hold under port and calling thread. The stored pointer keeps the unit alive until
// ReleaseBuffer, even if the port is closed in between. A hold is recorded for a null picture too,
// so ReleaseBuffer is due after each call that found the port.
uint8_t* CStreamMdl::LockAndGetBuffer(int port, int* width, int* height)
{
    const std::shared_ptr<CStreamUnit> unit = FindUnit(port);
    if (!unit)
        return nullptr;
    // Waits for another hold of the port alone, outside the registry lock.
    uint8_t* picture = unit->LockAndGetBuffer(width, height);
    std::lock_guard<std::mutex> guard(m_registryLock);
    m_bufferHolds[{port, std::this_thread::get_id()}] = unit;
    return picture;
}

// Must run on the thread that called LockAndGetBuffer, because the hold is looked up by thread id;
// from another thread nothing is released.
bool CStreamMdl::ReleaseBuffer(int port)
{
    std::shared_ptr<CStreamUnit> unit;
    bool known = false;
    {
        std::lock_guard<std::mutex> guard(m_registryLock);
        auto held = m_bufferHolds.find({port, std::this_thread::get_id()});
        if (held != m_bufferHolds.end()) {
            unit = std::move(held->second);
            m_bufferHolds.erase(held);
        }
        // True for an open port on which this thread holds nothing, and also for a closed port
        // whose picture it still held.
        known = unit || m_units.count(port) > 0;
    }
    if (unit)
        unit->ReleaseBuffer();
    return known;
}

bool CStreamMdl::PlaySound(int port)
{
    return OnUnit(port, false, [](CStreamUnit& unit) { return Corv_Play_PlaySound(unit.PlayerHandle()); });
}

int CStreamMdl::p2pGetConnType(int port)
{
    SdkLog(1, kPullLogTag, "before CStreamMdl::p2pGetConnType");
    const int type = OnUnit(port, 2, [](CStreamUnit& unit) {
        if (!unit.P2pConnected())
            return 2;
        const int connectType = Ali_peerConn_getConnectType(unit.P2pConnection());
        // Only 0 and 1 are passed through. Any other answer, say 5 or -1, becomes 2, the same
        // value as for a stream that is not connected.
        return connectType == 0 || connectType == 1 ? connectType : 2;
    });
    SdkLog(1, kPullLogTag, "after CStreamMdl::p2pGetConnType");
    return type;
}

void CStreamMdl::SetEventCallBack(Corv_Stream_EventCallBack cb, void* user)
{
    // The callback and its user value change under one lock, so a reader never pairs a new
    // callback with the old value. The setters below follow the same rule.
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_eventCallBack = cb;
    m_eventUser = user;
}

void CStreamMdl::SetStreamCallBack(Corv_Stream_StreamCallBack cb, void* user)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_streamCallBack = cb;
    m_streamUser = user;
}

void CStreamMdl::SetDisplayCallBack(Corv_Play_DisplayCallBack cb)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_displayCallBack = cb;
}

void CStreamMdl::SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_audioCallBack = cb;
    m_audioUser = user;
}

void CStreamMdl::SetSignalCallBack(Corv_Stream_SignalCallBack cb, void* user)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_signalCallBack = cb;
    m_signalUser = user;
}

void CStreamMdl::SetDumpDir(const char* dir, unsigned len)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    // The longest accepted len is sizeof(m_dumpDir) - 1, which leaves a byte for the terminator. A
    // null or too long path switches dumping off but leaves the former text in the buffer.
    if (!dir || len >= sizeof(m_dumpDir)) {
        m_dumpEnabled = false;
        return;
    }
    memset(m_dumpDir, 0, sizeof(m_dumpDir));
    strncpy(m_dumpDir, dir, len);
    m_dumpDir[len] = '\0';
    m_dumpEnabled = true;
}

std::string CStreamMdl::GetDumpDir() const
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_dumpDir;
}

const char* CStreamMdl::DumpDirBuffer() const
{
    return m_dumpDir;
}

bool CStreamMdl::DumpEnabled() const
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    return m_dumpEnabled;
}

void CStreamMdl::SetAuthInfo(const CorvAuthInfo& info)
{
    const uint64_t now_ms = SdkGetTickMs();
    {
        std::lock_guard<std::mutex> guard(m_authLock);
        m_auth = info;
        // Replaces any time the caller filled in: GetAuthInfo measures the token's age from this
        // moment.
        m_auth.storedAt_ms = now_ms;
        m_bAuthStored = true;
    }
    SdkLog(3, kPullLogTag, "SetAuthInfo, time=%llu", static_cast<unsigned long long>(now_ms));
}

// Returns the stored login data, renewing the token first once it is older than kTokenAgeLimit_ms.
// The renewal runs without m_authLock, so SetAuthInfo and callers not in need of a renewal are not
// held up by it. When it fails, the caller gets the old token.
CorvAuthInfo CStreamMdl::GetAuthInfo()
{
    uint64_t renewals = 0;
    CorvAuthInfo info;
    {
        std::lock_guard<std::mutex> guard(m_authLock);
        info = m_auth;
        // Remembered to find out later whether another thread has renewed in the meantime.
        renewals = m_nRenewals;
        // Before a login there is nothing to renew: a renewal with an empty token only fails.
        if (!m_bAuthStored || SdkGetTickMs() - m_auth.storedAt_ms <= kTokenAgeLimit_ms)
            return info;
    }
    // One renewal at a time; callers that waited for it take its result.
    std::lock_guard<std::mutex> renewal(m_renewalLock);
    {
        std::lock_guard<std::mutex> guard(m_authLock);
        // Suppose threads A and B both read 3. A renews and makes it 4; B, let in afterwards, sees
        // 4 and takes the stored data instead of spending the refresh token again. Failed renewals
        // count too, so those who waited do not repeat the failure one after the other.
        if (m_nRenewals != renewals)
            return m_auth;
    }
    CorvAuthRecord record;
    // The zeroed record, with each copy limited to the field size less one, keeps every string
    // terminated; a longer value is cut off.
    memset(&record, 0, sizeof(record));
    strncpy(record.appKey, info.appKey.c_str(), sizeof(record.appKey) - 1);
    strncpy(record.appSecret, info.appSecret.c_str(), sizeof(record.appSecret) - 1);
    strncpy(record.apiBaseUrl, info.apiBaseUrl.c_str(), sizeof(record.apiBaseUrl) - 1);
    strncpy(record.refreshToken, info.refreshToken.c_str(), sizeof(record.refreshToken) - 1);
    record.useRefresh = 1;
    Corvane_GetIotToken(&record);
    if (record.code == 200) {
        CorvAuthInfo renewed = info;
        // strnlen keeps the read inside the field even if the answer fills it without a
        // terminator.
        renewed.iotToken.assign(record.iotToken, strnlen(record.iotToken, sizeof(record.iotToken)));
        renewed.refreshToken.assign(record.refreshToken, strnlen(record.refreshToken, sizeof(record.refreshToken)));
        // Takes m_authLock itself, so it must be called with that lock free. It also restarts the
        // token's age.
        SetAuthInfo(renewed);
        info.iotToken = renewed.iotToken;
        SdkLog(2, kPullLogTag, "refress token ");
    } else {
        SdkLog(4, kPullLogTag, "refress token error, out code = %d", record.code);
    }
    std::lock_guard<std::mutex> guard(m_authLock);
    ++m_nRenewals;
    return info;
}

void CStreamMdl::SendSignal(const std::string& text)
{
    std::shared_ptr<CMqttClient> client;
    {
        std::lock_guard<std::mutex> guard(m_mqttLock);
        // The copy lets Publish run outside the lock. While it exists, a ReplaceMqtt on another
        // thread keeps waiting for the old client to go.
        client = m_pMqttClient;
    }
    // Without the account's MQTT link the text has nowhere to go.
    if (client)
        client->Publish(client->P2pUpstreamTopic(), text);
}

void CStreamMdl::StartMqtt(const std::string& productKey, const std::string& deviceName,
                           const std::string& deviceSecret)
{
    MqttIdentity identity{productKey, deviceName, deviceSecret};
    // ReplaceMqtt waits until nobody holds the old client, but the yield thread holds it during
    // its callbacks and would wait for itself for ever. The request is therefore stored, and a
    // later one made before it is served takes its place.
    if (std::this_thread::get_id() == m_yieldThreadId.load()) {
        {
            std::lock_guard<std::mutex> guard(m_mqttLock);
            m_pMqttAskedFromCallback = std::make_unique<MqttIdentity>(std::move(identity));
        }
        SdkLog(2, kPullLogTag, "MQTT link asked for from its own callback: made once it has returned");
        return;
    }
    ReplaceMqtt(identity);
}

bool CStreamMdl::ReplaceMqttAskedFromCallback()
{
    std::unique_ptr<MqttIdentity> identity;
    {
        std::lock_guard<std::mutex> guard(m_mqttLock);
        // Moved out under the lock, so each request is served once, and a new one made meanwhile
        // is kept for the next pass.
        identity = std::move(m_pMqttAskedFromCallback);
    }
    if (!identity)
        return false;
    ReplaceMqtt(*identity);
    return true;
}

void CStreamMdl::ReplaceMqtt(const MqttIdentity& identity)
{
    // Both links use the same client id: the old one ends before the new one connects, or the
    // two would take the id from each other. The yield thread lets go of it within a pass.
    std::weak_ptr<CMqttClient> replaced;
    {
        std::shared_ptr<CMqttClient> current;
        {
            std::lock_guard<std::mutex> guard(m_mqttLock);
            current = std::move(m_pMqttClient);
        }
        // The weak pointer watches the old client without keeping it alive. The last strong one
        // here ends with this block, leaving those of the yield thread and of a running
        // SendSignal. Without an old client it counts as expired at once, and the loop below is
        // skipped.
        replaced = current;
    }
    while (!replaced.expired())
        std::this_thread::sleep_for(std::chrono::milliseconds(kReplaceWaitStep_ms));

    auto client = std::make_shared<CMqttClient>(this);
    if (client->Connect(identity.productKey, identity.deviceName, identity.deviceSecret, this) >= 0) {
        char nonce[64] = {};
        Corvane_GetGUID(32, nonce, sizeof(nonce));
        // Builds the message that ties this link to the logged-in account: request.clientId names
        // the link, params.iotToken the account, and id carries a fresh random value. GetAuthInfo
        // may renew the token here, so this step can take as long as a network request.
        cJSON* bind = cJSON_CreateObject();
        cJSON* request = cJSON_AddObjectToObject(bind, "request");
        cJSON_AddStringToObject(request, "clientId", client->GetClientId().c_str());
        cJSON* params = cJSON_AddObjectToObject(bind, "params");
        cJSON_AddStringToObject(params, "iotToken", GetAuthInfo().iotToken.c_str());
        cJSON_AddStringToObject(bind, "id", nonce);
        cJSON_AddStringToObject(bind, "version", "1.0");
        char* text = cJSON_Print(bind);
        if (text)
            client->Publish(client->BindTopic(), text);
        // The printed text is a separate allocation from the tree. Deleting bind also frees
        // request and params, which belong to it.
        cJSON_free(text);
        cJSON_Delete(bind);
    }
    {
        std::lock_guard<std::mutex> guard(m_mqttLock);
        // Stored even after a failed Connect: Yield then returns false and Publish refuses, so the
        // rest of the code needs no special case. The yield thread is started once and serves all
        // later clients.
        m_pMqttClient = client;
        if (!m_yieldThread.started())
            m_yieldThread.Start([this] { MqttYieldThread(); });
    }
    m_yieldWake.notify_all();
}

bool CStreamMdl::MqttYieldStarted()
{
    std::lock_guard<std::mutex> guard(m_mqttLock);
    return m_yieldThread.started();
}

void CStreamMdl::MqttYieldThread()
{
    // Set before the first Yield, so StartMqtt recognises this thread from the very first callback
    // on.
    m_yieldThreadId = std::this_thread::get_id();
    while (!m_bStop) {
        std::shared_ptr<CMqttClient> client;
        {
            std::lock_guard<std::mutex> guard(m_mqttLock);
            client = m_pMqttClient;
        }
        const bool yielded = client && client->Yield();
        // Must come before the next line: ReplaceMqtt waits for all references to the old client
        // to go, and this one would keep it waiting for ever.
        client.reset();
        if (ReplaceMqttAskedFromCallback() || yielded)
            continue;
        // No client to drive: wait for one instead of spinning.
        std::unique_lock<std::mutex> lock(m_mqttLock);
        // The condition looks only at m_bStop, so a new client is picked up when the 200 ms have
        // run out.
        m_yieldWake.wait_for(lock, std::chrono::milliseconds(CMqttClient::kYield_ms), [this] { return m_bStop.load(); });
    }
}

void CStreamMdl::OnMessage(int kind, std::string payload)
{
    // The kinds are those of CMqttClient::KindOfTopic: 0 is P2P signalling and goes to the peer
    // library, 1 to 3 become an event for the application, and 4 is dropped.
    if (kind == 0) {
        Ali_peerConn_handleSignalMsg(payload.c_str());
        return;
    }
    if (kind < 1 || kind > 3)
        return;
    // Such a message names no stream, so the event carries the port number handed out last, even
    // if that stream has closed or failed to start.
    const int port = PortCounter();
    RaiseEvent(port, CORV_EVENT_THING_MESSAGE, payload.data(), static_cast<int>(payload.size()));
}

void CStreamMdl::OnLinkLost(const std::string& why)
{
    // Port 0: the account's, as event 12 is; no stream's port is 0.
    RaiseEvent(0, CORV_EVENT_STREAM_LOST, why.c_str(), static_cast<int>(why.size()));
}

// Callback and user value are read together, and the lock is released before the call. The
// application may thus set a new callback from inside the old one without blocking itself.
void CStreamMdl::RaiseEvent(int port, int code, const char* text, int len)
{
    Corv_Stream_EventCallBack callback = nullptr;
    void* user = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_settingsLock);
        callback = m_eventCallBack;
        user = m_eventUser;
    }
    if (!callback)
        return;
    // Lives until the callback has returned, so a close() made from inside it can tell that it
    // must not wait for threads.
    const CallbackGate::Running running;
    callback(port, code, text, len, user);
}

void CStreamMdl::RaiseAuthFailed(const char* text, int len)
{
    RaiseEvent(0, CORV_EVENT_AUTH_FAILED, text, len);
}

bool CStreamMdl::GetStreamCallBack(Corv_Stream_StreamCallBack* cb, void** user) const
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    if (cb)
        *cb = m_streamCallBack;
    if (user)
        *user = m_streamUser;
    return m_streamCallBack != nullptr;
}

void CStreamMdl::AddPlayerHandle(int handle, int port, std::shared_ptr<CallbackGate> callbacks)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_handleToPort[handle] = port;
    m_handleCallbacks[handle] = std::move(callbacks);
}

// Only the gate is removed; the entry in m_handleToPort stays. That difference lets RelayForHandle
// tell a closed unit's handle, whose late callbacks it drops, from one that was never registered.
void CStreamMdl::ForgetPlayerHandle(int handle)
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    m_handleCallbacks.erase(handle);
}

int CStreamMdl::PortOfHandle(int handle) const
{
    std::lock_guard<std::mutex> guard(m_settingsLock);
    auto found = m_handleToPort.find(handle);
    return found == m_handleToPort.end() ? 0 : found->second;
}

int CStreamMdl::PortCounter()
{
    std::lock_guard<std::mutex> guard(m_registryLock);
    return m_nPortCounter;
}

// Three cases: a handle with a port and a gate calls through the gate, one with a port but no gate
// is dropped, and an unknown one is called with port 0. The lock is released before the call,
// because the call may need m_settingsLock again through RaiseEvent.
template <typename Call>
void CStreamMdl::RelayForHandle(int handle, Call call)
{
    int port = 0;
    std::shared_ptr<CallbackGate> callbacks;
    {
        std::lock_guard<std::mutex> guard(m_settingsLock);
        auto found = m_handleToPort.find(handle);
        if (found != m_handleToPort.end()) {
            port = found->second;
            auto open = m_handleCallbacks.find(handle);
            if (open == m_handleCallbacks.end())
                return; // its unit has closed
            callbacks = open->second;
        }
    }
    if (callbacks) {
        callbacks->Pass([&] { call(port); });
    } else {
        const CallbackGate::Running running;
        call(port);
    }
}

void CStreamMdl::OnPlayDisplay(int handle, uint8_t* picture, int size, int width, int height, int time, void* user)
{
    Corv_Play_DisplayCallBack callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_settingsLock);
        callback = m_displayCallBack;
    }
    if (callback)
        RelayForHandle(handle, [&](int port) { callback(port, picture, size, width, height, time, user); });
}

bool CStreamMdl::OnPlayAudio(int handle, const void* data, int size, int time, int kind, void* user)
{
    Corv_Play_AudioCallBack callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_settingsLock);
        callback = m_audioCallBack;
    }
    // Sound of a closed port is taken: nobody is to be offered it again.
    bool taken = true;
    // Without a callback the sound counts as taken as well.
    if (callback)
        RelayForHandle(handle, [&](int port) { taken = callback(port, data, size, time, kind, user); });
    return taken;
}

bool CStreamMdl::OnPlayEvent(int handle, int type, const char* text, int, void*)
{
    // The length is measured here, as the player's own integer argument is not used; a null text
    // counts as 0.
    const int len = text ? static_cast<int>(std::strlen(text)) : 0;
    RelayForHandle(handle, [&](int port) {
        // Translates the player's event types into the application's. Any type not named here is
        // reported as buffering, so a new player event needs its own case.
        switch (type) {
        case CORV_PLAY_EVENT_PLAYING:
            RaiseEvent(port, CORV_EVENT_PLAYING);
            break;
        case CORV_PLAY_EVENT_NO_PICTURE:
            // Before the event: the unit ends the stream as lost, not complete, once no frame remains.
            if (const std::shared_ptr<CStreamUnit> unit = FindUnit(port))
                unit->PlayerShowedNoPicture();
            RaiseEvent(port, CORV_EVENT_DECODE_ERRORS, text, len);
            break;
        case CORV_PLAY_EVENT_DAMAGED:
        case CORV_PLAY_EVENT_RECORDING_INCOMPLETE:
            RaiseEvent(port, CORV_EVENT_DECODE_ERRORS, text, len);
            break;
        default:
            RaiseEvent(port, CORV_EVENT_BUFFERING);
            break;
        }
    });
    return true;
}

// The relays are static because the player takes plain function pointers; each passes its
// arguments on to the single instance.
void CStreamMdl::PlayDisplayRelay(int handle, uint8_t* picture, int size, int width, int height, int time,
                                  void* user)
{
    GetInstance()->OnPlayDisplay(handle, picture, size, width, height, time, user);
}

bool CStreamMdl::PlayAudioRelay(int handle, const void* data, int size, int time, int kind, void* user)
{
    return GetInstance()->OnPlayAudio(handle, data, size, time, kind, user);
}

void CStreamMdl::PlayEventRelay(int handle, int type, const char* text, int value, void* user)
{
    GetInstance()->OnPlayEvent(handle, type, text, value, user);
}

void CStreamMdl::OnConnect(int result, int port)
{
    SdkLog(2, kPullLogTag, "before p2p OnConnect");
    const std::shared_ptr<CStreamUnit> unit = FindUnit(port);
    // A negative result is not passed to the unit, and a port that has closed meanwhile is
    // ignored.
    if (unit && result >= 0)
        unit->p2pOnConnect_Imp(result);
    SdkLog(2, kPullLogTag, "after p2p OnConnect");
}

void CStreamMdl::OnDisconnect(int port)
{
    SdkLog(3, kPullLogTag, "before p2p OnDisconnect");
    if (const std::shared_ptr<CStreamUnit> unit = FindUnit(port)) {
        const bool hadIFrame = unit->P2pFirstIFrame();
        unit->SetP2pLost();
        if (hadIFrame) {
            SdkLog(3, kPullLogTag, "p2p time out, and had recv I Frame");
            unit->RaiseEvent(CORV_EVENT_STREAM_LOST);
        }
    }
    SdkLog(3, kPullLogTag, "after p2p OnDisconnect");
}

void CStreamMdl::OnData(int type, const PeerConnFrame* frame, int port)
{
    if (const std::shared_ptr<CStreamUnit> unit = FindUnit(port))
        unit->OnP2pFrame(type, frame);
}

void CStreamMdl::OnSignalData(const char* text)
{
    SdkLog(2, kPullLogTag, "before p2p OnSignalData");
    // A null text becomes an empty one, since a std::string must not be built from a null pointer.
    SendSignal(text ? text : "");
    SdkLog(2, kPullLogTag, "after p2p OnSignalData");
}

namespace {

// In this and the next two functions, user is the port given to the unit's start, which leads back
// to the right stream.
void PeerConnect(int result, int, int, int user)
{
    CStreamMdl::GetInstance()->OnConnect(result, user);
}

void PeerDisconnect(int, int, int user)
{
    CStreamMdl::GetInstance()->OnDisconnect(user);
}

void PeerData(int, int, int type, const PeerConnFrame* frame, int user)
{
    CStreamMdl::GetInstance()->OnData(type, frame, user);
}

// Fills a slot in the callback table, so the library finds a function there and not a null
// pointer.
void PeerReserved() {}

// Signalling carries no port: the text of every stream goes out over the one MQTT link of the
// account.
void PeerSignal(int, const char* text)
{
    CStreamMdl::GetInstance()->OnSignalData(text);
}

} // namespace

const PeerConnCallbacks* CStreamMdl::PeerCallbacks()
{
    // Filled by position, so the order must match the fields of PeerConnCallbacks. Being static,
    // the table stays valid for as long as the library may keep the pointer.
    static const PeerConnCallbacks callbacks = {&PeerConnect, &PeerDisconnect, &PeerData, &PeerReserved, &PeerSignal};
    return &callbacks;
}
