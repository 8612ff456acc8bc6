#include "StreamChoice.h"

namespace {

constexpr int kMainStream = 1;
constexpr int kSubStream = 2;
// This factory's cameras are opened on their main stream.
constexpr int kMainStreamFactory = 4;
// Address kinds from here on reach the device through a cloud or P2P link.
constexpr int kFirstCloudAddress = 3;

} // namespace

StreamChoice ChooseStream(const StreamChoiceInput& input)
{
    StreamChoice choice;
    const int mode = input.showMode;
    choice.streamType = mode == 1 || mode == 2 || mode == 3 ? kMainStream : kSubStream;
    if (!input.known)
        return choice;
    const auto pin = [&choice](int stream) {
        choice.streamType = stream;
        choice.autoSwitch = 0;
    };
    if (input.asDevice) {
        if (input.devFac == kMainStreamFactory)
            pin(kMainStream);
        if (input.bIp >= kFirstCloudAddress)
            pin(kSubStream);
        return choice;
    }
    if (input.bIp >= kFirstCloudAddress)
        pin(kSubStream);
    if (input.devFac == kMainStreamFactory)
        pin(kMainStream);
    if (input.remoteControl)
        pin(kMainStream);
    return choice;
}
