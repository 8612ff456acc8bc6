/*
 * Arranges items in wrapping rows, with one routine, DoLayout, both measuring and placing. Through
 * heightForWidth it reports the height a given width needs without moving anything; through
 * setGeometry it makes the same walk and places the items, so both agree on the rows. The order of
 * m_itemList is the order on screen, and the layout owns the items in that list until takeAt hands
 * one out.
 */
#include "FlowLayout.h"

#include <QApplication>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop. Deleting a widget's layout
    // item leaves the widget itself alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::SetItemSize(int width, int height)
{
    m_itemSize = QSize(width, height);
}

void FlowLayout::AddFixedSizeWidget(QWidget* widget)
{
    // Equal minimum and maximum pin the widget to the item size in force now, so SetItemSize must
    // come first; a later call does not resize widgets already added.
    widget->setMinimumSize(m_itemSize);
    widget->setMaximumSize(m_itemSize);
    addWidget(widget);
}

void FlowLayout::AddFixedSizeWidgets(const QList<QWidget*>& widgets, QSize minimum)
{
    int width = minimum.width();
    for (const QWidget* widget : widgets)
        width = qMax(width, widget->sizeHint().width());
    SetItemSize(width, minimum.height());
    for (QWidget* widget : widgets)
        AddFixedSizeWidget(widget);
}

void FlowLayout::SwapItem(int i, int j)
{
    if (i < 0 || j < 0 || i >= m_itemList.size() || j >= m_itemList.size())
        return;
    m_itemList.swapItemsAt(i, j);
    // The swap changes only the list; the widgets move when this request leads to a new
    // setGeometry.
    update();
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_itemList.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_itemList.size() ? m_itemList.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_itemList.size() ? m_itemList.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return static_cast<int>(m_itemList.size());
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

QSize FlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem* item : m_itemList)
        size = size.expandedTo(item->minimumSize());
    const int margin = UniformMargin();
    return size + QSize(2 * margin, 2 * margin);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, false);
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, as DoLayout wraps by the right edge and never reads the bottom
    // one.
    return DoLayout(QRect(0, 0, width, 0), true);
}

int FlowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : SmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : SmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int FlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    QObject* owner = parent();
    if (!owner)
        return -1;
    // A layout's parent is either a widget or another layout, which makes the cast after this
    // branch valid.
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

int FlowLayout::UniformMargin() const
{
    const QMargins margins = contentsMargins();
    const bool uniform =
        margins.left() == margins.top() && margins.top() == margins.right() && margins.right() == margins.bottom();
    return uniform ? margins.left() : -1;
}

int FlowLayout::DoLayout(const QRect& rect, bool measureOnly) const
{
    const QMargins margins = contentsMargins();
    const QRect effective = rect.adjusted(margins.left(), margins.top(), -margins.right(), -margins.bottom());
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;

    for (QLayoutItem* item : m_itemList) {
        const QSize hint = item->sizeHint();
        // Items that are not widgets (left out by the pages) take the application's style.
        const QStyle* style = item->widget() ? item->widget()->style() : QApplication::style();
        int spaceX = horizontalSpacing();
        if (spaceX == -1)
            spaceX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = verticalSpacing();
        if (spaceY == -1)
            spaceY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

        // With no margins, a width of 100, spacing 10 and three 40x20 items, the right edge is 99:
        // the second item ends at 90 and stays, the third would end at 140 and wraps to x 0, y 30.
        // The height returned is 50.
        int nextX = x + hint.width() + spaceX;
        // The first item of a row never wraps, however wide.
        if (x + hint.width() > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!measureOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // y already includes the top margin, so only the bottom one is added.
    return y + lineHeight - rect.y() + margins.bottom();
}
