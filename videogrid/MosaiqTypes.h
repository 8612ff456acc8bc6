#pragma once

// The enumerations that cross the boundary between the program and the grid library. Their
// values are fixed: both deliverables are built against them.

// The kind of a grid, chosen when it is built. Int-sized so that a kind the library does not know
// (from a newer program) is a value it can hold and refuse, not undefined behaviour.
enum _WND_TYPE : int {
    WND_TYPE_LIVEVIEW = 0,
    WND_TYPE_ALARM = 1,
    WND_TYPE_PLAYBACK = 2,
    WND_TYPE_TOUR = 3,
};

// How the current page is laid out.
enum __WND_SHOW_MODE {
    WND_SHOW_SPLIT = 0,    // the page's cells in the split's grid
    WND_SHOW_SINGLE = 1,   // one cell a page, filling the display area
    WND_SHOW_ENLARGED = 2, // one cell of the page over the display area, the others hidden
};

// The picture aspect of a cell's video area, as width : height.
enum WndScase {
    SCASE_VIDEO_SIZE = 0,
    SCASE_FILL = 1,
    SCASE_1_1 = 2,
    SCASE_4_3 = 3,
    SCASE_3_4 = 4,
    SCASE_5_4 = 5,
    SCASE_4_5 = 6,
    SCASE_16_9 = 7,
    SCASE_9_16 = 8,
    SCASE_64_9 = 9,
    SCASE_9_64 = 10,
};

// The position display of the playback tool bar.
enum PlaybackViewType {
    PLAYBACK_VIEW_PROGRESS = 0,
    PLAYBACK_VIEW_TIMELINE = 1,
};

// Button and tool commands that a grid reports for a window. 2, 11 and 17 are not used.
enum Btn_type_EX {
    BTN_STOP_VIDEO = 0,
    BTN_LOCAL_RECORD = 1,
    BTN_SNAPSHOT = 3,
    BTN_AUDIO = 4,
    BTN_INSTANT_PLAYBACK = 5,
    BTN_DIGITAL_ZOOM = 6,
    BTN_PREVIOUS_PAGE = 7,
    BTN_NEXT_PAGE = 8,
    BTN_CLOSE_VIDEO = 9,
    BTN_SAVE_VIEW = 10,
    BTN_LEAVE_REMOTE_CONTROL = 12,
    BTN_OPEN_LOCAL_FILE = 13,
    BTN_PLAY_PAUSE = 14,
    BTN_FAST = 15,
    BTN_SLOW = 16,
    BTN_SWITCH_VIEW_TYPE = 18,
    BTN_PLAYBACK_SPLIT_1 = 19,
    BTN_PLAYBACK_SPLIT_4 = 20,
    BTN_PLAYBACK_SPLIT_6 = 21,
    BTN_PLAYBACK_SPLIT_8 = 22,
    BTN_PLAYBACK_SPLIT_9 = 23,
    BTN_DOWNLOAD = 24,
    BTN_STOP_ALARM_VIDEO = 25,
    BTN_TIME_CLIP = 26,
};
