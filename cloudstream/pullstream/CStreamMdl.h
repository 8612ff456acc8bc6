#pragma once

#include "COSThread.h"
#include "CallbackGate.h"
#include "CorvAuthInfo.h"
#include "IMsgListener.h"
#include "CorvanePlaysdk.h"
#include "CorvanePullStream.h"
#include "PeerConnectionSdk.h"
#include "RtmpSocketWatch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

class CMqttClient;
class CStreamUnit;

// The registry behind the puller's exports: ports, the unit of each port, the caller's
// callbacks, the relays of the player's callbacks and the peer connection library's callbacks.
//
// Every function may be called from every callback of the caller (event, display, audio,
// stream) on the SDK's threads, while other threads call any other function on the same port or
// another. No lock of the registry or of a unit is held while a caller's callback runs:
// - the registry lock guards the port counter, the unit map and the map of picture holds only:
//   a per-port operation takes a reference to the unit under it and runs without it, so one
//   unit's slow operation holds no other port's calls (a unit also starts under it: it calls
//   no caller's code then);
// - close takes the unit out of the map and stops it at once: every callback of the port passes
//   through the unit's door (CallbackGate), which the stop closes, so none begins once close has
//   returned. From a thread that runs none of the caller's callbacks it then waits for those
//   running and for the unit's threads. A callback cannot wait for threads (one may wait for it):
//   a close from any callback leaves the waiting to a thread of its own, which the registry's
//   destructor waits for; the unit is freed once no operation holds it;
// - the picture hold from LockAndGetBuffer to ReleaseBuffer is the unit's own and holds no other
//   port; a close of that port waits for its release;
// - the stored callbacks, the handle map and the dump settings have a lock of their own, never
//   held while calling out; the event callback and its user pointer are read together.
// Order: the registry lock, then a unit's locks (CStreamUnit), then the player's; the settings
// lock and the MQTT, auth and renewal locks each alone.
//
// The account's MQTT link: StartMqtt (caller's thread) makes and connects a client and makes it
// current; the yield thread drives whichever client is current and holds its own reference
// while it does, so a replaced client is released only after the yield thread has left it. A
// StartMqtt from a callback on the yield thread (a login from event 11) cannot wait for that: the
// yield thread makes the new link once the callback has returned.
class CStreamMdl : public IMsgListener
{
public:
    // The process-wide registry, created once on first use and never destroyed.
    static CStreamMdl* GetInstance();

    // Tests make registries of their own; the exports use GetInstance.
    CStreamMdl() = default;
    CStreamMdl(const CStreamMdl&) = delete;
    CStreamMdl& operator=(const CStreamMdl&) = delete;
    // Stops the yield thread, then closes the units and the MQTT link.
    ~CStreamMdl() override;

    // Caller's thread. Port, 0 on failure; a failed start keeps its port number.
    int open(const char* url, bool encrypted, const uint8_t* iv, const uint8_t* key, int realtime,
             unsigned long window);
    int p2pOpen(const char* iotId, const CorvP2PServerRecord* server, const char* url, bool encrypted,
                const uint8_t* iv, const uint8_t* key, int realtime, unsigned long window);
    // Caller's thread. Always a port: the unit reports trouble through events.
    int OpenHLS(const char* url, int startPosition_ms, unsigned long window);
    // Any thread, from the caller's callbacks too. Always true; on return no callback of the port
    // begins, and, unless called from a callback (see above), none runs and the unit's threads and
    // player have ended.
    bool close(int port);

