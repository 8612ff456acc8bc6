#pragma once

#include "Time_Section_t.h"

#include <QString>

class QWidget;

// Sample panels of the kit's controls for the gallery's screenshots; the caller owns each.
// The week of the schedule sample lives as long as the program.
QWidget* MakeWeekScheduleSample();
QWidget* MakeTimeSectionSample();
QWidget* MakeTableAndPagerSample();
QWidget* MakeButtonsSample();
QWidget* MakePtzPadSample();
