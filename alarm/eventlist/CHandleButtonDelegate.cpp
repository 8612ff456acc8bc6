/*
 * Draws a handle button into a cell and turns a left release on it into the clicked signal. paint
 * and editorEvent both go through ButtonRect and Enabled, so the spot and the state that are drawn
 * are also the ones that react. The handled flag is read from the model each time, so no state per
 * row is kept here.
 */
#include "CHandleButtonDelegate.h"

#include "GuiThread.h"

#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

CHandleButtonDelegate::CHandleButtonDelegate(QAbstractItemView* view, int handledColumn, int handledRole,
                                             const QString& buttonName)
    : QStyledItemDelegate(view)
    , m_handledColumn(handledColumn)
    , m_handledRole(handledRole)
    , m_look(new QPushButton(view->viewport()))
{
    ASSERT_GUI_THREAD();
    m_look->setObjectName(buttonName);
    m_look->setFixedSize(kButtonSize, kButtonSize);
    m_look->hide();
}

QRect CHandleButtonDelegate::ButtonRect(const QRect& cell)
{
    // center() rounds down, and the 1 makes up for it: in a 100 by 30 cell at 0,0 the centre is
    // 49,14, so the button covers 42 to 57 across and 7 to 22 down, leaving 42 and 7 pixels on
    // either side.
    return QRect(cell.center().x() - kButtonSize / 2 + 1, cell.center().y() - kButtonSize / 2 + 1, kButtonSize,
                 kButtonSize);
}

bool CHandleButtonDelegate::Enabled(const QModelIndex& index) const
{
    const QModelIndex handled = index.sibling(index.row(), m_handledColumn);
    return handled.isValid() && !handled.data(m_handledRole).toBool();
}

void CHandleButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.sibling(index.row(), m_handledColumn).isValid())
        return;
    QStyleOptionButton button;
    button.initFrom(m_look);
    button.rect = ButtonRect(option.rect);
    // initFrom filled rect and state from the hidden button, so both are replaced by the cell's
    // own.
    button.state = QStyle::State_Raised;
    if (Enabled(index))
        button.state |= QStyle::State_Enabled;
    if (option.state & QStyle::State_MouseOver)
        button.state |= QStyle::State_MouseOver;
    // The hidden button's style is the page's style sheet style: the rules that drew each row's
    // button widget draw this one.
    m_look->style()->drawControl(QStyle::CE_PushButton, &button, painter, m_look);
}

bool CHandleButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                        const QModelIndex& index)
{
    // The press goes on to the view, which selects the row; the release is the click.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !ButtonRect(option.rect).contains(mouse->position().toPoint()) ||
        !Enabled(index))
        return false;
    emit clicked(index.row());
    return true;
}
