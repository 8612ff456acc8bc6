#pragma once

#include "PagerMetrics.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// A bar under a long table that turns the table's vertical scroll bar one visible page at a
// time, shows the rows of a page and "page/pages", and jumps to a page by number. The table
// keeps all its rows; the bar only scrolls it.
class CTurePageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTurePageWidget(QWidget* parent);
    ~CTurePageWidget() override;

    // Binds the view (not owned); the owner calls it once, after the table exists. From then on
    // the rows per page follow the view's height.
    void SetTableView(QTableView* view);
    // Shows the rows per page and the page text; the owner calls it after filling the table.
    void UpdatePageInfo();

public slots:
    void slot_btnFirstclick();
    void slot_btnLastclick();
    void slot_btnPreclick();
    void slot_btnNextclick();
    void slot_btnJumpclick();
    void slot_valueChanged(int);

protected:
    // The bound view's resizes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    PagerMetrics Metrics() const;
    QString PageText() const;
    void ShowPageText();
    void ScrollTo(int position);
    bool JumpToPage(long long page);

    QPointer<QTableView> m_view;
    QLabel* m_labPageRowCount = nullptr;
    QLabel* m_labPage = nullptr;
    QLineEdit* m_lineEdit = nullptr;
};
