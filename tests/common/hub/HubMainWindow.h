#pragma once

#include "HubTestClient.h"
#include "RecordingMainWindowCalls.h"

// The main window's calls as a handler reaches them, with every posted request passed on to the
// real hub. Users link handlertestsupport too.
class HubMainWindow : public RecordingMainWindowCalls
{
public:
    explicit HubMainWindow(HubTestClient* hub)
        : m_hub(hub)
    {
    }

    int PostLogicMsg(Inner_Msg_t& message) override
    {
        RecordingMainWindowCalls::PostLogicMsg(message);
        m_hub->PostFromGui(message);
        return 0;
    }

private:
    HubTestClient* const m_hub;
};
