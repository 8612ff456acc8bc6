/*
 * Relays one playback connection to two client callbacks, one for frames and one for positions.
 * Open fills both slots before connecting, so early events are not lost, and OnEvent sorts
 * messages by command. Control sends a request over the same connection and waits for its answer.
 * Close empties the slots before it closes the link, and it runs again from the destructor, so its
 * steps must bear repeating.
 */
#include "RecordPlayback.h"

#include "DeviceSession.h"
#include "HandleTable.h"
#include "NetSdkContext.h"
#include "NyStreamFormat.h"

#include <cstring>

std::shared_ptr<RecordPlayback> RecordPlayback::Open(DeviceSession& session, const SimFields& request,
                                                     const Callbacks& callbacks)
{
    std::shared_ptr<RecordPlayback> playback(new RecordPlayback(NextStandInHandle()));
    playback->m_data.Set(callbacks.data, callbacks.data_user);
    playback->m_position.Set(callbacks.position, callbacks.position_user);
    RecordPlayback* raw = playback.get();
    int error = NETSDK_ERR_NONE;
    playback->m_link = session.OpenCompanion(
        NY_SIM_PLAYBACK_OPEN, request, [raw](const SimMessage& message) { raw->OnEvent(message); }, &error);
    if (!playback->m_link) {
        SetLastNetSdkError(error);
        return nullptr;
    }
    return playback;
}

RecordPlayback::RecordPlayback(int handle)
    : m_handle(handle)
{
}

RecordPlayback::~RecordPlayback()
{
    Close();
}

bool RecordPlayback::Control(int code, int value)
{
    // Needs m_link, which is set in every playback that Open returns. A timely answer is not
    // enough: its status must be OK too.
    SimMessage answer;
    return m_link->Request(NY_SIM_PLAYBACK_CONTROL, SimFields().Set("code", code).Set("value", value).Format(), &answer,
                           NetSdkContext::Instance().wait_ms) &&
           answer.status == NY_SIM_OK;
}

void RecordPlayback::Close()
{
    m_data.Set(nullptr, nullptr);
    m_position.Set(nullptr, nullptr);
    if (m_link)
        m_link->Close();
}

void RecordPlayback::OnEvent(const SimMessage& message)
{
    if (message.command == NY_SIM_PLAYBACK_POSITION) {
        const SimFields fields = SimFields::Parse(message.body);
        m_position.Call(m_handle, static_cast<int>(fields.Number("total")),
                        static_cast<int>(fields.Number("position")));
        return;
    }
    // Bodies shorter than a header are dropped, because the copy below would read past their end.
    if (message.command != NY_SIM_MEDIA || message.body.size() < sizeof(NyFrameHeader))
        return;
    NyFrameHeader header{};
    std::memcpy(&header, message.body.data(), sizeof(header));
    // The client gets the whole body, header included, as a pointer into the message and not as a
    // copy.
    m_data.Call(m_handle, static_cast<int>(header.type), reinterpret_cast<const unsigned char*>(message.body.data()),
                static_cast<int>(message.body.size()));
}
