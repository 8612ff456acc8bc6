#pragma once

#include "CDecPictureStore.h"

#include <cstdint>
#include <string>
#include <vector>

// What one step of a decode graph hands its listener: events, then a picture (or its absence).
// Made with the graph's locks held, delivered by the same thread once it holds none.
struct DecDelivery
{
    struct Event
    {
        int type = 0;
        int value = 0;
        std::string text;
    };

    void Raise(int type, int value = 0, std::string text = {}) { events.push_back({type, value, std::move(text)}); }

    std::vector<Event> events;       // in the order raised
    bool video = false;              // onVideoFrame is due
    CDecPictureStore::Lease picture; // empty: a frame that gave no picture
    int time = 0;
    uint64_t resets = 0; // the graph's resets when the picture was taken: a reset since drops it
};
