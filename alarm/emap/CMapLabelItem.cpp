/*
 * Draws one label of a map and handles its mouse input, blinking and link to an element of the map
 * document. Box, text and remove button are laid out from the width of the text, so painting and
 * hit tests agree when it changes. Presses become signals that carry nothing, the key or the label
 * itself. A drag moves just the label, and the release writes the position to the element. The
 * document owns that element, so the label must let go of it through removeNode() or forgetNode()
 * before it is freed elsewhere.
 */
#include "CMapLabelItem.h"

#include "CDataCenter.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMapScene.h"
#include "DeviceRef.h"
#include "MapFile.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionGraphicsItem>
#include <QTimerEvent>

#include <tinyxml2.h>

#include <cmath>

namespace {

constexpr int kBlinkPeriod_ms = 400;

} // namespace

CMapLabelItem::CMapLabelItem(tinyxml2::XMLElement* node, bool editable, QGraphicsItem* parent)
    : QGraphicsWidget(parent)
    , m_node(node)
    , m_editable(editable)
{
    // Without hover events paint() would not see the mouse-over state, and neither the lift nor
    // the remove button would appear.
    setAcceptHoverEvents(true);
    // The painted label is kept as pixels, so a new colour or state shows after a call to
    // update().
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
    // The sizes in the geometry methods are therefore screen pixels around the label's position.
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    m_fontMetrics = std::make_unique<QFontMetrics>(font());
    // During this constructor the call reaches this class's version, even when a derived label is
    // being built.
    updateText();
}

CMapLabelItem::~CMapLabelItem() = default;

void CMapLabelItem::updateText()
{
    // Channels are stored from 0 and shown from 1: channel 3 in the element reads as 4. Without
    // the attribute the number is 0.
    const int channelNumber = m_node && m_node->Attribute("channel") ? MapAttributeInt(m_node, "channel") + 1 : 0;
    const int deviceId = MapAttributeInt(m_node, "id");
    // Without a channelType the kind stays as it was, which is KindAlarmInput for a new label.
    if (m_node && m_node->Attribute("channelType"))
        m_kind = MapAttributeInt(m_node, "channelType");
    // The name is the device's own, else its address, else the bare id when the device is not
    // found.
    QString name = QString::number(deviceId);
    if (const DeviceRef device{CDataCenter::GetInstance()->GetDevice(deviceId)}) {
        name = QString::fromUtf8(device->DevName);
        if (name.isEmpty())
            name = QString::fromUtf8(device->Adress);
    }
    if (m_kind == KindCamera)
        m_text = QStringLiteral("%1:%2").arg(name).arg(channelNumber);
    else
        m_text =
            QStringLiteral("%1:%2%3").arg(name, TranslateKey(QStringLiteral("Emap.Alarm Channel"))).arg(channelNumber);
}

void CMapLabelItem::removeNode()
{
    if (!m_node)
        return;
    // The document unlinks and frees the element with its children. Clearing the pointer keeps a
    // later mouse release from writing to freed memory.
    m_node->GetDocument()->DeleteNode(m_node);
    m_node = nullptr;
}

// Call it after the label has been added to the scene: before that scene() is null and nothing is
// connected. Calling it twice would deliver each signal twice.
void CMapLabelItem::connectToScene()
{
    auto* mapScene = qobject_cast<CMapScene*>(scene());
    if (!mapScene)
        return;
    connect(this, qOverload<>(&CMapLabelItem::Clicked), mapScene, qOverload<>(&CMapScene::itemClicked));
    connect(this, qOverload<int>(&CMapLabelItem::Clicked), mapScene, qOverload<int>(&CMapScene::itemClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::Clicked), mapScene, qOverload<void*>(&CMapScene::itemClicked));
    connect(this, qOverload<>(&CMapLabelItem::DoubleClicked), mapScene, qOverload<>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<int>(&CMapLabelItem::DoubleClicked), mapScene,
            qOverload<int>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<void*>(&CMapLabelItem::DoubleClicked), mapScene,
            qOverload<void*>(&CMapScene::itemDoubleClicked));
    connect(this, qOverload<>(&CMapLabelItem::RClicked), mapScene, qOverload<>(&CMapScene::itemRClicked));
    connect(this, qOverload<int>(&CMapLabelItem::RClicked), mapScene, qOverload<int>(&CMapScene::itemRClicked));
    // The pointer form of a right click reaches the scene as a click.
    connect(this, qOverload<void*>(&CMapLabelItem::RClicked), mapScene, qOverload<void*>(&CMapScene::itemClicked));
    connect(this, &CMapLabelItem::itemRmoved, mapScene, qOverload<int>(&CMapScene::removeItem));
    connect(this, &CMapLabelItem::itemMoved, mapScene, &CMapScene::itemChanged);
}

int CMapLabelItem::textWidth() const
{
    return m_fontMetrics->horizontalAdvance(m_text);
}

QRectF CMapLabelItem::boundingRect() const
{
    // A text 60 pixels wide gives a rectangle from -10 to 90 across and from -21 to 5 down. The 40
    // extra pixels hold the icon, the remove button and the margins.
    return QRectF(-10, -21, textWidth() + 40, 26);
}

