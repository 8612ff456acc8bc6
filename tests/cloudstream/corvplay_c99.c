/* Compiled as C99: the player's public header must serve plain C callers. */
#include "CorvanePlaysdk.h"

#include "corvplay_c99.h"

/* Passing this handler to the setter makes the C compiler check its parameters against the
   header's callback type. */
static void OnDisplay(int handle, uint8_t* picture, int size, int width, int height, int time, void* user)
{
    (void)handle, (void)picture, (void)size, (void)width, (void)height, (void)time, (void)user;
}

int CorvPlayC99OpenAndClose(void)
{
    Corv_Play_Frame frame = {0};
    int handle = 0;
    bool taken = false;
    Corv_Play_SetDisplayCallBack(OnDisplay, 0);
    handle = Corv_Play_OpenStream(1, 0);
    frame.isVideo = 1;
    taken = Corv_Play_InputFrame(handle, &frame, 0);
    Corv_Play_SetDisplayCallBack(0, 0);
    /* The close is evaluated first, so it is called even when the frame was refused; the handle is
       returned only if both succeeded. */
    return Corv_Play_CloseStream(handle) && taken ? handle : -1;
}
