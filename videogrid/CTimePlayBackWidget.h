#pragma once

#include <QWidget>

class QPushButton;
class QSlider;

// The strip a live cell shows while it plays back its own recent recording: pause, position
// (0 to 1000) and close. Positions from the program are ignored while the operator holds the
// slider's handle; the position chosen is reported once, on release. Released while the replay
// is paused, the handle stays there until the replay shows it: the paused picture's positions
// are ignored, and for a few reports once it plays on, so the handle does not jump back. GUI
// thread.
class CTimePlayBackWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CTimePlayBackWidget(QWidget* parent = nullptr);

    // time: seconds since 1970-01-01 00:00:00 UTC, shown as the slider's tool tip.
    void SetPlayPos(int position, int time);

signals:
    // bPause: the pause button's new check state.
    void sig_btnStopClick(bool bPause);
    void sig_btnCloseClick();
    void sig_ReplaySeek(int position);

public slots:
    void slot_btnStopClick();
    void slot_sliderPressed();
    void slot_sliderReleased();

private:
    void BuildForm();

    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnclose = nullptr;
    QSlider* m_SdrTime = nullptr;
    bool m_bDragging = false;
    // The position released at while paused, kept until the replay reports one near it; -1 for
    // none.
    int m_nHeldAt = -1;
    // Positions far from the held one reported since the replay last played on.
    int m_nStaleReports = 0;
};
