#pragma once

// Dynamic property set to true on a widget that draws and handles a control of its own (a time
// line, say) rather than being one of Qt's controls: floating notices and counters keep off it
// as they keep off buttons and sliders.
inline const char* const kCustomControlProperty = "weloCustomControl";

// Property of a widget that paints controls onto itself, such as a window's title buttons: the
// places of those controls (QList<QRect>, widget coordinates). Floating notices and counters keep
// off them as they keep off child controls. A class declares it as a Q_PROPERTY of this name, so
// that it is read when asked and always gives the places as they are painted now.
inline const char* const kPaintedControlsProperty = "weloPaintedControls";
