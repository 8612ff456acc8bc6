/*
 * Carries talk packets both ways over one connection. Open sets the callback before connecting, so
 * the first audio finds it; Send passes client bytes on as events, and OnEvent hands incoming
 * packets to the callback. Close clears the callback before it closes the link.
 */
#include "TalkStream.h"

#include "DeviceSession.h"
#include "HandleTable.h"
#include "NetSdkContext.h"
#include "NyStreamFormat.h"

std::shared_ptr<TalkStream> TalkStream::Open(DeviceSession& session, NetSdkTalkDataCallback callback, void* user)
{
    std::shared_ptr<TalkStream> talk(new TalkStream(NextStandInHandle()));
    talk->m_callback.Set(callback, user);
    TalkStream* raw = talk.get();
    int error = NETSDK_ERR_NONE;
    talk->m_link = session.OpenCompanion(
        NY_SIM_TALK_OPEN, SimFields(), [raw](const SimMessage& message) { raw->OnEvent(message); }, &error);
    if (!talk->m_link) {
        SetLastNetSdkError(error);
        return nullptr;
    }
    return talk;
}

TalkStream::TalkStream(int handle)
    : m_handle(handle)
{
}

TalkStream::~TalkStream()
{
    Close();
}

bool TalkStream::Send(const char* buffer, int length)
{
    // A negative length would turn into a huge size_t in the string below.
    if (!buffer || length <= 0)
        return false;
    return m_link->SendEvent(NY_SIM_TALK_DATA, std::string(buffer, static_cast<size_t>(length)));
}

void TalkStream::Close()
{
    m_callback.Set(nullptr, nullptr);
    if (m_link)
        m_link->Close();
}

void TalkStream::OnEvent(const SimMessage& message)
{
    if (message.command != NY_SIM_TALK_DATA || message.body.size() < sizeof(NyFrameHeader))
        return;
    // The type is fixed to audio and not read from the header, which stays at the front of the
    // body.
    m_callback.Call(m_handle, message.body.data(), static_cast<int>(message.body.size()),
                    static_cast<int>(NY_FRAME_AUDIO));
}
