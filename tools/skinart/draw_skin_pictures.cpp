// Draws the widget kit's pictures for both skins into <resources>/ResourcesBlank and
// <resources>/ResourcesWhite.
#include "AlarmLinkDrawings.h"
#include "CalendarGaugeDrawings.h"
#include "ControlDrawings.h"
#include "DeviceDrawings.h"
#include "EmapDrawings.h"
#include "EventListDrawings.h"
#include "LoginDrawings.h"
#include "MenuDrawings.h"
#include "PageDrawings.h"
#include "PtzDrawings.h"
#include "SkinPainter.h"
#include "ToolBarDrawings.h"
#include "TourTaskDrawings.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QTextStream>

#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

// Writes the pictures of one skin: it holds the target folder and the colour set and turns lists
// of drawing functions into files. Except for DrawButtonPictures, the Draw functions below take a
// writer, read its colours and call Write or WriteIcon for each file, so the same code serves both
// skins.
class SkinWriter
{
public:
    // Folder and colours are copied, so the writer does not depend on the caller's objects. The
    // folder comes without a trailing slash, since Write adds one.
    SkinWriter(const QString& skinFolder, const SkinColours& colours)
        : m_folder(skinFolder)
        , m_colours(colours)
    {
    }

    // A reference into the writer. The drawing lambdas refer to it, which holds because both
    // writers live in main until the last picture is written.
    const SkinColours& Colours() const { return m_colours; }

    // One picture; a strip draws `states` drawings side by side or stacked.
    bool Write(const QString& relativePath, QSize size, const QList<Drawing>& states,
               Qt::Orientation strip = Qt::Horizontal)
    {
        // `size` is one slice, and the strip grows with the number of drawings: four of 18 x 18
        // give a picture of 72 x 18, three of 16 x 16 stacked give 16 x 48. An empty list would
        // give an image without pixels, which cannot be saved, so the call would return false.
        const int count = static_cast<int>(states.size());
        const QSize total = strip == Qt::Horizontal ? QSize(size.width() * count, size.height())
                                                    : QSize(size.width(), size.height() * count);
        Canvas canvas(total.width(), total.height());
        for (int i = 0; i < count; ++i) {
            QPainter& painter = canvas.Painter();
            // Each drawing starts from the same painter state: restore undoes the pen, brush,
            // opacity and transform it changed. That is why the drawings passed in may translate
            // and scale without cleaning up. Without the pair, one slice's shift would add to the
            // next one's.
            painter.save();
            // Moves the origin to the slice's top left corner; slice 2 of a horizontal 16-pixel
            // strip starts at x 32. Nothing is clipped, so a drawing that leaves its box paints
            // into the neighbouring slice.
            painter.translate(strip == Qt::Horizontal ? QPointF(size.width() * i, 0) : QPointF(0, size.height() * i));
            states.at(i)(painter);
            painter.restore();
        }
        // The relative path may name subfolders, which Canvas::Save creates, and its suffix
        // selects the file format.
        const bool written = canvas.Save(m_folder + QLatin1Char('/') + relativePath);
        if (!written)
            QTextStream(stderr) << "cannot write " << relativePath << '\n';
        // A failure is both printed and returned. The callers collect it and carry on, so one run
        // lists every picture that could not be written through this class.
        return written;
    }

    // One 16 x 16 drawing. The braces make a list of one, so it takes the same way as a strip.
    bool WriteIcon(const QString& relativePath, const Drawing& drawing)
    {
        return Write(relativePath, QSize(16, 16), {drawing});
    }

private:
    QString m_folder;
    SkinColours m_colours;
};

// The colour comes by value, so the skin's own entry is not altered. setAlphaF replaces the alpha
// instead of multiplying it: 0.4 gives 40 % whatever the colour had before.
QColor Faded(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Results are joined with &=, which does not short-circuit the way && does: after a failed file
// the later ones are still drawn, and a single false makes the result false. The functions below
// follow the same pattern. Their lambdas may capture by reference where Write runs them before the
// captured variables go out of scope.
bool DrawTreeIcons(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/Group.png"), [&](QPainter& p) { Folder(p, c, false); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/DVROnline.png"), [&](QPainter& p) { Recorder(p, c, true); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/DVROffline.png"), [&](QPainter& p) { Recorder(p, c, false); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/CameraOnline.png"), [&](QPainter& p) { ChannelCamera(p, c, c.stroke); });
    // A state is a body colour plus a badge: live is the accent body with a dot in the danger
    // colour, playback the line colour with a play badge in the success colour. The body has to
    // come first, or it would cover part of the badge.
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/CameraMonitor.png"), [&](QPainter& p) {
        ChannelCamera(p, c, c.accent);
        LiveBadge(p, c.danger);
    });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/CameraPlayback.png"), [&](QPainter& p) {
        ChannelCamera(p, c, c.stroke);
        PlayBadge(p, c.success);
    });
    // An online IP camera carries a dot, which the online channel icon above does not. Offline
    // leaves the dot out and mutes the body.
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/IPCOnline.png"), [&](QPainter& p) {
        IpCamera(p, c, c.stroke);
        StatusDot(p, c.success);
    });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/IPCOffline.png"), [&](QPainter& p) { IpCamera(p, c, c.muted); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/IPCMonitor.png"), [&](QPainter& p) {
        IpCamera(p, c, c.accent);
        LiveBadge(p, c.danger);
    });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/IPCPlayback.png"), [&](QPainter& p) {
        IpCamera(p, c, c.stroke);
        PlayBadge(p, c.success);
    });
    // A saved view in the views tree: the window grid it restores.
    ok &= w.WriteIcon(QStringLiteral("Common/view.png"),
                      [&](QPainter& p) { ToolBarDrawing::Draw(p, ToolBarDrawing::Glyph::Split4, c.stroke); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/AlarmIn.png"), [&](QPainter& p) { AlarmInput(p, c); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/AlarmOut.png"), [&](QPainter& p) { AlarmOutput(p, c); });
    return ok;
}

// The users page: its tree's role and user icons (three slices: the dark skin takes the first,
// the light skin the third) and its add-role, add-user and delete tool buttons, rest and hovered.
bool DrawUsersPagePictures(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    // Named because each is used several times: three times in its tree strip and again under the
    // plus of the tool buttons.
    const Drawing role = [&](QPainter& p) { Role(p, c); };
    const Drawing user = [&](QPainter& p) { User(p, c); };
    bool ok = true;
    // The slices are identical, so the first and the third show the same picture; each strip is 48
    // x 16.
    ok &= w.Write(QStringLiteral("User/TreeRole.png"), QSize(16, 16), {role, role, role});
    ok &= w.Write(QStringLiteral("User/TreeUser.png"), QSize(16, 16), {user, user, user});
    for (bool lit : {false, true}) {
        const QString suffix = lit ? QStringLiteral("_hover") : QString();
        const QColor badge = lit ? c.accent : c.stroke;
        // Builds a drawing out of another one. The inner lambda copies `person`, because the
        // parameter is gone once withPlus returns, but refers to `badge`, which lives to the end
        // of the loop pass and so until Write is done.
        const auto withPlus = [&](const Drawing& person) {
            return [&, person](QPainter& p) {
                // The shifts add up: the person starts at (0, 1) and the plus at (9, 9). Scaled by
                // 0.55, the plus's 16-unit box is 8.8 pixels wide and ends at 17.8, just inside
                // the 18-pixel picture.
                p.translate(0, 1);
                person(p);
                p.translate(9, 8);
                p.scale(0.55, 0.55);
                TourTaskDrawing::Plus(p, badge);
            };
        };
        ok &= w.Write(QStringLiteral("User/AddRole%1.png").arg(suffix), QSize(18, 18), {withPlus(role)});
        ok &= w.Write(QStringLiteral("User/AddUser%1.png").arg(suffix), QSize(18, 18), {withPlus(user)});
        ok &= w.Write(QStringLiteral("User/Delete%1.png").arg(suffix), QSize(18, 18), {[&](QPainter& p) {
                          // Centres the 16 x 16 bin in the 18 x 18 picture. When hovered it turns
                          // to the danger colour, where the add buttons turn their plus to the
                          // accent.
                          p.translate(1, 1);
                          TourTaskDrawing::Bin(p, lit ? c.danger : c.stroke);
                      }});
    }
    return ok;
}

