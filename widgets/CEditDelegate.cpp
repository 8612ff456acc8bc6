/*
 * Draws a button in each cell without creating a widget per cell, and works out hover, press and
 * click from the mouse events the view passes in. editorEvent stores the pointer position and one
 * state for the whole delegate; paint then compares that position with the cell it is drawing, so
 * only the cell under the pointer looks hovered or pressed. ButtonRect serves both, which keeps
 * the picture and the clickable area together.
 */
#include "CEditDelegate.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {

// The normal state shows no picture; hover, pressed and disabled are parts of one strip.
const char* const kButtonSheet = "QPushButton {border-width: 0;background-color: transparent;}"
                                 "QPushButton:hover {border-image: url(.*?/User/Edit.png) 0 54 0 0;}"
                                 "QPushButton:pressed {border-image: url(.*?/User/Edit.png) 0 18 0 36;}"
                                 "QPushButton::disabled{border-image: url(.*?/User/Edit.png) 0 0 0 54;}";

} // namespace

CEditDelegate::CEditDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    QString sheet = QLatin1String(kButtonSheet);
    // Replaced as plain text, not as a regular expression, in all three picture paths.
    sheet.replace(QStringLiteral(".*?"), CGlobalContext::GetInstance()->m_strSkinPath);
    m_button.setStyleSheet(sheet);
}

CEditDelegate::~CEditDelegate() = default;

QRect CEditDelegate::ButtonRect(const QRect& cell) const
{
    // Flush right and centred vertically: a 100 by 30 cell at 0,0 gives a 16 by 16 button at 84,7.
    return QRect(cell.left() + cell.width() - m_buttonWidth, cell.top() + (cell.height() - m_buttonHeight) / 2,
                 m_buttonWidth, m_buttonHeight);
}

bool CEditDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                const QModelIndex&)
{
    // Cleared on every event, so a state never outlives the event that set it and a release cannot
    // be reported twice.
    m_hoverState = HoverNone;
    m_clickState = ClickNone;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;

    const auto* mouse = static_cast<QMouseEvent*>(event);
    m_pointerPos = mouse->position().toPoint();
    const QRect& cell = option.rect;
    if (QRect(cell.left() + 2, cell.top() + 2, cell.width() - 5, cell.height() - 5).contains(m_pointerPos)) {
        if (type == QEvent::MouseButtonPress)
            m_hoverState = PressedCell;
        else if (type == QEvent::MouseButtonRelease)
            m_clickState = ReleasedInCell;
        else
            m_hoverState = HoverCell;
    }
    // Tested after the cell, whose area overlaps the button, so the button's state wins and a
    // release emits edit() rather than click().
    if (ButtonRect(cell).contains(m_pointerPos)) {
        if (type == QEvent::MouseButtonPress) {
            m_hoverState = PressedButton;
        } else if (type == QEvent::MouseButtonRelease) {
            m_clickState = ReleasedOnButton;
        } else {
            m_hoverState = HoverButton;
            QToolTip::showText(mouse->globalPosition().toPoint(), TranslateKey("MyCtrl.Edit"));
        }
    }
    if (m_clickState == ReleasedInCell)
        emit click();
    else if (m_clickState == ReleasedOnButton)
        emit edit();
    return false;
}

void CEditDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);

    const QRect& cell = option.rect;
    const QRect button = ButtonRect(cell);
    const bool overCell =
        m_hoverState == HoverCell &&
        QRect(cell.left() + 1, cell.top() + 1, cell.width() - 2, cell.height() - 2).contains(m_pointerPos);
    const bool overButton = m_hoverState == HoverButton && button.contains(m_pointerPos);
    QStyleOptionButton look;
    look.initFrom(&m_button);
    look.rect = button;
    // initFrom also copied the hidden button's own state, which says nothing about this cell, so
    // it is replaced here.
    look.state = QStyle::State_Enabled;
    if (overCell || overButton || option.state.testFlag(QStyle::State_Selected))
        look.state |= QStyle::State_MouseOver;
    if (m_hoverState == PressedButton && button.contains(m_pointerPos))
        look.state |= QStyle::State_Sunken;
    m_button.style()->drawControl(QStyle::CE_PushButton, &look, painter, &m_button);
}
