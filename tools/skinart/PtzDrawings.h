#pragma once

#include <QColor>
#include <QPainter>

// Glyphs of the live page's PTZ panel, each in a 16 x 16 box at the painter's origin, drawn in one
// colour so that the style sheets can put them on any button background.
namespace PtzDrawing {

enum class Glyph {
    Mouse,
    ZoomIn,
    ZoomOut,
    FocusNear,
    FocusFar,
    IrisOpen,
    IrisClose,
    MoreOpen,
    MoreClose,
    Locate,
    SetPreset,
    Back,
    Save,
    Delete,
    Start,
    Stop,
    EditTour,
    Pan,
    ScanLeft,
    ScanRight,
    RecordPattern,
    AuxOutput,
    AutoFocus,
};

void Draw(QPainter& p, Glyph glyph, const QColor& colour);

} // namespace PtzDrawing
