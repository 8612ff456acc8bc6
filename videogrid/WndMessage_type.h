#pragma once

// The kinds of text a cell receives from the grid.
enum WndMessage_type {
    WND_MESSAGE_SPEED = 1, // an int: the playback speed
    WND_MESSAGE_TITLE = 3, // a string: the title shown in the title bar
    WND_MESSAGE_TEXT = 5,  // a string drawn on the video
};
