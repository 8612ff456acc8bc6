#pragma once

#ifdef __cplusplus
extern "C" {
#endif
/* Sets the callbacks, closes a port never opened and reads the dump settings from C99 code:
   1 when every result was the documented one. */
int CorvPullC99Calls(void);
#ifdef __cplusplus
}
#endif
