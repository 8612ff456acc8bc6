#pragma once

#include <QString>

#include <functional>

class QApplication;

// Brings the client up in its fixed order and runs it: language, context, style sheet, then the
// first-run wizard, the login dialog or straight into the main window. Returns the exit code:
// the event loop's result once the main window was shown, 0 on every other road.
// When the run asked for a successor (switch user, restart), `startSuccessor` is called once the
// run has shut down and released the organisation folder.
using SuccessorLauncher = std::function<void()>;
void StartSuccessorDetached();
int RunStartup(QApplication& app, const QString& programFolder,
               const SuccessorLauncher& startSuccessor = StartSuccessorDetached);

// The program file's name without its extension: the window title of the login dialog and the
// main window.
QString WindowTitleFromPath(const QString& applicationFilePath);

// The skin's style sheet with every ".*?" replaced by the skin folder; empty when unreadable.
QString LoadStyleSheet(const QString& qssFolder, const QString& skinFolder);