// States are stored in two ways here: Search.png and TextTip.png hold several slices in one file,
// while the close button has a file per state. The number and order of the slices in a strip are
// part of what its style sheet relies on.
bool DrawDialogPictures(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // Normal, hover, pressed, disabled: the search button's style sheet picks one 18-pixel state.
    ok &= w.Write(QStringLiteral("User/Search.png"), QSize(18, 18),
                  {[&](QPainter& p) { Magnifier(p, c.muted); }, [&](QPainter& p) { Magnifier(p, c.accent); },
                   [&](QPainter& p) { Magnifier(p, c.accentDark); },
                   [&](QPainter& p) { Magnifier(p, Faded(c.muted, 0.4)); }});
    ok &= w.Write(QStringLiteral("Dialog/close.png"), QSize(18, 18), {[&](QPainter& p) { Cross(p, c.stroke); }});
    ok &= w.Write(QStringLiteral("Dialog/close_hover.png"), QSize(18, 18), {[&](QPainter& p) { Cross(p, Qt::white); }});
    ok &= w.Write(QStringLiteral("Dialog/file.png"), QSize(23, 23), {[&](QPainter& p) {
                      // Scaling by 1.25 turns the 16-unit folder box into 20 pixels, and the shift
                      // of 1.5 centres it in 23. The shift comes before the scale, so it counts in
                      // picture pixels; after it, it would grow to 1.875.
                      p.translate(1.5, 1.5);
                      p.scale(20.0 / 16.0, 20.0 / 16.0);
                      Folder(p, c, true);
                  }});
    ok &= w.Write(QStringLiteral("Common/Warning_tip.png"), QSize(34, 30), {[&](QPainter& p) { WarningBadge(p, c); }});
    // Normal, hover, pressed stacked from the top; the hint shows the first.
    ok &= w.Write(QStringLiteral("TabImages/TextTip.png"), QSize(16, 16),
                  {[&](QPainter& p) { InfoBadge(p, c.accent); },
                   [&](QPainter& p) { InfoBadge(p, c.accent.lighter(115)); },
                   [&](QPainter& p) { InfoBadge(p, c.accentDark); }},
                  Qt::Vertical);
    ok &= w.Write(QStringLiteral("Common/branch_closed.png"), QSize(10, 10),
                  {[&](QPainter& p) { Chevron(p, c.muted, false); }});
    ok &= w.Write(QStringLiteral("Common/branch_open.png"), QSize(10, 10),
                  {[&](QPainter& p) { Chevron(p, c.stroke, true); }});
    // The same picture as branch_open.png under a second name, since an open chevron points down.
    ok &= w.Write(QStringLiteral("Common/arrow_down.png"), QSize(10, 10),
                  {[&](QPainter& p) { Chevron(p, c.stroke, true); }});
    ok &= w.Write(QStringLiteral("Common/arrow_up.png"), QSize(10, 10), {[&](QPainter& p) { ChevronUp(p, c.stroke); }});
    return ok;
}

// Draws the pictures whose shapes come from ControlDrawing. Where files differ only in a few
// values, a local table pairs each file name with them and a loop writes the rows, so a further
// picture of the same kind needs only another row.
bool DrawControlPictures(SkinWriter& w)
{
    using namespace ControlDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.Write(QStringLiteral("Playback/color_green.png"), QSize(4, 32),
                  {[&](QPainter& p) { PeriodFill(p, c.success); }});
    // The record plan's bands: Regular, MD, Alarm.
    const struct
    {
        const char* name;
        QColor colour;
    } bands[] = {{"RecordPlan/color_green.png", c.success},
                 {"RecordPlan/color_yellow.png", c.warning},
                 {"RecordPlan/color_red.png", c.danger}};
    for (const auto& band : bands)
        ok &= w.Write(QLatin1String(band.name), QSize(4, 32), {[&](QPainter& p) { PeriodFill(p, band.colour); }});
    ok &= w.Write(QStringLiteral("RecordPlan/draw.png"), QSize(24, 24), {[](QPainter& p) { PencilCursor(p); }});
    // The .ico suffix alone makes this an icon file; the drawing itself goes through the same
    // canvas as the PNG files.
    ok &= w.Write(QStringLiteral("RecordPlan/erase.ico"), QSize(24, 24), {[](QPainter& p) { EraserCursor(p); }});
    // Normal, hover, pressed: the week form's day buttons.
    ok &= w.Write(QStringLiteral("RecordPlan/set.png"), QSize(18, 18),
                  {[&](QPainter& p) { Clock(p, c.muted); }, [&](QPainter& p) { Clock(p, c.accent); },
                   [&](QPainter& p) { Clock(p, c.accentDark); }});
    // Hover, normal (not shown), pressed, disabled: the edit delegate's sheet picks them.
    ok &= w.Write(QStringLiteral("User/Edit.png"), QSize(18, 18),
                  {[&](QPainter& p) { EditBadge(p, c, c.accent); }, [&](QPainter& p) { EditBadge(p, c, c.stroke); },
                   [&](QPainter& p) { EditBadge(p, c, c.accentDark); },
                   [&](QPainter& p) { EditBadge(p, c, Faded(c.muted, 0.5)); }});
    const struct
    {
        const char* name;
        // The sign gives the direction and the amount tells the ends from single steps: -2 is
        // first, -1 previous, 1 next and 2 last. The loop hands the number to PagerArrow, so one
        // function serves the four files.
        int direction;
    } arrows[] = {{"Common/page_first.png", -2},
                  {"Common/page_previous.png", -1},
                  {"Common/page_next.png", 1},
                  {"Common/page_last.png", 2}};
    for (const auto& arrow : arrows) {
        // Normal, hover, disabled.
        ok &= w.Write(QLatin1String(arrow.name), QSize(12, 12),
                      {[&](QPainter& p) { PagerArrow(p, c.stroke, arrow.direction); },
                       [&](QPainter& p) { PagerArrow(p, c.accent, arrow.direction); },
                       [&](QPainter& p) { PagerArrow(p, Faded(c.muted, 0.5), arrow.direction); }});
    }
    const struct
    {
        const char* name;
        // The numbers are those of Qt::CheckState: 0 unchecked, 1 partly checked, 2 checked. The
        // rows are not in numeric order, so the name and the number have to be read together.
        int state;
        bool enabled;
    } boxes[] = {{"Dialog/Unchecked.png", 0, true},
                 {"Dialog/Checked.png", 2, true},
                 {"Dialog/PartChecked.png", 1, true},
                 {"Dialog/UncheckedDisabled.png", 0, false},
                 {"Dialog/CheckedDisabled.png", 2, false}};
    for (const auto& box : boxes)
        ok &= w.Write(QLatin1String(box.name), QSize(16, 16),
                      {[&](QPainter& p) { CheckIndicator(p, c, box.state, box.enabled); }});
    const struct
    {
        const char* name;
        bool checked;
        bool enabled;
    } radios[] = {{"Dialog/RadioUnchecked.png", false, true},
                  {"Dialog/RadioChecked.png", true, true},
                  {"Dialog/RadioUncheckedDisabled.png", false, false},
                  {"Dialog/RadioCheckedDisabled.png", true, false}};
    for (const auto& radio : radios)
        ok &= w.Write(QLatin1String(radio.name), QSize(16, 16),
                      {[&](QPainter& p) { RadioIndicator(p, c, radio.checked, radio.enabled); }});
    // Each look of the pad is a file of its own, not a slice in a strip. The names differ only in
    // their length, so the pairing with the look is easy to mix up when the table is edited.
    const struct
    {
        const char* name;
        Look look;
    } pads[] = {{"LiveView/1234567.png", Look::Rest},
                {"LiveView/12345678.png", Look::Hover},
                {"LiveView/123456789.png", Look::Pressed}};
    for (const auto& pad : pads)
        ok &= w.Write(QLatin1String(pad.name), QSize(127, 127), {[&](QPainter& p) { DirectionPad(p, c, pad.look); }});
    return ok;
}

