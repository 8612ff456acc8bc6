#pragma once

#include "CEventRowModel.h"

#include <QList>
#include <QWidget>

#include <functional>

class CCheckBoxHeaderView;
class CDataCenter;
class CTurePageWidget;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

// The events page (page kind 5): every alarm the main window files in the alarm list becomes a
// row on top of the table, which the operator handles row by row or all ticked rows at once. The
// page keeps the context's total, unhandled and handled counters. With "Stop Refresh" ticked,
// arriving alarms wait in a queue and are listed when the box is unticked. The rows are the
// compact records of a CEventRowModel behind the table.
//
// GUI thread only: the main window's signal reaches slot_InsertAlarmInfo queued from its pump;
// the alarms that arrive in one turn of the event loop are listed together at its end.
// The counters of the context are changed here only.
class CEventWidget : public QWidget
{
    Q_OBJECT
public:
    // `rowAdded` runs after each listed alarm; the main window refreshes its counter there.
    CEventWidget(QWidget* parent, CDataCenter* store, std::function<void()> rowAdded);
    ~CEventWidget() override;

    QTableView* Table() const { return m_pTable; }
    CEventRowModel* Rows() const { return m_pRows; }

public slots:
    void slot_setHeardCheck(int row, int column);
    // An alarm-list key filed by the main window.
    void slot_InsertAlarmInfo(long key);
    void slot_btnHandelclick();
    void slot_ckbStopChange(int state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void SetUpTable();
    // GUI thread: lists the keys that arrived since the last turn of the event loop.
    void ListArrivingAlarms();
    // Lists the alarms of the keys, oldest first, in one insertion; unknown keys and devices
    // add nothing.
    void AddAlarmRows(const QList<long>& keys);
    void HandleRow(int row);
    // A click on the row's handle button: the row is selected and handled.
    void HandleClickedRow(int row);
    void UpdateCounts();

    CDataCenter* m_pStore = nullptr;
    std::function<void()> m_rowAdded;
    // Keys that arrived while "Stop Refresh" was ticked, oldest first.
    QList<long> m_waitingKeys;
    // Keys that arrived since the last turn of the event loop, oldest first, and whether their
    // listing is queued.
    QList<long> m_arrivingKeys;
    bool m_listingQueued = false;

    QPushButton* m_pBtnHandel = nullptr;
    QLabel* m_pLabHandlenum = nullptr;
    QCheckBox* m_pCkbStopRefresh = nullptr;
    QTableView* m_pTable = nullptr;
    CEventRowModel* m_pRows = nullptr;
    CTurePageWidget* m_pPager = nullptr;
    CCheckBoxHeaderView* m_pHeader = nullptr;
};
