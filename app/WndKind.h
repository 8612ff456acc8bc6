#pragma once

// The kind of a video window, as windows, the live-view messages and the decode channels name it.
enum WND_KIND {
    WND_KIND_LIVE = 1,           // a live page's cell
    WND_KIND_ALARM = 2,          // the alarm pop-up
    WND_KIND_TOUR = 3,           // a live cell shown by a tour
    WND_KIND_CONFIG_PREVIEW = 4, // the configuration preview; gets no size notices
    WND_KIND_EMAP = 5,           // the e-map pop-up, drawn as images
};
