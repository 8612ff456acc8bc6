/*
 * Makes one login to a device and keeps its link for the requests that follow. Login opens the
 * link, answers its nonce with a digest, fills the device record and only then builds the session
 * and installs the handlers. From then on requests go out on that link, while alarms and the loss
 * of the link come back through the handlers into the context's relays. Stream and talk links are
 * opened apart from it and show the token taken from the login answer.
 */
#include "DeviceSession.h"

#include "NetSdkContext.h"
#include "SimCredentials.h"

#include <algorithm>
#include <cstring>

namespace {

// A logout need not wait for a device that is gone.
constexpr int kLogoutWait_ms = 1000;

// Cuts the value to 32 bits and stores it in the host's byte order. The copy goes through memcpy
// because record + offset need not be aligned for an int.
void PutInt(unsigned char* record, int offset, long long value)
{
    const int32_t word = static_cast<int32_t>(value);
    std::memcpy(record + offset, &word, sizeof(word));
}

void FillDeviceInfo(const SimFields& answer, unsigned char* info)
{
    // The device's own record when it sends one (with firmware and build time), else the
    // record built from the login's fields.
    const std::string record = answer.Data("info");
    // A record of any other size is passed over, so the copy fills info exactly and cannot run
    // past it.
    if (record.size() == NETSDK_DEVICE_INFO_BYTES) {
        std::memcpy(info, record.data(), record.size());
        return;
    }
    // Cleared first, so that the bytes no field below writes read as zero.
    std::memset(info, 0, NETSDK_DEVICE_INFO_BYTES);
    PutInt(info, NETSDK_INFO_ANALOG_CHANNELS, answer.Number("analog_channels"));
    PutInt(info, NETSDK_INFO_ALARM_INPUTS, answer.Number("alarm_inputs"));
    PutInt(info, NETSDK_INFO_ALARM_OUTPUTS, answer.Number("alarm_outputs"));
    PutInt(info, NETSDK_INFO_TALK_CHANNELS, answer.Number("talk_channels"));
    PutInt(info, NETSDK_INFO_CLASS, answer.Number("class"));
    PutInt(info, NETSDK_INFO_ANALOG_AGAIN, answer.Number("analog_channels"));
    PutInt(info, NETSDK_INFO_DIGITAL_CHANNELS, answer.Number("digital_channels"));
    const std::string model = answer.Text("model");
    // At most NETSDK_INFO_MODEL_BYTES - 1 characters are copied, so a zero from the memset still
    // ends a model name that is too long.
    std::memcpy(info + NETSDK_INFO_MODEL, model.data(), std::min<size_t>(model.size(), NETSDK_INFO_MODEL_BYTES - 1));
    PutInt(info, NETSDK_INFO_LOGIN_CLASS, answer.Number("class"));
}

} // namespace

std::shared_ptr<DeviceSession> DeviceSession::Login(const LoopbackEndpoint& endpoint, const Credentials& credentials,
                                                    int wait_ms, unsigned char* device_info, int* connect_flag)
{
    NetSdkContext& context = NetSdkContext::Instance();
    SimLink::Options options;
    options.connect_timeout_ms = wait_ms;
    options.link_timeout_ms = context.LinkTimeout_ms();
    // A third of the link time-out: 9000 ms gives a keep-alive interval of 3000 ms.
    options.keepalive_ms = context.LinkTimeout_ms() / 3;
    std::unique_ptr<SimLink> link = SimLink::Open(endpoint, options);
    if (!link) {
        *connect_flag = NETSDK_FLAG_UNREACHABLE;
        SetLastNetSdkError(NETSDK_ERR_CONNECT);
        return nullptr;
    }
    const std::string digest = SimLoginDigest(link->Nonce(), credentials.user, credentials.password);
    SimMessage answer;
    // The wait starts anew here, so a login may take about twice wait_ms: once to connect and once
    // for the answer.
    if (!link->Request(NY_SIM_LOGIN, SimFields().Set("user", credentials.user).Set("digest", digest).Format(), &answer,
                       wait_ms)) {
        *connect_flag = NETSDK_FLAG_UNREACHABLE;
        SetLastNetSdkError(NETSDK_ERR_TIMEOUT);
        return nullptr;
    }
    if (answer.status != NY_SIM_OK) {
        // Bad credentials have a flag of their own; any other refusal hands the device's raw
        // status to the caller in connect_flag, with the general NETSDK_ERR_DEVICE as last error.
        const bool badCredentials = answer.status == NY_SIM_ERR_BAD_CREDENTIALS;
        *connect_flag = badCredentials ? NETSDK_FLAG_BAD_CREDENTIALS : answer.status;
        SetLastNetSdkError(badCredentials ? NETSDK_ERR_BAD_CREDENTIALS : NETSDK_ERR_DEVICE);
        return nullptr;
    }
    const SimFields fields = SimFields::Parse(answer.body);
    FillDeviceInfo(fields, device_info);
    std::shared_ptr<DeviceSession> session(new DeviceSession(NextStandInHandle(), std::move(link)));
    session->m_token = fields.Text("session");
    DeviceSession* raw = session.get();
    // The handlers hold a plain pointer, because a shared_ptr stored in the session's own link
    // would keep the session alive for ever. The pointer relies on the destructor closing the link
    // first.
    session->m_link->SetHandlers([raw](const SimMessage& message) { raw->OnEvent(message); }, [raw] { raw->OnLost(); });
    *connect_flag = NETSDK_FLAG_CONNECTED;
    return session;
}

