#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

// Colours of one skin's pictures.
struct SkinColours
{
    QColor stroke; // line work on the skin's background
    QColor muted;  // offline and disabled
    QColor accent; // live, selected, links
    QColor accentDark;
    QColor success;
    QColor danger;
    QColor warning;
    QColor fill; // bodies of devices
    QColor folder;
    QColor base; // background of the trees, used to ring badges
};

SkinColours DarkSkinColours();
SkinColours LightSkinColours();

// A transparent picture of the given size with an antialiased painter on it.
class Canvas
{
public:
    Canvas(int width, int height);
    QPainter& Painter() { return m_painter; }
    // Ends painting and writes the picture; false when it could not be written.
    bool Save(const QString& path);

private:
    QImage m_image;
    QPainter m_painter;
};

// The drawings, each into a 16 x 16 box at the painter's origin unless said otherwise.
namespace SkinDrawing {
void Folder(QPainter& p, const SkinColours& c, bool open);
void Recorder(QPainter& p, const SkinColours& c, bool online);
void ChannelCamera(QPainter& p, const SkinColours& c, const QColor& body);
void IpCamera(QPainter& p, const SkinColours& c, const QColor& body);
void StatusDot(QPainter& p, const QColor& colour);
void PlayBadge(QPainter& p, const QColor& colour);
void LiveBadge(QPainter& p, const QColor& colour);
void AlarmInput(QPainter& p, const SkinColours& c);
void AlarmOutput(QPainter& p, const SkinColours& c);
void Role(QPainter& p, const SkinColours& c);
void User(QPainter& p, const SkinColours& c);
// A magnifier in an 18 x 18 box.
void Magnifier(QPainter& p, const QColor& colour);
// A cross in an 18 x 18 box.
void Cross(QPainter& p, const QColor& colour);
// A round badge with "!" in a 34 x 30 box.
void WarningBadge(QPainter& p, const SkinColours& c);
// A round "i" in a 16 x 16 box.
void InfoBadge(QPainter& p, const QColor& colour);
// A chevron pointing right (closed) or down (open) in a 10 x 10 box.
void Chevron(QPainter& p, const QColor& colour, bool open);
// A chevron pointing up in a 10 x 10 box.
void ChevronUp(QPainter& p, const QColor& colour);
// A page layout of one large and two small cells with a pencil, in a 21 x 17 box.
void LayoutPencil(QPainter& p, const QColor& frame, const QColor& pencil);
// A rounded key showing a progress bar, or a time line when `timeline`, in a 24 x 24 box.
void ViewSwitch(QPainter& p, const QColor& body, const QColor& mark, bool timeline);
} // namespace SkinDrawing
