#pragma once

// What the settings dialog asks of the main window. GUI thread only.
class ISystemConfigHost
{
public:
    virtual ~ISystemConfigHost() = default;
    // Asks whether to restart now and, on OK, quits so that the program starts again.
    virtual void RestartApplication() = 0;
    // The floating alarm counter follows the context's setting.
    virtual void SetEventDialogVisible() = 0;
    // Has every logged-in device set its clock now, as the daily time check does.
    virtual void SyncDeviceTimes() = 0;
};
