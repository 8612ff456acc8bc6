#pragma once

#include <QString>

class QWidget;

// Where the floating alarm counter would rest over a page, as the main window places it: the
// page drawn with the counter's picture there, and what it covers. The page is placed on alone,
// as it shows in the main window; a picture of a page, over the page it shows.
class CounterPlaceCheck
{
public:
    // Saves the shown page with the skin's counter picture at its free place to `path` and
    // answers a finding when that place covers a control, else an empty string. GUI thread.
    static QString DrawAndCheck(QWidget* page, const QString& skinFolder, const QString& path);
};
