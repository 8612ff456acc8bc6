#pragma once

#include <QStringList>

class QWidget;

// Finds the settings a page lets the mouse wheel change unseen: a spin box, combo box or slider
// that the operator never clicked changes its value under a turn of the wheel. The controls the
// operator steers live (the PTZ panel, picture adjustment, the video grid's tool bars) keep the
// wheel and are not reported. Run on the GUI thread, on a shown page; it turns the wheel there.
class WheelSettingCheck
{
public:
    // One line per control: "<object path> changed from <value> to <value>".
    static QStringList Find(QWidget* page);
};
