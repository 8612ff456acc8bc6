#pragma once

#include <QCheckBox>
#include <QHeaderView>
#include <QList>

// A horizontal header with a check-all box in one section, where only the sections listed in
// m_sortColumns sort when clicked. The owning page connects sig_HeardCheck to the table's
// check-all slot and reports single-row checks back through SetChecked.
class CCheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    CCheckBoxHeaderView(int checkColumn, Qt::Orientation orientation, QWidget* parent);
    ~CCheckBoxHeaderView() override;

    // A Qt::CheckState value: 0 none, 1 some, 2 all rows checked.
    void SetChecked(int state);
    int CheckState() const { return m_checkState; }
    // Where the box is drawn, in the header's coordinates.
    QRect CheckBoxRect() const;

    // The sections whose clicks sort; filled by the owning page.
    QList<int> m_sortColumns;

signals:
    void sig_HeardCheck(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_checkState = Qt::Unchecked;
    int m_checkColumn = 0;
    // Never shown: lends the skin's check-box look to the painted box.
    QCheckBox m_styleBox;
};
