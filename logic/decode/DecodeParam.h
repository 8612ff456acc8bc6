#pragma once

#include <QWidget>

class CDecodeChannel;

// The decode mode and decode password of an encrypted stream, handed to a decode channel.
namespace DecodeParam {

constexpr int kParamMode = 10;
constexpr int kParamPassword = 11;
constexpr int kPassword_bytes = 256;
// The play SDK's password block: the password sits at bytes 4-259, the rest is zero.
constexpr int kPasswordBlock_bytes = 1028;
constexpr int kPasswordOffset_bytes = 4;

// The play SDK's code of a client decode mode: 0 -> 0, 2 -> 1, 3 -> 2, any other -> 0.
int PlaySdkMode(int mode);

// A widget with a window handle is attached to the channel, one without is detached (none:
// the windows stay as they are); then the mode and the password block (all zero without a
// password, else the kPassword_bytes bytes the pointer gives) are set. Thread: the caller's
// stream worker, as for the channel's other settings.
void Apply(CDecodeChannel& channel, int mode, const char* password, QWidget* widget, WId handle);

} // namespace DecodeParam
