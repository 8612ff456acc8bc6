#pragma once

#include <QColor>
#include <QPainter>

// Glyphs of the video grid's tool bars and title bar, each in a 16 x 16 box at the painter's origin, drawn in
// one colour so that the style sheets can put them on any button background.
namespace ToolBarDrawing {

enum class Glyph {
    Split1,
    Split4,
    Split6,
    Split8,
    Split9,
    Split16,
    MoreSplits,
    PreviousPage,
    NextPage,
    FullScreen,
    SaveView,
    Download,
    OpenFile,
    Snapshot,
    Record,
    Clip,
    Slow,
    Play,
    Pause,
    Stop,
    Fast,
    Sound,
    Mute,
    Restore,
    InstantPlayback,
    Zoom,
    Close,
    Map,
    Tour,
};

void Draw(QPainter& p, Glyph glyph, const QColor& colour);

} // namespace ToolBarDrawing
