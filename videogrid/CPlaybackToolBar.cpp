/*
 * Builds the playback bar, with a progress slider or a day time line above a row of buttons, and
 * connects it to the program in both directions. BuildForm creates the widgets and the table of
 * button kinds; the constructor wires clicks from that table, and OnWndBtnClicked looks the sender
 * up in it to emit its kind. The program sends state back through the setters, which keep playback
 * updates from moving the progress slider while the user holds it. Calls about the chosen time and
 * the day's colours go on to the time line widget.
 */
#include "CPlaybackToolBar.h"

#include "CGridHost.h"
#include "CLinSliderWidget.h"
#include "CMosaiqSkin.h"
#include "CPictureIcon.h"
#include "CPlaybackSliderWidget.h"
#include "CTimerLine.h"
#include "CVideoPicButton.h"
#include "FormParts.h"
#include "TranslateText.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Shared by both position widgets, so switching between them does not shift the button row.
constexpr int POSITION_HEIGHT = 50;
// The slider works in thousandths whatever the length of the recording: 500 is the middle.
constexpr int PROGRESS_MAXIMUM = 1000;
constexpr int VOLUME_MINIMUM = 1;
constexpr int VOLUME_MAXIMUM = 10;
// Record's state that disables the button.
constexpr int RECORD_DISABLED = -1;

// The parent owns the button; the layout only places it. An invalid size, such as the QSize()
// given for m_typeBtn, leaves the size free for the caller to limit.
template <typename Button>
Button* MakeButton(QWidget* parent, QBoxLayout* layout, const char* name, QSize fixedSize)
{
    auto* button = new Button(parent);
    button->setObjectName(QLatin1String(name));
    if (fixedSize.isValid())
        button->setFixedSize(fixedSize);
    layout->addWidget(button);
    return button;
}

} // namespace

CPlaybackToolBar::CPlaybackToolBar(QWidget* grid)
    : QFrame(grid)
    , m_pHost(CGridHost::Of(grid))
{
    // Must come first: the rest of the constructor uses the widgets and the table it fills.
    BuildForm();
    setStyleSheet(CMosaiqSkin::GetInstance()->ReadStyleSheet(QStringLiteral("playbacksheet.qss")));
    for (QWidget* widget : std::initializer_list<QWidget*>{m_downloadBtn, m_playBtn, m_stopBtn, m_quickBtn, m_slowBtn,
                                                           m_openBtn, m_saveBtn, m_clipBtn, m_audioSlider, m_audioBtn,
                                                           m_screenshotBtn, m_typeBtn, m_btn4, m_btn8})
        widget->setFocusPolicy(Qt::NoFocus);
    m_downloadBtn->setToolTip(TranslateText(QStringLiteral("Mosaiq.download")));
    btnPVplayer->setToolTip(TranslateText(QStringLiteral("Mosaiq.full Screen")));
    // A checkable button flips its own state on a click, before the clicked signal goes out;
    // SetBtnState lets the program set it to the real state afterwards.
    for (CVideoPicButton* button : {m_playBtn, m_saveBtn})
        button->setCheckable(true);
    m_audioBtn->setCheckable(true);

    m_typeBtn->SetPicture(QStringLiteral("Mosaiq_Switch_bar"), true, QStringLiteral("PicSetting.Conf"));
    m_typeBtn->hide();

    m_audioSlider->setRange(VOLUME_MINIMUM, VOLUME_MAXIMUM);
    m_audioSlider->setSingleStep(1);
    // Without tracking, valueChanged comes when a drag ends and not at each step on the way, so
    // one drag sends one voiceChanged.
    m_audioSlider->setTracking(false);
    m_fileTypeWidget->SetRange(0, PROGRESS_MAXIMUM);

    // These buttons get their tips from eventFilter when the mouse enters, because some texts
    // depend on the state at that moment, such as play or pause and the current speed.
    for (QWidget* button : std::initializer_list<QWidget*>{m_quickBtn, m_slowBtn, m_playBtn, m_stopBtn, m_openBtn,
                                                           m_screenshotBtn, m_saveBtn, m_clipBtn, m_typeBtn})
        button->installEventFilter(this);

    // The cast back from QObject is unchecked, so whatever is entered in the table must be a
    // QToolButton.
    for (auto it = m_buttonKinds.constBegin(); it != m_buttonKinds.constEnd(); ++it)
        connect(static_cast<const QToolButton*>(it.key()), &QToolButton::clicked, this,
                &CPlaybackToolBar::OnWndBtnClicked);
    // Not in the table, because it has a signal of its own instead of a button kind.
    connect(btnPVplayer, &QToolButton::clicked, this, &CPlaybackToolBar::OnWndBtnClicked);
    connect(m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::voiceChanged);
    connect(m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::StepValueChanged);
    connect(m_fileTypeWidget, &CLinSliderWidget::sliderReleased, this, &CPlaybackToolBar::slot_onBtnRelease);
    connect(m_fileTypeWidget, &CLinSliderWidget::sliderPressed, this, &CPlaybackToolBar::slot_sliderPresed);
    connect(m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderMoved, this, &CPlaybackToolBar::sig_TimerSliderMoved);
    connect(m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderDbClicked, this,
            &CPlaybackToolBar::sig_TimerSliderDbClicked);

    // Leaves exactly one of the two position widgets visible from the start.
    ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
}

