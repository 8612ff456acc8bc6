#pragma once

// The kind of a page that can stand in a tab; stored in lastPage.xml, so the values are fixed.
// 1, 3, 4 and 6 name no page.
enum tab_type {
    TAB_NONE = 0,
    TAB_LIVEVIEW = 2,
    TAB_EVENT = 5,
    TAB_PLAYBACK = 7,
    TAB_EMAP = 8,
    TAB_LOG = 9,
    TAB_DEVICECFG = 10,
    TAB_USER = 11,
    TAB_DEVICES = 12,
    TAB_TOURTASK = 13,
    TAB_EVENTCFG = 14,
    TAB_RECORDPLAN = 15,
};
