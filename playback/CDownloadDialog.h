#pragma once

#include "CTitleDialog.h"
#include "Download_Info_t.h"

#include <QMutex>
#include <QString>

#include <map>
#include <memory>

class CCheckBoxHeaderView;
class CIconButton;
class CPlaybackHandle;
class CPortTable;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
struct DEVICEINFO;

// The download list: recordings and pictures copied from devices to local files, one at a time.
// The "Exporting" tab holds the waiting, running, paused and failed items, the "Exported" tab the
// finished ones with buttons to play a file or open its folder. A timer starts the next waiting
// item whenever none runs; the playback handler runs the downloads, and the playback page relays
// their progress (SetDownloadPose) and states (SetDownloadStatus).
//
// Threads: everything runs on the GUI thread, except SetDownloadPose, which any thread may call.
// Closing the dialog only hides it; downloads go on.
class CDownloadDialog : public CTitleDialog
{
    Q_OBJECT
public:
    // Data roles of every row's column-0 item.
    enum { ROLE_DOWNLOAD_ID = Qt::UserRole + 1, ROLE_PROGRESS_BAR = Qt::UserRole + 2, ROLE_PAUSE_BUTTON = Qt::UserRole + 3 };
    enum { EXPORTING_TAB = 0, EXPORTED_TAB = 1, COLUMN_COUNT = 6, STATUS_COLUMN = 4 };
    static constexpr int kSchedulePeriod_ms = 1000;

    // The handler outlives the dialog. schedulePeriod_ms: the scheduler's tick.
    CDownloadDialog(QWidget* parent, CPlaybackHandle* handle, int schedulePeriod_ms = kSchedulePeriod_ms);
    ~CDownloadDialog() override;

    // Takes the item and files it under a new id; a row shows it when its device is known.
    // Always true.
    bool AddDownload(Download_Info_t* item);
    // Any thread: the progress of a request, per mille, 10000 once the device signalled the end.
    void SetDownloadPose(ulong lPlayID, int nPose, ulong Total);
    // The state of a request: 1 started, 0 its start was refused and it is retried (after the
    // playback of its channel ends, when one runs), strinfo saying why, 4 it failed, strinfo
    // saying why (the general download error when empty).
    void SetDownloadStatus(ulong lPlayID, int nType, QString strinfo);
    // Where the running request's file is, told just before its end: a raw stream is named after
    // the codec it holds. An empty path changes nothing.
    void SetDownloadFile(ulong lPlayID, const QString& path);
    // One scheduler tick: unless a download runs, starts the first waiting row that can start.
    void StartDownload();

    // A size in bytes as the size column shows it: whole kilobytes, a started one counted.
    static QString SizeText(qint64 bytes);

    QTableWidget* ExportingTable() const;
    QTableWidget* ExportedTable() const;
    // The item filed under the id, null when none is.
    const Download_Info_t* Item(int id) const;
    int CurrentRow() const { return m_nCurRow; }
    bool IsBusy() const { return m_bBusy; }

signals:
    void sig_downLoadPose(ulong lPlayID, int nPose, ulong Total);
    void sig_OpenDownFile(QString path);
    void sig_playing(int row, bool playing);

public slots:
    void slot_setHeardCheck(int row, int column);
    void btnPause_click();
    void btnPause1_click();
    void btnStart1_click();
    void btnDelete_click();
    void btnDelete1_click();
    void btnOpen_click();
    void btnPlay_click();
    void slot_DownLoadPose(ulong lPlayID, int nPose, ulong Total);
    void slot_playing(int row, bool playing);

protected:
    void timerEvent(QTimerEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildForm(QWidget* centralWidget);
    CPortTable* NewTable(QWidget* parent, const QString& name, CCheckBoxHeaderView** header);
    void AppendExportingRow(int id, const Download_Info_t& item, const DEVICEINFO& device);
    void AppendExportedRow(int row);
    QWidget* ButtonCell(const QStringList& names, const QStringList& tips);

    // Starts the row's item; false when it failed before anything was posted.
    bool StartRow(int row, Download_Info_t& item, const DEVICEINFO& device);
    void StopRequest(const Download_Info_t& item) const;
    // The row failed: its pause button checked, the error picture with the reason in words as its
    // status.
    void FailRow(int row, Download_Info_t& item, const QString& reason);
    // The column-0 status of the Exporting row: a note (a failure, the playing note) as the item
    // and in words over it in place of the bar, or the bar again without the item.
    void ShowStatusNote(int row, QTableWidgetItem* status);
    void ShowStatusBar(int row);
    // The waiting row's device refused it or is offline: the row says why and that it is tried
    // again, the log says so when it starts to wait on its device.
    void HoldByDevice(int row, Download_Info_t& item, const QString& note);
    // The row runs again or was paused: its bar again in place of the reason it waited.
    void ReleaseFromDevice(int row, Download_Info_t& item);
    void PauseRow(int row);
    void ResumeRow(int row);
    // Deletes the row of the table and frees its item; a running one only after the operator
    // agreed. False when the operator declined.
    bool DeleteRow(QTableWidget* table, int row);

    // The row of the id in the table, -1 when none.
    static int RowOfId(const QTableWidget* table, int id);
    static int IdOfRow(const QTableWidget* table, int row);
    Download_Info_t* ItemOfRow(const QTableWidget* table, int row) const;
    static QProgressBar* BarOfRow(const QTableWidget* table, int row);
    static QPushButton* PauseButtonOfRow(const QTableWidget* table, int row);
    static bool IsRowChecked(const QTableWidget* table, int row);
    // The row of the cell widget that holds the signal's sender, -1 when none.
    int RowOfSender(const QTableWidget* table) const;
    QTableWidget* CurrentTable() const;
    bool IsRemotePlaying(int devId, int channel) const;

    CPlaybackHandle* const m_pHandle;
    std::map<int, std::unique_ptr<Download_Info_t>> m_items;
    QMutex m_listMutex;
    bool m_bBusy = false;
    int m_nCurRow = -1;
    int m_nTimerId = 0;
    QString m_strPlayingNote;

    QTabWidget* m_pTabs = nullptr;
    CIconButton* m_pBtnPause1 = nullptr;
    CIconButton* m_pBtnStart1 = nullptr;
    CIconButton* m_pBtnDelete1 = nullptr;
    CIconButton* m_pBtnDelete2 = nullptr;
    CPortTable* m_pTable1 = nullptr;
    CPortTable* m_pTable2 = nullptr;
    CCheckBoxHeaderView* m_pHeader1 = nullptr;
    CCheckBoxHeaderView* m_pHeader2 = nullptr;
};
