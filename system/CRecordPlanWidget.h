#pragma once

#include <QWidget>

class CBackupStatusList;
class CChannelWidget;
class CDataCenter;
class CGlobalContext;
class CIconButton;
class CLoginDeviceTree;
class CRecordTimeWidget;
class IBackupControl;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

// The record plan page: the channel list with the device tree to pick from, and the week
// schedule, each saved by its own Save button; the Run button starts, pauses or continues the
// backup program and shows its state, which it only reads. After a save it asks whether to
// restart the backup program and writes an operation-log entry. Below the tabs, what the backup
// program says each plan channel is doing. GUI thread only.
class CRecordPlanWidget : public QWidget
{
    Q_OBJECT
public:
    // The context, store and control outlive the page; without a control Run does nothing.
    CRecordPlanWidget(QWidget* parent, CGlobalContext* context, CDataCenter* store, IBackupControl* backup);
    ~CRecordPlanWidget() override;

    CChannelWidget* ChannelWidget() const { return m_pChannelWidget; }
    CRecordTimeWidget* TimeWidget() const { return m_pTimeWidget; }
    CBackupStatusList* BackupStatusList() const { return m_listBackupStatus; }
    CLoginDeviceTree* TreeWidget() const { return m_pTreeWidget; }

signals:
    // 4: restart the backup program; the main window's slot_SendBackUpProgress takes it.
    void sig_SendBackUpProgressInfo(int nType);

public slots:
    void slot_tabclick();
    void slot_ChannelDouble(int devId, int channel);
    void slot_btnSaveclick();
    // Either editor has written its store.
    void slot_save();
    void slot_btnRunclick();
    // The button and label follow the context's backup state.
    void slot_ChangeBackUpBtn();

private:
    void BuildForm();
    QWidget* BuildLeftColumn();
    QWidget* BuildChannelPage();
    QWidget* BuildSchedulePage();
    void PushEditLog();

    CGlobalContext* m_pContext = nullptr;
    CDataCenter* m_pStore = nullptr;
    IBackupControl* m_pBackup = nullptr;

    QFrame* m_frame = nullptr;
    QLabel* m_labRun = nullptr;
    QPushButton* m_btnRun = nullptr;
    CIconButton* m_btnChannelManagement = nullptr;
    CIconButton* m_btnRecordPlan = nullptr;
    QLabel* m_labBackupStatus = nullptr;
    CBackupStatusList* m_listBackupStatus = nullptr;
    QLabel* m_labBackupNotes = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    CLoginDeviceTree* m_pTreeWidget = nullptr;
    CChannelWidget* m_pChannelWidget = nullptr;
    QPushButton* m_btnSave = nullptr;
    CRecordTimeWidget* m_pTimeWidget = nullptr;
};
