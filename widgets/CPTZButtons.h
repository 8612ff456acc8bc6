#pragma once

#include <QPoint>
#include <QPolygon>
#include <QSize>
#include <QWidget>

#include <array>

class CPushButton;

// The round PTZ direction pad: eight wedges around a round centre, each a CPushButton masked
// to its shape and carrying a PTZ command id. A press reports (id, 0), the release (id, 1);
// the owning panel connects each segment's sig_btnClick.
class CPTZButtons : public QWidget
{
    Q_OBJECT
public:
    explicit CPTZButtons(QWidget* parent);

    static constexpr int kVertices = 16;
    static constexpr int kOuterRadius = 62;
    static constexpr int kInnerRadius = 25;
    // Vertex k of a circle about the pad's centre, k x 22.5 degrees clockwise from straight up.
    static std::array<QPoint, kVertices> CircleVertices(int radius);
    // The hexagon of the wedge centred on vertex c (an even index).
    static QPolygon WedgePolygon(int centreVertex);
    static QPolygon CentrePolygon();

    CPushButton* m_btnUp = nullptr;
    CPushButton* m_btnUpRight = nullptr;
    CPushButton* m_btnUpLeft = nullptr;
    CPushButton* m_btnRight = nullptr;
    CPushButton* m_btnDown = nullptr;
    CPushButton* m_btnDownLeft = nullptr;
    CPushButton* m_btnDownRight = nullptr;
    CPushButton* m_btnLeft = nullptr;
    CPushButton* m_btnCenter = nullptr;

private:
    CPushButton* NewSegment(const QPolygon& shape, int commandId);

    QSize m_padSize{127, 127};
};
