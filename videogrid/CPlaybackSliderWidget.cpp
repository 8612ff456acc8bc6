/*
 * Holds the chosen time of day and keeps it in step with one day slider. A time comes from the
 * user through the slider's signals or from the program through SetTimerSliderPose, and both ways
 * end in OnTimeValue, which splits it into hour, minute and second. Moves during a drag only
 * update the stored time; the release announces it to the outside.
 */
#include "CPlaybackSliderWidget.h"

#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "FormParts.h"

#include <QVBoxLayout>

namespace {
constexpr int SCALE_HEIGHT = 50;
} // namespace

CPlaybackSliderWidget::CPlaybackSliderWidget(QWidget* parent)
    : QFrame(parent)
    , m_colours(kSecondsPerDay, CTimerLine::kNoRecording)
{
    // Creates m_dayWidget, which the calls below use.
    BuildForm();
    m_dayWidget->SetRange(kSecondsPerDay);
    SetTimerPeriod(m_colours);
    connect(m_dayWidget, &CTimerSlider::sig_SliderMoved, this, &CPlaybackSliderWidget::slot_SliderMoved);
    connect(m_dayWidget, &CTimerSlider::sig_SliderReleased, this, &CPlaybackSliderWidget::slot_SliderReleased);
    connect(m_dayWidget, &CTimerSlider::sig_MouseDbCLick, this, &CPlaybackSliderWidget::slot_MouseDbClicked);
}

void CPlaybackSliderWidget::BuildForm()
{
    setObjectName(QStringLiteral("CPlaybackSliderWidget"));
    resize(827, SCALE_HEIGHT);
    setMaximumHeight(184);
    setStyleSheet(QString());
    setWindowTitle(QStringLiteral("Form"));
    m_pOuterLayout = NamedLayout<QVBoxLayout>(this, QStringLiteral("verticalLayout_2"), 0, QMargins());
    m_widget = NamedWidget(this, "m_widget");
    m_pOuterLayout->addWidget(m_widget);
    m_pLayout = NamedLayout<QVBoxLayout>(m_widget, QStringLiteral("verticalLayout"), 0, QMargins());
    m_dayWidget = new CTimerSlider(m_widget);
    m_dayWidget->setObjectName(QStringLiteral("m_dayWidget"));
    m_dayWidget->setFixedHeight(SCALE_HEIGHT);
    m_pLayout->addWidget(m_dayWidget);
}

bool CPlaybackSliderWidget::SetTimerPeriod(const QList<QRgb>& colours)
{
    // Checked before anything is stored, so a refused list leaves the previous colours in place.
    if (colours.size() != kSecondsPerDay)
        return false;
    m_colours = colours;
    return m_dayWidget->SetColors(m_colours);
}

void CPlaybackSliderWidget::GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2) const
{
    h1 = m_nHour;
    m1 = m_nMinute;
    s1 = m_nSecond;
    h2 = 23;
    m2 = 59;
    s2 = 59;
}

void CPlaybackSliderWidget::SetTimerSliderPose(short h, short m, short s)
{
    const int seconds = h * 3600 + m * 60 + s;
    // 86400 itself is accepted as the end of the day. While the thumb is held the call does
    // nothing, so the program cannot pull it away from the user.
    if (seconds < 0 || seconds > kSecondsPerDay || m_dayWidget->IsThumbPressed())
        return;
    OnTimeValue(m_dayWidget, seconds);
    m_dayWidget->SetValue(seconds);
}

void CPlaybackSliderWidget::OnTimeValue(const CTimerSlider* sender, int seconds)
{
    if (sender != m_dayWidget)
        return;
    // The end of the day is shown as its last second.
    const int shown = seconds == kSecondsPerDay ? kSecondsPerDay - 1 : seconds;
    // For example, 45296 gives 12:34:56, and 86400, shown as 86399, gives 23:59:59.
    m_nHour = static_cast<short>(shown / 3600);
    m_nMinute = static_cast<short>(shown % 3600 / 60);
    m_nSecond = static_cast<short>(shown % 60);
    // Gets the unshortened value, so the end of the day keeps its own position.
    m_dayWidget->slot_SetCurNum(seconds);
}

void CPlaybackSliderWidget::slot_SliderMoved(int seconds)
{
    // sender() is null when the slot is called directly, and OnTimeValue then changes nothing.
    OnTimeValue(qobject_cast<const CTimerSlider*>(sender()), seconds);
}

void CPlaybackSliderWidget::slot_SliderReleased(int seconds)
{
    // The time is stored before the signal goes out, so a listener that calls GetSelectedTime
    // reads the new one.
    OnTimeValue(qobject_cast<const CTimerSlider*>(sender()), seconds);
    emit sig_SliderMoved();
}

// The reported second is not recorded here; listeners read whichever time was stored last.
void CPlaybackSliderWidget::slot_MouseDbClicked(int /*seconds*/)
{
    emit sig_SliderDbClicked();
}
