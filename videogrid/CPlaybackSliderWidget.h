#pragma once

#include <QFrame>
#include <QList>
#include <QRgb>

class CTimerSlider;
class QVBoxLayout;

// The 24-hour time line of the playback tool bar: the recordings of one day as a colour per
// second under an hour scale, and the chosen time as hour, minute and second.
class CPlaybackSliderWidget : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kSecondsPerDay = 86400;

    explicit CPlaybackSliderWidget(QWidget* parent = nullptr);

    // One QRgb word per second of the day; anything else is refused (false).
    bool SetTimerPeriod(const QList<QRgb>& colours);
    // The chosen time, and 23:59:59: the range the program plays.
    void GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2) const;
    // Moves the cursor, unless the thumb is held or the time lies outside the day.
    void SetTimerSliderPose(short h, short m, short s);
    // Records the time of a second reported by the day scale and puts the thumb on it.
    void OnTimeValue(const CTimerSlider* sender, int seconds);
    CTimerSlider* DayWidget() const { return m_dayWidget; }

signals:
    void sig_SliderMoved();
    void sig_SliderDbClicked();

public slots:
    void slot_SliderMoved(int seconds);
    void slot_SliderReleased(int seconds);
    void slot_MouseDbClicked(int seconds);

private:
    void BuildForm();

    QVBoxLayout* m_pOuterLayout = nullptr;
    QWidget* m_widget = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    CTimerSlider* m_dayWidget = nullptr;
    QList<QRgb> m_colours;
    short m_nHour = 0;
    short m_nMinute = 0;
    short m_nSecond = 0;
};
