#pragma once

// What the backup controller asks of the main window. GUI thread only.
class IBackupClientHost
{
public:
    virtual ~IBackupClientHost() = default;
    // Emits the window's backup-status change, which the record plan page follows.
    virtual void EmitBackStatusChange() = 0;
    // Continues (or starts) closing the client; bShowTip false skips the question.
    virtual void on_closeBtn_clicked(bool bExit, bool bShowTip) = 0;
};
