#pragma once

#include "DeviceRowStatus.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

class CCheckBoxHeaderView;
class CDeviceSearchDialog;
class CGlobalContext;
class CIconButton;
class CLoginAli;
class CLogindanale;
class CPortTable;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
struct DEVICEINFO;

// The device management page (page kind 12): every device of the store in one of three tables
// (local devices, Danale and Ali cloud devices, by address kind), with the toolbar, the total and
// online counters and, on the two cloud tabs, the account login panels until their login
// succeeds. The page only displays: it rebuilds from the store and then follows the main
// window's device broadcasts row by row.
//
// Everything runs on the GUI thread; the broadcasts emitted on other threads reach the slots
// queued, and each slot looks its device up in the store when it runs.
class CDevicesWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CDevicesWidget(QWidget* parent = nullptr);
    ~CDevicesWidget() override;

    // The first row, from the top, whose column-1 item holds the device id; -1 when none.
    int FindLocalRow(long devId) const;
    int FindDanaRow(long devId) const;
    int FindAliRow(long devId) const;
    // Rows of the device table whose device is stored with connection state 11 or 12.
    int CountOnlineDevices() const;

    // Column widths as fractions of the tab area; the device table's add up to 1.01. The status
    // column is never narrower than its longest text.
    static constexpr int kColumns = 10;
    static const double kLocalColumnFractions[kColumns];
    static const double kAliColumnFractions[kColumns - 1];

public slots:
    // Rebuilds the three tables and both counters from the store.
    void updateLocalTableWidgetinfo();

    // Shows the LAN search dialog, made at the first click and kept with the page; the search
    // adds devices through the main window and rebuilds this page.
    void btnAutoSearch_click();
    // Opens the add dialog; a device it adds reaches the tables through the main window.
    void btnAdd_click();
    void btnDelete_click();
    // Writes the device list to a file the operator chooses, and reports the outcome.
    void btnBackup_click();
    // Adds the devices of a device-list file (an equal device already stored is passed over),
    // or asks the logic to import a maker's-cloud account.
    void btnImport_click();
    void btnLogInOrOut_click();
    void btnCheckDelete_click();
    void btnUpStatus_click();
    void slot_HeardCheck(bool checked);
    // Deletes the device of that row of the device table, with an operation-log entry.
    void DeleteRow(int row);
    // Opens the dialog in edit mode for the row's device.
    void btnModify_click();
    void btnConfig_click();
    void slot_setHeardCheck(int row, int column);
    void slot_UpdateDevice(long devId);
    void slot_LonginDevice(long devId);
    void slot_LongoutDevice(long devId, long orgId);
    void slot_EditGroupOrg(long orgId);
    void slot_LoginSuccess();
    void slot_AddDevice(long devId);
    void slot_DelDevice(long devId, long orgId);
    void slot_DevStutasResult(int result);
    void slot_LoginAliSuccess();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm();
    void BuildToolbar(QWidget* bar);
    void BuildTabs(QWidget* area);
    QWidget* BuildCloudTab(const char* name, QStackedWidget** stack, QWidget* panel, CPortTable** table,
                           const char* tableName, int columns);
    void SetupTables();
    void ConnectSignals();
    void ResizeColumns();
    // The width the longest status text needs beside its picture, as the table draws it.
    int StatusColumnWidth() const;
    void ClearTables();
    // Fills row `row` in the layout all three tables share, adding it when the table ends before it.
    void InsertLocalDeviceRow(int row, DEVICEINFO* device, const QString& groupName);
    void InsertDanaDeviceRow(int row, DEVICEINFO* device, const QString& groupName);
    void InsertAliDeviceRow(int row, DEVICEINFO* device, const QString& groupName);
    void InsertDeviceRow(QTableWidget* table, DeviceTableKind kind, int row, const DEVICEINFO& device,
                         const QString& groupName);
    // Rewrites the cells of a row and its buttons from the record.
    void FillRow(QTableWidget* table, DeviceTableKind kind, int row, const DEVICEINFO& device,
                 const QString& groupName);
    void SetRowStatus(QTableWidget* table, int row, const RowStatus& status);
    void SetRowButtons(QTableWidget* table, int row, bool loggedIn, bool configEnabled);
    // The row of a device that logged in or out, in whichever table holds it.
    void SetLoginState(long devId, bool loggedIn, bool configEnabled);
    QString ModelText(int sdkFactory) const;
    // The row of a row button that sent the click, selected; -1 when it cannot be found.
    int SenderRow(QTableWidget** table);
    // The device id of a row (column 1), 0 when the row has no item there.
    static long RowDeviceId(const QTableWidget* table, int row);
    static int FindRow(const QTableWidget* table, long devId);
    // The checked rows of the device table, bottom row first.
    QList<int> CheckedRows() const;
    void WriteCounters();
    void WriteOnlineCounter();

    CGlobalContext* m_pContext = nullptr;
    // The state picture's two halves: online, offline.
    QIcon m_stateIcons[2];
    CCheckBoxHeaderView* m_pHeader = nullptr;
    CDeviceSearchDialog* m_pSearchDialog = nullptr;

    CIconButton* btnAutoSearch = nullptr;
    CIconButton* btnAdd = nullptr;
    CIconButton* btnDelete = nullptr;
    CIconButton* btnImport = nullptr;
    CIconButton* btnBackup = nullptr;
    QPushButton* btnUpStatus = nullptr;
    QLabel* AllCDevices = nullptr;
    QLabel* numAllCDevices = nullptr;
    QLabel* OnlineCDevices = nullptr;
    QLabel* numOnlineCDevices = nullptr;
    QWidget* tabwidget = nullptr;
    QTabWidget* widgetDevice = nullptr;
    QWidget* AllDevice = nullptr;
    QWidget* tab = nullptr;
    QWidget* tab_2 = nullptr;
    QStackedWidget* danaSwnd = nullptr;
    QStackedWidget* AliSwnd = nullptr;
    CLogindanale* LoginDanale = nullptr;
    CLoginAli* LoginAli = nullptr;
    CPortTable* tableAll = nullptr;
    CPortTable* tableDana = nullptr;
    CPortTable* tableAli = nullptr;
};
