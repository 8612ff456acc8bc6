#pragma once

#include "CMyThread.h"
#include "LogExportXml.h"

#include <QString>

#include <cstdint>
#include <QWidget>

class CDataCenter;
class CDeviceBroadcasts;
class CPortTable;
class CTurePageWidget;
class DefDateTimeEdit;
class QComboBox;
class QLabel;
class QPushButton;

// The log page (page kind 9): searches the logged-in operator's operation log or alarm log over a
// time range (alarms also by type and device), shows at most kMaxRows rows in a numbered, paged
// table with the last record found on top, and exports the table as XML on a worker thread.
// The device list follows the main window's device broadcasts.
//
// GUI thread, except ExportThreadProc, which runs on m_exportThread and touches only the copy of
// the table taken before it started.
class CLogWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 200;
    // cmbLogType's indexes.
    enum LogKind { OPERATION_LOG = 0, ALARM_LOG = 1 };
    // What the export reports through sig_results.
    enum ExportResult { EXPORT_NO_FILE = 0, EXPORT_WRITTEN = 1, EXPORT_FAILED = 2 };

    CLogWidget(QWidget* parent, CDataCenter* store, const CDeviceBroadcasts* broadcasts);
    // Waits for a running export.
    ~CLogWidget() override;

    // Offered to the tests, the gallery and the bench.
    CPortTable* Table() const { return tableWidget; }
    QComboBox* LogTypeCombo() const { return cmbLogType; }
    QComboBox* AlarmCombo() const { return cmbAlarm; }
    QComboBox* DeviceCombo() const { return cmbDevice; }
    DefDateTimeEdit* StartEdit() const { return dteStartTime; }
    DefDateTimeEdit* EndEdit() const { return dteLastTime; }
    QPushButton* BackupButton() const { return btnBackup; }
    int FindDeviceIndex(long id) const;

signals:
    // Emitted on the export thread; its slot runs queued on the GUI thread.
    void sig_results(int n);

public slots:
    void slot_cmbLogTypeChanged(int index);
    void slot_btnSearchClick();
    void slot_btnBackup();
    void slot_tabClick();
    void slot_addDevice(long lDevID);
    void slot_delDevice(long lDevID, long lorgID);
    void slot_UpDateDevice(long lDevID);
    void slot_results(int n);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The table's viewport resizes: its vertical scroll bar came or went, or the page was shown.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The save chooser, with ".xml" as the default suffix; empty when cancelled. Tests answer it.
    virtual QString ChooseExportFile(const QString& caption, const QString& folder, const QString& filter);

private:
    void BuildForm();
    QWidget* BuildTabStrip(QWidget* parent);
    QWidget* BuildSearchBar(QWidget* parent);
    void SetTexts();
    void FillCombos();
    void AddComboItem(QComboBox* combo, const QString& text, const QVariant& data = QVariant());
    void SetColumnWidths();
    void InitTable();
    void SearchOperateLog();
    void SearchAlarmLog();
    // The range of the two edits, in seconds since 1970; false (after saying so) when the start
    // is not earlier than the end.
    bool SearchRange(int64_t& start, int64_t& end) const;
    // Shows rows of texts below the numbering column, the last one first.
    void ShowRows(const QList<QStringList>& rows);
    void SelectExportFile();
    void ExportXml();
    static void ExportThreadProc(void* page);

    CDataCenter* m_pStore = nullptr;
    // Every combo-box item carries it, so each item is 24 pixels high whatever the style.
    QIcon m_itemIcon;
    QWidget* centralWidget = nullptr;
    QWidget* tabWidget = nullptr;
    QPushButton* btnClient = nullptr;
    QPushButton* btnDevice = nullptr;
    QLabel* labStartTime = nullptr;
    QLabel* labLastTime = nullptr;
    QLabel* labLogType = nullptr;
    QLabel* labAlarm = nullptr;
    QLabel* labDevice = nullptr;
    QLabel* labDeviceType = nullptr;
    DefDateTimeEdit* dteStartTime = nullptr;
    DefDateTimeEdit* dteLastTime = nullptr;
    QComboBox* cmbLogType = nullptr;
    QComboBox* cmbAlarm = nullptr;
    QComboBox* cmbDevice = nullptr;
    QComboBox* cmbDeviceType = nullptr;
    QPushButton* btnSearch = nullptr;
    QPushButton* btnBackup = nullptr;
    CPortTable* tableWidget = nullptr;
    CTurePageWidget* TurePageWnd = nullptr;

    CMyThread m_exportThread;
    QString m_strFile;
    // The table's texts as shown when the export started; the worker writes only this.
    LogTableCopy m_exportCopy;
    int m_nTab = 1;
};