// The order of addWidget calls is the order from top to bottom: progress slider, time line, button
// row.
void CPlaybackToolBar::BuildForm()
{
    setObjectName(QStringLiteral("CPlaybackToolBar"));
    resize(850, kHeight);
    setFixedHeight(kHeight);
    setMinimumWidth(0);
    setWindowTitle(QStringLiteral("CPlaybackToolBar"));
    auto* layout = NamedLayout<QVBoxLayout>(this, QStringLiteral("verticalLayout"), 0, QMargins());

    m_fileTypeWidget = new CLinSliderWidget(this);
    m_fileTypeWidget->setObjectName(QStringLiteral("m_fileTypeWidget"));
    m_fileTypeWidget->setFixedHeight(POSITION_HEIGHT);
    m_fileTypeWidget->setStyleSheet(QString());
    NamedLayout<QVBoxLayout>(m_fileTypeWidget, QStringLiteral("verticalLayout_3"), 0, QMargins());
    layout->addWidget(m_fileTypeWidget);

    m_timerTypeWidget = new CPlaybackSliderWidget(this);
    m_timerTypeWidget->setObjectName(QStringLiteral("m_timerTypeWidget"));
    m_timerTypeWidget->setFixedHeight(POSITION_HEIGHT);
    m_timerTypeWidget->setStyleSheet(QString());
    layout->addWidget(m_timerTypeWidget);

    layout->addWidget(BuildButtonRow());
}

QWidget* CPlaybackToolBar::BuildButtonRow()
{
    QWidget* row = NamedWidget(this, "widget_2");
    row->setStyleSheet(QString());
    auto* rowLayout = NamedLayout<QHBoxLayout>(row, QStringLiteral("horizontalLayout_4"), 9, QMargins(0, 0, 10, 10));

    // Created without a parent, because addLayout takes ownership below and a layout that already
    // has a parent cannot be nested.
    auto* files = NamedLayout<QHBoxLayout>(nullptr, QStringLiteral("horizontalLayout_2"), 3, QMargins(10, 0, 0, 0));
    const QSize fileButton(16, 16);
    m_downloadBtn = MakeButton<CVideoPicButton>(row, files, "m_downloadBtn", fileButton);
    m_openBtn = MakeButton<CVideoPicButton>(row, files, "m_openBtn", fileButton);
    m_screenshotBtn = MakeButton<CVideoPicButton>(row, files, "m_screenshotBtn", fileButton);
    m_saveBtn = MakeButton<CVideoPicButton>(row, files, "m_saveBtn", fileButton);
    m_clipBtn = MakeButton<CVideoPicButton>(row, files, "m_clipBtn", fileButton);
    rowLayout->addLayout(files);
    // This stretch and the one after m_typeBtn share the spare width, which keeps the file buttons
    // at the left, the split buttons at the right and the rest between them.
    rowLayout->addStretch();

    auto* transport = NamedLayout<QHBoxLayout>(nullptr, QStringLiteral("horizontalLayout"), 9, QMargins());
    m_slowBtn = MakeButton<CVideoPicButton>(row, transport, "m_slowBtn", QSize(24, 24));
    m_playBtn = MakeButton<CVideoPicButton>(row, transport, "m_playBtn", QSize(30, 30));
    m_stopBtn = MakeButton<CVideoPicButton>(row, transport, "m_stopBtn", QSize(24, 24));
    m_quickBtn = MakeButton<CVideoPicButton>(row, transport, "m_quickBtn", QSize(24, 24));
    rowLayout->addLayout(transport);

    auto* sound = NamedLayout<QHBoxLayout>(nullptr, QStringLiteral("horizontalLayout_3"), 3, QMargins());
    m_audioBtn = MakeButton<CPictureIcon>(row, sound, "m_audioBtn", QSize(18, 18));
    m_audioSlider = new QSlider(Qt::Horizontal, row);
    m_audioSlider->setObjectName(QStringLiteral("m_audioSlider"));
    m_audioSlider->setFixedWidth(100);
    m_audioSlider->setMaximumHeight(27);
    sound->addWidget(m_audioSlider);
    rowLayout->addLayout(sound);

    m_typeBtn = MakeButton<CVideoPicButton>(row, rowLayout, "m_typeBtn", QSize());
    // The height is pinned to 27, while the width may grow beyond it.
    m_typeBtn->setMinimumSize(27, 27);
    m_typeBtn->setMaximumHeight(27);
    rowLayout->addStretch();

    const QSize splitButton(18, 18);
    m_btn1 = MakeButton<QToolButton>(row, rowLayout, "m_btn1", splitButton);
    m_btn4 = MakeButton<CVideoPicButton>(row, rowLayout, "m_btn4", splitButton);
    m_btn6 = MakeButton<QToolButton>(row, rowLayout, "m_btn6", splitButton);
    m_btn8 = MakeButton<CVideoPicButton>(row, rowLayout, "m_btn8", splitButton);
    m_btn9 = MakeButton<QToolButton>(row, rowLayout, "m_btn9", splitButton);
    btnPVplayer = MakeButton<QToolButton>(row, rowLayout, "btnPVplayer", splitButton);

    // An entry here is all a button needs to have its click connected and reported with its kind.
    // The table has to be complete before the constructor's connect loop runs.
    m_buttonKinds = {
        {m_downloadBtn, BTN_DOWNLOAD},  {m_openBtn, BTN_OPEN_LOCAL_FILE},  {m_screenshotBtn, BTN_SNAPSHOT},
        {m_saveBtn, BTN_LOCAL_RECORD},  {m_clipBtn, BTN_TIME_CLIP},        {m_slowBtn, BTN_SLOW},
        {m_playBtn, BTN_PLAY_PAUSE},    {m_stopBtn, BTN_STOP_VIDEO},       {m_quickBtn, BTN_FAST},
        {m_audioBtn, BTN_AUDIO},        {m_typeBtn, BTN_SWITCH_VIEW_TYPE}, {m_btn1, BTN_PLAYBACK_SPLIT_1},
        {m_btn4, BTN_PLAYBACK_SPLIT_4}, {m_btn6, BTN_PLAYBACK_SPLIT_6},    {m_btn8, BTN_PLAYBACK_SPLIT_8},
        {m_btn9, BTN_PLAYBACK_SPLIT_9},
    };
    return row;
}

