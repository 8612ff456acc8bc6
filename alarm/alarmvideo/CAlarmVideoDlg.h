#pragma once

#include "ALARMLINKITEM.h"
#include "CTitleDialog.h"
#include "MainWindowParts.h"
#include "MosaiqTypes.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CAlarmSound;
class CMosaiq;
class CPlayWndInfo;
class QCheckBox;
class QGridLayout;
class QLabel;
class QTimer;

// The alarm pop-up: a grid of 75 alarm cells (the context's alarm-window records, cell index =
// record index) that shows the channels an alarm's linkage names. Each linked channel opens in its
// cell, or refreshes the cell that already shows it; the cell closes once its stay time has run
// out. A cell whose device lost its link waits for the device and opens again once the device is
// logged in again (the device handler marks it, the timer opens it), and so does a cell whose open
// failed on a login that turns out lost. The pop-up also rings the alarm's tone, captures pictures,
// calls presets and links decoders. "Stop Refresh" freezes it; "Stop Popup" switches the automatic
// pop-up off.
//
// Threads: the dialog, its widgets and its timer are the GUI thread's. OnAlarm may be called on
// any thread (the message pump): it copies what it needs of the linkage and does the work on the
// GUI thread. The cell records are shared with the device handler and touched only under
// LockAlarmWnds.
class CAlarmVideoDlg : public CTitleDialog, public IAlarmVideoDialog
{
    Q_OBJECT
public:
    enum { CELL_COUNT = 75, CELLS_SHOWN_AT_START = 4, TICK_MS = 1000 };

    // What an alarm brings, copied out of its linkage: the caller frees the linkage on return.
    struct AlarmCopy
    {
        int key = 0;
        int deviceId = 0;
        int channel = 0;
        int alarmType = 0;
        bool capture = false;
        bool sound = false;
        int wndCount = 0;
        std::vector<ALARMLINKITEM> links;
    };

    explicit CAlarmVideoDlg(QWidget* parent);
    ~CAlarmVideoDlg() override;

    // IAlarmVideoDialog.
    QWidget* Widget() override { return this; }
    // Any thread. On the GUI thread the alarm is handled at once and the result is its outcome
    // (0 handled, -1 ignored); from another thread it is queued and the result is 0, or -1 at
    // once without a linkage.
    int OnAlarm(int key, int deviceId, int channel, int alarmType, CAlarmLinkChannel* linkage) override;
    void StopTimer() override;

    // GUI thread, as the steps of OnAlarm. Closing a live cell posts its stop and frees its record.
    void CloseAlarmWnd(int wnd);
    void OpenLinkedChannel(int key, const ALARMLINKITEM& link, int wnd, bool capture, int alarmType);
    void OpenAlarmWnd(int deviceId, int channel, int stayTime_s, int wnd, bool capture, const QString& text,
                      int captureKind, int stream);
    void CaptureLinkedChannel(const ALARMLINKITEM& link, int alarmType);

    // The clock of the stay-time check, in time_t seconds; tests set their own.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock);

    CMosaiq* Grid() const { return m_pMosaiq; }
    QLabel* AlarmSourceLabel() const { return m_pLabAlarmStr; }
    QLabel* AlarmTypeLabel() const { return m_pLabAlarmType; }
    QLabel* AlarmTimeLabel() const { return m_pLabAlarmTime; }
    QCheckBox* StopRefreshBox() const { return m_pCbkRefresh; }
    QCheckBox* StopPopupBox() const { return m_pCkbPopup; }
    CAlarmSound* Sound() const { return m_pSound.get(); }

signals:
    void sig_playSound(int alarmType);
    void sig_setShowWndNo(int count);

public slots:
    void slot_timerOut();
    void slot_resetWnd(int wnd);
    void slot_OnWndBtnClicked(int wnd, Btn_type_EX button);
    void slot_playSound(int alarmType);
    void slot_SetMessage(int wnd, int wndType, QString text);
    void slot_SetWindTitle(int wnd, int wndType, QString title);
    void slot_Popup();
    void slot_setShowWndNo(int count);

private:
    // The form's widgets; the widget that hosts the grid.
    QWidget* BuildForm(QWidget* centralWidget);
    void BindCells();
    void ConnectMainWindow();
    // GUI thread: the work of OnAlarm on its copy.
    int HandleAlarm(const AlarmCopy& alarm);
    void HandleLink(const AlarmCopy& alarm, const ALARMLINKITEM& link);

    QTimer* m_pTimer = nullptr;
    QGridLayout* m_pGridLayout = nullptr;
    CMosaiq* m_pMosaiq = nullptr;
    QLabel* m_pLabAlarmStr = nullptr;
    QLabel* m_pLabAlarmType = nullptr;
    QLabel* m_pLabAlarmtime = nullptr;
    QLabel* m_pLabAlarmTime = nullptr;
    QCheckBox* m_pCbkRefresh = nullptr;
    QCheckBox* m_pCkbPopup = nullptr;
    std::unique_ptr<CAlarmSound> m_pSound;
    Clock m_clock;
    // What a cell was last opened with, for an open again after its device was lost. The login
    // handle is that of the device when the open went out, kept until the cell plays, closes or
    // outstays its stay time: an open that fails on a link already gone (before the device is
    // seen lost) closes the cell, and the cell waits for the device again once that login is gone.
    struct CellOpen
    {
        int deviceId = 0;
        int channel = 0;
        int stream = 0;
        int stayTime_s = 0;
        int loginHandle = 0;
        qint64 opened_s = 0;
    };
    // GUI thread, under LockAlarmWnds: whether the cell, closed by a failed open, is to wait for its
    // device because the login the open went out on is gone; forgets the open once it played or
    // cannot come back.
    bool WaitsAfterFailedOpen(const CPlayWndInfo& record, int wnd);
    std::array<CellOpen, CELL_COUNT> m_cellOpens{};
};
