#pragma once

#include <QString>

// The backup program's state as the client keeps it (CGlobalContext::m_nBackupState).
enum BackupState : int {
    kBackupNotRunning = 0,
    kBackupRecording = 2,
    kBackupPaused = 3,
};

// The backup program's exit code when another program holds its control port, so that the
// client can say why it did not start.
constexpr int kBackupExitPortTaken = 3;

// The control lines of the backup program's protocol (codes 0 start, 1 pause, 2 resume, 3 quit,
// 4 restart, 5 status); each line ends with one line feed.

// Sets text to the line of the code; another code leaves text unchanged.
void BackupCmdToText(int code, QString& text);
// Sets code to the code whose line equals text exactly (case and line feed included); another
// text leaves code unchanged.
void TextToBackupCmd(const QString& text, int& code);
