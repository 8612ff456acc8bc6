#pragma once

#include <QWidget>

// The saved views of a live-view page. For now it holds the signals by which opening a view
// asks the page to close its windows and set its split; the view list itself comes with the
// view tree. GUI thread only.
class CViewTreeWidget : public QWidget
{
    Q_OBJECT
public:
    CViewTreeWidget(int nPage, QWidget* parent);

    int Page() const { return m_nPage; }

signals:
    void sig_closeAllWnd();
    void sig_setPageNum(int num);

private:
    int m_nPage = 0;
};
