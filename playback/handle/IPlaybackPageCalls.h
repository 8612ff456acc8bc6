#pragma once

#include <QString>

// What the playback handler asks of the playback page. The page implements it and installs it
// in the handler; both live on the GUI thread, where every call is made.
class IPlaybackPageCalls
{
public:
    virtual ~IPlaybackPageCalls() = default;

    // Returns the buttons of playback window `wndNo` (0-8) to their idle look.
    virtual void ResetWndBtnStatus(int wndNo) = 0;
    // The state of a download request: 1 started, 0 its start failed and it may be retried,
    // 4 it failed.
    virtual void FlushDownLoadStatus(int serial, int status, const QString& text) = 0;
};
