#pragma once

// What a live window waiting for its device opens again once the device is logged in.
struct ReopenTarget
{
    int devId = 0;
    int channel = 0;
    int streamType = 1;
    int openKind = 1;
    int neverFocus = 0;
};
