#pragma once

#include "CDecPictureStore.h"

// What one step of a decode graph hands its listener: an event, then a picture (or its
// absence). Made with the graph's locks held, delivered by the same thread once it holds none.
struct DecDelivery
{
    int event = -1;                  // event type to raise, -1 for none
    bool video = false;              // onVideoFrame is due
    CDecPictureStore::Lease picture; // empty: a frame that gave no picture
    int time = 0;
};
