#pragma once

class QWidget;

// The spin boxes, combo boxes and sliders inside the page take the mouse wheel only while they
// have focus (a click or Tab gives it); otherwise the wheel goes on to what holds them, so a page
// scrolled with the wheel scrolls on as the pointer passes over them and no setting changes.
// Call once the page's controls exist. GUI thread.
void WheelNeedsFocus(QWidget* page);
