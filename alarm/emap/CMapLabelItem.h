#pragma once

#include <QFontMetrics>
#include <QGraphicsWidget>
#include <QPixmap>
#include <QPointF>

#include <memory>

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

// One device label of a map: a camera channel (kind 1) or an alarm input (kind 0) of a device,
// bound to its IDEV element of the map document. A translucent dark box with an icon and the
// text; it blinks while an alarm of its channel runs, reports clicks to its scene, and on an
// editable map can be dragged (its position is written back on release) and removed with its
// remove button. Labels keep their size on screen at every zoom. GUI thread only.
class CMapLabelItem : public QGraphicsWidget
{
    Q_OBJECT
public:
    enum Kind { KindAlarmInput = 0, KindCamera = 1, KindHotPoint = 2 };

    CMapLabelItem(tinyxml2::XMLElement* node, bool editable, QGraphicsItem* parent = nullptr);
    ~CMapLabelItem() override;

    virtual tinyxml2::XMLElement* getNode() const { return m_node; }
    // Builds the text of a device label from its element and the data store.
    virtual void updateText();

    // Detaches the element from the document and deletes it; the label no longer has one.
    void removeNode();
    // The element was deleted with its map: the label no longer has one.
    void forgetNode() { m_node = nullptr; }
    void setPosition(const QPointF& pos) { setPos(pos); }
    void setPosition(qreal x, qreal y) { setPos(x, y); }
    // Relays every signal to the CMapScene that holds the label; nothing outside one.
    void connectToScene();

    int key() const { return m_key; }
    void setKey(int key) { m_key = key; }
    int kind() const { return m_kind; }
    QString text() const { return m_text; }
    bool isEditable() const { return m_editable; }
    Qt::GlobalColor textColor() const { return m_textColor; }
    // The blink timer, 0 while at rest.
    int timerId() const { return m_timerId; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The box the label draws, inside its bounding rectangle.
    QRectF boxRect() const { return boundingRect().adjusted(1, 1, -4, -4); }
    virtual QPoint iconPos() const;
    virtual QRect textRect() const;
    // The remove button; empty on a map that is not editable.
    virtual QRect closeRect() const;

public slots:
    // Blinking yellow and green every 400 ms; a second start changes nothing. The loop count
    // is not used: a label blinks until it is stopped.
    void start(int loopCount = 0);
    // Back to white text at rest, whatever the loop count.
    void stop(int loopCount = 1);

signals:
    void Clicked();
    void RClicked();
    void DoubleClicked();
    void Clicked(int index);
    void RClicked(int index);
    void DoubleClicked(int index);
    void Clicked(void* item);
    void RClicked(void* item);
    void DoubleClicked(void* item);
    void itemRmoved(int index);
    void itemMoved();

protected:
    virtual void drawIcon(QPainter* painter);
    // Draws the skin picture at iconPos(), read on the first paint and kept.
    void drawSkinIcon(QPainter* painter, const QString& relativePath);
    // The label's text width in its font.
    int textWidth() const;

    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

    int m_key = 0;
    int m_kind = KindAlarmInput;
    tinyxml2::XMLElement* m_node = nullptr;
    std::unique_ptr<QFontMetrics> m_fontMetrics;
    QString m_text;
    bool m_dragging = false;
    const bool m_editable;
    QPointF m_pressPos;
    QPointF m_pressScenePos;
    Qt::GlobalColor m_textColor = Qt::white;
    int m_timerId = 0;
    QPixmap m_icon;
};
