#pragma once

#include <QRect>

// A saved window place brought back whole onto the screen it mostly lies on (the primary screen
// when it lies on none): a place saved on a larger screen, or on a screen placed differently,
// would leave the window's title buttons out of reach. Its size is kept; a window larger than the
// screen's work area keeps its corner where that lies on it, else goes to the area's edge. GUI thread.
QRect WholeOnScreen(const QRect& place);
