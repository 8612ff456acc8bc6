// Draws the title-bar pictures of the main window ("<skin>/TabImages/*.png") for both skins.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// One skin's colours. kDark and kLight fill it by position, so a member added or moved here must
// be added or moved in both of them.
struct Palette
{
    QColor glyph; // line work on the tab row
    QColor hover; // translucent plate behind a hovered button
    QColor accent;
    QColor danger;
    QColor rowTop; // tab row background, top and bottom
    QColor rowBottom;
    QColor rowLine; // the row's bottom edge
};

// The hover colours carry an alpha as their fourth number: 34 of 255 here is about 13 percent, so
// the row behind the button shows through the plate.
const Palette kDark = {QColor("#d8dee9"), QColor(255, 255, 255, 34), QColor("#4d9de8"), QColor("#e5484d"),
                       QColor("#16191e"), QColor("#1e2127"),         QColor("#2d333c")};
const Palette kLight = {QColor("#3b4452"), QColor(31, 41, 51, 26), QColor("#2f7dd1"), QColor("#d93a3f"),
                        QColor("#e6e9ee"), QColor("#f5f6f8"),      QColor("#d3d8df")};

using Drawing = std::function<void(QPainter&, const QSize&)>;

// Paints one picture and writes it to path, whose suffix decides the file format. The folder must
// exist already, and false means the picture could not be saved.
bool Draw(const QString& path, QSize size, const Drawing& drawing)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this fill the areas no glyph covers
    // would show random colours.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawing(painter, size);
    // Ends painting before the save, so that the image is no longer in use by the painter when it
    // is written.
    painter.end();
    return image.save(path);
}

QPen GlyphPen(const QColor& colour, qreal width = 1.6)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The inset is taken off all four sides: 4 on a 32 by 32 button gives a 24 by 24 plate starting at
// (4, 4). The painter keeps the plate's brush and has no pen afterwards, so a glyph drawn next
// must set its own.
void HoverPlate(QPainter& p, const QSize& size, const QColor& colour, qreal inset = 2.0)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(inset, inset, size.width() - 2 * inset, size.height() - 2 * inset), 4, 4);
}

// The arms run from centre - half to centre + half: with 6 on a 32-pixel button, from 10 to 22
// both ways.
void Plus(QPainter& p, const QPointF& centre, qreal half, const QColor& colour)
{
    p.setPen(GlyphPen(colour, 2.0));
    p.drawLine(centre - QPointF(half, 0), centre + QPointF(half, 0));
    p.drawLine(centre - QPointF(0, half), centre + QPointF(0, half));
}

void ListGlyph(QPainter& p, const QPointF& centre, const QColor& colour)
{
    p.setPen(GlyphPen(colour, 1.6));
    // Rows -1, 0 and 1 lie 4.5 apart around the centre: 11.5, 16 and 20.5 in a picture 32 high.
    for (int row = -1; row <= 1; ++row)
        p.drawLine(centre + QPointF(-6, row * 4.5), centre + QPointF(6, row * 4.5));
}

// Works in offsets from the centre, so one set of numbers serves both skins' button heights. A
// kind other than close, min or max draws the reinstate glyph.
void WindowGlyph(QPainter& p, const QSize& size, const QString& kind, const QColor& colour)
{
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    p.setPen(GlyphPen(colour, 1.4));
    // HoverPlate leaves its brush set, which would fill the rectangles below.
    p.setBrush(Qt::NoBrush);
    if (kind == "close") {
        p.drawLine(c + QPointF(-5, -5), c + QPointF(5, 5));
        p.drawLine(c + QPointF(-5, 5), c + QPointF(5, -5));
    } else if (kind == "min") {
        p.drawLine(c + QPointF(-5.5, 0.5), c + QPointF(5.5, 0.5));
    } else if (kind == "max") {
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - 5.5, 11, 11), 1.5, 1.5);
    } else { // reinstate: two overlapping windows
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - 3, 8.5, 8.5), 1.5, 1.5);
        // The back window is an open path. It starts on the front window's top edge at (-3, -3)
        // and ends on its right edge at (3, 3), so the corner hidden by the front window is never
        // drawn.
        QPainterPath back;
        back.moveTo(c + QPointF(-3, -3));
        back.lineTo(c + QPointF(-3, -5.5));
        back.lineTo(c + QPointF(5.5, -5.5));
        back.lineTo(c + QPointF(5.5, 3));
        back.lineTo(c + QPointF(3, 3));
        p.drawPath(back);
    }
}

