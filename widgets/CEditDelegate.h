#pragma once

#include <QPoint>
#include <QPushButton>
#include <QStyledItemDelegate>

// Paints an edit button at the right end of each cell and reports clicks: edit() for a
// release on the button, click() for a release elsewhere in the cell. It never takes the
// event, so the view still selects the row.
class CEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit CEditDelegate(QObject* parent);
    ~CEditDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    enum HoverState { HoverNone = -1, HoverButton = 0, PressedButton = 1, HoverCell = 2, PressedCell = 3 };
    enum ClickState { ClickNone = -1, ReleasedInCell = 1, ReleasedOnButton = 2 };

    QRect ButtonRect(const QRect& cell) const;
    int HoverStateValue() const { return m_hoverState; }

signals:
    void edit();
    void click();

private:
    QPoint m_pointerPos;
    // Never shown: lends the skin's button pictures to the painted button.
    QPushButton m_button;
    int m_buttonWidth = 16;
    int m_buttonHeight = 16;
    int m_hoverState = HoverNone;
    int m_clickState = ClickNone;
};
