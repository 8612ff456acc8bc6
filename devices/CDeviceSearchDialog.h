#pragma once

#include "CMyThread.h"
#include "CTitleDialog.h"
#include "SdkRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

class CCheckBoxHeaderView;
class CGlobalContext;
class CIPLineEdit;
class CPortTable;
class CWaitingDialog;
class QComboBox;
class QLabel;
class QPushButton;

// The LAN search: asks every loaded network SDK (or one) to search, lists the devices that
// answered and that the store does not hold, one row per address, adds the ticked ones under
// one user name, password and group, and changes one found device's network settings.
//
// GUI thread, but for SearchThreadProc on `searchThread`. The main window's result signals come
// from its pump thread and reach the slots queued. The device page keeps one dialog and shows it
// again on each click; the dialog is the one receiver of the network-change reply, whose record
// it frees.
class CDeviceSearchDialog : public CTitleDialog
{
    Q_OBJECT
public:
    explicit CDeviceSearchDialog(QWidget* parent);
    ~CDeviceSearchDialog() override;

    // The busy state of a search started with Search ends after this long even when a
    // completion never comes; the SDKs' own searches end within 5 s.
    static constexpr int kDefaultSearchTimeout_ms = 15000;
    void SetSearchTimeout(int timeout_ms);
    // Refills the network-card list: "ALL", then every IPv4 address whose second number is 168.
    void FillNetworkCards(const QStringList& addresses);
    // At most this many ticked rows are added at once.
    static constexpr int kMaxAddRows = 499;
    // Whether Refresh's worker still hands a search to the logic.
    bool IsRefreshRunning() const { return searchThread.isRunning(); }

public slots:
    void btnSerch_click();
    void btnRefresh_click();
    void btnModify_click();
    void btnAdd_click();
    void btnCancel_click();
    void slot_searchResult(int nResult, int count, int fac);
    void slot_setHeardCheck(int row, int column);
    void slot_ChangeDevInfoResult(int nResult, LOGININFO linfo, VG_NET_CONFIGURE cfg);
    void slot_ChangeOverNetDevInfoResult(int nResult, LOGININFO linfo, VG_CONFIG_NET_COMMON cfg);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TickedRow
    {
        QString ip;
        int row = 0;
    };

    void BuildForm(QWidget* centralWidget);
    void BuildTable();
    // Starts a search at once: the table and counts are reset, the store's results cleared and
    // the logic asked.
    void StartSearch();
    // The widget side of a search's start: counts reset, parameters read, table emptied.
    void PrepareSearch();
    // The store and logic side: the store's results cleared and the logic asked to search with
    // that SDK factory id. Any thread.
    static void PostSearch(int model);
    // searchThread: hands Refresh's search (`m_nRefreshModel`) to the store and logic,
    // so a slow store or logic never holds up the dialog.
    static void SearchThreadProc(void* dialog);
    void ReadSearchParams();
    void ClearResultTable();
    void EndSearch();
    void AppendSdkResults(int fac);
    void AppendRow(const SEARCHDEVINFO& result);
    QList<TickedRow> CollectTickedRows() const;
    void AddTickedDevices();
    bool HasRowWithIp(const QString& ip) const;
    void ShowChangeSuccess();
    void UpdateRowCount();

    CGlobalContext* m_pContext = nullptr;
    CWaitingDialog* waitingDialog = nullptr;
    CCheckBoxHeaderView* checkHeader = nullptr;
    int searchTotal = 0;
    int searchDone = 0;
    int searchModel = 0;
    bool m_searching = false;
    QTimer m_searchTimer;
    CMyThread searchThread;
    // The SDK factory id Refresh's worker asks for; written only while the worker is stopped.
    int m_nRefreshModel = 0;

    QComboBox* cmbDeviceModel = nullptr;
    QComboBox* cmbNetWork = nullptr;
    CIPLineEdit* lineIPstart = nullptr;
    CIPLineEdit* lineIPend = nullptr;
    QPushButton* btnSerch = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnModify = nullptr;
    QLabel* labnum = nullptr;
    CPortTable* tableAuto = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
