#pragma once

// What decides the stream a channel opens on from the organisation tree.
struct StreamChoiceInput
{
    int showMode = 0;      // the live grid's show mode (0 the page grid)
    bool asDevice = false; // a single-channel camera opened through its device item
    bool known = true;     // the device record could be read
    int devFac = 0;
    int bIp = 0;
    bool remoteControl = false; // the channel index equals the device's channel count
};

struct StreamChoice
{
    int streamType = 2; // 1 main, 2 sub
    int autoSwitch = 1; // 1 lets the logic switch the stream with the grid's layout
};

StreamChoice ChooseStream(const StreamChoiceInput& input);
