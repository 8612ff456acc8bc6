/* Compiled as C99: the puller's public header must serve plain C callers. */
#include "CorvanePullStream.h"

#include "corvpull_c99.h"

static void OnEvent(int port, int code, const char* text, int len, void* user)
{
    (void)port, (void)code, (void)text, (void)len, (void)user;
}

static bool OnFrame(int port, const Corv_Stream_FrameInfo* frame, void* user)
{
    (void)port, (void)frame, (void)user;
    return true;
}

int CorvPullC99Calls(void)
{
    CorvSessionRecord session;
    CorvP2PServerRecord server;
    bool ok = Corv_Stream_SetEventCallBack(OnEvent, 0) && Corv_Stream_SetStreamCallBack(OnFrame, 0);
    /* Port 4242 is not opened here, yet closing it must succeed and its connection type must read
       2. The first failed call skips the ones after it. */
    ok = ok && Corv_Stream_Close(4242) && Corv_Stream_P2P_GetConnType(4242) == 2;
    ok = ok && Corv_Stream_SetEventCallBack(0, 0) && Corv_Stream_SetStreamCallBack(0, 0);
    /* Pins the record sizes as a C compiler sees them; sizeof does not read the uninitialised
       records. */
    return ok && sizeof(session) == 612 && sizeof(server) == 228 ? 1 : 0;
}
