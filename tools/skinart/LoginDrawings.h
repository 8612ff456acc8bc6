#pragma once

#include "SkinPainter.h"

// Drawings of the login, splash and first-run dialogs.
namespace LoginDrawing {

// The login and splash background in a 754 x 478 box: a rounded panel with the product's name.
void LoginBackground(QPainter& p, const SkinColours& c, bool dark);
// A person in a 41 x 41 box, the user-name field's icon.
void UserGlyph(QPainter& p, const QColor& colour);
// A padlock in a 41 x 41 box, the password field's icon.
void PadlockGlyph(QPainter& p, const QColor& colour);
// An eye in a 20 x 20 box, the show-password button; crossed out while the password is hidden.
void EyeGlyph(QPainter& p, const QColor& colour, bool crossed);
// A step of the wizard's header in a 325 x 41 box: an arrow-ended band, filled while current.
void StepBand(QPainter& p, const SkinColours& c, bool current);

} // namespace LoginDrawing
