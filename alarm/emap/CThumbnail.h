#pragma once

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class QGraphicsWidget;
class QToolButton;

// The overview in the map view's bottom-right corner: a small copy of the shown map's picture,
// a green rectangle for the part the view shows and a red dot for every label. A click or a
// left-button drag asks the view to centre there; the show/hide button collapses it to the
// button alone. Thumbnail coordinates are scene coordinates times the ratios. GUI thread only.
class CThumbnail : public QWidget
{
    Q_OBJECT
public:
    explicit CThumbnail(QWidget* parent = nullptr);

    // Collapsed, 200 x 150 content, ratios and scale 1, no dots; the picture stays.
    void reset();
    // The shown map's picture; a null one resets.
    void setPixmap(const QPixmap& pixmap);
    // The view's height / width; the size follows at the next show or hide. Ignored unless
    // positive and finite (a view of width 0).
    void setAspect(double aspect);

    int contentWidth() const { return m_width; }
    int contentHeight() const { return m_height; }
    QPoint offset() const { return m_offset; }
    // Width and height of the visible-area rectangle.
    QSize rectSize() const { return QSize(m_rect[2].x(), m_rect[2].y()); }
    QList<QPoint> dots() const { return m_dots; }

public slots:
    // The shown picture's width in view widths; ignored without a picture or for a view of
    // width 0.
    void scaled(double zoom);
    // The scene point in the middle of the view.
    void translate(int x, int y);
    void translate(const QPoint& pos);
    void showHide(bool show);
    void updateItems(QMap<int, QGraphicsWidget*>& items);

signals:
    // A scene point to centre the view on.
    void translateto(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setRect(int width, int height);
    void emitTranslateTo(const QPointF& pos);

    int m_width = 200;
    int m_height = 150;
    QPixmap m_pixmap;
    double m_scale = 1;
    double m_ratioX = 1;
    double m_ratioY = 1;
    QPoint m_offset;
    QPoint m_rect[4];
    QList<QPoint> m_dots;
    QToolButton* m_showHide = nullptr;
};
