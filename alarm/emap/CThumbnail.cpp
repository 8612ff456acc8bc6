/*
 * Shrinks a map picture to thumbnail size, outlines the part the view shows and turns mouse
 * positions back into scene points. The two ratios set in setPixmap link the coordinate systems:
 * translate and updateItems multiply by them, emitTranslateTo divides by them. setAspect changes
 * only the content height, so the ratios follow it at the next setPixmap. scaled sizes the outline
 * and translate centres it, so a new zoom needs scaled first and translate after it.
 */
#include "CThumbnail.h"

#include "CustomControlProperty.h"

#include <QAbstractScrollArea>
#include <QGraphicsWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kCollapsedSize = 15;
constexpr int kContentWidth = 200;
constexpr int kContentHeight = 150;

} // namespace

CThumbnail::CThumbnail(QWidget* parent)
    : QWidget(parent)
{
    // A click or a drag anywhere on it moves the map: floating notices keep off it.
    setProperty(kCustomControlProperty, true);
    reset();
}

// Also called by setPixmap for a null picture. The button is made on the first call, from the
// constructor, and reused by later ones.
void CThumbnail::reset()
{
    setFixedSize(kCollapsedSize, kCollapsedSize);
    m_width = kContentWidth;
    m_height = kContentHeight;
    m_scale = 1;
    m_ratioX = 1;
    m_ratioY = 1;
    setRect(m_width, m_height);
    m_offset = QPoint(0, 0);
    m_dots.clear();
    if (!m_showHide) {
        m_showHide = new QToolButton(this);
        m_showHide->setObjectName(QStringLiteral("m_showHide"));
        m_showHide->setCheckable(true);
        m_showHide->setFixedSize(kCollapsedSize, kCollapsedSize);
        m_showHide->setFocusPolicy(Qt::NoFocus);
        connect(m_showHide, &QToolButton::clicked, this, &CThumbnail::showHide);
    }
}

// Corners run clockwise from the origin, so m_rect[2] doubles as the width and height that
// translate and rectSize read.
void CThumbnail::setRect(int width, int height)
{
    m_rect[0] = QPoint(0, 0);
    m_rect[1] = QPoint(width, 0);
    m_rect[2] = QPoint(width, height);
    m_rect[3] = QPoint(0, height);
}

void CThumbnail::setPixmap(const QPixmap& pixmap)
{
    if (pixmap.isNull()) {
        reset();
        return;
    }
    m_pixmap = pixmap.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The picture is stretched without keeping its proportions, so each axis has its own ratio:
    // 2000 x 1000 on 200 x 150 gives 0.1 and 0.15.
    m_ratioX = double(m_width) / pixmap.width();
    m_ratioY = double(m_height) / pixmap.height();
    update();
}

void CThumbnail::setAspect(double aspect)
{
    // An infinite or NaN aspect must not reach the cast to int below, which would be undefined.
    if (!std::isfinite(aspect) || aspect <= 0)
        return;
    m_height = static_cast<int>(m_width * aspect);
}

void CThumbnail::scaled(double zoom)
{
    if (m_pixmap.isNull() || !std::isfinite(zoom) || zoom <= 0)
        return;
    m_scale = zoom;
    // Below 1 the whole picture fits the view and the outline covers all the content; zoom 2
    // halves 200 x 150 to 100 x 75.
    if (zoom < 1)
        setRect(m_width, m_height);
    else
        setRect(static_cast<int>(m_width / zoom), static_cast<int>(m_height / zoom));
    update();
}

void CThumbnail::translate(int x, int y)
{
    if (m_scale < 1 || m_pixmap.isNull()) {
        m_offset = QPoint(0, 0);
    } else {
        const int w = m_rect[2].x();
        const int h = m_rect[2].y();
        // With ratios 0.1 and 0.15 and a 100 x 75 outline, scene point (1000, 500) gives offset
        // (100 - 50, 75 - 37) = (50, 38).
        m_offset = QPoint(static_cast<int>(x * m_ratioX - w / 2), static_cast<int>(y * m_ratioY - h / 2));
    }
    update();
}

void CThumbnail::translate(const QPoint& pos)
{
    translate(pos.x(), pos.y());
}

// The dots are a snapshot of the label positions; a label moved later needs another call.
void CThumbnail::updateItems(QMap<int, QGraphicsWidget*>& items)
{
    m_dots.clear();
    for (const QGraphicsWidget* label : std::as_const(items)) {
        const QPoint position = label->pos().toPoint();
        m_dots.append(QPoint(static_cast<int>(position.x() * m_ratioX), static_cast<int>(position.y() * m_ratioY)));
    }
    update();
}

void CThumbnail::showHide(bool show)
{
    if (show) {
        // The full outline runs along x = m_width and y = m_height, which takes one pixel more
        // each way.
        setFixedSize(m_width + 1, m_height + 1);
    } else {
        setFixedSize(kCollapsedSize, kCollapsedSize);
        hide();
        // Qualified because the parameter hides the member function of the same name.
        QWidget::show();
    }
}

void CThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The skin's sheet gives the background and frame.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_width, m_height, m_pixmap);
    // Only the outline is shifted by the offset; the dots are already in thumbnail coordinates.
    painter.save();
    painter.translate(m_offset);
    painter.setPen(Qt::green);
    painter.drawPolygon(m_rect, 4);
    painter.restore();
    painter.setPen(QPen(Qt::red, 3));
    for (const QPoint& dot : std::as_const(m_dots))
        painter.drawEllipse(dot, 3, 3);
}

void CThumbnail::emitTranslateTo(const QPointF& pos)
{
    emit translateto(QPoint(qRound(pos.x() / m_ratioX), qRound(pos.y() / m_ratioY)));
}

void CThumbnail::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emitTranslateTo(event->position());
}

void CThumbnail::mouseMoveEvent(QMouseEvent* event)
{
    // A move event carries no single button, so the held buttons are tested.
    if (event->buttons() & Qt::LeftButton)
        emitTranslateTo(event->position());
}

// Keeps the bottom-right corner in place on each size change of its own; the viewport is used
// because it leaves out the scroll bars.
void CThumbnail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const auto* view = qobject_cast<QAbstractScrollArea*>(parentWidget());
    const QWidget* area = view ? view->viewport() : parentWidget();
    if (area)
        move(area->width() - width(), area->height() - height());
}
