#pragma once

#include "InnerMsg.h"
#include "RealPlayMessages.h"

class CPlayWndInfo;

// The open (160) of a channel's live view in a window, with the window record's key and native
// handle, for a caller that adds to it before posting. Any thread.
RealPlayOpenMsg RealPlayOpenFor(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                int wndKind, int openArg = 0);

// Numbers a new open of the window and keeps the number in its record: the open carries it in
// nSeq and its result (3) brings it back, so the answer to an older open of the window is told
// apart from the answer to its last. Never 0, which marks an open without a number. Any thread;
// an alarm cell's record under LockAlarmWnds.
int32_t NumberOpen(CPlayWndInfo& wnd);

// The open notification (160) of a channel's live view in a window, numbered for the window;
// shared by the device handler and the e-map's pop-up. Any thread.
Inner_Msg_t RealPlayOpenNotification(CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                     int wndKind, int openArg = 0);