void CPlaybackToolBar::OnWndBtnClicked()
{
    // Null when the slot is called directly and not through a signal; there is then no button to
    // report.
    const QObject* button = sender();
    if (!button)
        return;
    if (button == btnPVplayer) {
        emit wndfullScreen();
        return;
    }
    const auto found = m_buttonKinds.constFind(button);
    if (found == m_buttonKinds.constEnd())
        return;
    if (button == m_stopBtn)
        m_stopBtn->setChecked(false);
    else if (button == m_typeBtn)
        ChangePlaybackViewType(m_nViewType == PLAYBACK_VIEW_PROGRESS ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS);
    // Sent after the view has been switched, so listeners already find the new position widget
    // showing.
    emit wndBtnClicked(found.value());
}

// The slider itself shows no number, so its tip carries the current volume.
void CPlaybackToolBar::StepValueChanged(int value)
{
    m_audioSlider->setToolTip(QString::number(value));
}

void CPlaybackToolBar::slot_sliderPresed()
{
    m_bSliderPressed = true;
}

void CPlaybackToolBar::slot_onBtnRelease()
{
    // Cleared before the signal, so a listener that answers at once with SetProgressValue is not
    // ignored.
    m_bSliderPressed = false;
    emit playposeChanged(m_fileTypeWidget->GetValue());
}

// setChecked does not emit clicked, so a state set by the program does not come back as
// wndBtnClicked.
void CPlaybackToolBar::SetBtnState(int kind, int state)
{
    switch (kind) {
    case BTN_LOCAL_RECORD:
        // Later states only change the check mark; enabling the button again takes
        // SetToolBtnEnable.
        if (state == RECORD_DISABLED)
            m_saveBtn->SetBtnEnable(false);
        else
            m_saveBtn->setChecked(state != 0);
        break;
    case BTN_PLAY_PAUSE:
    case BTN_AUDIO: {
        // The two buttons have different classes, and the cast gives both branches a common type.
        QToolButton* button = kind == BTN_PLAY_PAUSE ? static_cast<QToolButton*>(m_playBtn) : m_audioBtn;
        // Other values leave the button as it is; a state of 2, for example, changes nothing.
        if (state == 0 || state == 1)
            button->setChecked(state == 1);
        break;
    }
    default:
        break;
    }
}

