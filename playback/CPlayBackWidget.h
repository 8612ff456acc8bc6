#pragma once

#include "IPlaybackPageCalls.h"
#include "MainWindowParts.h"
#include "MosaiqTypes.h"
#include "PlaybackRecordTypes.h"

#include <QDateTime>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class CDownloadDialog;
class CGlobalContext;
class CIconButton;
class CMosaiq;
class CPlayWndInfo;
class CPlaybackData;
class CPlaybackHandle;
class CPlaybackMenuwnd;
class CSeachResultsDialog;
class QAction;
class QDialog;
class QMenu;
class QStackedWidget;
struct Download_Info_t;

// What the page asks of the desktop and the clock; tests put their own in.
struct PlaybackPageSeams
{
    // Seconds since 1970, the clock of the seek hold; the handler stamps seeks with the same one.
    std::function<qint64()> clock_s;
    // The file chosen in a file dialog, empty when none was.
    std::function<QString(QWidget* parent, const QString& title, const QString& folder, const QString& filter)>
        chooseFile;
    // Opens a file or folder with the desktop's program for it.
    std::function<void(const QUrl& url)> openUrl;
    // Runs a modal dialog and returns its result; the program runs exec().
    std::function<int(QDialog* dialog)> runDialog;

    static PlaybackPageSeams Desktop();
};

// The playback page: the nine-window playback grid beside the device and local side panels
// under their two tab buttons, with the search results dialog and the download list. It keeps the
// grid's tool bar and timeline in step with the active window and turns the grid's buttons into
// calls of the playback handler.
//
// Threads: the page lives on the GUI thread. The main window's dispatcher calls OnLogicMsgAck,
// OnLogicMsgNotify and ShowWndMessage on its message-pump thread; they copy the message and queue
// it to the GUI thread, where replies and notifications are handled one by one in arrival order,
// so window records, the timeline and the panels' query state are only ever touched there.
class CPlayBackWidget : public QWidget, public IPlaybackPageReplies, public IPlaybackPageCalls
{
    Q_OBJECT
public:
    enum { WINDOW_COUNT = 9, TIMELINE_SECONDS = 86400 };
    // Within this many seconds of a seek a file's progress does not move the bar.
    static constexpr qint64 kSeekHold_s = 2;

    // The handler, the store and the context outlive the page.
    CPlayBackWidget(QWidget* parent, CGlobalContext* context, CPlaybackHandle* handle, CPlaybackData* store,
                    PlaybackPageSeams seams = PlaybackPageSeams::Desktop());
    ~CPlayBackWidget() override;

    // Pump thread (any thread): queued to the GUI thread.
    void OnLogicMsgAck(const Inner_Msg_t& request, const Inner_Msg_t& response) override;
    void OnLogicMsgNotify(const Inner_Msg_t& message) override;
    void ShowWndMessage(int index, const QString& text) override;

    // GUI thread, from the handler.
    void ResetWndBtnStatus(int wndNo) override;
    void FlushDownLoadStatus(int serial, int status, const QString& text) override;

    // GUI thread.
    void SetWndBtnState(int wndNo, Btn_type_EX type, int state);
    // The play button shows what a click does: pause while the window plays, play otherwise.
    void ShowPlayState(int wndNo);
    void UpdateViewType();
    void ShowDevRecords(const VG_Record_Result_Info& result);
    void ClearTimeline();
    bool AddDownload(Download_Info_t* item);
    // kind 1 snapshot, 2 clip; false when no name can be made.
    bool MakeFileName(int kind, int wndNo, QString& path, int format);

