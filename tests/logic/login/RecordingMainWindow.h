#pragma once

#include "IMainWindowDevices.h"

#include <QString>

#include <vector>

// The main window's device operations for tests: each changes the store as the main window
// does (without pages to announce to) and is recorded with the thread it ran on. Installed
// for its lifetime.
class RecordingMainWindow : public IMainWindowDevices
{
public:
    struct Call
    {
        QString operation; // "AddDevice", "UpdateDevice", "DelDevice" or "AddGroupOrg"
        DEVICEINFO device;
        ORGINFO org;
        bool bOnGuiThread = false;
        int nResult = 0;
    };

    RecordingMainWindow();
    ~RecordingMainWindow() override;

    int AddDevice(DEVICEINFO device) override;
    int UpdateDevice(DEVICEINFO device) override;
    int DelDevice(DEVICEINFO device) override;
    int AddGroupOrg(ORGINFO org) override;

    // Read on the GUI thread, where the calls are made.
    const std::vector<Call>& Calls() const { return m_calls; }
    std::vector<Call> CallsOf(const QString& operation) const;

private:
    int Record(const QString& operation, const DEVICEINFO& device, const ORGINFO& org, int result);

    std::vector<Call> m_calls;
};
