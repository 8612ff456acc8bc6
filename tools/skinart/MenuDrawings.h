#pragma once

#include "SkinPainter.h"

// Drawings of the main window's user menu and the program icon.
namespace MenuDrawing {

// The program icon in a 64 x 64 box: a camera lens on a rounded tile.
void AppIcon(QPainter& p, const SkinColours& c);
// A sheet with a folded corner and text lines in a 16 x 16 box, the help manual.
void DocumentGlyph(QPainter& p, const QColor& colour);
// Two people, the second in front, in a 16 x 16 box: switch user.
void SwitchUserGlyph(QPainter& p, const QColor& colour);

} // namespace MenuDrawing