bool DrawGridPictures(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.Write(QStringLiteral("LiveView/EditSplit.png"), QSize(21, 17),
                  {[&](QPainter& p) { LayoutPencil(p, c.stroke, c.accent); }});
    ok &= w.Write(QStringLiteral("LiveView/EditSplit_hover.png"), QSize(21, 17),
                  {[&](QPainter& p) { LayoutPencil(p, c.accent, c.accent.lighter(120)); }});
    // The live page's and the playback panel's section buttons: a band with a line under it;
    // the open section's band carries the accent.
    const struct
    {
        const char* name;
        bool open;
        bool lit;
    } sections[] = {{"checkitem.png", true, false},
                    {"checkitem_hover.png", true, true},
                    {"uncheckitem.png", false, false},
                    {"uncheckitem_hover.png", false, true}};
    // Two folders times four sections give eight files. The pictures do not depend on the folder,
    // so both pages get the same four.
    for (const char* folder : {"LiveView/", "Playback/"})
    for (const auto& section : sections) {
        ok &= w.Write(QLatin1String(folder) + QLatin1String(section.name), QSize(210, 40), {[&](QPainter& p) {
                          QLinearGradient band(0, 0, 0, 40);
                          // Open bands are built on accentDark, closed ones on the base colour,
                          // and lighting brightens the top. Closed and lit, the top is
                          // base.lighter(125) and then lighter(115) again, fading to plain base;
                          // open and unlit, the band runs from accentDark to
                          // accentDark.darker(115).
                          const QColor top = section.open ? c.accentDark : c.base.lighter(section.lit ? 125 : 112);
                          band.setColorAt(0, section.lit ? top.lighter(115) : top);
                          band.setColorAt(1, section.open ? c.accentDark.darker(115) : c.base);
                          p.setPen(Qt::NoPen);
                          p.setBrush(band);
                          p.drawRect(QRectF(0, 0, 210, 40));
                          p.setPen(QPen(section.open ? c.accent : c.stroke, 1));
                          // A one-pixel line centred on y 39.5 covers exactly the last pixel row.
                          // At 39 or 40 antialiasing would spread it over two rows or push half of
                          // it out of the picture.
                          p.drawLine(QPointF(0, 39.5), QPointF(210, 39.5));
                      }});
    }
    const struct
    {
        const char* name;
        // Degrees clockwise from up in steps of 45: ptzright is 90, ptzdown 180 and ptzleftup 315.
        qreal degrees;
    } arrows[] = {{"ptzup", 0},     {"ptzrightup", 45},   {"ptzright", 90}, {"ptzrightdown", 135},
                  {"ptzdown", 180}, {"ptzleftdown", 225}, {"ptzleft", 270}, {"ptzleftup", 315}};
    for (const auto& arrow : arrows) {
        ok &= w.Write(QStringLiteral("VideoWidget/%1.png").arg(QLatin1String(arrow.name)), QSize(24, 24),
                      {[&](QPainter& p) { ControlDrawing::PtzArrowCursor(p, arrow.degrees); }});
    }
    ok &= w.Write(QStringLiteral("VideoWidget/ptzcenter.png"), QSize(24, 24),
                  {[&](QPainter& p) { ControlDrawing::PtzCentreCursor(p); }});
    ok &= w.Write(QStringLiteral("VideoWidget/window_Drag.png"), QSize(24, 24),
                  {[&](QPainter& p) { ControlDrawing::MoveCursor(p); }});
    // An idle video window's background, stretched over the window's own colour: a soft light in
    // the middle, so an empty window reads as a screen rather than a hole.
    const QSize idle(320, 240);
    ok &= w.Write(QStringLiteral("LiveView/wndBackGround.png"), idle, {[&](QPainter& p) {
                      // The radius is 320 x 0.6 = 192 around (160, 120), and a corner is 200 away.
                      // Beyond the radius the gradient keeps its last stop, so the corners are
                      // fully transparent and no edge of the light shows.
                      QRadialGradient light(QPointF(idle.width() / 2.0, idle.height() / 2.0), idle.width() * 0.6);
                      light.setColorAt(0, Faded(QColor("#ffffff"), 0.10));
                      light.setColorAt(1, Faded(QColor("#ffffff"), 0.0));
                      p.setPen(Qt::NoPen);
                      p.setBrush(light);
                      p.drawRect(QRectF(QPointF(0, 0), idle));
                  }});
    // The grid looks for its time-line thumb in a folder of this exact name.
    ok &= w.Write(QStringLiteral("playback/PlaybackThumb.png"), QSize(13, 15),
                  {[&](QPainter& p) { ControlDrawing::TimeLineThumb(p, c.accent, c.accentDark); }});
    return ok;
}

// The picture buttons' folder is shared by both skins: keys on a dark tool bar.
bool DrawButtonPictures(const QString& folder)
{
    using SkinDrawing::ViewSwitch;
    // The look of one key state: its name, which goes into the file name, and the colours that
    // ViewSwitch uses for the key and for the sign on it.
    struct ButtonState
    {
        const char* name;
        QColor body;
        QColor mark;
    };
    // These colours are fixed instead of coming from SkinColours, because one set of files serves
    // both skins.
    const ButtonState states[] = {{"normal", QColor("#2d333c"), QColor("#cfd6e0")},
                                  {"hover", QColor("#36404c"), QColor("#ffffff")},
                                  {"click", QColor("#2f7dd1"), QColor("#ffffff")},
                                  {"disable", QColor("#262a31"), QColor("#5d6573")}};
    bool ok = true;
    for (bool timeline : {false, true}) {
        for (const ButtonState& state : states) {
            // Uses a Canvas directly, because a SkinWriter is tied to one skin's folder and
            // colours. Each file needs a new canvas, since Save ends its painter. A failed write
            // prints nothing here and shows only in the return value.
            Canvas canvas(24, 24);
            ViewSwitch(canvas.Painter(), state.body, state.mark, timeline);
            // Two kinds times four states give eight files: Switch_normal.png holds the progress
            // bar at rest and Switch_check_normal.png the time line. arg with two strings fills
            // both places in one pass.
            const QString name = QStringLiteral("Switch_%1%2.png")
                                     .arg(timeline ? QStringLiteral("check_") : QString(), QLatin1String(state.name));
            ok &= canvas.Save(folder + QLatin1Char('/') + name);
        }
    }
    return ok;
}

