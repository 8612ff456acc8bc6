#pragma once

#include <QtGlobal>

// The backup program's control as the record plan page reaches it; the main window implements
// it over its backup controller. Each operation has the page refresh its Run button afterwards,
// whether or not the backup state allowed the action. GUI thread.
class IBackupControl
{
public:
    virtual ~IBackupControl() = default;
    // Starts the backup program when it is not running.
    virtual void StartBackUpProcess(bool timed) = 0;
    // Sends the pause command while it records.
    virtual void PauseBackUp() = 0;
    // Sends the start command while it is paused.
    virtual void ContinueBackUp() = 0;
    // The loopback port the program is commanded on, where the page also asks for its notes.
    virtual quint16 BackupControlPort() const = 0;
};