    CMosaiq* Mosaiq() const { return m_pMosaiq; }
    CPlaybackMenuwnd* DevicePanel() const { return m_pDevicePanel; }
    CPlaybackMenuwnd* LocalPanel() const { return m_pLocalPanel; }
    CSeachResultsDialog* ResultsDialog() const { return m_pResultsDlg; }
    CDownloadDialog* DownloadDialog() const { return m_pDownloadDlg; }
    CIconButton* DeviceTabButton() const { return m_pBtnDevice; }
    CIconButton* LocalTabButton() const { return m_pBtnLocal; }
    bool IsDeviceTab() const { return m_bDeviceTab; }
    const std::vector<unsigned int>& Timeline() const { return m_timeline; }
    // The entries of the context menu that slot_OnRBtnWnd would show for the window: text and
    // data, a submenu's entries after it indented by two blanks.
    QList<QPair<QString, int>> MenuEntries(int wndNo) const;

signals:
    void sig_btnDownload_click();
    void sig_wndPose(int wndNo, ulong value, bool byTime);
    void sig_Messagebox(QString text);
    void sig_ShowDevRecords(VG_Record_Result_Info result);
    void sig_SetSpeedInfo(int wndNo, int speed);
    void sig_SetWndBtnStatus(int wndNo, Btn_type_EX type, int state);
    void sig_ClearSearchResult();
    void sig_ResetWndBtnStatus(int wndNo);
    void sig_SetWndMessage(int wndNo, QString text);
    void sig_FlushDownLoadStatus(ulong serial, int status, QString text);

public slots:
    void btnDeviceOrbtnLocal_click();
    void slo_btnDevice_enter();
    void slo_btnDevice_leave();
    void slo_btnLocal_enter();
    void slo_btnLocal_leave();
    void slo_btnDownload_click();
    void slot_ShowSearchResult();
    void slot_onSearched(long devId, int channel, QString range, int kind);
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryId);
    void slot_OnRefreshWnd(int wndNo, bool enable);
    void slot_SetToolBtnEnable(bool play, bool audio);
    void slot_SetSpeedInfo(int wndNo, int speed);
    void slot_SetWndBtnStatus(int wndNo, Btn_type_EX type, int state);
    void slot_ResetWndBtnStatus(int wndNo);
    void slot_SetWndMessage(int wndNo, QString text);
    void slot_SetWndPose(int wndNo, ulong value, bool byTime);
    void slot_Messagebox(QString text);
    void slot_FlushDownLoadStatus(ulong serial, int status, QString text);
    void slot_SliderMoved(int wndNo, int value);
    void slot_VoiceChange(int wndNo, int value);
    void slot_RectanglePoint(int wndNo, QPoint start, QPoint end);
    void slot_PlaybackRange(int wndNo, QPoint start, QPoint end);
    void slot_DbClickWnd(int wndNo);
    void slot_onActiveWnd(int wndNo);
    void slot_OnRBtnWnd(int wndNo);
    void slot_OnMenuTriggered(QAction* action);

    // Actions.
    void slot_BtnClicked(int wndNo, Btn_type_EX type);
    void slot_StartFilePlayback(Series_Play_Info_t request);
    void slot_StartTimePlayback();
    void slot_SeekTimePlayback(int wndNo);
    void slot_OpenDownFile(QString path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void ApplyTabStyles();
    QString TabStyle(bool checked) const;
    void Connect();
    CPlayWndInfo* Wnd(int wndNo) const;
    bool IsBusy(int wndNo) const;
    bool IsMultiTimePlay() const;
    void ShowTimeline();
    int PlaySdkOf(const CPlayWndInfo* wnd) const;
    void ToggleRegionEnlarge(int wndNo, bool turnButton);
    void FillMenu(QMenu* menu, int wndNo) const;
    void ShowHint(const QString& text, int type);
    void ShowInformation(const QString& text);

    // Replies and notifications, GUI thread.
    void HandleAck(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void HandleNotify(const Inner_Msg_t& message);
    void HandleWndMessage(int wndNo, const QString& text);
    void OnQueryResult(const Inner_Msg_t& request, const Inner_Msg_t& response);
    void OnSeekReply(const Inner_Msg_t& request);
    void OnPlaybackProgress(int mode, int serial, int value, int total);
    // reason: a DOWNLOAD_FAILURE, for downloads.
    void OnPlaybackFailed(int mode, int serial, int reason);

    // Actions, GUI thread.
    void OpenLocalFile(int wndNo);
    void ToggleClip(int wndNo);
    void TakeSnapshot(int wndNo);
    void ToggleSound(int wndNo);
    void PlayPause(int wndNo);
    void ChangeSpeed(int wndNo, bool faster);
    void TimeClip(int wndNo);
    void PlayLocalPath(int wndNo, const QString& path);
    // Where a downloaded picture is saved; empty, with the box of why shown, when it cannot be.
    QString PictureTarget(const Record_File_Info_t& entry);

    CGlobalContext* const m_context;
    // The quit releases the handle while the main window's pages still stand.
    const QPointer<CPlaybackHandle> m_pHandle;
    CPlaybackData* const m_pStore;
    const PlaybackPageSeams m_seams;

    CMosaiq* m_pMosaiq = nullptr;
    CPlaybackMenuwnd* m_pDevicePanel = nullptr;
    CPlaybackMenuwnd* m_pLocalPanel = nullptr;
    CSeachResultsDialog* m_pResultsDlg = nullptr;
    CDownloadDialog* m_pDownloadDlg = nullptr;
    CIconButton* m_pBtnDevice = nullptr;
    CIconButton* m_pBtnLocal = nullptr;
    QStackedWidget* m_pStackedWidget = nullptr;
    QWidget* m_pGridArea = nullptr;

    bool m_bDeviceTab = true;
    long m_lLastDevID = 0;
    int m_nLastChannel = 0;
    std::vector<unsigned int> m_timeline;
    QString m_strTextColor;
    QString m_strDimColor;
};