// The glyphs of the live and playback tool bars and of the title bar; a checked look is the accent colour or, for
// play and sound, the glyph of the other state.
bool DrawToolBarPictures(SkinWriter& w)
{
    using ToolBarDrawing::Glyph;
    const SkinColours& c = w.Colours();
    // One row per file. A glyph comes back in several colours: the line colour at rest, the accent
    // for most `_check` names, danger for record_check and muted for `disabled_`. The colours are
    // read from the skin passed in, so the table is built anew on each call.
    const struct
    {
        const char* name;
        Glyph glyph;
        QColor colour;
    } pictures[] = {
        {"split1", Glyph::Split1, c.stroke},
        {"split4", Glyph::Split4, c.stroke},
        {"split6", Glyph::Split6, c.stroke},
        {"split8", Glyph::Split8, c.stroke},
        {"split9", Glyph::Split9, c.stroke},
        {"split16", Glyph::Split16, c.stroke},
        {"split1_check", Glyph::Split1, c.accent},
        {"split4_check", Glyph::Split4, c.accent},
        {"split6_check", Glyph::Split6, c.accent},
        {"split8_check", Glyph::Split8, c.accent},
        {"split9_check", Glyph::Split9, c.accent},
        {"split16_check", Glyph::Split16, c.accent},
        {"more", Glyph::MoreSplits, c.stroke},
        {"previous", Glyph::PreviousPage, c.stroke},
        {"next", Glyph::NextPage, c.stroke},
        {"fullscreen", Glyph::FullScreen, c.stroke},
        {"saveview", Glyph::SaveView, c.stroke},
        {"download", Glyph::Download, c.stroke},
        {"open", Glyph::OpenFile, c.stroke},
        {"snapshot", Glyph::Snapshot, c.stroke},
        {"record", Glyph::Record, c.stroke},
        {"record_check", Glyph::Record, c.danger},
        {"clip", Glyph::Clip, c.stroke},
        {"slow", Glyph::Slow, c.stroke},
        {"play", Glyph::Play, c.stroke},
        {"pause", Glyph::Pause, c.accent},
        {"stop", Glyph::Stop, c.stroke},
        {"fast", Glyph::Fast, c.stroke},
        {"mute", Glyph::Mute, c.stroke},
        {"sound", Glyph::Sound, c.accent},
        {"disabled_slow", Glyph::Slow, c.muted},
        {"disabled_play", Glyph::Play, c.muted},
        {"disabled_stop", Glyph::Stop, c.muted},
        {"disabled_fast", Glyph::Fast, c.muted},
        {"disabled_record", Glyph::Record, c.muted},
        {"disabled_clip", Glyph::Clip, c.muted},
        {"disabled_snapshot", Glyph::Snapshot, c.muted},
        {"disabled_mute", Glyph::Mute, c.muted},
        {"close", Glyph::Close, c.stroke},
        {"map", Glyph::Map, c.stroke},
        {"map_check", Glyph::Map, c.accent},
        {"tour", Glyph::Tour, c.stroke},
        {"tour_check", Glyph::Tour, c.accent},
    };
    // The title bar lies over the video: light glyphs in both skins.
    const QColor light("#e6e9ee");
    // Fixed for the same reason as `light`: it has to stand out against the video, not against the
    // skin.
    const QColor lit("#4c9cf0");
    // Some names, such as record, mute and close, also occur in the tool bar's table with other
    // colours. The two loops below write to different folders, ToolBar and TitleBar, so the files
    // do not overwrite each other.
    const struct
    {
        const char* name;
        Glyph glyph;
        QColor colour;
    } titlePictures[] = {
        {"restore", Glyph::Restore, light},
        {"record", Glyph::Record, light},
        {"record_check", Glyph::Record, QColor("#e5484d")},
        {"snapshot", Glyph::Snapshot, light},
        {"mute", Glyph::Mute, light},
        {"sound", Glyph::Sound, lit},
        {"instant", Glyph::InstantPlayback, light},
        {"instant_check", Glyph::InstantPlayback, lit},
        {"zoom", Glyph::Zoom, light},
        {"zoom_check", Glyph::Zoom, lit},
        {"close", Glyph::Close, light},
    };
    bool ok = true;
    for (const auto& picture : pictures) {
        // The name becomes part of the path, so the row split1 ends up as
        // LiveView/ToolBar/split1.png. Names therefore have to be unique within a table, or a
        // later row would replace an earlier file.
        ok &= w.WriteIcon(QStringLiteral("LiveView/ToolBar/%1.png").arg(QLatin1String(picture.name)),
                          [&](QPainter& p) { ToolBarDrawing::Draw(p, picture.glyph, picture.colour); });
    }
    for (const auto& picture : titlePictures) {
        ok &= w.WriteIcon(QStringLiteral("LiveView/TitleBar/%1.png").arg(QLatin1String(picture.name)),
                          [&](QPainter& p) { ToolBarDrawing::Draw(p, picture.glyph, picture.colour); });
    }
    return ok;
}

// The PTZ panel's buttons: each at rest, disabled (no PTZ right or no live channel) and, for the
// toggles, checked; a running function's toggle shows a stop.
bool DrawPtzPanelPictures(SkinWriter& w)
{
    using PtzDrawing::Glyph;
    const SkinColours& c = w.Colours();
    // The table holds no colours because they follow from the state: the line colour at rest,
    // muted when disabled and the accent when checked.
    const struct
    {
        const char* name;
        Glyph glyph;
        // The checked picture's glyph, or the rest glyph again.
        Glyph checked;
        // Decides whether a `_check` file is written. Where it is false the `checked` glyph is
        // never read; it only fills its position in the row.
        bool checkable;
    } pictures[] = {
        {"mouse", Glyph::Mouse, Glyph::Mouse, true},
        {"zoomin", Glyph::ZoomIn, Glyph::ZoomIn, false},
        {"zoomout", Glyph::ZoomOut, Glyph::ZoomOut, false},
        {"focusnear", Glyph::FocusNear, Glyph::FocusNear, false},
        {"focusfar", Glyph::FocusFar, Glyph::FocusFar, false},
        {"irisopen", Glyph::IrisOpen, Glyph::IrisOpen, false},
        {"irisclose", Glyph::IrisClose, Glyph::IrisClose, false},
        {"more", Glyph::MoreOpen, Glyph::MoreClose, true},
        {"locate", Glyph::Locate, Glyph::Locate, false},
        {"setpreset", Glyph::SetPreset, Glyph::SetPreset, false},
        {"back", Glyph::Back, Glyph::Back, false},
        {"save", Glyph::Save, Glyph::Save, false},
        {"delete", Glyph::Delete, Glyph::Delete, false},
        {"tourstart", Glyph::Start, Glyph::Stop, true},
        {"touredit", Glyph::EditTour, Glyph::EditTour, false},
        {"pan", Glyph::Pan, Glyph::Stop, true},
        {"scanleft", Glyph::ScanLeft, Glyph::ScanLeft, true},
        {"scanright", Glyph::ScanRight, Glyph::ScanRight, true},
        {"scanstart", Glyph::Start, Glyph::Stop, true},
        {"patternset", Glyph::RecordPattern, Glyph::Stop, true},
        {"patternstart", Glyph::Start, Glyph::Stop, true},
        {"aux", Glyph::AuxOutput, Glyph::AuxOutput, true},
        {"autofocus", Glyph::AutoFocus, Glyph::AutoFocus, false},
    };
    bool ok = true;
    for (const auto& picture : pictures) {
        // The row "more" gives three files: more.png with MoreOpen in the line colour,
        // more_disabled.png with the same glyph muted, and more_check.png with MoreClose in the
        // accent. A row such as zoomin, which is not checkable, gives the first two.
        const QString base = QStringLiteral("LiveView/Ptz/%1").arg(QLatin1String(picture.name));
        ok &= w.WriteIcon(base + QStringLiteral(".png"),
                          [&](QPainter& p) { PtzDrawing::Draw(p, picture.glyph, c.stroke); });
        ok &= w.WriteIcon(base + QStringLiteral("_disabled.png"),
                          [&](QPainter& p) { PtzDrawing::Draw(p, picture.glyph, c.muted); });
        if (picture.checkable) {
            ok &= w.WriteIcon(base + QStringLiteral("_check.png"),
                              [&](QPainter& p) { PtzDrawing::Draw(p, picture.checked, c.accent); });
        }
    }
    return ok;
}

// The download list's row buttons, its error mark and the strips of its tool buttons (rest in the
// dark skin, hovered, pressed, rest in the light skin).
bool DrawDownloadListPictures(SkinWriter& w)
{
    using ToolBarDrawing::Glyph;
    const SkinColours& c = w.Colours();
    // Glyphs shared with the tool bar, under names of their own. ListPlay and ListResume have the
    // same shape, so only the accent tells them apart.
    const struct
    {
        const char* name;
        Glyph glyph;
        QColor colour;
    } rowPictures[] = {
        {"ListPlay", Glyph::Play, c.stroke},     {"ListResume", Glyph::Play, c.accent},
        {"ListPause", Glyph::Pause, c.stroke},   {"ListOpen", Glyph::OpenFile, c.stroke},
        {"ListRowDelete", Glyph::Close, c.stroke}, {"ListDownload", Glyph::Download, c.stroke},
    };
    bool ok = true;
    for (const auto& picture : rowPictures) {
        ok &= w.WriteIcon(QStringLiteral("Playback/%1.png").arg(QLatin1String(picture.name)),
                          [&](QPainter& p) { ToolBarDrawing::Draw(p, picture.glyph, picture.colour); });
    }
    ok &= w.WriteIcon(QStringLiteral("Playback/MentionIconError.png"), [&](QPainter& p) {
        // An exclamation mark on a disc of 14 pixels: the bar runs from y 4 to 9.5 and the dot
        // from 10.5 to 12.5, both 2 wide around x 8. The pen stays off, since an outline would
        // thicken the parts and close the one-pixel gap.
        p.setPen(Qt::NoPen);
        p.setBrush(c.danger);
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(QColor("#ffffff"));
        p.drawRect(QRectF(7, 4, 2, 5.5));
        p.drawRect(QRectF(7, 10.5, 2, 2));
    });
    const struct
    {
        const char* name;
        Glyph glyph;
    } strips[] = {
        {"ToolbarDownloadPause", Glyph::Pause}, {"ToolbarDownLoad", Glyph::Download}, {"ListDelete", Glyph::Close}};
    for (const auto& strip : strips) {
        // Declared inside the loop so that each file starts with an empty list; otherwise the
        // second strip would also hold the first one's slices.
        QList<Drawing> parts;
        // The order of the colours is the order of the slices. The lambdas run later, inside
        // Write, when this loop's colour no longer exists, so glyph and colour are captured by
        // value. Four parts give a strip of 64 x 16.
        for (const QColor& colour : {QColor("#e6e9ee"), c.accent, c.accentDark, c.stroke})
            parts << [glyph = strip.glyph, colour](QPainter& p) { ToolBarDrawing::Draw(p, glyph, colour); };
        ok &= w.Write(QStringLiteral("Playback/%1.png").arg(QLatin1String(strip.name)), QSize(16, 16), parts);
    }
    return ok;
}