// Only the horizontal centre follows the size. The heights are fixed for the 24-pixel icon, with
// the head from 4.7 to 12.3 and the shoulders ending at 20.
void UserGlyph(QPainter& p, const QSize& size, const QColor& colour)
{
    const qreal cx = size.width() / 2.0;
    p.setPen(GlyphPen(colour, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(cx, 8.5), 3.8, 3.8);
    QPainterPath shoulders;
    shoulders.moveTo(cx - 7, 20);
    // With both control points at 14, the curve's top comes to (20 + 3 * 14 + 3 * 14 + 20) / 8 =
    // 15.5, which keeps a gap below the head.
    shoulders.cubicTo(cx - 7, 14, cx + 7, 14, cx + 7, 20);
    p.drawPath(shoulders);
}

void GearGlyph(QPainter& p, const QSize& size, const QColor& colour)
{
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const int teeth = 8;
    QPainterPath gear;
    // The 32 points are 11.25 degrees apart. The half step back centres the first tooth on 0
    // degrees: points 0 and 1 lie at -5.6 and 5.6 on radius 9, points 2 and 3 at 16.9 and 28.1 on
    // radius 6.8.
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth: two points on the outer radius, two on the root radius.
        const qreal angle = (i - 0.5) * M_PI / (teeth * 2);
        const qreal radius = (i % 4 < 2) ? 9.0 : 6.8;
        const QPointF point = c + QPointF(radius * qCos(angle), radius * qSin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(c, 3.0, 3.0);
    // Under the odd-even rule the circle inside the outline counts as outside, which leaves a
    // transparent hole in the middle.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(gear);
}

void ChipGlyph(QPainter& p, const QSize& size, const QColor& colour)
{
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    p.setPen(GlyphPen(colour, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(c.x() - 6, c.y() - 6, 12, 12), 2, 2);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(c.x() - 2.5, c.y() - 2.5, 5, 5));
    p.setPen(GlyphPen(colour, 1.3));
    // Three pins on each side, at -3.5, 0 and 3.5 along it. They end 9 from the centre, so in a
    // 24-pixel icon they span 3 to 21.
    for (int pin = -1; pin <= 1; ++pin) {
        const qreal offset = pin * 3.5;
        p.drawLine(c + QPointF(offset, -6), c + QPointF(offset, -9));
        p.drawLine(c + QPointF(offset, 6), c + QPointF(offset, 9));
        p.drawLine(c + QPointF(-6, offset), c + QPointF(-9, offset));
        p.drawLine(c + QPointF(6, offset), c + QPointF(9, offset));
    }
}

// The horizontal positions are fixed for a 24-pixel icon and only the vertical ones follow the
// size.
void SpeakerGlyph(QPainter& p, const QSize& size, const QColor& colour, bool on)
{
    const qreal cy = size.height() / 2.0;
    QPainterPath body;
    body.moveTo(4, cy - 3);
    body.lineTo(7.5, cy - 3);
    body.lineTo(12, cy - 7);
    body.lineTo(12, cy + 7);
    body.lineTo(7.5, cy + 3);
    body.lineTo(4, cy + 3);
    body.closeSubpath();
    // Outlining the body in its own fill colour rounds its corners.
    p.setPen(GlyphPen(colour, 1.3));
    p.setBrush(colour);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(GlyphPen(colour, 1.5));
    if (on) {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: from
        // -60 degrees a sweep of 120 ends at 60, so the waves open away from the speaker.
        p.drawArc(QRectF(10, cy - 4, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(10, cy - 7.5, 10, 15), -60 * 16, 120 * 16);
    } else {
        p.drawLine(QPointF(15, cy - 3.5), QPointF(21, cy + 3.5));
        p.drawLine(QPointF(15, cy + 3.5), QPointF(21, cy - 3.5));
    }
}

// The logo: a rounded accent square holding a lens, then the product name.
void TitleDrawing(QPainter& p, const QSize& size, const Palette& palette)
{
    const qreal cy = size.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(palette.accent);
    p.drawRoundedRect(QRectF(10, cy - 10, 20, 20), 5, 5);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, cy), 5.5, 5.5);
    p.setBrush(palette.accent);
    p.drawEllipse(QPointF(20, cy), 2.6, 2.6);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the name's height the same whatever the screen's resolution, as the
    // picture's size is fixed.
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(palette.glyph);
    // The text box starts 7 pixels right of the square and has the picture's full height, so
    // centring lines the name up with the logo.
    p.drawText(QRectF(37, 0, size.width() - 37, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("Welo"));
}

// The gradient runs straight down, so all columns are alike and the narrow picture can be repeated
// sideways without a seam.
void RowBackground(QPainter& p, const QSize& size, const Palette& palette)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, palette.rowTop);
    gradient.setColorAt(1, palette.rowBottom);
    p.fillRect(QRect(QPoint(0, 0), size), gradient);
    // Painted after the gradient, over its last pixel row: row 31 of a picture 32 high.
    p.fillRect(QRect(0, size.height() - 1, size.width(), 1), palette.rowLine);
}

// The close, maximise, restore and minimise buttons: the clock sits under them, from 5 pixels above
// their bottom edge down a button's height, inside the tab row. The dark skin's row is one tab
// high (32 pixels, with the buttons 1 pixel down), so its buttons are short; the light skin's
// picture tabs make its row 70 pixels high.
constexpr QSize kDarkWindowButton(34, 18);
constexpr QSize kLightWindowButton(34, 26);

