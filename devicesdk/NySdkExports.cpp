// The exports of the frame, login, live view, talk, PTZ and device control: each reaches the
// adapter and forwards its arguments.

#include "CNetSdkAdapter.h"

namespace {

// The instance is asked for on each call and no pointer is kept here, so none is carried across
// Brav_UnInitSDK.
CNetSdkAdapter* Adapter()
{
    return CNetSdkAdapter::GetInstance();
}

} // namespace

extern "C" {

bool Brav_InitSDK(int sdk_index)
{
    return Adapter()->InitSDK(sdk_index);
}

void Brav_UnInitSDK(void)
{
    // Goes to the class itself and not through Adapter(), so shutting down does not first ask for
    // an instance.
    CNetSdkAdapter::ReleaseInstance();
}

// The callback arrives untyped. Nothing here ties its signature to `kind`, so the two must already
// match when the client passes them.
void Brav_SetMessageCallback(int kind, void* callback, void* user)
{
    Adapter()->SetMessageCallback(kind, callback, user);
}

bool BRAV_InitP2PServerAddress(const char* address, int port, const char* login_name, const char* password, int kind)
{
    return Adapter()->InitP2PServerAddress(address, port, login_name, password, kind);
}

int BRAV_SetDevStatusChangeCallback(BravDevStatusCallback callback, void* user)
{
    return Adapter()->SetDevStatusChangeCallback(callback, user);
}

int Brav_LoginDevice(const char* address, int port, const char* user_name, const char* password, DEVLOGININFO* info,
                     int* error, int connection_kind)
{
    return Adapter()->LoginDevice(address, port, user_name, password, info, error, connection_kind);
}

bool Brav_Logout(int login)
{
    return Adapter()->Logout(login);
}

int BRAV_AddPreLink(const char* device_id)
{
    return Adapter()->AddPreLink(device_id);
}

// The window is dropped, so the adapter gets only `callback` and `user` to deliver the stream by.
// `error` is passed on without a null check here.
int Brav_StartRealPlay(int login, int channel, int stream, int /*window*/, BravRealDataCallback callback, void* user,
                       int* error)
{
    return Adapter()->StartRealPlay(login, channel, stream, callback, user, error);
}

bool Brav_StopRealPlay(int real_play, int /*ignored1*/, int /*ignored2*/)
{
    return Adapter()->StopRealPlay(real_play);
}

int Brav_MakeKeyFrame(int login, int channel, int stream)
{
    return Adapter()->MakeKeyFrame(login, channel, stream);
}

int BRAV_AudioEnableSend(int real_play, bool on)
{
    return Adapter()->AudioEnableSend(real_play, on);
}

// The second argument only fills its place in the exported signature; the adapter is not told of
// it.
int Brav_StartTalk(int login, const void* /*ignored*/, BravTalkDataCallback callback, void* user)
{
    return Adapter()->StartTalk(login, callback, user);
}

int Brav_StopTalk(int talk, int /*ignored*/)
{
    return Adapter()->StopTalk(talk);
}

bool Brav_SendTalkData(int talk, const char* buffer, int length)
{
    return Adapter()->SendTalkData(talk, buffer, length);
}

// Only `param` reaches the adapter, as the pointer the client gave; the extra data and both flags
// have no effect.
bool Brav_SendPtzCtrl(int login, int channel, int command, const BRAV_PTZ_PARAM* param, const void* /*extra*/,
                      int /*flag1*/, bool /*flag2*/)
{
    return Adapter()->SendPtzCtrl(login, channel, command, param);
}

int BRAV_MouseClick(int login, const void* mouse_event)
{
    return Adapter()->MouseClick(login, mouse_event);
}

bool Brav_IoControl(int /*value1*/, int /*value2*/, int /*value3*/, int /*value4*/)
{
    // The result is discarded. The call is made only for what GetInstance itself does, and the
    // answer is false whatever the four values are.
    Adapter();
    return false;
}

} // extern "C"
