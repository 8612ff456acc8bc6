#pragma once

#include "AlarmLogEntry.h"

#include <QList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class CCheckBoxHeaderView;
class CDataCenter;
class CPortTable;
class CTurePageWidget;
class QCheckBox;
class QLabel;
class QPushButton;

// The events page (page kind 5): every alarm the main window files in the alarm list becomes a
// row on top of the table, which the operator handles row by row or all ticked rows at once. The
// page keeps the context's total, unhandled and handled counters. With "Stop Refresh" ticked,
// arriving alarms wait in a queue and are listed when the box is unticked.
//
// GUI thread only: the main window's signal reaches slot_InsertAlarmInfo queued from its pump;
// the alarms that arrive in one turn of the event loop are listed together at its end.
// The counters of the context are changed here only.
class CEventWidget : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        COL_CHECK,
        COL_OCCUR_TIME,
        COL_TYPE,
        COL_DEVICE,
        COL_CHANNEL,
        COL_HANDLER,
        COL_HANDLE_TIME,
        COL_REMARK,
        COL_STATUS,
        COLUMN_COUNT
    };
    // The row's hidden data, on its occur-time item.
    enum Role { ROLE_HANDLED = Qt::UserRole, ROLE_KEY = Qt::UserRole + 1 };
    // Alarm type codes with a place in the type texts; codes from here on have no text.
    static constexpr int kTypeCodes = 13;

    // `rowAdded` runs after each listed alarm; the main window refreshes its counter there.
    CEventWidget(QWidget* parent, CDataCenter* store, std::function<void()> rowAdded);
    ~CEventWidget() override;

    CPortTable* Table() const { return m_pTable; }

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
    void FillRow(int row, const Alarm_Log_Entry_t& entry, const QString& deviceName);
    // Cell texts made once and shared by every row showing them.
    const QString& TypeText(int code);
    const QString& ChannelText(uint8_t channel);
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
    // Set while new rows are filled: their ticks do not move the header one by one.
    bool m_fillingRows = false;
    // Texts shared by the rows (the page keeps every row): by type code, by channel byte, and
    // the last row's occur time and device name.
    std::array<QString, kTypeCodes> m_typeTexts;
    std::array<QString, 256> m_channelTexts;
    QString m_lastOccurTime;
    QString m_lastDeviceName;

    QPushButton* m_pBtnHandel = nullptr;
    QLabel* m_pLabHandlenum = nullptr;
    QCheckBox* m_pCkbStopRefresh = nullptr;
    CPortTable* m_pTable = nullptr;
    CTurePageWidget* m_pPager = nullptr;
    CCheckBoxHeaderView* m_pHeader = nullptr;
};
