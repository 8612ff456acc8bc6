#pragma once

#include "CDeviceHandle.h"
#include "DEVICEINFO.h"
#include "FixedText.h"
#include "HandlerStoreFixture.h"
#include "RecordingMainWindowCalls.h"

#include <memory>
#include <vector>

// The PTZ panel's ground for one test: a throw-away store and context, the device handler and a
// main window that records what is posted, for the admin user.
class PtzPanelFixture
{
public:
    PtzPanelFixture()
    {
        m_store.Context()->currentUser = QStringLiteral("admin");
        m_store.Context()->userChannelRights = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    }
    ~PtzPanelFixture() { CDeviceHandle::ReleaseInstance(); }

    CGlobalContext* Context() const { return m_store.Context(); }
    CDataCenter* Store() const { return m_store.Store(); }

    // A device of that SDK factory; its id.
    int AddDevice(int factory)
    {
        DEVICEINFO device;
        CopyFixedText(device.DevName, "dome");
        CopyFixedText(device.Adress, "127.0.0.1");
        device.Port = ++m_port;
        device.DevType = 1;
        device.DevFac = factory;
        return Store()->AddDevice(&device);
    }

    // Window `index` of the page shows the channel live.
    CPlayWndInfo* MakeLive(int page, int index, int devId, int channel)
    {
        CPlayWndInfo* wnd = Context()->GetLiveWndInfo(page, index);
        wnd->m_nDevId = devId;
        wnd->m_nChannel = channel;
        wnd->m_nPlayState = PLAY_LIVE;
        wnd->m_bOpened = 1;
        wnd->m_nWndKind = 1;
        return wnd;
    }

    // What was posted since the last call.
    std::vector<Inner_Msg_t> TakePosted()
    {
        const std::vector<Inner_Msg_t> posted = m_mainWindow.Posted();
        std::vector<Inner_Msg_t> fresh(posted.begin() + static_cast<std::ptrdiff_t>(m_taken), posted.end());
        m_taken = posted.size();
        return fresh;
    }

private:
    HandlerStoreFixture m_store;
    RecordingMainWindowCalls m_mainWindow;
    size_t m_taken = 0;
    int m_port = 31000;
};