QPainterPath CMapLabelItem::shape() const
{
    // Mouse hits are tested against this ellipse, so the corners of the rectangle do not react.
    QPainterPath path;
    path.addEllipse(boundingRect());
    return path;
}

QPoint CMapLabelItem::iconPos() const
{
    return QPoint(-8, -18);
}

QRect CMapLabelItem::textRect() const
{
    return QRect(12, -20, textWidth(), 21);
}

QRect CMapLabelItem::closeRect() const
{
    // The empty rectangle contains no point, so a press on a label that is not editable cannot hit
    // the button.
    return m_editable ? QRect(textWidth() + 10, -18, 16, 16) : QRect(0, 0, 0, 0);
}

void CMapLabelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF box = boxRect();
    painter->setPen(Qt::black);
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    // Just the box is translucent; full opacity is restored before the icon and text.
    painter->setOpacity(0.6);
    // A label that holds the mouse sinks, one under the mouse rises.
    const bool hovered = option->state & QStyle::State_MouseOver;
    // The shift stays on the painter, so icon, text and remove button move along with the box.
    if (scene() && scene()->mouseGrabberItem() == this)
        painter->translate(2, 2);
    else if (hovered)
        painter->translate(-2, -2);
    painter->drawRoundedRect(box, 3, 3, Qt::AbsoluteSize);
    painter->setOpacity(1);
    drawIcon(painter);
    painter->setPen(m_textColor);
    painter->drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (m_editable && hovered)
        painter->drawPixmap(closeRect().topLeft(),
                            QPixmap(CGlobalContext::GetInstance()->GetTreeIconPath(QStringLiteral("close_white"))));
}

void CMapLabelItem::drawIcon(QPainter* painter)
{
    drawSkinIcon(painter,
                 m_kind == KindCamera ? QStringLiteral("/Emap/map_camera.png") : QStringLiteral("/Emap/map_Alarm.png"));
}

void CMapLabelItem::drawSkinIcon(QPainter* painter, const QString& relativePath)
{
    // A picture that failed to load is still null and is tried again on the next paint. Once one
    // is loaded, later paths are ignored.
    if (m_icon.isNull())
        m_icon = QPixmap(CGlobalContext::GetInstance()->m_strSkinPath + relativePath);
    painter->drawPixmap(iconPos(), m_icon);
}

void CMapLabelItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // Every press stays with the label, so it keeps the mouse until the release.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        if (closeRect().contains(event->pos().toPoint())) {
            // The scene may remove the label right here; nothing of it is touched afterwards.
            emit itemRmoved(m_key);
            return;
        }
        // Both the label's and the mouse's starting points are kept, and the move handler works
        // from the two.
        m_dragging = m_editable;
        m_pressPos = pos();
        m_pressScenePos = event->scenePos();
        emit Clicked();
        emit Clicked(m_key);
        emit Clicked(static_cast<void*>(this));
    } else if (event->button() == Qt::RightButton) {
        emit RClicked();
        emit RClicked(m_key);
        emit RClicked(static_cast<void*>(this));
    }
}

void CMapLabelItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    // The whole offset since the press is added to the starting position, so rounding does not
    // build up. A label at (90, 60) pressed at (100, 50) goes to (120, 55) when the mouse reaches
    // (130, 45). Scene coordinates are used because the label's own move with it.
    if (m_editable && m_dragging)
        setPos(m_pressPos + (event->scenePos() - m_pressScenePos));
}

void CMapLabelItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    m_dragging = false;
    if (m_editable && event->button() == Qt::LeftButton) {
        const QPoint position = pos().toPoint();
        // The element is null once it was removed or its map deleted; the position is then not
        // stored.
        if (m_node) {
            m_node->SetAttribute("posx", position.x());
            m_node->SetAttribute("posy", position.y());
        }
        emit itemMoved();
    }
    // Redraws the label without the sunken look it had while holding the mouse.
    update();
}

void CMapLabelItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Not turned into a second press: the click signals came with the first press only.
    event->accept();
    if (event->button() == Qt::LeftButton) {
        emit DoubleClicked();
        emit DoubleClicked(m_key);
        emit DoubleClicked(static_cast<void*>(this));
    }
    update();
}

void CMapLabelItem::hoverLeaveEvent(QGraphicsSceneHoverEvent* event)
{
    // Redraws the label without the lift and the remove button.
    update();
    QGraphicsWidget::hoverLeaveEvent(event);
}

void CMapLabelItem::start(int loopCount)
{
    Q_UNUSED(loopCount);
    // A timer id of 0 means at rest. Starting a second timer would lose the first one's id, and
    // stop() could no longer end it.
    if (m_timerId == 0)
        m_timerId = startTimer(kBlinkPeriod_ms);
}

void CMapLabelItem::stop(int loopCount)
{
    Q_UNUSED(loopCount);
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    // The colour is reset by hand, since the last tick may have left it yellow or green.
    m_textColor = Qt::white;
    update();
}

void CMapLabelItem::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QGraphicsWidget::timerEvent(event);
        return;
    }
    // White is not yellow, so the first tick gives yellow, the next green, then yellow again.
    m_textColor = m_textColor == Qt::yellow ? Qt::green : Qt::yellow;
    update();
}
