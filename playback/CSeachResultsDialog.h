#pragma once

#include "CTitleDialog.h"
#include "PlaybackRecordTypes.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

class CCheckBoxHeaderView;
class CPlaybackData;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
struct Download_Info_t;
struct PlaybackConditionList;

// The results of one record search, recordings or pictures, of a device channel or of the local
// recording index. The operator ticks rows, plays or opens them, and puts device files on the
// download list. The dialog never searches: the side panels and the playback page hand it the
// results, and it hands playback requests and download items back.
//
// Every row refers to its entry in the dialog's own copy of the shown result, so no row points
// into an array that the playback store frees when the next search starts.
//
// Threads: GUI thread only.
class CSeachResultsDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // The row's entry: its index in the shown copy, under this data role of the column-0 item.
    enum { ROLE_ENTRY = 5, COLUMN_COUNT = 4 };
    // Hands an item to the download list; false when the list refused it (the dialog then
    // deletes it).
    using DownloadRoute = std::function<bool(Download_Info_t*)>;

    // The store outlives the dialog.
    CSeachResultsDialog(QWidget* parent, CPlaybackData* store);
    ~CSeachResultsDialog() override;

    // The device panel's conditions of the current search; set once by the page.
    void SetConditionList(const PlaybackConditionList* conditions) { m_pCondList = conditions; }
    // The page's way to the download list.
    void SetDownloadRoute(DownloadRoute route) { m_addDownload = std::move(route); }

    // 0 device, 1 local: the source of the active playback window.
    void SetRecordSource(int source);
    int RecordSource() const { return m_nRecordSource; }
    void ShowResult(const VG_Record_Result_Info& result);
    void SaveLocalResult(const VG_Record_Result_Info& result);
    void FillTable(const Record_File_Info_t* records, int count);
    void ClearTable();
    // In these four, row -1 stands for the checked rows.
    bool IsPictureSelection(int row) const;
    void PlayRecordFiles(int row);
    void ShowPictureFiles(int row);
    void AddToDownloadList(int row);

    QTableWidget* Table() const { return m_pTable; }
    // The entry a row refers to, null for a row without one.
    const Record_File_Info_t* EntryOfRow(int row) const;

signals:
    void sig_startfilePlayback(Series_Play_Info_t playInfo);
    void sig_ShowDevQueryResult();
    void sig_btnDownload_click();

public slots:
    void slot_HeardCheck(bool checked);
    void slot_setHeardCheck(int row, int column);
    void slot_InsertRecords(VG_Record_Result_Info result);
    void slot_onSearched(long lID, int nChannel, QString str, int nSource);
    void slot_btnPlay();
    void slot_btnDown();
    void slot_Playselected();
    void slot_Downselected();
    void slot_ClearResult();
    void slot_onMultiChecked(bool checked);
    void slot_chanelListChange(long lDevID, int nChannel, QDateTime beg, QDateTime end, int nCurqurId);
    void slot_currentIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm(QWidget* centralWidget);
    // The rows an action takes: the row, or every checked row from the top for -1.
    QList<int> ChosenRows(int row) const;
    bool IsRowChecked(int row) const;
    int RowOfSender() const;
    void CollectInto(Series_Play_Info_t& request, int row) const;
    void RefreshHeaderState();

    CPlaybackData* const m_pStore;
    const PlaybackConditionList* m_pCondList = nullptr;
    DownloadRoute m_addDownload;
    CCheckBoxHeaderView* m_pHeader = nullptr;
    int m_nRecordSource = 0;
    QString m_strLocalChannel;
    QString m_strDevChannel;
    QString m_strLocalTime;
    QString m_strDevTime;
    // The entries of the last local result shown.
    std::vector<Record_File_Info_t> m_localRecords;
    // The entries the rows show.
    std::vector<Record_File_Info_t> m_shownRecords;

    QLabel* m_pLabRecordSource = nullptr;
    QLabel* m_pLabQueryTime = nullptr;
    QLabel* m_pLabQueryChannel = nullptr;
    QComboBox* m_pCmbQueryChannel = nullptr;
    QTableWidget* m_pTable = nullptr;
    QPushButton* m_pBtnPlaySelected = nullptr;
    QPushButton* m_pBtnDownSelected = nullptr;
};