    // Per-port operations, any thread; the value after the name is the one returned when no
    // unit has the port.
    bool seek(int port, int position_ms);              // false
    bool pause(int port, bool pause);                  // false
    bool SetSpeed(int port, int speed);                // false
    double GetDuration(int port);                      // 0
    int GetCurrentDuration(int port);                  // 0
    bool GetPlayInfo(int port, int* info);             // false; else the player's result
    bool StartConvMp4(int port, const char* path);     // false
    bool StopConvMp4(int port);                        // false
    bool SetTalkFormat(int port, int format, int bitsPerSample, int samplesPerSec, int channels); // false
    bool SendTalkData(int port, const void* data, int len, uint32_t time_ms);                      // false
    bool SetColor(int port, int brightness, int contrast, int saturation, int hue);                // true
    bool GetColor(int port, int* brightness, int* contrast, int* saturation, int* hue);            // true
    int GetDecType(int port);                          // 0
    // Holds the port's current picture until ReleaseBuffer on the same thread (null without a
    // unit or a picture); another hold of the same port waits for it, other ports never do.
    // ReleaseBuffer is false when neither a hold of this thread nor a unit has the port.
    uint8_t* LockAndGetBuffer(int port, int* width, int* height);
    bool ReleaseBuffer(int port);
    bool PlaySound(int port);                          // false
    int p2pGetConnType(int port);                      // 2

    // Callbacks and settings; any thread.
    void SetEventCallBack(Corv_Stream_EventCallBack cb, void* user);
    void SetStreamCallBack(Corv_Stream_StreamCallBack cb, void* user);
    void SetDisplayCallBack(Corv_Play_DisplayCallBack cb);
    void SetAudioCallBack(Corv_Play_AudioCallBack cb, void* user);
    void SetSignalCallBack(Corv_Stream_SignalCallBack cb, void* user);
    // dir null or len 512 or more disables dumping and keeps the stored text.
    void SetDumpDir(const char* dir, unsigned len);
    std::string GetDumpDir() const;
    // The stored text itself, for the export that hands out the buffer.
    const char* DumpDirBuffer() const;
    bool DumpEnabled() const;

    // Tokens older than this are renewed by the next GetAuthInfo.
    static constexpr uint64_t kTokenAgeLimit_ms = 72000000;
    // The account's authentication data; any thread. SetAuthInfo restarts the age.
    void SetAuthInfo(const CorvAuthInfo& info);
    // The stored data, the token renewed first when it is too old (blocks for the request; a
    // failed renewal keeps the old token and is tried again at the next call).
    CorvAuthInfo GetAuthInfo();
    // Publishes a signalling text for the peer on the account's link; dropped without one.
    // The peer connection library's threads.
    void SendSignal(const std::string& text);
    // Makes a client for the device identity, connects it, announces the account on the bind
    // topic, makes it current and starts the yield thread once. Any thread (see above).
    void StartMqtt(const std::string& productKey, const std::string& deviceName, const std::string& deviceSecret);
    bool MqttYieldStarted();
    // The link's messages: P2P signalling to the peer connection library, thing messages to the
    // caller as event 11. The yield thread.
    void OnMessage(int kind, std::string payload) override;
    // A link that could not be made again: event 1 on port 0, why as its text. The yield thread.
    void OnLinkLost(const std::string& why) override;

    // What the units use. Any thread; the caller's callback runs without a lock held.
    void RaiseEvent(int port, int code, const char* text = "", int len = 0);
    // Event 12 (the cloud refused the account), port 0.
    void RaiseAuthFailed(const char* text, int len);
    bool GetStreamCallBack(Corv_Stream_StreamCallBack* cb, void** user) const;
    // The unit of port opened the player handle; its callbacks pass through the unit's door,
    // until the unit forgets the handle as it closes the player.
    void AddPlayerHandle(int handle, int port, std::shared_ptr<CallbackGate> callbacks);
    void ForgetPlayerHandle(int handle);
    int PortOfHandle(int handle) const;
    // Bounds the units' RTMP reads and set-ups.
    RtmpSocketWatch& SocketWatch() { return m_socketWatch; }

    // Relays installed in the player; the player's threads.
    void OnPlayDisplay(int handle, uint8_t* picture, int size, int width, int height, int time, void* user);
    bool OnPlayAudio(int handle, const void* data, int size, int time, int kind, void* user);
    bool OnPlayEvent(int handle, int type, const char* text, int value, void* user);
    static void PlayDisplayRelay(int handle, uint8_t* picture, int size, int width, int height, int time,
                                 void* user);
    static bool PlayAudioRelay(int handle, const void* data, int size, int time, int kind, void* user);
    static void PlayEventRelay(int handle, int type, const char* text, int value, void* user);