bool DrawCalendarAndGaugePictures(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.Write(QStringLiteral("Playback/al.png"), QSize(20, 20),
                  {[&](QPainter& p) { SideChevron(p, c.stroke, true); }});
    ok &= w.Write(QStringLiteral("Playback/ar.png"), QSize(20, 20),
                  {[&](QPainter& p) { SideChevron(p, c.stroke, false); }});
    ok &= w.WriteIcon(QStringLiteral("Playback/calendar.png"), [&](QPainter& p) { CalendarSheet(p, c); });
    // Goes to Write as the picture size and to GaugePanel as the panel size, so the two cannot
    // drift apart.
    const QSize gauge(150, 88);
    ok &= w.Write(QStringLiteral("TabImages/menu_background.png"), gauge,
                  {[&](QPainter& p) { GaugePanel(p, c, gauge); }});
    return ok;
}

// The map labels sit on a dark translucent box in both skins: their icons are light.
bool DrawEmapPictures(SkinWriter& w)
{
    using namespace EmapDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // ChannelCamera paints with the body colour it is given and ignores the colour set, so the
    // fixed light grey holds in both skins. The alarm bell on the next line does take the skin's
    // warning colour.
    ok &= w.WriteIcon(QStringLiteral("Emap/map_camera.png"),
                      [&](QPainter& p) { SkinDrawing::ChannelCamera(p, c, QColor("#e6e9ee")); });
    ok &= w.WriteIcon(QStringLiteral("Emap/map_Alarm.png"), [&](QPainter& p) { SkinDrawing::AlarmInput(p, c); });
    ok &= w.WriteIcon(QStringLiteral("Emap/map_scene.png"), [&](QPainter& p) { FloorPlan(p, c); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/Emap.png"), [&](QPainter& p) { FloorPlan(p, c, true); });
    ok &= w.WriteIcon(QStringLiteral("TreeIcon/close_white.png"), [](QPainter& p) { WhiteCross(p); });
    // The panel's keys, each with a lit picture for the hover.
    const struct
    {
        const char* name;
        qreal degrees;
    } arrows[] = {{"up", 0}, {"right", 90}, {"down", 180}, {"left", 270}};
    // Four directions, each at rest and lit, give eight files, such as up.png in the line colour
    // and up_hover.png in the accent. The degrees run clockwise from up, as in the table of the
    // PTZ cursors.
    for (const auto& arrow : arrows) {
        for (bool lit : {false, true}) {
            ok &= w.WriteIcon(
                QStringLiteral("Emap/%1%2.png").arg(QLatin1String(arrow.name), QLatin1String(lit ? "_hover" : "")),
                [&](QPainter& p) { PanelArrow(p, lit ? c.accent : c.stroke, arrow.degrees); });
        }
    }
    // Two flags give four files: larger.png, larger_hover.png, smaller.png and smaller_hover.png.
    // The same flag selects the name and the drawing, so they stay in step.
    for (bool larger : {true, false}) {
        for (bool lit : {false, true}) {
            ok &=
                w.WriteIcon(QStringLiteral("Emap/%1%2.png")
                                .arg(QLatin1String(larger ? "larger" : "smaller"), QLatin1String(lit ? "_hover" : "")),
                            [&](QPainter& p) { ZoomKey(p, lit ? c.accent : c.stroke, larger); });
        }
    }
    // The flag is false for the show key and true for the hide key. Both pictures are 15 x 15, so
    // they go through Write and not through WriteIcon, which is fixed at 16 x 16.
    ok &= w.Write(QStringLiteral("Emap/thumbnail_show.png"), QSize(15, 15),
                  {[&](QPainter& p) { ThumbnailKey(p, c, false); }});
    ok &= w.Write(QStringLiteral("Emap/thumbnail_hide.png"), QSize(15, 15),
                  {[&](QPainter& p) { ThumbnailKey(p, c, true); }});
    return ok;
}

// The page kinds: the white skin's picture tabs (the caption goes in the band below y 44) and
// the start page's tiles, which are named without an extension.
bool DrawPagePictures(SkinWriter& w)
{
    using PageDrawing::Page;
    const SkinColours& c = w.Colours();
    // `tab` names the file under TabImages and `tile` the one under Newtab. The names of one page
    // may have nothing in common, as with AlarmInfo_normal and Event, so each row keeps them
    // beside the page they belong to.
    const struct
    {
        Page page;
        const char* tab;
        const char* tile;
    } pages[] = {
        {Page::Home, "Home", nullptr},
        {Page::LiveView, "Monitor_normal", "LiveView"},
        {Page::Event, "AlarmInfo_normal", "Event"},
        {Page::Playback, "playback_normal", "Playback"},
        {Page::Map, "Map_normal", "Map"},
        {Page::Log, "VersionInfo_normal", "Log"},
        {Page::DeviceConfig, "DeviceConfig_normal", "DeviceCFG"},
        {Page::Users, "UserManager_normal", "User2"},
        {Page::Devices, "DeviceManager_normal", "Devices"},
        {Page::TourTask, "TourConfig_normal", "TourTask"},
        {Page::EventConfig, "AlarmConfig_normal", "EventConfig"},
        {Page::RecordPlan, "RecordPlan_normal", "RecordPlan"},
    };
    bool ok = true;
    for (const auto& page : pages) {
        ok &= w.Write(QStringLiteral("TabImages/%1.png").arg(QLatin1String(page.tab)), QSize(100, 64),
                      {[&](QPainter& p) {
                          // The page drawing is taken as 48 units square. At a scale of 0.75 it is
                          // 36 pixels, which puts it from x 32 to 68, the middle of the 100-pixel
                          // tab, and from y 3 to 39, clear of the caption band.
                          p.translate(32, 3);
                          p.scale(36.0 / 48.0, 36.0 / 48.0);
                          PageDrawing::Draw(p, page.page, c);
                      }});
        // A null tile means that the page has only a tab picture, as in the Home row. The row has
        // to be left here, before the null pointer would be made into a file name.
        if (!page.tile)
            continue;
        ok &= w.Write(QStringLiteral("Newtab/%1.png").arg(QLatin1String(page.tile)), QSize(96, 96),
                      {[&](QPainter& p) {
                          // Doubling the 48 units fills the 96-pixel tile, so no shift is needed.
                          p.scale(2.0, 2.0);
                          PageDrawing::Draw(p, page.page, c);
                      }});
    }
    return ok;
}

// The tour and task page: the layout pictures of the task tiles, the add-task tile, the list's
// icon-button strips (dark rest, hovered, pressed, light rest) and the small buttons of the tiles
// and of the task editor's table.
bool DrawTourTaskPictures(SkinWriter& w, bool dark)
{
    using namespace TourTaskDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // The window count is both the file name and Layout's argument: 16.png shows 16 windows. 6 and
    // 8 take Layout's branch with one large cell; the others are squares with 1 to 8 cells a side.
    for (int windows : {1, 4, 6, 8, 9, 16, 25, 36, 64}) {
        ok &= w.Write(QStringLiteral("TourTask/%1.png").arg(windows), kLayoutSize,
                      {[&](QPainter& p) { Layout(p, c, windows); }});
    }
    ok &= w.Write(QStringLiteral("TourTask/AddTask.png"), QSize(190, 122), {[&](QPainter& p) { AddTile(p, c, false); }});
    ok &= w.Write(QStringLiteral("TourTask/AddTask_hover.png"), QSize(190, 122),
                  {[&](QPainter& p) { AddTile(p, c, true); }});
    // The rest colour is the line colour in the dark skin and the deeper accent in the light one.
    // It fills both the first and the last slice, so each skin finds its own rest look in
    // whichever slice it reads.
    const QColor rest = dark ? c.stroke : c.accentDark;
    const QList<QColor> strip = {rest, c.accent, c.accentDark, rest};
    QList<Drawing> plus;
    QList<Drawing> bins;
    for (const QColor& colour : strip) {
        // The drawings outlive this loop and run only in the Write calls after it, so the colour
        // is captured by value. The order of `strip` becomes the order of the slices, 16 pixels
        // each.
        plus.append([colour](QPainter& p) { Plus(p, colour); });
        bins.append([colour](QPainter& p) { Bin(p, colour); });
    }
    ok &= w.Write(QStringLiteral("TourTask/ADD.png"), QSize(16, 16), plus);
    ok &= w.Write(QStringLiteral("TourTask/ListDelete.png"), QSize(16, 16), bins);
    for (bool lit : {false, true}) {
        // Used for the pencil and the two arrows. The bin below chooses for itself, because it
        // turns to the danger colour when hovered and not to the accent.
        const QColor colour = lit ? c.accent : c.stroke;
        const QString suffix = lit ? QStringLiteral("_hover") : QString();
        ok &= w.Write(QStringLiteral("TourTask/edit%1.png").arg(suffix), QSize(21, 17),
                      {[&](QPainter& p) { Pencil(p, colour); }});
        ok &= w.Write(QStringLiteral("TourTask/delete%1.png").arg(suffix), QSize(18, 18), {[&](QPainter& p) {
                          p.translate(1, 1);
                          Bin(p, lit ? c.danger : c.stroke);
                      }});
        ok &= w.Write(QStringLiteral("TourTask/up%1.png").arg(suffix), QSize(18, 18),
                      {[&](QPainter& p) { Arrow(p, colour, true); }});
        ok &= w.Write(QStringLiteral("TourTask/down%1.png").arg(suffix), QSize(18, 18),
                      {[&](QPainter& p) { Arrow(p, colour, false); }});
    }
    return ok;
}

// The alarm-linkage page: its switches (off, on, and both disabled), the mark of a kind whose
// linkage is on, and the link table's delete button.
bool DrawAlarmLinkPictures(SkinWriter& w)
{
    using namespace AlarmLinkDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    for (bool enabled : {true, false}) {
        const QString suffix = enabled ? QString() : QStringLiteral("_disabled");
        // The disabled pair is the same switch with both colours at 40 % alpha. At 1.0 Faded
        // leaves these opaque colours as they are, so both passes can share the code.
        const qreal alpha = enabled ? 1.0 : 0.4;
        ok &= w.Write(QStringLiteral("EventCfg/switch_off%1.png").arg(suffix), QSize(36, 18),
                      {[&](QPainter& p) { Switch(p, Faded(c.muted, alpha), Faded(Qt::white, alpha), false); }});
        ok &= w.Write(QStringLiteral("EventCfg/switch_on%1.png").arg(suffix), QSize(36, 18),
                      {[&](QPainter& p) { Switch(p, Faded(c.accent, alpha), Faded(Qt::white, alpha), true); }});
    }
    // Here Tick is drawn at its own size of 18 x 18; the events page reuses it scaled down.
    ok &= w.Write(QStringLiteral("EventCfg/choose.png"), QSize(18, 18),
                  {[&](QPainter& p) { Tick(p, c.success, Qt::white); }});
    for (bool lit : {false, true}) {
        ok &= w.Write(QStringLiteral("EventCfg/delete%1.png").arg(lit ? QStringLiteral("_hover") : QString()),
                      QSize(18, 18), {[&](QPainter& p) {
                          // Puts the 16-unit bin in the middle of the 18-pixel picture, as on the
                          // users and tour pages.
                          p.translate(1, 1);
                          TourTaskDrawing::Bin(p, lit ? c.danger : c.stroke);
                      }});
    }
    return ok;
}

// The events page's row button (to handle, and handled) and the alarm counter's card at rest and
// lit. The dark skin's count sits higher (its counter keeps a bottom spacer), so its bell does too.
bool DrawEventListPictures(SkinWriter& w, bool dark)
{
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.WriteIcon(QStringLiteral("Event/done.png"), [&](QPainter& p) {
        // Tick is laid out for 18 x 18, so a factor of 16 / 18 fits it into the icon. Write
        // restores the painter afterwards, so the scale does not reach any other drawing.
        p.scale(16.0 / 18.0, 16.0 / 18.0);
        AlarmLinkDrawing::Tick(p, c.accent, Qt::white);
    });
    ok &= w.WriteIcon(QStringLiteral("Event/done_disabled.png"), [&](QPainter& p) {
        p.scale(16.0 / 18.0, 16.0 / 18.0);
        // A handled event keeps the tick but changes to the success colour at 70 %. The white
        // stays at 90 % so that the mark remains readable on the paler ground.
        AlarmLinkDrawing::Tick(p, Faded(c.success, 0.7), Faded(Qt::white, 0.9));
    });
    // The bell's top edge, in pixels. The card is 96 x 74 in both skins, and this offset of 8
    // between them is what makes room for the differently placed count.
    const qreal bellTop = dark ? 1 : 9;
    for (bool lit : {false, true}) {
        // The lit picture is marked by `_s`, not by `_hover` as in most other pairs here.
        const QString name = lit ? QStringLiteral("TabImages/alarm_widget_s.png") : QStringLiteral("TabImages/alarm_widget.png");
        ok &= w.Write(name, QSize(96, 74), {[&](QPainter& p) { EventListDrawing::CounterCard(p, c, bellTop, lit); }});
    }
    return ok;
}

// The record plan page: its two tab buttons' icon strips (dark rest, hovered, pressed, light
// rest), the Run switch, and the channel tile's picture and delete button.
bool DrawRecordPlanPictures(SkinWriter& w, bool dark)
{
    const SkinColours& c = w.Colours();
    bool ok = true;
    const QColor rest = dark ? c.stroke : c.accentDark;
    QList<Drawing> cameras;
    QList<Drawing> clocks;
    for (const QColor& colour : {rest, c.accent, c.accentDark, rest}) {
        // `c` is captured by reference and `colour` by value: the colour set belongs to the writer
        // and stays valid, while the loop's colour is gone by the time Write runs the drawing.
        cameras.append([&c, colour](QPainter& p) {
            // The camera is laid out in 16 units and the clock below in 18, so each has its own
            // factor to fill the 26-pixel slice. Four slices make strips of 104 x 26.
            p.scale(26.0 / 16.0, 26.0 / 16.0);
            SkinDrawing::ChannelCamera(p, c, colour);
        });
        clocks.append([colour](QPainter& p) {
            p.scale(26.0 / 18.0, 26.0 / 18.0);
            ControlDrawing::Clock(p, colour);
        });
    }
    ok &= w.Write(QStringLiteral("RecordPlan/channelmgr.png"), QSize(26, 26), cameras);
    ok &= w.Write(QStringLiteral("RecordPlan/record_plan.png"), QSize(26, 26), clocks);
    // The same switch as on the linkage page, but switched on it takes the success colour instead
    // of the accent.
    ok &= w.Write(QStringLiteral("RecordPlan/run_off.png"), QSize(36, 18),
                  {[&](QPainter& p) { AlarmLinkDrawing::Switch(p, c.muted, Qt::white, false); }});
    ok &= w.Write(QStringLiteral("RecordPlan/run_on.png"), QSize(36, 18),
                  {[&](QPainter& p) { AlarmLinkDrawing::Switch(p, c.success, Qt::white, true); }});
    // The tile's picture: a camera on a soft panel, scaled with the button.
    ok &= w.Write(QStringLiteral("RecordPlan/channel.png"), QSize(120, 72), {[&](QPainter& p) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(Faded(c.accent, 0.12));
                      p.drawRoundedRect(QRectF(0, 0, 120, 72), 6, 6);
                      // The panel is painted before the transform and so covers the full 120 x 72.
                      // At a scale of 3 the camera's 16 units are 48 pixels; starting at (36, 12)
                      // they leave 36 at each side and 12 above and below.
                      p.translate(36, 12);
                      p.scale(3.0, 3.0);
                      SkinDrawing::ChannelCamera(p, c, c.accent);
                  }});
    for (bool lit : {false, true}) {
        ok &= w.Write(QStringLiteral("RecordPlan/delete%1.png").arg(lit ? QStringLiteral("_hover") : QString()),
                      QSize(18, 18), {[&](QPainter& p) {
                          p.translate(1, 1);
                          TourTaskDrawing::Bin(p, lit ? c.danger : c.stroke);
                      }});
    }
    return ok;
}

// `dark` is needed besides the colour set: it chooses the rest colour of the glyphs and is passed
// on to the background drawing.
bool DrawLoginPictures(SkinWriter& w, bool dark)
{
    using namespace LoginDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    ok &= w.Write(QStringLiteral("TabImages/bg.png"), QSize(754, 478),
                  {[&](QPainter& p) { LoginBackground(p, c, dark); }});
    // Four slices each; the dark skin shows the first, the light one the fourth.
    const QColor glyph = dark ? c.stroke : c.accentDark;
    // The list order is the slice order. The rest colour stands at both ends because the two skins
    // read different slices; the accent and the darker accent lie between. At 41 pixels a slice,
    // the strips are 164 x 41.
    const QList<QColor> states = {glyph, c.accent, c.accentDark, glyph};
    QList<Drawing> users;
    QList<Drawing> locks;
    for (const QColor& colour : states) {
        users.append([colour](QPainter& p) { UserGlyph(p, colour); });
        locks.append([colour](QPainter& p) { PadlockGlyph(p, colour); });
    }
    ok &= w.Write(QStringLiteral("TabImages/UserName.png"), QSize(41, 41), users);
    ok &= w.Write(QStringLiteral("TabImages/Password.png"), QSize(41, 41), locks);
    // The eye's two states are separate files, not slices: see.png is muted and see_on.png has the
    // accent, with the flag reversed.
    ok &= w.Write(QStringLiteral("TabImages/see.png"), QSize(20, 20), {[&](QPainter& p) { EyeGlyph(p, c.muted, true); }});
    ok &= w.Write(QStringLiteral("TabImages/see_on.png"), QSize(20, 20),
                  {[&](QPainter& p) { EyeGlyph(p, c.accent, false); }});
    ok &= w.Write(QStringLiteral("TabImages/Information.png"), QSize(23, 23), {[&](QPainter& p) {
                      // InfoBadge is laid out for 16 x 16. Scaling the painter enlarges its
                      // coordinates before anything is rendered, so the 23-pixel picture is as
                      // sharp as the small one.
                      p.scale(23.0 / 16.0, 23.0 / 16.0);
                      SkinDrawing::InfoBadge(p, c.accent);
                  }});
    // StepBand is told only whether the step is current, so step1 and step2 hold the same two
    // pictures under different names.
    ok &= w.Write(QStringLiteral("Dialog/step1_check.png"), QSize(325, 41), {[&](QPainter& p) { StepBand(p, c, true); }});
    ok &= w.Write(QStringLiteral("Dialog/step1_normal.png"), QSize(325, 41), {[&](QPainter& p) { StepBand(p, c, false); }});
    ok &= w.Write(QStringLiteral("Dialog/step2_check.png"), QSize(325, 41), {[&](QPainter& p) { StepBand(p, c, true); }});
    ok &= w.Write(QStringLiteral("Dialog/step2_normal.png"), QSize(325, 41), {[&](QPainter& p) { StepBand(p, c, false); }});
    return ok;
}

// The user menu's icons, four slices each (the dark skin shows the first, the light one the
// fourth), and the program icon of the about box.
bool DrawMenuPictures(SkinWriter& w, bool dark)
{
    using namespace MenuDrawing;
    const SkinColours& c = w.Colours();
    const QColor glyph = dark ? c.stroke : c.accentDark;
    // The same slice order as on the login page: the rest colour at both ends, with the accent and
    // the darker accent between them.
    const QList<QColor> states = {glyph, c.accent, c.accentDark, glyph};
    QList<Drawing> locks;
    QList<Drawing> users;
    QList<Drawing> documents;
    QList<Drawing> abouts;
    for (const QColor& colour : states) {
        locks.append([colour](QPainter& p) {
            // The padlock comes from the login page, where it is laid out for 41 pixels, and is
            // shrunk here to 16. A change to its shape therefore shows in both places.
            p.scale(16.0 / 41.0, 16.0 / 41.0);
            LoginDrawing::PadlockGlyph(p, colour);
        });
        users.append([colour](QPainter& p) { SwitchUserGlyph(p, colour); });
        documents.append([colour](QPainter& p) { DocumentGlyph(p, colour); });
        abouts.append([colour](QPainter& p) { SkinDrawing::InfoBadge(p, colour); });
    }
    bool ok = true;
    ok &= w.Write(QStringLiteral("TabImages/lock.png"), QSize(16, 16), locks);
    ok &= w.Write(QStringLiteral("TabImages/switchuser.png"), QSize(16, 16), users);
    ok &= w.Write(QStringLiteral("TabImages/Document.png"), QSize(16, 16), documents);
    ok &= w.Write(QStringLiteral("TabImages/about.png"), QSize(16, 16), abouts);
    // The suffix makes this an icon file with a single size of 64 x 64. It is drawn with the
    // skin's colours, so each skin folder gets its own.
    ok &= w.Write(QStringLiteral("TabImages/icon.ico"), QSize(64, 64), {[&](QPainter& p) { AppIcon(p, c); }});
    return ok;
}

// The device page: toolbar strips of four slices (rest dark, hover, pressed, rest light), the
// two-part state picture (online, offline) and the row buttons' glyphs.
bool DrawDevicePictures(SkinWriter& w, bool dark)
{
    using DeviceDrawing::Glyph;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // The names are used as file names just as they stand, including the lower-case export, which
    // matters on a case-sensitive file system.
    const struct
    {
        const char* name;
        Glyph glyph;
    } tools[] = {{"Search", Glyph::Search}, {"Add", Glyph::Add},       {"Delete", Glyph::Delete},
                 {"Import", Glyph::Import}, {"export", Glyph::Export}, {"Refresh", Glyph::Refresh}};
    const QColor rest = dark ? c.stroke : c.accentDark;
    for (const auto& tool : tools) {
        QList<Drawing> slices;
        // Write is called within the same pass of the outer loop, so `tool` may be captured by
        // reference. `colour` belongs to the inner loop, which has ended by then, so it is copied.
        for (const QColor& colour : {rest, c.accent, c.accentDark, rest})
            slices.append([&tool, colour](QPainter& p) { DeviceDrawing::Draw(p, tool.glyph, colour); });
        ok &= w.Write(QStringLiteral("Devices/%1.png").arg(QLatin1String(tool.name)), QSize(16, 16), slices);
    }
    // The LAN search's "Modify" button: the same four slices as the tool buttons.
    QList<Drawing> editSlices;
    // The same glyph as the Modify row button below, but as a strip of four slices; the button
    // there is a single icon in the line colour.
    for (const QColor& colour : {rest, c.accent, c.accentDark, rest})
        editSlices.append([colour](QPainter& p) { DeviceDrawing::Draw(p, Glyph::Modify, colour); });
    ok &= w.Write(QStringLiteral("Devices/edit_IP.png"), QSize(16, 16), editSlices);
    ok &= w.Write(QStringLiteral("Devices/OnlineState.png"), QSize(16, 16),
                  {[&](QPainter& p) { DeviceDrawing::StateDot(p, c.success, true); },
                   [&](QPainter& p) { DeviceDrawing::StateDot(p, c.muted, false); }});
    // Colour carries the meaning in this table: Login is muted and Logout has the success colour.
    // The disabled Config is a row of its own, muted and at 60 % alpha, because no separate
    // disabled pass is made here as for the PTZ buttons.
    const struct
    {
        const char* name;
        Glyph glyph;
        QColor colour;
    } rowButtons[] = {
        {"Modify", Glyph::Modify, c.stroke},        {"Config", Glyph::Config, c.stroke},
        {"Config_disabled", Glyph::Config, Faded(c.muted, 0.6)}, {"Login", Glyph::Login, c.muted},
        {"Logout", Glyph::Logout, c.success},       {"DeleteRow", Glyph::DeleteRow, c.danger},
    };
    for (const auto& button : rowButtons) {
        ok &= w.WriteIcon(QStringLiteral("Devices/%1.png").arg(QLatin1String(button.name)),
                          [&](QPainter& p) { DeviceDrawing::Draw(p, button.glyph, button.colour); });
    }
    return ok;
}


// The playback page's tab buttons: device and local icons lit and dimmed, and the backgrounds
// of the shown and the hidden tab.
bool DrawPlaybackPagePictures(SkinWriter& w)
{
    using namespace SkinDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // The recorder's dimmed form is its offline look, with a muted outline and dot, so it needs no
    // opacity.
    ok &= w.WriteIcon(QStringLiteral("Playback/TreeDevice_n.png"), [&](QPainter& p) { Recorder(p, c, true); });
    ok &= w.WriteIcon(QStringLiteral("Playback/TreeDevice_d.png"), [&](QPainter& p) { Recorder(p, c, false); });
    ok &= w.WriteIcon(QStringLiteral("Playback/TreeLocal_n.png"), [&](QPainter& p) { Folder(p, c, true); });
    ok &= w.WriteIcon(QStringLiteral("Playback/TreeLocal_d.png"), [&](QPainter& p) {
        // Folder has no muted form, so the painter's opacity dims whatever it paints. It is part
        // of the state that Write restores. The dimmed folder is also the closed one, the lit one
        // is open.
        p.setOpacity(0.45);
        Folder(p, c, false);
    });
    // The record-type list: a swatch of the colour the time line draws that kind in.
    const struct
    {
        const char* name;
        // Fixed colours, the same in both skins. They must be kept equal to those the time line
        // uses, or the swatch would name the wrong kind.
        QColor colour;
    } recordKinds[] = {{"Normal", QColor(0, 255, 0)},
                       {"Manual", QColor(255, 0, 0)},
                       {"Alarm", QColor(0, 0, 255)},
                       {"MotionDetect", QColor(231, 129, 39)},
                       {"Intelligent", QColor(145, 65, 255)}};
    for (const auto& kind : recordKinds) {
        ok &= w.WriteIcon(QStringLiteral("Playback/%1.png").arg(QLatin1String(kind.name)), [&](QPainter& p) {
            // Only the outline follows the skin. With corners at 3.5 and 12.5, a one-pixel pen
            // covers whole pixels along the straight edges.
            p.setPen(QPen(c.stroke, 1));
            p.setBrush(kind.colour);
            p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 2, 2);
        });
    }
    for (bool shown : {true, false}) {
        ok &= w.Write(shown ? QStringLiteral("Playback/checktab.png") : QStringLiteral("Playback/unchecktab.png"),
                      QSize(105, 40), {[&](QPainter& p) {
                          p.setPen(Qt::NoPen);
                          // The fills are translucent, so the panel behind the tab shows through:
                          // 18 % of the accent for the shown tab, 12 % of the muted colour for the
                          // hidden one.
                          p.setBrush(shown ? Faded(c.accent, 0.18) : Faded(c.muted, 0.12));
                          p.drawRect(QRectF(0, 0, 105, 40));
                          p.setBrush(shown ? c.accent : Faded(c.muted, 0.5));
                          // The line ends at the bottom edge in both cases, 37 + 3 = 40 when shown
                          // and 39 + 1 = 40 when hidden, so the shown tab has a thicker line as
                          // well as a stronger colour.
                          p.drawRect(QRectF(0, shown ? 37 : 39, 105, shown ? 3 : 1));
                      }});
    }
    return ok;
}

