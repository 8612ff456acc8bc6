// Live view, talk, PTZ and device control.

#include "CNetSdkAdapter.h"
#include "PtzTranslation.h"

namespace {

// Applies only to logins found in the P2P link table; the others pass 0.
constexpr int kP2PStreamWait_ms = 10000;

// Client stream values 0 and 1 are the main stream, 2 to 4 the sub stream.
int LibraryStream(int stream)
{
    return stream >= 2 && stream <= 4 ? 1 : 0;
}

} // namespace

// Opens the stream, then attaches OnRealData, which looks up the client's callback by the stream's
// handle. The error value is written only when the stream cannot be opened, and 0 is returned
// then.
int CNetSdkAdapter::StartRealPlay(int login, int channel, int stream, BravRealDataCallback callback, void* user,
                                  int* error)
{
    NetSdkLiveRequest request{};
    request.channel = channel;
    request.stream = LibraryStream(stream);
    QByteArray deviceId;
    P2PLinkRecord record;
    const int timeout_ms = m_p2pLinks.FindByLogin(login, &deviceId, &record) ? kP2PStreamWait_ms : 0;
    const int realPlay = NetSdk_Ord14(login, &request, timeout_ms);
    if (realPlay == 0) {
        if (error)
            *error = NetSdk_Ord3();
        return 0;
    }
    // The entry goes in before the relay, so the stream's first frame (its key frame) is not
    // lost; it comes out again when the relay cannot be registered.
    {
        // The lock covers the insertion alone and is released before the relay is registered,
        // because OnRealData takes the same mutex on the library's thread.
        QMutexLocker lock(&m_tableMutex);
        m_realPlays.insert(realPlay, RealPlayRelay{callback, user});
    }
    if (!NetSdk_Ord19(realPlay, &CNetSdkAdapter::OnRealData, this)) {
        QMutexLocker lock(&m_tableMutex);
        m_realPlays.remove(realPlay);
    }
    return realPlay;
}

// Undoes StartRealPlay in reverse: relay, stream, table entry. If either library call fails, the
// entry stays, so the stream is still known to the destructor.
bool CNetSdkAdapter::StopRealPlay(int real_play)
{
    if (!NetSdk_Ord20(real_play, &CNetSdkAdapter::OnRealData, this))
        return false;
    if (!NetSdk_Ord15(real_play))
        return false;
    QMutexLocker lock(&m_tableMutex);
    m_realPlays.remove(real_play);
    return true;
}

// Copies the relay under the lock and calls the client after releasing it, so a client callback
// may call back into the adapter without deadlocking. A handle that is not in the table yields an
// empty relay and its frame is dropped.
int CNetSdkAdapter::OnRealData(int real_play, NetSdkFrameData* data, void* adapter)
{
    auto* self = static_cast<CNetSdkAdapter*>(adapter);
    RealPlayRelay relay;
    {
        QMutexLocker lock(&self->m_tableMutex);
        relay = self->m_realPlays.value(real_play);
    }
    // A null user value also suppresses delivery, so a client must pass a non-null one to
    // StartRealPlay to get frames.
    if (relay.callback && relay.user)
        relay.callback(real_play, data->data_type, data->buffer, data->length, relay.user);
    return 1;
}

int CNetSdkAdapter::MakeKeyFrame(int login, int channel, int stream)
{
    // Values 0 and 1 ask for the main stream and the rest for the sub stream.
    return NetSdk_Ord56(login, channel, stream == 0 || stream == 1 ? 0 : 1);
}

int CNetSdkAdapter::AudioEnableSend(int real_play, bool on)
{
    return NetSdk_Ord67(real_play, on ? 1 : 0);
}

// The library gets the client's callback itself; talk data does not pass through a relay or table
// here.
int CNetSdkAdapter::StartTalk(int login, BravTalkDataCallback callback, void* user)
{
    return NetSdk_Ord38(login, callback, user);
}

int CNetSdkAdapter::StopTalk(int talk)
{
    return NetSdk_Ord40(talk);
}

bool CNetSdkAdapter::SendTalkData(int talk, const char* buffer, int length)
{
    return NetSdk_Ord39(talk, buffer, length) != 0;
}

// Translates the client's command and its parameters into the library's command and three values.
// A command without a translation returns false and nothing is sent; the stop flag is passed on as
// given.
bool CNetSdkAdapter::SendPtzCtrl(int login, int channel, int command, const BRAV_PTZ_PARAM* param)
{
    if (!param)
        return false;
    OutsidePtzCommand outside;
    if (!TranslatePtzCommand(command, *param, &outside))
        return false;
    return NetSdk_Ord35(login, channel, outside.nCommand, outside.nValue1, outside.nValue2, outside.nValue3,
                        param->byStop) != 0;
}

int CNetSdkAdapter::MouseClick(int login, const void* mouse_event)
{
    return NET_SDK_ClickMouse(login, mouse_event);
}
