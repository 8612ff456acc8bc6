/*
 * Carries one live stream on a companion link of a login. Open asks the device for the channel and
 * stream and installs the event handler; the owner then sets a relay and calls Start, after which
 * media messages pass through OnEvent to that relay.
 */
#include "LiveStream.h"

#include "DeviceSession.h"
#include "HandleTable.h"
#include "NetSdkContext.h"
#include "NyStreamFormat.h"

#include <cstring>

std::shared_ptr<LiveStream> LiveStream::Open(DeviceSession& session, const NetSdkLiveRequest& request)
{
    std::shared_ptr<LiveStream> stream(new LiveStream(NextStandInHandle()));
    LiveStream* raw = stream.get();
    int error = NETSDK_ERR_NONE;
    stream->m_link = session.OpenCompanion(
        NY_SIM_STREAM_OPEN, SimFields().Set("channel", request.channel).Set("stream", request.stream),
        [raw](const SimMessage& message) { raw->OnEvent(message); }, &error);
    if (!stream->m_link) {
        SetLastNetSdkError(error);
        return nullptr;
    }
    return stream;
}

LiveStream::LiveStream(int handle)
    : m_handle(handle)
{
}

LiveStream::~LiveStream()
{
    // The link's handler uses this object and its relay, so the link is closed before the members
    // go.
    Close();
}

bool LiveStream::EnableAudio(bool on)
{
    SimMessage answer;
    return m_link->Request(NY_SIM_AUDIO_ENABLE, SimFields().Set("on", on ? 1 : 0).Format(), &answer,
                           NetSdkContext::Instance().wait_ms) &&
           answer.status == NY_SIM_OK;
}

bool LiveStream::Start()
{
    SimMessage answer;
    return m_link->Request(NY_SIM_STREAM_START, std::string(), &answer, NetSdkContext::Instance().wait_ms) &&
           answer.status == NY_SIM_OK;
}

void LiveStream::Close()
{
    // The link is null when Open failed and the unfinished stream is being destroyed.
    if (m_link)
        m_link->Close();
}

void LiveStream::OnEvent(const SimMessage& message)
{
    if (message.command != NY_SIM_MEDIA || message.body.size() < sizeof(NyFrameHeader))
        return;
    NyFrameHeader header{};
    std::memcpy(&header, message.body.data(), sizeof(header));
    NetSdkFrameData data{};
    data.data_type = header.type;
    // Points into the message, frame header included, and length counts that header too. The
    // receiver must copy what it wants to keep after the call.
    data.buffer = reinterpret_cast<const unsigned char*>(message.body.data());
    data.length = static_cast<int>(message.body.size());
    m_relay.Call(m_handle, &data);
}
