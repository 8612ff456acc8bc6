#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Lays its items out in rows from left to right, wrapping like words in a paragraph. Tile
// pages give widgets one fixed size and reorder tiles by swapping two items.
class FlowLayout : public QLayout
{
public:
    explicit FlowLayout(QWidget* parent = nullptr, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void SetItemSize(int width, int height);
    void AddFixedSizeWidget(QWidget* widget);
    // Sets the item size to `minimum`, widened to the widest size hint among the widgets so that
    // no text is cut, then adds them all with it.
    void AddFixedSizeWidgets(const QList<QWidget*>& widgets, QSize minimum);
    // Exchanges the items at positions i and j; positions outside the list change nothing.
    void SwapItem(int i, int j);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    void setGeometry(const QRect& rect) override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    int horizontalSpacing() const;
    int verticalSpacing() const;

private:
    // Places the items in rect unless measureOnly; returns the height the rows need.
    int DoLayout(const QRect& rect, bool measureOnly) const;
    int SmartSpacing(QStyle::PixelMetric metric) const;
    // The margin when all four are equal, else -1.
    int UniformMargin() const;

    QSize m_itemSize;
    QList<QLayoutItem*> m_itemList;
    int m_hSpace = -1;
    int m_vSpace = -1;
};
