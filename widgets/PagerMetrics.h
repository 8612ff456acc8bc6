#pragma once

// What the pager works out from its table view, all in whole numbers: the model's rows, the
// height of row 0, the view's height and its vertical scroll bar's maximum and value. The
// header takes one row's height, so a page holds the rows that fit less one.
struct PagerMetrics
{
    bool bound = false;
    int rows = 0;
    int rowHeight = 0;
    int viewHeight = 0;
    int scrollMax = 0;
    int scrollValue = 0;

    // -1 without a view, 0 for an empty table or a row height of 0.
    int RowsPerPage() const;
    // -1 without a view, at least 1 otherwise.
    int PageCount() const;
    // -1 without a view; a partly scrolled page counts as the next one.
    int CurrentPage() const;
    // The scroll-bar distance of one page; 0 when the table cannot be paged.
    int PageStep() const;
    // Whether previous, next and jump can move: rows taller than 0, more rows than a page and
    // a scroll bar with somewhere to go.
    bool CanStep() const;

private:
    // Rows that fit below the header, at least 1 when rows have a height (a view lower than two
    // rows still shows one row at a time); 0 when they have none.
    int Fitting() const;
};
