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

    // Column 0 shows the one-based row number from the next paint on; there is no way back.
    // The numbers are written again only after rows came, went or moved, or a column-0 text
    // was set, and without the table's change signals.
    void EnableRowNumber();

public slots:
    void sortByColumn(int column, Qt::SortOrder order);
    // Sorts by the column in the order of the header's sort indicator; pages connect the
    // header's sectionClicked(int) to it.
    void sortByColumn(int column);
    void slot_setAllChecked(bool checked);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCheckBoxHeaderView* CheckHeader() const;
    void MarkRowNumbersStale();
    void OnDataChanged(const QModelIndex& topLeft, const QList<int>& roles);
    void WriteRowNumbers();

    bool m_rowNumbers = false;
    // Rows or a column-0 text changed since the numbers were last written.
    bool m_rowNumbersStale = true;
    bool m_writingRowNumbers = false;
};