// The log page's kind tabs: a tick box before the text, ticked on the current tab.
bool DrawLogPagePictures(SkinWriter& w)
{
    using namespace ControlDrawing;
    const SkinColours& c = w.Colours();
    bool ok = true;
    // 2 and 0 are the checked and unchecked states used for the check boxes in
    // DrawControlPictures, both enabled, so a tab's tick looks like the one in the dialogs.
    ok &= w.Write(QStringLiteral("TabImages/logkind_check.png"), QSize(16, 16),
                  {[&](QPainter& p) { CheckIndicator(p, c, 2, true); }});
    ok &= w.Write(QStringLiteral("TabImages/logkind_uncheck.png"), QSize(16, 16),
                  {[&](QPainter& p) { CheckIndicator(p, c, 0, true); }});
    return ok;
}

} // namespace

// The settings dialog's bar: a button at rest (flat with a separator below) and selected or
// hovered (the accent with a darker edge on the left), stretched over 150 x 50 buttons.
bool DrawSettingsBarPictures(SkinWriter& w)
{
    const SkinColours& c = w.Colours();
    const QSize size(150, 50);
    // The result starts from the first write instead of from true, which comes to the same. The
    // size is shared with the rectangles below, so fill and edges follow if it changes.
    bool ok = w.Write(QStringLiteral("TabImages/itemuncheck.png"), size, {[&](QPainter& p) {
                          p.fillRect(QRect(QPoint(0, 0), size), c.fill);
                          // fillRect with whole numbers paints exact pixels and needs no pen: the
                          // separator is row 49 of 50. It comes after the fill because it covers
                          // part of it.
                          p.fillRect(QRect(0, size.height() - 1, size.width(), 1), c.base);
                      }});
    ok &= w.Write(QStringLiteral("TabImages/itemcheck.png"), size, {[&](QPainter& p) {
                      p.fillRect(QRect(QPoint(0, 0), size), c.accent);
                      // A 4-pixel edge along the full height. It and the bottom row share one
                      // colour, so it does not matter which of them paints the corner where they
                      // meet.
                      p.fillRect(QRect(0, 0, 4, size.height()), c.accentDark);
                      p.fillRect(QRect(0, size.height() - 1, size.width(), 1), c.accentDark);
                  }});
    return ok;
}

