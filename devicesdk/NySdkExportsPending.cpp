// Exports whose operations (device configuration, recordings, LAN search, time sync, upgrade
// and cloud accounts) are served by later work. Until then each reaches the adapter like every
// export and answers its failure value, which the client treats as the device refusing.

#include "CNetSdkAdapter.h"

namespace {

// Used by the record query and the device state query; the other exports here that return an int
// answer 0.
constexpr int kNotStarted = -1;

// Drops the pointer, since the exports below need only the effect of having asked for the
// instance.
void Touch()
{
    CNetSdkAdapter::GetInstance();
}

} // namespace

extern "C" {

// The buffer is left untouched, so after false the caller still finds its own earlier content
// there and must not take it for a reading.
bool Brav_GetDevConfig(int, int, int, const void*, void*, int, int, bool)
{
    Touch();
    return false;
}

bool Brav_SetDevConfig(int, int, int, const void*, int, bool)
{
    Touch();
    return false;
}

int BRAV_SetConfigOverNet(int, int, void*, int, int)
{
    Touch();
    return 0;
}

// The callback is not called, not even to report an end. A client has to go by the returned -1 and
// not wait for a report.
int Brav_QueryRecrodFile(const void*, void*, void*)
{
    Touch();
    return kNotStarted;
}

// Answers 0 and not kNotStarted, so a caller cannot test the playback and query exports for the
// same value.
int Brav_PlaybackByRecordFile(int, int, const void*, void*, void*, void*)
{
    Touch();
    return 0;
}

int Brav_DownLoadByRecordFile(int, int, const void*, const char*, void*, void*)
{
    Touch();
    return 0;
}

int Brav_PlaybackByTime(int, int, time_t, time_t, void*, void*, void*, int, int)
{
    Touch();
    return 0;
}

// Nothing is written to the local path and no progress is reported.
int BRAV_DownLoadByTime(int, int, time_t, time_t, int, const char*, bool, void*, void*, int)
{
    Touch();
    return 0;
}

bool Brav_PlaybackControl(int, int, int)
{
    Touch();
    return false;
}

bool Brav_PausePlayback(int, int, int, bool)
{
    Touch();
    return false;
}

bool Brav_StopPlayback(int, int, int)
{
    Touch();
    return false;
}

bool Brav_StopDownLoad(int, int, int)
{
    Touch();
    return false;
}

bool Brav_SeekPlayBack(int, int, int, int, int)
{
    Touch();
    return false;
}

// Neither the results nor the count is written, so the count keeps whatever the caller had put
// there.
bool Brav_SearchDevice(void*, int*, int)
{
    Touch();
    return false;
}

bool Brav_SynDeviceTime(int)
{
    Touch();
    return false;
}

// The firmware file is not opened and the progress callback stays unused.
int BRAV_Upgrade(int, const char*, int, void*, void*)
{
    Touch();
    return 0;
}

// The answer buffer is not even terminated, so its content means nothing after this call.
int BRAV_CheckUpgradeFromServer(int, char*, int)
{
    Touch();
    return 0;
}

int BRAV_StartUpgradeFromServer(int, char*, void*, void*)
{
    Touch();
    return 0;
}

// The state records keep their content; -1 is the only sign that they were not filled.
int BRAV_ZQ_GerDevState(void*, int)
{
    Touch();
    return kNotStarted;
}

int BRAV_AddDevice(const char*, const char*)
{
    Touch();
    return 0;
}

int BRAV_DecDevice(const char*)
{
    Touch();
    return 0;
}

int BRAV_DeviceEdit(const char*, const char*)
{
    Touch();
    return 0;
}

int BRAV_DeviceShare(const char*, const char*, const char*, int)
{
    Touch();
    return 0;
}

int BRAV_ForgetPwd(const char*)
{
    Touch();
    return 0;
}

int BRAV_ForgetPwdCheck(const char*, const char*, const char*)
{
    Touch();
    return 0;
}

int BRAV_GetAliDeviceList(void*)
{
    Touch();
    return 0;
}

// The list is not touched, and 0 is returned whatever range was asked for.
int BRAV_GetDeviceList(void*, int, int)
{
    Touch();
    return 0;
}

// As with the LAN search, the count is not set to 0; the caller must look at the result first.
bool BRAV_GetNyDevList(const char*, int, int, void*, int*)
{
    Touch();
    return false;
}

// The one export here that answers true.
bool BRAV_Importend(void)
{
    Touch();
    return true;
}

int BRAV_LoginAliUser(const char*, const char*, void*)
{
    Touch();
    return 0;
}

bool BRAV_LoginNyUser(const char*, const char*)
{
    Touch();
    return false;
}

// The result buffer stays as the caller left it, as in BRAV_LoginAliUser.
int BRAV_LoginUser(const char*, const char*, void*)
{
    Touch();
    return 0;
}

int BRAV_Registered(const char*)
{
    Touch();
    return 0;
}

int BRAV_UserRegCheck(const char*, const char*, const char*)
{
    Touch();
    return 0;
}

} // extern "C"