void CPlaybackToolBar::SetToolBtnEnable(bool playEnable, bool audioEnable)
{
    // With nothing to play, the marks, both positions and the day's colours are cleared, so no
    // trace of the last recording stays on the disabled bar.
    if (!playEnable) {
        m_saveBtn->setChecked(false);
        m_playBtn->setChecked(false);
        // Set directly and not through SetProgressValue, so it goes back to zero even while the
        // user holds the slider.
        m_fileTypeWidget->SetValue(0);
        m_timerTypeWidget->SetTimerSliderPose(0, 0, 0);
        // A full day of entries is needed, since SetTimerPeriod refuses any other size and an
        // empty list would leave the old recordings showing.
        m_timerTypeWidget->SetTimerPeriod(QList<QRgb>(CPlaybackSliderWidget::kSecondsPerDay, CTimerLine::kNoRecording));
    }
    if (!audioEnable)
        SetBtnState(BTN_AUDIO, 0);
    // The open and download buttons are not in this list, so a file can still be opened while
    // nothing is playing.
    for (CVideoPicButton* button : {m_playBtn, m_stopBtn, m_quickBtn, m_slowBtn, m_saveBtn, m_clipBtn, m_screenshotBtn})
        button->SetBtnEnable(playEnable);
    m_fileTypeWidget->setEnabled(playEnable);
    m_audioBtn->setEnabled(audioEnable);
    m_audioSlider->setEnabled(audioEnable);
}

// Positions reported during a drag are dropped; the release then sends the user's choice through
// playposeChanged.
void CPlaybackToolBar::SetProgressValue(int value)
{
    if (!m_bSliderPressed)
        m_fileTypeWidget->SetValue(value);
}

void CPlaybackToolBar::SetVoiceValue(int value)
{
    // The slider limits the value to 1 to 10, so 0 becomes 1. A value that differs from the
    // current one also emits voiceChanged, just as a change by the user does.
    m_audioSlider->setValue(value);
}

// Any type other than the time line shows the progress slider, so the two are never visible or
// hidden together.
void CPlaybackToolBar::ChangePlaybackViewType(int type)
{
    m_nViewType = type;
    m_fileTypeWidget->setVisible(type != PLAYBACK_VIEW_TIMELINE);
    m_timerTypeWidget->setVisible(type == PLAYBACK_VIEW_TIMELINE);
}

void CPlaybackToolBar::GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2) const
{
    m_timerTypeWidget->GetSelectedTime(h1, m1, s1, h2, m2, s2);
}

void CPlaybackToolBar::SetTimerSliderPose(short h, short m, short s)
{
    m_timerTypeWidget->SetTimerSliderPose(h, m, s);
}

bool CPlaybackToolBar::SetTimerPeriod(const QList<QRgb>& colours)
{
    return m_timerTypeWidget->SetTimerPeriod(colours);
}

// Without a host the text is empty, and the tip shows just the name of the action.
QString CPlaybackToolBar::SpeedText() const
{
    return m_pHost ? m_pHost->GetSpeedInfo() : QString();
}

QString CPlaybackToolBar::ToolTipOf(const QObject* button) const
{
    if (button == m_slowBtn)
        return TranslateText(QStringLiteral("Mosaiq.Slow")) + SpeedText();
    if (button == m_quickBtn)
        return TranslateText(QStringLiteral("Mosaiq.Quick")) + SpeedText();
    // A checked button means playing, so the tip names what a click will do: pause.
    if (button == m_playBtn)
        return m_playBtn->isChecked() ? TranslateText(QStringLiteral("Mosaiq.Pause"))
                                      : TranslateText(QStringLiteral("Mosaiq.Play"));
    if (button == m_stopBtn)
        return TranslateText(QStringLiteral("Mosaiq.Stop"));
    if (button == m_openBtn)
        return TranslateText(QStringLiteral("Mosaiq.Open"));
    if (button == m_screenshotBtn)
        return TranslateText(QStringLiteral("Mosaiq.Snap"));
    if (button == m_saveBtn)
        return TranslateText(QStringLiteral("Mosaiq.Record"));
    if (button == m_clipBtn)
        return TranslateText(QStringLiteral("Mosaiq.Time Clip"));
    if (button == m_typeBtn)
        return TranslateText(QStringLiteral("Mosaiq.Switch Bar"));
    // showText hides the tip when given an empty text, so a watched widget without an entry here
    // shows none.
    return QString();
}

// The event is passed on to the base class and not swallowed, so the button still gets its own
// enter and leave handling, such as its hover look.
bool CPlaybackToolBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Enter)
        QToolTip::showText(QCursor::pos(), ToolTipOf(watched));
    else if (event->type() == QEvent::Leave)
        QToolTip::hideText();
    return QFrame::eventFilter(watched, event);
}