// Draws a skin's whole set into folder and returns true only if each picture was saved. Since &=
// evaluates its right side even when ok is already false, one failed picture does not stop the
// others.
bool DrawSkin(const QString& folder, const Palette& palette, QSize windowButton)
{
    // Creates missing parent folders too. If that fails, the saves below fail and ok reports it.
    QDir().mkpath(folder);
    const auto path = [&](const char* name) { return folder + QLatin1Char('/') + QLatin1String(name) + ".png"; };
    const QSize tabButton(32, 32);
    const QSize icon(24, 24);
    bool ok = true;

    // The second pass draws the hovered variants under the same names with "_pass" added, such as
    // "addtab" and "addtab_pass".
    for (bool hovered : {false, true}) {
        // Capturing by reference works because Draw runs the drawing before it returns. Inside it,
        // the plate must come before the glyph, which it would otherwise cover.
        ok &= Draw(path(hovered ? "addtab_pass" : "addtab"), tabButton, [&](QPainter& p, const QSize& s) {
            if (hovered)
                HoverPlate(p, s, palette.hover, 4);
            Plus(p, QPointF(s.width() / 2.0, s.height() / 2.0), 6, hovered ? palette.accent : palette.glyph);
        });
        ok &= Draw(path(hovered ? "tab_list_pass" : "tab_list"), QSize(28, 32), [&](QPainter& p, const QSize& s) {
            if (hovered)
                HoverPlate(p, s, palette.hover, 4);
            ListGlyph(p, QPointF(s.width() / 2.0, s.height() / 2.0), hovered ? palette.accent : palette.glyph);
        });
        for (const char* kind : {"close", "min", "max", "reinstate"}) {
            const QByteArray name = QByteArray(kind) + (hovered ? "_pass" : "");
            ok &= Draw(path(name.constData()), windowButton, [&](QPainter& p, const QSize& s) {
                // Compares the text; comparing kind with a literal directly would compare
                // pointers.
                const bool closing = QLatin1String(kind) == QLatin1String("close");
                if (hovered)
                    HoverPlate(p, s, closing ? palette.danger : palette.hover, 1);
                // The hovered close button has the danger colour behind it, so its cross turns
                // white; the other kinds keep the glyph colour.
                WindowGlyph(p, s, QLatin1String(kind), hovered && closing ? QColor(Qt::white) : palette.glyph);
            });
        }
        ok &= Draw(path(hovered ? "user_pass" : "user"), icon,
                   [&](QPainter& p, const QSize& s) { UserGlyph(p, s, hovered ? palette.accent : palette.glyph); });
        ok &= Draw(path(hovered ? "setting_pass" : "setting"), icon,
                   [&](QPainter& p, const QSize& s) { GearGlyph(p, s, hovered ? palette.accent : palette.glyph); });
    }
    ok &= Draw(path("title"), QSize(96, 32), [&](QPainter& p, const QSize& s) { TitleDrawing(p, s, palette); });
    ok &= Draw(path("blank"), QSize(8, 32), [&](QPainter& p, const QSize& s) { RowBackground(p, s, palette); });
    ok &= Draw(path("cpu"), icon, [&](QPainter& p, const QSize& s) { ChipGlyph(p, s, palette.glyph); });
    ok &= Draw(path("cpu_red"), icon, [&](QPainter& p, const QSize& s) { ChipGlyph(p, s, palette.danger); });
    ok &= Draw(path("alarm_voice_on"), icon,
               [&](QPainter& p, const QSize& s) { SpeakerGlyph(p, s, palette.glyph, true); });
    ok &= Draw(path("alarm_voice_off"), icon,
               [&](QPainter& p, const QSize& s) { SpeakerGlyph(p, s, palette.danger, false); });
    // The unhandled-alarm count is drawn onto this badge by the main window.
    ok &= Draw(path("alarm_warning"), QSize(30, 20), [&](QPainter& p, const QSize& s) {
        p.setPen(Qt::NoPen);
        p.setBrush(palette.danger);
        // A radius of 9 is half the badge's height of 18, which makes both ends half circles.
        p.drawRoundedRect(QRectF(1, 1, s.width() - 2, s.height() - 2), 9, 9);
    });
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing text needs the application object. It also takes Qt's own options, such as
    // -platform, out of argc and argv, so the check below counts only what is left.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    // Exit codes are 0 when both skins were written, 1 when a picture failed and 2 for wrong
    // arguments. A failure in the dark skin ends the run before the light one is started.
    const bool ok = DrawSkin(resources + "/ResourcesBlank/TabImages", kDark, kDarkWindowButton) &&
                    DrawSkin(resources + "/ResourcesWhite/TabImages", kLight, kLightWindowButton);
    if (!ok)
        std::fprintf(stderr, "some pictures could not be written\n");
    return ok ? 0 : 1;
}
