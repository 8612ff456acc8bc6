/*
 * Prepares a channel for an encrypted stream in a fixed order: first the window is attached or
 * detached, then the translated decode mode is set, then the password block.
 */
#include "DecodeParam.h"

#include "CDecodeChannel.h"

#include <array>
#include <cstring>

namespace DecodeParam {

int PlaySdkMode(int mode)
{
    switch (mode) {
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return 0;
    }
}

void Apply(CDecodeChannel& channel, int mode, const char* password, QWidget* widget, WId handle)
{
    if (widget) {
        if (handle)
            channel.AddWindow(widget, handle, 0);
        else
            channel.RemoveWindow(widget, 0);
    }
    int playSdkMode = PlaySdkMode(mode);
    channel.SetParam(channel.GetPort(), kParamMode, &playSdkMode);
    std::array<char, kPasswordBlock_bytes> block{};
    if (password)
        std::memcpy(block.data() + kPasswordOffset_bytes, password, kPassword_bytes);
    channel.SetParam(channel.GetPort(), kParamPassword, block.data());
}

} // namespace DecodeParam