int main(int argc, char** argv)
{
    // Created before the arguments are counted: Qt removes its own options, such as -platform,
    // from argc and argv, so what remains is meant for the program.
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: draw_skin_pictures <resources folder>\n";
        // 2 stands for a missing argument, while 1 at the end stands for a picture that could not
        // be written, so a build script can tell them apart.
        return 2;
    }
    // argv holds bytes in the system's local encoding; decoding them this way keeps folder names
    // with letters outside ASCII intact.
    const QString resources = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    // The writers are named objects that stay in place during the loop, because `skin == &dark`
    // compares addresses to tell a function which skin it is drawing.
    SkinWriter dark(resources + QStringLiteral("/ResourcesBlank"), DarkSkinColours());
    SkinWriter light(resources + QStringLiteral("/ResourcesWhite"), LightSkinColours());
    // The order of the calls is free: each writes its own files and leaves nothing behind for the
    // next. Functions that need more than the colour set to tell the skins apart get the flag as a
    // second argument.
    for (SkinWriter* skin : {&dark, &light}) {
        ok &= DrawTreeIcons(*skin);
        ok &= DrawDialogPictures(*skin);
        ok &= DrawControlPictures(*skin);
        ok &= DrawGridPictures(*skin);
        ok &= DrawToolBarPictures(*skin);
        ok &= DrawPtzPanelPictures(*skin);
        ok &= DrawCalendarAndGaugePictures(*skin);
        ok &= DrawDownloadListPictures(*skin);
        ok &= DrawEmapPictures(*skin);
        ok &= DrawPagePictures(*skin);
        ok &= DrawLoginPictures(*skin, skin == &dark);
        ok &= DrawMenuPictures(*skin, skin == &dark);
        ok &= DrawTourTaskPictures(*skin, skin == &dark);
        ok &= DrawDevicePictures(*skin, skin == &dark);
        ok &= DrawPlaybackPagePictures(*skin);
        ok &= DrawUsersPagePictures(*skin);
        ok &= DrawAlarmLinkPictures(*skin);
        ok &= DrawLogPagePictures(*skin);
        ok &= DrawEventListPictures(*skin, skin == &dark);
        ok &= DrawRecordPlanPictures(*skin, skin == &dark);
        ok &= DrawSettingsBarPictures(*skin);
    }
    // Runs once after the loop, because these files are common to both skins; their folder lies
    // beside the two skin folders.
    ok &= DrawButtonPictures(resources + QStringLiteral("/Resources/buttons"));
    // Any failed write, in whichever skin, gives a non-zero exit code, although the other pictures
    // have still been drawn.
    return ok ? 0 : 1;
}
