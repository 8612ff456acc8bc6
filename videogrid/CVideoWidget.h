#pragma once

#include "MosaiqTypes.h"
#include "WndMessage_type.h"

#include <QFrame>
#include <QPoint>

class CGridHost;
class CTimePlayBackWidget;
class QSubWidget;
class QTreeWidgetItem;
class QLabel;
class QVBoxLayout;

// One video window of the grid: its video surface, the instant-playback strip while open, the
// window's texts and button states. Everything that happens on the surface and the strip
// becomes a request to the grid or one of the grid's signals, with the window index added. The
// cell connects itself to its parent grid when it has one.
class CVideoWidget : public QFrame
{
    Q_OBJECT
public:
    CVideoWidget(int nWndIndex, QWidget* parent);
    ~CVideoWidget() override;

    int WndIndex() const { return m_nWndIndex; }
    QSubWidget* SubWidget() const { return m_pSubWidget; }
    void SetWndType(_WND_TYPE type) { m_nWndType = type; }
    _WND_TYPE WndType() const { return m_nWndType; }
    bool IsTitleAllowed() const { return m_bTitleAllowed; }
    QString TitleText() const { return m_strTitleText; }
    bool IsActive() const { return m_bActive; }

    // The kept state of record (1), sound (4) and zoom (6), and whether the instant-playback
    // strip (5) is open; false for other kinds.
    bool GetBtnCheck(Btn_type_EX kind) const;
    // Flips record, sound or zoom and shows the new state in the title bar; other kinds do nothing.
    void ToggleBtnCheck(Btn_type_EX kind);
    bool IsInstantPlaybackOpen() const { return m_bInstantOpen; }
    // The message drawn on the video.
    void SetMessage(const QString& text);
    // The remote-control enlargement: the surface reports mouse events, the title bar offers restore.
    void SetRemoteControl(bool on);
    bool IsRemoteControl() const;

    void OpenPlayBackSlider();
    void ClosePlayBackSlider();
    void SetPlayBackSliderPos(int position, long time);
    CTimePlayBackWidget* PlayBackSlider() const { return m_pTimePlayBack; }

    virtual void SetActive(bool active);
    virtual QString GetSpeedText();

signals:
    void sig_activWnd(int nWndIndex);
    void sig_OnMouseRightBtnClick(int nWndIndex);
    void sig_OnBtnClick(int nWndIndex, Btn_type_EX btnType);
    void sig_dbWndclick(int nWndIndex, int nParam);
    void sig_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);
    void sig_sendPtzCommand(int nWndIndex, int nCommand, int nType);
    // Relayed to the grid; rectangles come straight from the surface.
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void sig_hideTit();
    void sig_btnStopClick(int nWndIndex, bool bPause);
    void sig_btnCloseClick(int nWndIndex);
    void sig_ReplaySeek(int nWndIndex, int position);

public slots:
    virtual void slot_setBtnCheck(Btn_type_EX btnType, bool bCheck);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type type, int nParam1, QString strParam2);
    // A title-bar button for this window.
    void slot_wndBtnClick(Btn_type_EX btnType);
    void slot_onMousePress(QSubWidget* pWidget);
    void slot_OnMouseRightClick();
    void slot_dbVideoWidget(int nWndIndex, int nParam);
    void slot_sendPtzCommand(int nCommand, int nType);
    void slot_SendClose();
    void slot_hideTit();
    void slot_btnStopClick(bool bPause);
    void slot_btnCloseClick();
    void slot_ReplaySeek(int position);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Keeps the record mark over the video label as it moves or gets a hardware surface.
    bool eventFilter(QObject* watched, QEvent* event) override;

    void SetTitleAllowed(bool allowed) { m_bTitleAllowed = allowed; }
    void SetSpeedText(const QString& text) { m_strSpeed = text; }

    CGridHost* const m_pHost;

private:
    void ConnectToGrid(QObject* grid);
    bool IsMouseInside() const;
    // A label showing video, or any alarm cell, lets the title bar show.
    bool ShowsTitleBar() const;
    // The record mark stays in the video's corner while the window records, whether or not the
    // title bar with its record button shows.
    void UpdateRecordMark();

    QVBoxLayout* m_pLayout = nullptr;
    QSubWidget* m_pSubWidget = nullptr;
    CTimePlayBackWidget* m_pTimePlayBack = nullptr;
    QLabel* m_pRecordMark = nullptr;
    const int m_nWndIndex;
    bool m_bActive = false;
    QString m_strSpeed;
    QString m_strTitle;
    _WND_TYPE m_nWndType = WND_TYPE_LIVEVIEW;
    bool m_bTitleAllowed = true;
    QString m_strTitleText;
    bool m_bZoom = false;
    bool m_bRecord = false;
    bool m_bSound = false;
    bool m_bInstantOpen = false;
};
