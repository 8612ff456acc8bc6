#pragma once

#include "CGridHost.h"
#include "MosaiqExport.h"
#include "MosaiqTypes.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class CMonitorToolBar;
class CPlaybackToolBar;
class CVideoTitleWidget;
class CVideoWidget;
class QTreeWidgetItem;
struct Split_Info_t;

// The grid library's one exported class: a paged grid of video windows ("cells") with split
// layouts, a floating title bar, the live or playback tool bar, full screen, an enlarged window
// and window exchange by dragging. The program allocates it from this declaration, so both
// deliverables are built from it. A member given a window index without a cell does nothing;
// queries then answer false, null, or the value their comment names.
class MOSAIQ_EXPORT CMosaiq : public QWidget, public CGridHost
{
    Q_OBJECT
public:
    // No split is chosen here: the program calls SetShowWndNo or slot_changePageNo right after.
    explicit CMosaiq(QWidget* parent = nullptr, _WND_TYPE type = WND_TYPE_LIVEVIEW, int wndCount = 64);
    ~CMosaiq() override;

    // The language file of every grid of the process; the first non-empty path wins.
    static void SetLanguageFile(QString path);

    // Windows and cells.
    // The video label of the window's cell (a QWidget*), null without a cell.
    void* GetHWND(int wnd);
    void ResetWnd(int wnd);
    void SetTitle(int wnd, QString title);
    void SetMessage(int wnd, QString text);
    void SetSpeedInfo(int wnd, int speed);
    void setAlarm(int wnd, QString text);
    // The message becomes "<count> channels".
    void setTour(int wnd, int count);
    void clearText();
    // 0 none, 1 mouse PTZ, 2 rectangle selection; only a window without a function can be dragged.
    void SetFunctionParam(int wnd, int mode);
    void SetBtnCheck(int wnd, Btn_type_EX kind, bool on);
    void setBtnCheck(int wnd, Btn_type_EX kind);
    bool btncheck(int wnd, Btn_type_EX kind);
    void SetWndBtnState(int wnd, Btn_type_EX kind, int state);
    void EnableRefresh(int wnd, bool on);
    bool UpdateEnable(int wnd);
    // SCASE_FILL without a cell.
    WndScase getScaseType(int wnd);
    void setScaseType(WndScase mode, int wnd);
    // After the program exchanged two windows' videos: their aspects and video sizes follow.
    void ExchangeDisplay(int a, int b);
    void GetWindowRect(int wnd, int& width, int& height);
    void OpenPlayBackSlider(int wnd);
    void ClosePlayBackSlider(int wnd);
    void SetPlayBackSliderPos(int wnd, int position, long time);

    // Active window, pages, layout. The active window is -1 until the first split is chosen.
    void SetActiveWnd(int wnd);
    int activeWndNo();
    int GetCurrentWnd();
    void SetShowWndNo(int count);
    void OnNextPage();
    void OnPreviePage();
    void GetShowMode(__WND_SHOW_MODE& mode);
    void ChangeFull(bool full);
    // The remote-control enlargement: the cell fills the full-screen grid and reports its mouse.
    void setMousMsg(int wnd, bool on) override;
    bool mousMsg(int wnd);
    int CurrentPage() const { return m_nCurPage; }
    // Whether the window's cell is on screen in the grid's layout: on the current page (or the
    // enlarged window), not merely a window of the grid.
    bool IsWndShown(int wnd);
    int PageWndCount() const { return m_nPageWndCount; }
    void GetSplit(int& kind, int& index) const;
    bool IsFullScreen() const { return m_bFullScreen != 0; }

    // Title bar.
    void showTitle(int wnd) override;
    void hideTitle(int wnd) override;
    void setTitleShow(bool show);
    void hideTit() override;
    void setText(QString text, int wnd) override;
    void setChecked(Btn_type_EX kind, bool checked, int wnd) override;
    void setTitleMousMsg(bool show, int wnd) override;
    int TitleWnd() const override { return m_nTitleWnd; }

    // Tool bars. The program's widgets go into the live or tour tool bar.
    void addWidget(QWidget* widget);
    void insertWidget(int index, QWidget* widget);
    void SetToolBtnEnable(bool play, bool audio);
    void SetProgressValue(int wnd, int value);
    void SetVoiceValue(int wnd, int value);
    void ChangePlaybackViewType(PlaybackViewType type);
    void GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2);
    void SetTimerSliderPose(short& h, short& m, short& s);
    // One colour per second of the day; false (and nothing changed) for any other count.
    bool SetTimerPeriod(const QList<unsigned int>& colours);
    // The active cell's speed text, empty without one.
    QString GetSpeedInfo() override;

