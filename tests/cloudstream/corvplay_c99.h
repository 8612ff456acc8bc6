#pragma once

#ifdef __cplusplus
extern "C" {
#endif
/* Opens and closes a player from C99 code: the handle, or -1. */
int CorvPlayC99OpenAndClose(void);
#ifdef __cplusplus
}
#endif
