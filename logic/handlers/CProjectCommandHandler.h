#pragma once

#include "CProcessMonitorProject.h"
#include "IMonitorProjectHandler.h"

// The tour scheduler's hands on the first live-view page: opens and closes live windows
// through the device handler and reads their play state from the application context's
// window records. Owns the scheduler, which the live-view page starts and stops and the
// main window's quit stops. Created on first use (start-up or the first tour), released at quit.
//
// Threads: the handler calls run on the scheduler's thread while it runs, and on the GUI
// thread within Stop and Pause; the window records are read without a lock, as the device
// handler does.
class CProjectCommandHandler : public IMonitorProjectHandler
{
public:
    static CProjectCommandHandler* GetInstance();
    // Deletes the instance; a running scheduler is stopped first.
    static void ReleaseInstance();

    CProcessMonitorProject& GetMonitorProject() { return m_monitorProject; }

    // Busy: no record, or anything but idle or the scheduler's own live video.
    bool IsBusy(int window) override;
    // Closes windows 0 to count - 1 and asks the live page for that many windows after each.
    int SetWindowCount(int count) override;
    QString GetWindowKey(int window) override;
    // -1 without a record; nothing when the window shows that channel already.
    int OpenChannel(XMLChannel* channel, int window) override;
    int Reserved(int a, int b, int c, int d) override;
    // Closes the window unless it is idle, or shows that channel opened by someone else.
    int CloseChannel(int deviceId, int channel, int window) override;

private:
    CProjectCommandHandler();
    ~CProjectCommandHandler();

    CProcessMonitorProject m_monitorProject;
};