signals:
    void sig_wndNumberChanged(int nNum);
    void sig_activeWnd(int nWndIndex);
    void sig_OnRightMouseClick(int nWndIndex);
    void sig_OnWndBtnClick(int nWndIndex, Btn_type_EX btnType);
    // Declared for the program; the grid never emits it.
    void sig_OnDbWndClick(int nWndIndex);
    void sig_SliderMoved(int nWndIndex, int nValue);
    void sig_SendPtzCommand(int nWndIndex, int nCommand, int nType);
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_SelectRegion(int nWndIndex, QPoint start, QPoint end);
    void sig_DbClickWnd(int nWndIndex);
    void sig_VoiceChanged(int nWndIndex, int nValue);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void sig_TimerSliderdbClicked(int nWndIndex);
    void sig_TimerSliderReleased(int nWndIndex);
    // Declared for the program; the grid never emits it.
    void sig_ChangeViewType(int nViewType);
    void sig_ChangeWnd(int nSrcWnd, int nDisWnd);
    void sig_btnDownload_click();
    void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);
    void sig_Activechangebefor(int nWndIndex);
    // The layout was made anew (a split chosen, a page turned, a window enlarged or restored):
    // which windows are shown may have changed.
    void sig_shownWndsChanged();
    void sig_btnStopClick(int nWndIndex, bool bPause);
    void sig_btnCloseClick(int nWndIndex);
    void sig_ReplaySeek(int nWndIndex, int position);

public slots:
    // Windows a page: 1, 4, 6, 8, 9, 16, 25, 36 (also for 32), 49 or 64 choose that normal split.
    void slot_changePageNo(int nNum);
    // A split by kind (0 normal, 1 custom) and index 0 to 9.
    void slot_changePageNo(int type, int no);
    // A title-bar button for the window under the bar.
    void slot_wndBtnClick(Btn_type_EX btnType) override;

private slots:
    void slot_setActiveWnd(int nWndIndex);
    void slot_OnRightMouseClick(int nWndIndex);
    void slot_OnWndBtnClicked(int nWndIndex, Btn_type_EX btnType);
    void slot_OnWndBtnClicked(Btn_type_EX btnType);
    void slot_dbWndClick(int nWndIndex, int nParam);
    void slot_SliderMoved(int nValue);
    void slot_VoiceChanged(int nValue);
    void slot_TimerSliderMoved();
    void slot_TimerSliderDbClick();
    void slot_wndfullScreen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateCells();
    void CreateToolBar();
    void ApplyStyleSheet();

    void updatePages();
    void CalcPageRect(QRect& out, int position, QRect area);
    int GetTotalPages();
    int PointAtTheWind(QEvent* event);
    CVideoWidget* GetVideoWidget(int wnd);

    // The split in force, by kind and index.
    const Split_Info_t& CurrentSplit() const;
    // Positions of a page that have a rectangle in the split and a window in the grid.
    int LaidOutPositions();
    void HidePageCells();
    // Whether the first page is laid out already as choosing `count` windows a page would lay it
    // out, every cell in place.
    bool ShowsFirstPageOf(int count);
    // One cell of the page over the whole display area, the others hidden.
    void ShowEnlarged(int wnd);
    void SetPageWndCount(int count);
    // Window flags and show state of a grid leaving full screen.
    void ShowInPage();
    void TurnPage(int page);
    void OnExchangeMouse(QEvent* event);

    int m_nSplitType = 0;
    int m_nSplitIndex = 0;
    CVideoTitleWidget* m_pTitleWidget = nullptr;
    int m_nTitleWnd = -1;
    int m_bFullScreen = 0;
    const int m_nWndCount;
    int m_nPageWndCount = 0;
    QList<CVideoWidget*> m_listWidget;
    __WND_SHOW_MODE m_nShowMode = WND_SHOW_SPLIT;
    int m_nActiveWnd = -1;
    const _WND_TYPE m_nWndType;
    CMonitorToolBar* m_pMonitorToolBar = nullptr;
    CPlaybackToolBar* m_pPlaybackToolBar = nullptr;
    QWidget* m_disPlayRect = nullptr;
    // 1 for a window that may be dragged onto another.
    QMap<int, int> m_mapExchange;
    bool m_bDrag = false;
    int m_nDragSrcWnd = -1;
    int m_nCurPage = 0;
    int m_nMouseMsgWnd = -1;
};