DeviceSession::DeviceSession(int handle, std::unique_ptr<SimLink> link)
    : m_handle(handle)
    , m_link(std::move(link))
{
}

DeviceSession::~DeviceSession()
{
    // The reader calls back into this object: stop it before the members go.
    m_link->Close();
}

bool DeviceSession::Request(uint16_t command, const SimFields& fields)
{
    SimMessage answer;
    // No answer in time and a refusal both give false; unlike Ask, this sets no last error.
    return m_link->Request(command, fields.Format(), &answer, NetSdkContext::Instance().wait_ms) &&
           answer.status == NY_SIM_OK;
}

bool DeviceSession::Ask(uint16_t command, const SimFields& fields, SimFields* answer, int wait_ms)
{
    SimMessage message;
    if (!m_link->Request(command, fields.Format(), &message,
                         wait_ms > 0 ? wait_ms : NetSdkContext::Instance().wait_ms.load())) {
        // The link's state after the failure tells the cases apart: still open means the device
        // was slow, closed means the login is gone.
        SetLastNetSdkError(IsAlive() ? NETSDK_ERR_TIMEOUT : NETSDK_ERR_NOT_LOGGED_IN);
        return false;
    }
    if (message.status != NY_SIM_OK) {
        SetLastNetSdkError(message.status == NY_SIM_ERR_NO_SUCH_CHANNEL ? NETSDK_ERR_NO_SUCH_CHANNEL
                                                                        : NETSDK_ERR_DEVICE);
        return false;
    }
    *answer = SimFields::Parse(message.body);
    return true;
}

std::unique_ptr<SimLink> DeviceSession::OpenCompanion(uint16_t command, SimFields fields,
                                                      SimLink::EventHandler on_event, int* error)
{
    const int wait_ms = NetSdkContext::Instance().wait_ms;
    SimLink::Options options;
    options.connect_timeout_ms = wait_ms;
    std::unique_ptr<SimLink> link = IsAlive() ? SimLink::Open(Endpoint(), options) : nullptr;
    // The login is looked at again, since it may have dropped while the new link was connecting;
    // the error then names the login and not the connection.
    if (!link) {
        *error = IsAlive() ? NETSDK_ERR_CONNECT : NETSDK_ERR_NOT_LOGGED_IN;
        return nullptr;
    }
    // Installed before the request, so that events sent right behind the device's answer find
    // their handler. There is no loss handler: the end of this link is not relayed as the loss of
    // the login.
    link->SetHandlers(std::move(on_event), nullptr);
    SimMessage answer;
    if (!link->Request(command, fields.Set("session", m_token).Format(), &answer, wait_ms)) {
        *error = NETSDK_ERR_TIMEOUT;
        return nullptr;
    }
    if (answer.status != NY_SIM_OK) {
        *error = answer.status == NY_SIM_ERR_NO_SUCH_CHANNEL ? NETSDK_ERR_NO_SUCH_CHANNEL
                 : answer.status == NY_SIM_ERR_NOT_LOGGED_IN ? NETSDK_ERR_NOT_LOGGED_IN
                                                             : NETSDK_ERR_DEVICE;
        return nullptr;
    }
    return link;
}

void DeviceSession::Logout()
{
    // Set before the link closes, so that OnLost does not report a wanted logout as a lost link.
    m_logged_out = true;
    SimMessage answer;
    // The result is ignored, as the link is closed whether or not the device answers.
    m_link->Request(NY_SIM_LOGOUT, std::string(), &answer, kLogoutWait_ms);
    m_link->Close();
}

void DeviceSession::OnEvent(const SimMessage& message)
{
    if (message.command != NY_SIM_ALARM)
        return;
    const SimFields fields = SimFields::Parse(message.body);
    NetSdkAlarmMessage alarm{};
    alarm.channel = static_cast<int>(fields.Number("channel", -1));
    alarm.type = static_cast<int>(fields.Number("type"));
    // The sense is turned round: active 1 gives state 0, active 0 gives state 1.
    alarm.state = fields.Number("active") != 0 ? 0 : 1;
    // The alarm lives on this stack frame, so a receiver that wants it later must copy it.
    NetSdkContext::Instance().message_relay.Call(m_handle, &alarm);
}

void DeviceSession::OnLost()
{
    if (!m_logged_out)
        NetSdkContext::Instance().connection_relay.Call(m_handle, static_cast<int>(NETSDK_EVENT_LINK_LOST), 0);
}
