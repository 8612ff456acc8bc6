#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;
class QPushButton;

// The handle button of each row of the events page, painted by the status column instead of one
// button widget per row: thousands of listed alarms made thousands of widgets, and every burst
// of alarms stalled the page while they were made and moved. A row's button is enabled until the
// row is handled (the handled role of the row's item in `handledColumn`); a left click on an
// enabled button reports the row it is on at the moment of the click, after the view selected it.
//
// GUI thread only, as the view it paints.
class CHandleButtonDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The button takes its look from the page's style sheet rules for a push button named
    // `buttonName`, as a real one on the view would.
    CHandleButtonDelegate(QAbstractItemView* view, int handledColumn, int handledRole, const QString& buttonName);

    // The button's place in a cell: centred, kButtonSize square.
    static QRect ButtonRect(const QRect& cell);
    // Whether the button of the index's row is enabled (its row not yet handled).
    bool Enabled(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    static constexpr int kButtonSize = 16;

signals:
    void clicked(int row);

private:
    int m_handledColumn;
    int m_handledRole;
    // Never shown: lends the style sheet's rules for the button to the painted ones.
    QPushButton* m_look;
};
