#pragma once

#include <QColor>
#include <QPainter>

// Glyphs of the device management page, each in a 16 x 16 box at the painter's origin, in one
// colour: the toolbar's strips and the row buttons.
namespace DeviceDrawing {

enum class Glyph {
    Search,
    Add,
    Delete,
    Import,
    Export,
    Refresh,
    Modify,
    Config,
    Login,
    Logout,
    DeleteRow,
};

void Draw(QPainter& p, Glyph glyph, const QColor& colour);
// The status column's state: a filled dot, ringed when offline.
void StateDot(QPainter& p, const QColor& colour, bool online);

} // namespace DeviceDrawing
