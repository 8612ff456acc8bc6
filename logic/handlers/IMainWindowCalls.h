#pragma once

#include "InnerMsg.h"

// The main window's operations that the handlers call: the one way into the logic, and the
// signals through which the pages learn about changes.
class IMainWindowCalls
{
public:
    virtual ~IMainWindowCalls() = default;

    // A request is first numbered (nSeq) and remembered until its reply; 0.
    virtual int PostLogicMsg(Inner_Msg_t& message) = 0;
    // The tree icon of a channel or alarm output.
    virtual void EmitSetChannelImage(long devId, int channel, int state, bool singleCamera, bool alarm) = 0;

    // The main window installs itself when it is built and removes itself (null) when it goes.
    static void Install(IMainWindowCalls* mainWindow);
    static IMainWindowCalls* Installed();
};
