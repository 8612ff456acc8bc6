#pragma once

class QWidget;

// The spin boxes, combo boxes and sliders inside the page take the mouse wheel only while they
// have the focus the operator gave them (a click, Tab or a shortcut; not the focus a window gives
// its first control as it opens); otherwise the wheel goes on to what holds them, so a page
// scrolled with the wheel scrolls on as the pointer passes over them and no setting changes.
// Call once where the page or dialog is built; controls added to it later are held the same way.
// Controls the operator steers live (PTZ speed, picture adjustment) are left out by not calling it
// on what holds them. GUI thread.
void WheelNeedsFocus(QWidget* page);
// The controls the rule holds: spin boxes (time and date edits too), combo boxes and sliders
// other than scroll bars.
bool ChangesOnWheel(const QWidget* widget);
