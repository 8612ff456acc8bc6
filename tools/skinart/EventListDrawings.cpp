/*
 * Paints the alarm counter's card with a vertical gradient and places the shared page bell on it.
 */
#include "EventListDrawings.h"

#include "PageDrawings.h"

#include <QLinearGradient>

namespace EventListDrawing {

void CounterCard(QPainter& p, const SkinColours& c, qreal bellTop, bool lit)
{
    const QRectF card(1.5, 1.5, 93, 71);
    const QColor body = lit ? c.danger.lighter(125) : c.danger.darker(135);
    QLinearGradient shade(card.topLeft(), card.bottomLeft());
    shade.setColorAt(0, body.lighter(112));
    shade.setColorAt(1, body.darker(118));
    p.setPen(QPen(lit ? QColor(255, 255, 255, 220) : body.lighter(150), lit ? 2.0 : 1.2));
    p.setBrush(shade);
    p.drawRoundedRect(card, 12, 12);
    // The bell's line work is 28 wide at half size; centred on the card.
    p.save();
    // At scale 0.5 the bell's middle, x 24 of its own box, falls at 12, hence 48 - 12. Its line
    // work begins about 2 below bellTop.
    p.translate(48 - 12, bellTop);
    PageDrawing::Bell(p, QColor(255, 255, 255, lit ? 255 : 215), 0.5);
    p.restore();
}

} // namespace EventListDrawing
