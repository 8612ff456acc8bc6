#pragma once

#include <QTableWidget>

class CCheckBoxHeaderView;

// A table without row header that can number its rows in column 0 and check or clear every
// row. Its horizontal header must be a CCheckBoxHeaderView: only the header's m_sortColumns
// sort.
class CPortTable : public QTableWidget
{
    Q_OBJECT
public:
    explicit CPortTable(QWidget* parent);
    ~CPortTable() override;

    // Column 0 shows the one-based row number instead of its items' texts; there is no way
    // back. The numbers are drawn, never written into the items, so nothing that follows the
    // table's changes hears of them.
    void EnableRowNumber();

public slots:
    void sortByColumn(int column, Qt::SortOrder order);
    // Sorts by the column in the order of the header's sort indicator; pages connect the
    // header's sectionClicked(int) to it.
    void sortByColumn(int column);
    void slot_setAllChecked(bool checked);

private:
    CCheckBoxHeaderView* CheckHeader() const;
};
