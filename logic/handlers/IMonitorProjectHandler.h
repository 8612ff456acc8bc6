#pragma once

#include <QString>

struct XMLChannel;

// What the tour scheduler asks of the live view: the scheduler runs every call on its own
// thread. Window numbers are the indexes of the first live-view page's windows. The results
// other than IsBusy and GetWindowKey are informational; the scheduler ignores them.
class IMonitorProjectHandler
{
public:
    // True when the scheduler must leave the window alone.
    virtual bool IsBusy(int window) = 0;
    // Gives the live grid that many windows.
    virtual int SetWindowCount(int count) = 0;
    // "<device id>:<channel>" of what the window shows, empty when it has no record.
    virtual QString GetWindowKey(int window) = 0;
    virtual int OpenChannel(XMLChannel* channel, int window) = 0;
    // Kept for the interface's order; the scheduler never calls it.
    virtual int Reserved(int a, int b, int c, int d) = 0;
    virtual int CloseChannel(int deviceId, int channel, int window) = 0;

protected:
    // Not deleted through this interface.
    ~IMonitorProjectHandler() = default;
};
