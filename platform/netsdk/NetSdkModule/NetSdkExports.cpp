// The exported functions of the NetSdkModule stand-in.

#include "DeviceSession.h"
#include "LiveStream.h"
#include "NetSdkContext.h"
#include "NetSdkModule.h"
#include "TalkStream.h"

#include <cstring>

namespace {

NetSdkContext& Context()
{
    return NetSdkContext::Instance();
}

// The object a handle names; a handle that names nothing is the caller's error.
template <typename T>
std::shared_ptr<T> Known(std::shared_ptr<T> object)
{
    // Null is passed on after the error is set, so each caller must still test the result. This
    // lets a lookup and its error report fit in one expression.
    if (!object)
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
    return object;
}

std::shared_ptr<DeviceSession> FindSession(int login)
{
    return Known(Context().sessions.Find(login));
}

int AsResult(bool success)
{
    return success ? 1 : 0;
}

// Where the device is: the address itself for a direct login, or the directory's answer for
// the identifier that P2P and cloud logins give.
bool FindDevice(const char* address, int port, int mode, int wait_ms, LoopbackEndpoint* endpoint)
{
    // Any bit of the high byte selects the directory lookup: mode 0x201 masks to 0x200 and goes
    // there, while mode 1 masks to 0 and uses the address directly.
    if ((mode & NETSDK_MODE_BY_IDENTIFIER) == 0) {
        // Just the low 16 bits count: 65616 becomes port 80, and 65536 becomes 0, which the next
        // line refuses.
        endpoint->port = port & 0xFFFF;
        return endpoint->port != 0 && ToLoopbackAddress(address, &endpoint->host);
    }
    SimLink::Options options;
    // The same wait is given to the connect and again to the request, so a slow lookup can take
    // about twice wait_ms before the login itself begins.
    options.connect_timeout_ms = wait_ms;
    std::unique_ptr<SimLink> directory = SimLink::Open(Context().Directory(), options);
    SimMessage answer;
    if (!directory ||
        !directory->Request(NY_SIM_DIR_LOOKUP, SimFields().Set("id", address).Format(), &answer, wait_ms) ||
        answer.status != NY_SIM_OK)
        return false;
    const SimFields fields = SimFields::Parse(answer.body);
    endpoint->port = static_cast<int>(fields.Number("port"));
    return ToLoopbackAddress(fields.Text("address"), &endpoint->host);
}

} // namespace

extern "C" {

int NetSdk_Ord1(NetSdkConnEventRelay relay, void* user)
{
    Context().connection_relay.Set(relay, user);
    return 1;
}

int NetSdk_Ord3(void)
{
    return LastNetSdkError();
}

int NetSdk_Ord4(int wait_ms, int /*try_times: one attempt is all a loopback device needs*/)
{
    // A wait of zero or less is refused and the current one stays in force. Logins fall back on
    // this value when they bring no positive timeout of their own.
    if (wait_ms <= 0)
        return 0;
    Context().wait_ms = wait_ms;
    return 1;
}

int NetSdk_Ord5(const char* address, int port, const char* user_name, const char* password, unsigned char* device_info,
                int mode, int* connect_flag, int timeout_ms, int /*p2p_flag*/)
{
    // Starts as unreachable so that a null argument or a failed lookup reports that; only the
    // login attempt itself is handed the flag to change.
    int flag = NETSDK_FLAG_UNREACHABLE;
    const int wait_ms = timeout_ms > 0 ? timeout_ms : Context().wait_ms.load();
    LoopbackEndpoint endpoint;
    std::shared_ptr<DeviceSession> session;
    // The pointers are checked before the lookup, which uses the address, and before the login,
    // which builds its credentials from the two names.
    if (!address || !user_name || !password || !device_info) {
        SetLastNetSdkError(NETSDK_ERR_INVALID_HANDLE);
    } else if (!FindDevice(address, port, mode, wait_ms, &endpoint)) {
        SetLastNetSdkError(NETSDK_ERR_CONNECT);
    } else {
        session = DeviceSession::Login(endpoint, {user_name, password}, wait_ms, device_info, &flag);
    }
    // Written on failure too, since the flag is how the caller tells a wrong password from an
    // unreachable device. A null pointer means the caller does not want it.
    if (connect_flag)
        *connect_flag = flag;
    if (!session)
        return 0;
    Context().sessions.Insert(session->Handle(), session);
    return session->Handle();
}

int NetSdk_Ord6(int login)
{
    // Taking the session out of the table before logging out means a second logout with the same
    // handle finds nothing and returns 0 with the invalid-handle error.
    std::shared_ptr<DeviceSession> session = Known(Context().sessions.Take(login));
    if (!session)
        return 0;
    session->Logout();
    return 1;
}

int NetSdk_Ord7(NetSdkMessageRelay relay, void* user)
{
    Context().message_relay.Set(relay, user);
    return 1;
}

int NetSdk_Ord8(int login)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    // The test of session comes first, so an unknown login sends no request and returns 0 with the
    // error FindSession set. The other request functions here rely on the same order.
    return AsResult(session && session->Request(NY_SIM_ALARM_SUBSCRIBE, SimFields().Set("on", 1)));
}

