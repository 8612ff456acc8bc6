#include "CPTZButtons.h"

#include "CGlobalContext.h"
#include "CPushButton.h"

#include <QFileInfo>
#include <QRegion>
#include <QStringList>

#include <cmath>

namespace {

constexpr int kCentre = 62;
// The angles step from 0 by pi/8 with pi taken to this precision, as the pad was drawn.
constexpr double kPi = 3.1415927;

struct Wedge
{
    CPushButton* CPTZButtons::*member;
    int centreVertex;
    int commandId;
};

// In the order the segments are created: where two masks share a pixel, the later one is on
// top and takes the press.
const Wedge kWedges[] = {
    {&CPTZButtons::m_btnUp, 0, 0},         {&CPTZButtons::m_btnUpRight, 2, 33}, {&CPTZButtons::m_btnUpLeft, 14, 32},
    {&CPTZButtons::m_btnRight, 4, 3},      {&CPTZButtons::m_btnDown, 8, 1},     {&CPTZButtons::m_btnDownLeft, 10, 34},
    {&CPTZButtons::m_btnDownRight, 6, 35}, {&CPTZButtons::m_btnLeft, 12, 2},
};

constexpr int kCentreCommand = 67;

// The pad's three pictures in the skin, each with the rule that shows it.
struct PadPicture
{
    const char* file;
    const char* rule;
};

const PadPicture kPadPictures[] = {
    {"/LiveView/1234567.png", "QToolButton{background-image:url(%1);}"},
    {"/LiveView/12345678.png", " QToolButton:hover{background-image:url(%1);}"},
    {"/LiveView/123456789.png", "\t\tQToolButton:pressed,QToolButton:checked{background-image:url(%1);}"},
};

// GUI thread. The pictures are looked up once for each skin: a picture the skin lacks is left out
// of the style sheet and named once, since the style would look for it again, and warn, for every
// segment of every pad in every state it draws.
QString PadStyleSheet()
{
    static bool lookedUp = false;
    static QString lookedUpSkin;
    static QString sheet;
    const QString skin = CGlobalContext::GetInstance()->m_strSkinPath;
    if (lookedUp && skin == lookedUpSkin)
        return sheet;
    lookedUp = true;
    lookedUpSkin = skin;
    sheet.clear();
    QStringList missing;
    for (const PadPicture& picture : kPadPictures) {
        const QString path = skin + QLatin1String(picture.file);
        if (QFileInfo::exists(path))
            sheet += QString::fromLatin1(picture.rule).arg(path);
        else
            missing << path;
    }
    if (!missing.isEmpty())
        qWarning("The skin lacks the PTZ pad's pictures %s", qPrintable(missing.join(QStringLiteral(", "))));
    return sheet;
}

} // namespace

std::array<QPoint, CPTZButtons::kVertices> CPTZButtons::CircleVertices(int radius)
{
    std::array<QPoint, kVertices> vertices;
    double angle = 0;
    for (QPoint& vertex : vertices) {
        vertex = QPoint(kCentre + int(std::round(radius * std::sin(angle))),
                        kCentre - int(std::round(radius * std::cos(angle))));
        angle += kPi / 8;
    }
    return vertices;
}

QPolygon CPTZButtons::WedgePolygon(int centreVertex)
{
    const auto outer = CircleVertices(kOuterRadius);
    const auto inner = CircleVertices(kInnerRadius);
    const int before = (centreVertex + kVertices - 1) % kVertices;
    const int after = (centreVertex + 1) % kVertices;
    return QPolygon(
        {outer[before], outer[centreVertex], outer[after], inner[after], inner[centreVertex], inner[before]});
}

QPolygon CPTZButtons::CentrePolygon()
{
    const auto inner = CircleVertices(kInnerRadius);
    return QPolygon(QList<QPoint>(inner.begin(), inner.end()));
}

CPTZButtons::CPTZButtons(QWidget* parent)
    : QWidget(parent)
{
    setStyleSheet(PadStyleSheet());
    setFixedSize(m_padSize);
    for (const Wedge& wedge : kWedges)
        this->*wedge.member = NewSegment(WedgePolygon(wedge.centreVertex), wedge.commandId);
    m_btnCenter = NewSegment(CentrePolygon(), kCentreCommand);
}

CPushButton* CPTZButtons::NewSegment(const QPolygon& shape, int commandId)
{
    auto* segment = new CPushButton(this);
    segment->move(0, 0);
    segment->setFixedSize(m_padSize);
    segment->setMask(QRegion(shape, Qt::OddEvenFill));
    segment->setFocusPolicy(Qt::NoFocus);
    segment->setStyleSheet(QStringLiteral("QToolButton{border: 1px outset rgb(19, 19, 19);}"));
    segment->SetButtonId(commandId);
    return segment;
}
