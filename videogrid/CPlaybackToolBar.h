#pragma once

#include "MosaiqTypes.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QRgb>

class CGridHost;
class CLinSliderWidget;
class CPictureIcon;
class CPlaybackSliderWidget;
class CVideoPicButton;
class QSlider;
class QToolButton;

// The control panel along the bottom of the playback grid: the file progress bar or the
// 24-hour time line above a row of buttons (download, open, snapshot, record and clip; slow,
// play/pause, stop and fast; sound and volume; the playback splits and full screen). Every
// button becomes a button kind that the grid reports for its active window.
class CPlaybackToolBar : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kHeight = 90;

    explicit CPlaybackToolBar(QWidget* grid);

    // Record (1): -1 disables it, else the check follows state != 0. Play (14) and audio (4):
    // 0 unchecks, 1 checks, other states are ignored. Other kinds are ignored.
    void SetBtnState(int kind, int state);
    void SetToolBtnEnable(bool playEnable, bool audioEnable);
    // Ignored while the progress bar's handle is held.
    void SetProgressValue(int value);
    void SetVoiceValue(int value);
    // PlaybackViewType: 1 the time line, anything else the progress bar.
    void ChangePlaybackViewType(int type);
    int ViewType() const { return m_nViewType; }
    void GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2) const;
    void SetTimerSliderPose(short h, short m, short s);
    // One colour per second of the day; anything else is refused (false).
    bool SetTimerPeriod(const QList<QRgb>& colours);

    CLinSliderWidget* ProgressBar() const { return m_fileTypeWidget; }
    CPlaybackSliderWidget* TimeLine() const { return m_timerTypeWidget; }

signals:
    void wndBtnClicked(Btn_type_EX kind);
    void wndfullScreen();
    void voiceChanged(int volume);
    void playposeChanged(int position);
    void sig_TimerSliderMoved();
    void sig_TimerSliderDbClicked();

public slots:
    void OnWndBtnClicked();
    void StepValueChanged(int value);
    void slot_sliderPresed();
    void slot_onBtnRelease();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    QWidget* BuildButtonRow();
    // The hover tip of a filtered button, built when it shows.
    QString ToolTipOf(const QObject* button) const;
    QString SpeedText() const;

    CGridHost* const m_pHost;
    CLinSliderWidget* m_fileTypeWidget = nullptr;
    CPlaybackSliderWidget* m_timerTypeWidget = nullptr;
    CVideoPicButton* m_downloadBtn = nullptr;
    CVideoPicButton* m_openBtn = nullptr;
    CVideoPicButton* m_screenshotBtn = nullptr;
    CVideoPicButton* m_saveBtn = nullptr;
    CVideoPicButton* m_clipBtn = nullptr;
    CVideoPicButton* m_slowBtn = nullptr;
    CVideoPicButton* m_playBtn = nullptr;
    CVideoPicButton* m_stopBtn = nullptr;
    CVideoPicButton* m_quickBtn = nullptr;
    CPictureIcon* m_audioBtn = nullptr;
    QSlider* m_audioSlider = nullptr;
    CVideoPicButton* m_typeBtn = nullptr;
    QToolButton* m_btn1 = nullptr;
    CVideoPicButton* m_btn4 = nullptr;
    QToolButton* m_btn6 = nullptr;
    CVideoPicButton* m_btn8 = nullptr;
    QToolButton* m_btn9 = nullptr;
    QToolButton* btnPVplayer = nullptr;
    // The kind each button of the row reports.
    QHash<const QObject*, Btn_type_EX> m_buttonKinds;
    bool m_bSliderPressed = false;
    int m_nViewType = PLAYBACK_VIEW_PROGRESS;
};
