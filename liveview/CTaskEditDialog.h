#pragma once

#include "CTitleDialog.h"

class CDataCenter;
class CLoginDeviceTree;
class CMosaiq;
class CPortTable;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;
class XMLTask;

// Edits one task of a tour plan: its name, time and window layout, and for each window the
// channels it cycles through with their stay times and streams. Channels are dragged from the
// device tree onto the cells of a preview grid; the table lists the active cell's channels.
// The dialog works on the task handed in and never touches the store's file; the caller
// decides what becomes of the task. The tool bar's stay time and stream keep their values from
// one use to the next. GUI thread only.
class CTaskEditDialog : public CTitleDialog
{
    Q_OBJECT
public:
    enum Column { COL_NO, COL_DEVICE, COL_CHANNEL, COL_STAY, COL_STREAM, COL_OPERATION, COLUMNS };

    CTaskEditDialog(QWidget* parent, CDataCenter* store);
    ~CTaskEditDialog() override;

    // Loads a task (not owned; null forgets it). The table of the last use is dropped first,
    // so it never lands in the new task.
    void SetTask(XMLTask* task);
    XMLTask* GetTask() const { return m_pTask; }
    // Moves the row `from` to stand before the row `to` and selects it; nothing for rows out of
    // range.
    void MoveRow(int from, int to);

    CMosaiq* Grid() const { return m_pGrid; }
    CPortTable* Table() const { return m_pTable; }

public slots:
    void slot_wndNumberChanged(int count);
    void slot_updateTable();
    void slot_saveTable(int window);
    void slot_DragEvent(QTreeWidgetItem* item, int window);
    void slot_btnOkclick();
    void slot_btnCancelclick();
    void slot_ChangeWnd(int source, int target);
    void btnup_click();
    void btndown_click();
    void btnDelete_click();
    // The title bar's close button rejects, whatever the last use returned.
    void slot_Closewindow() override;

private:
    void BuildForm(QWidget* centralWidget);
    void BuildTable();
    void BuildToolBarWidgets();
    void RefreshWindowCounts();
    void AppendRow(const QString& deviceName, int deviceId, int channel, const QString& stay, int stream);
    void SetRowButtons(int row);
    // The row whose button cell holds the clicked button; -1 when none.
    int SenderRow() const;
    bool DeviceExists(int deviceId) const;
    bool CheckEntries();
    // Some window's channels stay longer than the task time in all.
    bool StaysExceedTaskTime() const;

    CDataCenter* m_pStore = nullptr;
    CLoginDeviceTree* m_pTree = nullptr;
    QLineEdit* m_pLineTaskName = nullptr;
    QLineEdit* m_pLineTaskTime = nullptr;
    QWidget* m_pGridHost = nullptr;
    CPortTable* m_pTable = nullptr;
    QPushButton* m_pBtnOk = nullptr;
    QPushButton* m_pBtnCancel = nullptr;
    CMosaiq* m_pGrid = nullptr;
    XMLTask* m_pTask = nullptr;
    QLabel* m_pStayLabel = nullptr;
    QLabel* m_pStreamLabel = nullptr;
    QLineEdit* m_pStayEdit = nullptr;
    QComboBox* m_pStreamCombo = nullptr;
};
