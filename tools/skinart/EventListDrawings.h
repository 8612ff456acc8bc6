#pragma once

#include "SkinPainter.h"

// The events page's row button and the floating alarm counter.
namespace EventListDrawing {

// The counter's card in a 96 x 74 box: a rounded card with a bell above the count, whose top is
// at `bellTop` so the count's row below it stays clear. `lit` draws the blink's brighter card.
void CounterCard(QPainter& p, const SkinColours& c, qreal bellTop, bool lit);

} // namespace EventListDrawing