    // The peer connection library's callbacks; its threads.
    void OnConnect(int result, int port);
    void OnDisconnect(int port);
    void OnData(int type, const PeerConnFrame* frame, int port);
    void OnSignalData(const char* text);
    // The five callback pointers given to Ali_peerConn_init, relaying to GetInstance.
    static const PeerConnCallbacks* PeerCallbacks();

    int PortCounter();

private:
    // Takes the next port and starts the unit with it; the port, or 0 (the unit deleted).
    int StartUnit(const std::shared_ptr<CStreamUnit>& unit, const std::function<int(int)>& start);
    // The port's unit, held for the caller; null when no unit has the port.
    std::shared_ptr<CStreamUnit> FindUnit(int port);
    // A close from a callback: the unit, stopped already, is closed on a thread of its own.
    void CloseOnAThreadOfItsOwn(std::shared_ptr<CStreamUnit> unit);
    // Calls a relay's callback for handle: through its unit's door, at once for a handle no unit
    // opened (port 0), not at all for a handle whose unit has closed.
    template <typename Call>
    void RelayForHandle(int handle, Call call);
    template <typename Result, typename Operation>
    Result OnUnit(int port, Result absent, Operation operation)
    {
        const std::shared_ptr<CStreamUnit> unit = FindUnit(port);
        return unit ? operation(*unit) : absent;
    }

    int m_nPortCounter = 0;
    std::map<int, std::shared_ptr<CStreamUnit>> m_units;
    // The units whose picture a caller holds, by port and holding thread: ReleaseBuffer finds
    // them after a close, and never ends another thread's hold.
    std::map<std::pair<int, std::thread::id>, std::shared_ptr<CStreamUnit>> m_bufferHolds;
    std::mutex m_registryLock;
    // Closes running on threads of their own, and their end.
    int m_nClosing = 0;
    std::condition_variable m_closed;

    mutable std::mutex m_settingsLock;
    Corv_Stream_StreamCallBack m_streamCallBack = nullptr;
    void* m_streamUser = nullptr;
    std::map<int, int> m_handleToPort;
    std::map<int, std::shared_ptr<CallbackGate>> m_handleCallbacks; // handles of units not yet closed
    char m_dumpDir[512] = {};
    bool m_dumpEnabled = false;
    Corv_Play_DisplayCallBack m_displayCallBack = nullptr;
    Corv_Play_AudioCallBack m_audioCallBack = nullptr;
    void* m_audioUser = nullptr;
    Corv_Stream_SignalCallBack m_signalCallBack = nullptr;
    void* m_signalUser = nullptr;
    Corv_Stream_EventCallBack m_eventCallBack = nullptr;
    void* m_eventUser = nullptr;

    struct MqttIdentity
    {
        std::string productKey;
        std::string deviceName;
        std::string deviceSecret;
    };
    void ReplaceMqtt(const MqttIdentity& identity);
    // The yield thread, holding no client: the link asked for from its callback, if any; true
    // when one was made.
    bool ReplaceMqttAskedFromCallback();
    void MqttYieldThread();
    static constexpr int kReplaceWaitStep_ms = 5;

    std::mutex m_mqttLock; // the current client, the link asked for, the yield thread's start and wake-up
    std::shared_ptr<CMqttClient> m_pMqttClient;
    std::unique_ptr<MqttIdentity> m_pMqttAskedFromCallback;
    COSThread m_yieldThread;
    std::atomic<std::thread::id> m_yieldThreadId{};
    std::atomic<bool> m_bStop{false};
    std::condition_variable m_yieldWake;

    mutable std::mutex m_authLock;
    CorvAuthInfo m_auth;
    bool m_bAuthStored = false;
    uint64_t m_nRenewals = 0; // finished renewal attempts
    std::mutex m_renewalLock;

    RtmpSocketWatch m_socketWatch;
};
