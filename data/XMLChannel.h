#pragma once

#include <memory>

// One channel of a monitor-scheme window's rotation.
struct XMLChannel
{
    int id = 0;         // device id
    int no = -1;        // channel number
    int subStream = 0;  // 1 main stream, 2 sub stream, 0 unset
    int timeSpan = 0;   // seconds in the window before the window moves on
    int presetPos = -1; // PTZ preset position, -1 unset

    std::unique_ptr<XMLChannel> Clone() const { return std::make_unique<XMLChannel>(*this); }
};
