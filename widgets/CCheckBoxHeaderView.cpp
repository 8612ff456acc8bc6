/*
 * Paints a check box into one header section and lets only chosen sections sort. A press in the
 * box's section flips the state and emits the signal; the release decides whether the base class
 * gets to handle a sort click. The box is drawn by the style of a hidden check box that carries
 * the skin's style sheet.
 */
#include "CCheckBoxHeaderView.h"

#include "CGlobalContext.h"
#include "SkinStyleSheet.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

CCheckBoxHeaderView::CCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
    , m_checkColumn(checkColumn)
{
    const CGlobalContext* context = CGlobalContext::GetInstance();
    m_styleBox.setStyleSheet(
        ReadSkinStyleSheet(context->m_strQssPath + QStringLiteral("/dialogsheet.qss"), context->m_strSkinPath));
}

CCheckBoxHeaderView::~CCheckBoxHeaderView() = default;

void CCheckBoxHeaderView::SetChecked(int state)
{
    // No signal is emitted, so a page reporting row checks through here does not set off its own
    // check-all.
    m_checkState = state;
    viewport()->update();
}

QRect CCheckBoxHeaderView::CheckBoxRect() const
{
    // With the box in section 1 and section 0 being 40 wide, x becomes 16 + 40 = 56.
    int x = 16;
    for (int section = 0; section < m_checkColumn; ++section)
        x += sectionSize(section);
    return QRect(x, 7, 15, 15);
}

void CCheckBoxHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_checkColumn)
        return;

    QStyleOptionButton option;
    option.initFrom(&m_styleBox);
    option.rect = CheckBoxRect();
    option.state |= QStyle::State_Enabled;
    // Clearing all three flags first leaves exactly one of them set below.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
    if (m_checkState == Qt::Checked)
        option.state |= QStyle::State_On;
    else if (m_checkState == Qt::PartiallyChecked)
        option.state |= QStyle::State_NoChange;
    else
        option.state |= QStyle::State_Off;
    m_styleBox.style()->drawControl(QStyle::CE_CheckBox, &option, painter, &m_styleBox);
}

void CCheckBoxHeaderView::mousePressEvent(QMouseEvent* event)
{
    QHeaderView::mousePressEvent(event);
    if (visualIndexAt(event->position().toPoint().x()) != m_checkColumn)
        return;
    // A partly checked list becomes all checked, like an unchecked one.
    m_checkState = m_checkState == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    updateSection(m_checkColumn);
    emit sig_HeardCheck(m_checkState != Qt::Unchecked);
}

void CCheckBoxHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // QHeaderView sorts on release, so keeping the event from it is what stops unlisted sections
    // from sorting.
    const int section = logicalIndexAt(event->position().toPoint());
    setSortIndicatorShown(false);
    for (int sortColumn : m_sortColumns) {
        if (sortColumn != section)
            continue;
        setSortIndicatorShown(true);
        QHeaderView::mouseReleaseEvent(event);
    }
}
