#pragma once

// Dynamic property set to true on a video window while the hardware renderer draws into it: the
// video grid then lets the program switch the window's own painting off, which a renderer that
// paints through the window's paint events needs left on.
inline const char* const kHardwareVideoProperty = "weloHardwareVideo";
