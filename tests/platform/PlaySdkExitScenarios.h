#pragma once

#include <QStringList>

// Endings of a program that used the play SDK's sound or capture, each run in a child process of
// its own (the exit test and the exit bench start themselves with kOption and a name). The child
// ends with 0 when it got through its scenario, kFailed when the scenario could not be set up
// (no capture, say); a crash at the end shows as the child's crash.
namespace PlaySdkExitScenarios {

inline constexpr char kOption[] = "--exit-scenario";
inline constexpr int kFailed = 2;

QStringList Names();
// True for a scenario that captures sound: several captures started at once wait over a second
// for their first sound from the test sound server, so runners start them one at a time.
bool Captures(const QString& name);
// True when argv asks for a scenario; the scenario's exit code is then in *exitCode.
bool RunIfAsked(int argc, char** argv, int* exitCode);

} // namespace PlaySdkExitScenarios
