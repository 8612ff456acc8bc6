#pragma once

// Dynamic property set to true on a widget that draws and handles a control of its own (a time
// line, say) rather than being one of Qt's controls: floating notices and counters keep off it
// as they keep off buttons and sliders.
inline const char* const kCustomControlProperty = "weloCustomControl";
