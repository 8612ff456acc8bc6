#pragma once

#include "InnerMsg.h"
#include "RealPlayMessages.h"

class CPlayWndInfo;

// The open (160) of a channel's live view in a window, with the window record's key and native
// handle, for a caller that adds to it before posting. Any thread.
RealPlayOpenMsg RealPlayOpenFor(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                int wndKind, int openArg = 0);

// The open notification (160) of a channel's live view in a window; shared by the device
// handler and the e-map's pop-up. Any thread.
Inner_Msg_t RealPlayOpenNotification(const CPlayWndInfo& wnd, int devId, int channel, int streamType, int wndNo,
                                     int wndKind, int openArg = 0);
