#pragma once

#include "ALARMLINKITEM.h"

#include <QWidget>

#include <memory>

class CAlarmLinkChannel;
class CAlarmLinkDevice;
class CDataCenter;
class CDefenceTimeWidget;
class CLoginDeviceTree;
class CMosaiq;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QTreeWidgetItem;

// The alarm-linkage page (page kind 14): for every alarm source picked in the source tree and
// every alarm kind the source can raise, whether the linkage is on, the e-map, capture and sound
// actions, the recording option, the arming week and the channels the alarm pop-up opens in
// which windows. The page edits a working copy of the source's record and writes it into the
// store's model only on Save.
//
// GUI thread only. The store's model is changed only under its alarm-linkage lock, which the
// alarm handler takes while it copies a linkage on its own thread.
class CEventCfg : public QWidget
{
    Q_OBJECT
public:
    enum LinkColumn {
        COL_WINDOW,
        COL_DEVICE,
        COL_CHANNEL,
        COL_PRESET,
        COL_STREAM,
        COL_DURATION,
        COL_OPERATION,
        LINK_COLUMNS
    };

    CEventCfg(QWidget* parent, CDataCenter* store);
    ~CEventCfg() override;

    // The record of the selected kind inside the working copy; null before the first selection.
    CAlarmLinkChannel* CurrentAlarm() const { return m_pCurAlarm; }
    CMosaiq* Grid() const { return m_pMosaiq; }
    CLoginDeviceTree* SourceTree() const { return m_pSourceTree; }
    CLoginDeviceTree* ChannelTree() const { return m_pChannelTree; }
    QTableWidget* LinkTable() const { return m_pTable; }
    QCheckBox* RecordCheck() const { return m_pRecordCheck; }
    QComboBox* RecordTimeCombo() const { return m_pRecordTimeCombo; }
    // The first row showing that window; -1 when none.
    int FindRowByWindow(int window) const;

public slots:
    void slot_disable();
    void slot_currentCHNNL(int devId, int channel, int channelType);
    void slot_currentRowChanged(int row);
    void slot_btnOpenclick();
    void slot_btnEmapclick();
    void slot_btnPictureclick();
    void slot_btnSoundclick();
    void slot_cbkStatechange(int state);
    void slot_cmbcurrentChanged(int index);
    void slot_wndNumberChanged(int count);
    void slot_btnSaveclick();
    void slot_DragEvent(QTreeWidgetItem* item, int window);
    void slot_ChangeWnd(int source, int target);
    void slot_itemChange(QTableWidgetItem* item);
    void slot_currentItemChanged(QTableWidgetItem* current, QTableWidgetItem* previous);
    void slot_btnDeleteclick();

private:
    void BuildForm();
    QWidget* BuildListColumn(QWidget* parent);
    QWidget* BuildEventColumn(QWidget* parent);
    QWidget* BuildNotifyTab();
    QWidget* BuildLinkTab();
    void BuildLinkTable();
    void BuildRecordControls();
    void Connect();
    // The list's rows become the kinds of the table's range; the first is selected without
    // touching a record.
    void FillKinds(int first, int count);
    void RefreshMarks();
    void SetRowMark(int row, bool on);
    void RebuildLinks();

    void AddLinkRow(ALARMLINKITEM link);
    void RemoveLinkRow(int row);
    int RowOfButton(const QWidget* button) const;
    // The name of a device the store knows, or false.
    bool DeviceName(int devId, QString& name) const;

    CDataCenter* m_pStore = nullptr;
    QWidget* m_pListWnd = nullptr;
    QWidget* m_pEventWnd = nullptr;
    QListWidget* m_pListWidget = nullptr;
    QLabel* m_pLabAlarmType = nullptr;
    QPushButton* m_pBtnOpen = nullptr;
    QPushButton* m_pBtnEmap = nullptr;
    QPushButton* m_pBtnPicture = nullptr;
    QPushButton* m_pBtnSound = nullptr;
    QPushButton* m_pBtnSave = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
    CDefenceTimeWidget* m_pTabTime = nullptr;
    QWidget* m_pGridHost = nullptr;
    QTableWidget* m_pTable = nullptr;
    CLoginDeviceTree* m_pChannelTree = nullptr;

    CMosaiq* m_pMosaiq = nullptr;
    CLoginDeviceTree* m_pSourceTree = nullptr;
    CAlarmLinkDevice* m_pStoreDevice = nullptr;
    std::unique_ptr<CAlarmLinkDevice> m_pWorkDevice;
    CAlarmLinkChannel* m_pCurAlarm = nullptr;
    QCheckBox* m_pRecordCheck = nullptr;
    QComboBox* m_pRecordTimeCombo = nullptr;
};
