#pragma once

// Dynamic property set to true on a video window while the hardware renderer draws into it: the
// video grid then lets the program switch the window's own painting off, which a renderer that
// paints through the window's paint events needs left on.
inline const char* const kHardwareVideoProperty = "weloHardwareVideo";

// Dynamic property set to true on a video window while a renderer shows a picture in it, drawn
// past Qt's painting: floating notices keep off it as they keep off any picture the operator
// watches.
inline const char* const kPictureSurfaceProperty = "weloPictureSurface";
