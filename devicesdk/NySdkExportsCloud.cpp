// The exports of the cloud accounts and the device state. Danale and Ali functions forward their
// arguments to the device library unchanged and return its answer.

#include "CNetSdkAdapter.h"

namespace {

CNetSdkAdapter* Adapter()
{
    return CNetSdkAdapter::GetInstance();
}

} // namespace

extern "C" {

// This export and the three after it go through adapter methods; the ones from BRAV_LoginUser on
// call the library themselves.
int BRAV_ZQ_GerDevState(DEVSTATEINFO* states, int count)
{
    return Adapter()->GetDevState(states, count);
}

bool BRAV_LoginNyUser(const char* account, const char* password)
{
    return Adapter()->LoginNyUser(account, password);
}

// The account, page numbers and both output pointers pass through as given, so any limit on them
// has to be kept by the caller or the adapter.
bool BRAV_GetNyDevList(const char* account, int page, int page_size, NYCLOUDDEVINFO* devices, int* count)
{
    return Adapter()->GetNyDevList(account, page, page_size, devices, count);
}

bool BRAV_Importend(void)
{
    return Adapter()->Importend();
}

int BRAV_LoginUser(const char* account, const char* password, void* result)
{
    // The returned pointer is not used. The call stands first so that GetInstance has run before
    // the library is entered, and the same order is kept in the exports below.
    Adapter();
    return NET_SDK_DanaLoginUser(account, password, result);
}

// `list` is untyped and its size is not passed separately, so the caller must supply room that
// fits `count` entries of the library's layout.
int BRAV_GetDeviceList(void* list, int start, int count)
{
    Adapter();
    return NET_SDK_DanaGetDeviceList(list, start, count);
}

int BRAV_Registered(const char* account)
{
    Adapter();
    return NET_SDK_Registered(account);
}

// The three texts are told apart by position alone; swapping two of them would still compile.
int BRAV_UserRegCheck(const char* text1, const char* text2, const char* text3)
{
    Adapter();
    return NET_SDK_UserRegCheck(text1, text2, text3);
}

int BRAV_ForgetPwd(const char* account)
{
    Adapter();
    return NET_SDK_ForgetPwd(account);
}

int BRAV_ForgetPwdCheck(const char* text1, const char* text2, const char* text3)
{
    Adapter();
    return NET_SDK_ForgetPwdCheck(text1, text2, text3);
}

int BRAV_AddDevice(const char* text1, const char* text2)
{
    Adapter();
    return NET_SDK_AddDevice(text1, text2);
}

int BRAV_DecDevice(const char* device)
{
    Adapter();
    return NET_SDK_DecDevice(device);
}

int BRAV_DeviceEdit(const char* text1, const char* text2)
{
    Adapter();
    return NET_SDK_DeviceEdit(text1, text2);
}

int BRAV_DeviceShare(const char* text1, const char* text2, const char* text3, int value)
{
    Adapter();
    return NET_SDK_DeviceShare(text1, text2, text3, value);
}

int BRAV_LoginAliUser(const char* account, const char* password, void* result)
{
    Adapter();
    return NET_SDK_AliLoginUser(account, password, result);
}

// Takes neither a start nor a count, unlike BRAV_GetDeviceList, so the caller cannot limit the
// answer through this call.
int BRAV_GetAliDeviceList(void* list)
{
    Adapter();
    return NET_SDK_AliGetDeviceList(list);
}

} // extern "C"