int NetSdk_Ord9(int login)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    // Sends the same request as ordinal 8, with "on" as 0 to end the subscription.
    return AsResult(session && session->Request(NY_SIM_ALARM_SUBSCRIBE, SimFields().Set("on", 0)));
}

int NetSdk_Ord14(int login, const NetSdkLiveRequest* request, int /*timeout_ms: the library wait applies*/)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    if (!session || !request)
        return 0;
    // Opening does not start the stream. The caller first gets the handle, then passes it to
    // ordinal 19, which sets the relay and starts it.
    std::shared_ptr<LiveStream> stream = LiveStream::Open(*session, *request);
    if (!stream)
        return 0;
    Context().streams.Insert(stream->Handle(), stream);
    return stream->Handle();
}

int NetSdk_Ord15(int real_play)
{
    std::shared_ptr<LiveStream> stream = Known(Context().streams.Take(real_play));
    if (!stream)
        return 0;
    stream->Close();
    return 1;
}

int NetSdk_Ord19(int real_play, NetSdkRealDataRelay relay, void* user)
{
    std::shared_ptr<LiveStream> stream = Known(Context().streams.Find(real_play));
    if (!stream || !relay)
        return 0;
    // The relay is set before the start so that the first frames already have a receiver.
    stream->Relay().Set(relay, user);
    return AsResult(stream->Start());
}

int NetSdk_Ord20(int real_play, NetSdkRealDataRelay /*relay*/, void* /*user*/)
{
    std::shared_ptr<LiveStream> stream = Known(Context().streams.Find(real_play));
    if (!stream)
        return 0;
    // Only the relay is cleared, whatever relay the caller names. The stream stays in the table
    // under its handle until ordinal 15 closes it.
    stream->Relay().Set(nullptr, nullptr);
    return 1;
}

int NetSdk_Ord35(int login, int channel, int command, int value1, int value2, int value3, int stop)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    return AsResult(session && session->Request(NY_SIM_PTZ, SimFields()
                                                                .Set("channel", channel)
                                                                .Set("command", command)
                                                                .Set("value1", value1)
                                                                .Set("value2", value2)
                                                                .Set("value3", value3)
                                                                .Set("stop", stop)));
}

int NetSdk_Ord38(int login, NetSdkTalkDataCallback callback, void* user)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    if (!session)
        return 0;
    // The callback is handed over at opening, so talk needs no separate start call as live streams
    // do.
    std::shared_ptr<TalkStream> talk = TalkStream::Open(*session, callback, user);
    if (!talk)
        return 0;
    Context().talks.Insert(talk->Handle(), talk);
    return talk->Handle();
}

int NetSdk_Ord39(int talk, const char* buffer, int length)
{
    // This lookup bypasses Known, so an unknown talk handle returns 0 and leaves the last error as
    // it was. Ordinals 40 and 67 do the same.
    std::shared_ptr<TalkStream> stream = Context().talks.Find(talk);
    return AsResult(stream && stream->Send(buffer, length));
}

int NetSdk_Ord40(int talk)
{
    std::shared_ptr<TalkStream> stream = Context().talks.Take(talk);
    if (!stream)
        return 0;
    stream->Close();
    return 1;
}

int NetSdk_Ord56(int login, int channel, int stream)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    return AsResult(session &&
                    session->Request(NY_SIM_KEY_FRAME, SimFields().Set("channel", channel).Set("stream", stream)));
}

int NetSdk_Ord61(NetSdkDevStatusCallback callback, void* user)
{
    Context().device_status_callback.Set(callback, user);
    return 1;
}

// Here 0 is the good answer, unlike in most of these functions: 0 for a pre-linked device, -10000
// for one that is not, and -1 for a null or empty identifier.
int NetSdk_Ord62(const char* device_id)
{
    if (!device_id || !*device_id)
        return -1;
    return Context().IsPreLinked(device_id) ? 0 : NETSDK_NOT_PRELINKED;
}

int NetSdk_Ord63(const char* device_id)
{
    if (!device_id || !*device_id)
        return -1;
    // The identifiers are kept in a set, so pre-linking the same device again changes nothing and
    // still returns 0.
    Context().AddPreLink(device_id);
    return 0;
}

int NetSdk_Ord67(int real_play, int on)
{
    std::shared_ptr<LiveStream> stream = Context().streams.Find(real_play);
    // Any nonzero value turns the audio on, not just 1.
    return AsResult(stream && stream->EnableAudio(on != 0));
}

// The cloud and P2P back-ends have nothing to set up on loopback; the cloud functions that use
// them come with the cloud accounts.
int NET_SDK_InitTUTK(void)
{
    return 1;
}

int NET_SDK_InitWPLX(void)
{
    return 1;
}

int NET_SDK_InitDana(const char* /*app_dir_utf8*/)
{
    return 1;
}

int NET_SDK_InitAli(void)
{
    return 1;
}

int NET_SDK_ExitAli(void)
{
    return 1;
}

int NET_SDK_ClickMouse(int login, const void* mouse_event)
{
    std::shared_ptr<DeviceSession> session = FindSession(login);
    // The event is tested for null only; the request goes out without fields, so nothing from the
    // event reaches the device.
    return AsResult(session && mouse_event && session->Request(NY_SIM_MOUSE, SimFields()));
}

} // extern "C"
