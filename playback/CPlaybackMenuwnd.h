#pragma once

#include "PlaybackRecordTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <atomic>
#include <vector>

class CPlaybackData;
class CPlaybackHandle;
class CSearchEdit;
class DefDateTimeEdit;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
struct DEVICEINFO;
struct ORGINFO;

// The conditions of a several-channel search and the one whose query runs; the search results
// dialog reads them through a pointer and never changes them.
struct PlaybackConditionList
{
    int m_nCondIndex = 0;
    std::vector<Query_Condition_t> m_conditions;
};

// The side panel of the playback page: a tree of organisations, devices and channels over a
// search condition (recordings or pictures, record type, stream, day and time range) with the
// Search and Results buttons. Mode 0 searches the devices: its tree holds the logged-in devices
// and up to nine checked channels are searched one query after the other. Mode 1 searches the
// local recording index for the channel selected in a tree of every device.
//
// Threads: everything runs on the GUI thread, except what the page calls from the message pump
// after a reply: m_nCurQueryID is read there, and QueryNextCondition and EnableSearch hand their
// work to the GUI thread.
class CPlaybackMenuwnd : public QWidget
{
    Q_OBJECT
public:
    enum { DEVICE_PANEL = 0, LOCAL_PANEL = 1, MAX_CHECKED = 9, MAX_RESULTS = 320 };

    // The handler and the store outlive the panel.
    CPlaybackMenuwnd(QWidget* parent, int mode, CPlaybackHandle* handle, CPlaybackData* store);
    ~CPlaybackMenuwnd() override;

    // Search (see CPlaybackMenuwndSearch.cpp).
    bool FillCondition();
    bool FillMultiCondition();
    // Sends sig_MultiChecked when the checked channels went from one to several or back.
    void ReportSeveralChecked();
    void StartConditionQuery(int index);
    // Any thread: the next condition's query, or the Search button back after the last.
    void QueryNextCondition();
    int GetConditionQueryId(int index, bool strict) const;
    void ClearLastResults();
    // Any thread.
    void EnableSearch(bool enable);
    // Fills up to nine requests for a play from hour:minute:second of the searched day; their
    // number. several: more than one was filled.
    int BuildTimePlayRequests(Time_Play_Info_t* requests, int hour, int minute, int second, bool* several);
    const PlaybackConditionList* ConditionList() const { return &m_condList; }

    // Tree (see CPlaybackMenuwndTree.cpp).
    QTreeWidgetItem* FindOrgItem(QTreeWidgetItem* start, int orgId) const;
    QTreeWidgetItem* FindDeviceItem(int devId, int orgId) const;
    int HasDeviceItem(int devId, int orgId) const;
    int AddOrgItem(const ORGINFO& org, QTreeWidgetItem** item);
    void AddDeviceItem(QTreeWidgetItem* parent, const DEVICEINFO& device);
    void RemoveItem(QTreeWidgetItem* item, bool top);
    void RemoveCheckedChannels(int devId);
    bool CanPlayBackChannel(const QString& key) const;
    void LoadOrgTree();
    void LoadAllDevices();
    void LoadLoggedInDevices();

    QTreeWidget* Tree() const { return m_pBacktree; }
    QList<QTreeWidgetItem*> CheckedItems() const { return m_checkedItems; }

    const int m_nMode;
    // The query started last; the page drops replies of other ids.
    std::atomic<int> m_nCurQueryID{0};

signals:
    void sig_EnableSearch(bool enable);
    void sig_ShowSearchResults();
    void sig_setWndPose(int wndNo, ulong value, bool byTime);
    void sig_Searched(long devId, int channel, QString range, int kind);
    // The receivers copy the entries they keep: the array is freed after the emission.
    void sig_InsertRecords(VG_Record_Result_Info result);
    void sig_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    void sig_ClearResult();
    // The operator went from one checked channel to several (true) or back (false).
    void sig_MultiChecked(bool several);

public slots:
    void slot_insertDeviceToPlaybackDlg(long devId);
    void slot_delDeviceToPlaybackDlg(long devId, long orgId);
    void slot_InsertDevice(long devId);
    void slot_DelDevice(long devId, long orgId);
    void slot_UpDateDevice(long devId);
    void slot_DropDevice(long devId, long orgId);
    void slot_DelGroup(long orgId);
    void slot_UpDateGroup(long orgId);
    void slot_AddGroupOrg(long orgId);
    void slot_DropGroup(long childId, long fatherId);
    void slot_refreshChannel(QTreeWidgetItem* deviceItem);

    void rdoRecord_click();
    void rdoPicture_click();
    void btnQueryCondition_click();
    void btnSearchResults_click();
    void slot_btnSearch();
    void slot_itemClick(QTreeWidgetItem* item, int column);
    void slot_itemChange(QTreeWidgetItem* item, int column);
    void slot_OnChangeType(int index);
    void slot_DataChange(QDate date);
    void slot_EnableSearch(bool enable);
    void slot_chanelListChange(QTreeWidgetItem* item);
    void slot_ShowLastQueryResult();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void BuildForm();
    void FillRecordTypes();
    void ConnectBroadcasts();
    void SetConditionHeaderStyle();
    // A refusal in a modal message box; the key is translated.
    static void ShowRefusal(const char* key);
    // The time checks of every fill; false after a refusal.
    bool CheckTimes();
    void FillFrom(Query_Condition_t& condition, int devId, int channel, int recordType) const;
    QString RangeText() const;
    void SearchLocal();
    // Takes the channel items beyond count from a device item out of the checked list and
    // deletes them.
    void DropChannelsFrom(QTreeWidgetItem* deviceItem, int count);

    CPlaybackHandle* const m_pHandle;
    CPlaybackData* const m_pStore;
    QDateTime m_dtBegin;
    QDateTime m_dtEnd;
    QTreeWidgetItem* m_pRootItem = nullptr;
    int m_nRecordType = 0;
    bool m_bMulti = false;
    // Several channels are checked, as last reported with sig_MultiChecked.
    bool m_bSeveralChecked = false;
    int m_bPicture = 0;
    Query_Condition_t m_condition;
    PlaybackConditionList m_condList;
    QList<QTreeWidgetItem*> m_checkedItems;
    bool m_bConditionShown = true;
    int m_nTimerID = 0;
    QString m_strTextColor;
    QString m_strDimColor;

    QPushButton* m_pBtnDevicetree = nullptr;
    QFrame* m_pFrameDevicetree = nullptr;
    CSearchEdit* m_pLineSearch = nullptr;
    QTreeWidget* m_pBacktree = nullptr;
    QPushButton* m_pBtnQueryCondition = nullptr;
    QFrame* m_pFrameQueryCondition = nullptr;
    QRadioButton* m_pRdoRecord = nullptr;
    QRadioButton* m_pRdoPicture = nullptr;
    QLabel* m_pLabRecordType = nullptr;
    QComboBox* m_pCmbRecordType = nullptr;
    QLabel* m_pLabStreamType = nullptr;
    QComboBox* m_pCmbStreamType = nullptr;
    QLabel* m_pLabStartTime = nullptr;
    DefDateTimeEdit* m_pDateTimeEditStart = nullptr;
    QLabel* m_pLabFinishTime = nullptr;
    DefDateTimeEdit* m_pDateTimeEditFinish = nullptr;
    QLabel* m_pSpacebtn = nullptr;
    QPushButton* m_pBtnSearch = nullptr;
    QPushButton* m_pBtnSearchResults = nullptr;
};
