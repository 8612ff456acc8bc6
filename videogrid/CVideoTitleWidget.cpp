/*
 * Builds the title strip with the text on the left and the buttons on the right, and turns clicks
 * into button kinds for the grid host. The constructor's buttons share one slot, which identifies
 * the button by comparing the signal's sender with the members. State flows the other way through
 * SetBtnChecked, so the bar keeps no record of its own about the cell. Without a host the clicks
 * are dropped.
 */
#include "CVideoTitleWidget.h"

#include "CGridHost.h"
#include "FormParts.h"
#include "TranslateText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int BAR_HEIGHT = 20;
constexpr int BUTTON_WIDTH = 16;
} // namespace

CVideoTitleWidget::CVideoTitleWidget(QWidget* parent)
    : QWidget(parent)
    , m_pHost(CGridHost::Of(parent))
{
    setMinimumHeight(BAR_HEIGHT);
    setMaximumHeight(BAR_HEIGHT);
    auto* outerLayout = NamedLayout<QHBoxLayout>(this, QString(), 0, QMargins());
    QWidget* inner = NamedWidget(this, "TitleWidget");
    outerLayout->addWidget(inner);
    m_pLayout = NamedLayout<QHBoxLayout>(inner, QString(), 5, QMargins());

    m_pTitle = new QLabel(inner);
    m_pTitle->setStyleSheet(QStringLiteral("QLabel{color:#eeeeee;border:none;background:transparent;}"));
    m_pLayout->addWidget(m_pTitle);
    // The stretch and the expanding spacer take up the free width and push the buttons to the
    // right edge.
    m_pLayout->addStretch(1);
    m_pLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));

    // The order of these calls is the order of the buttons from left to right, since AddButton
    // appends to the layout.
    btnRemoteControl =
        AddButton(inner, "btnRemoteControl", false, TranslateText(QStringLiteral("Mosaiq.Close btnRemote Control")));
    btnLocalRecord = AddButton(inner, "btnLocalRecord", true, TranslateText(QStringLiteral("Mosaiq.Local Record")));
    btnsnapshot = AddButton(inner, "btnsnapshot", false, TranslateText(QStringLiteral("Mosaiq.Snapshot")));
    btnAudio = AddButton(inner, "btnAudio", true, TranslateText(QStringLiteral("Mosaiq.Audio")));
    btninstant = AddButton(inner, "btninstant", true, TranslateText(QStringLiteral("LiveView.Instant playback")));
    btnZoomIn = AddButton(inner, "btnZoomIn", true, TranslateText(QStringLiteral("Mosaiq.Zoom")));
    btnclose = AddButton(inner, "btnclose", false, TranslateText(QStringLiteral("Mosaiq.Close Video")));

    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // An explicitly hidden child stays hidden when its parent is shown, so this button appears
    // only through ShowRemoteControl.
    btnRemoteControl->hide();
}

QPushButton* CVideoTitleWidget::AddButton(QWidget* parent, const char* name, bool checkable, const QString& toolTip)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(BUTTON_WIDTH);
    button->setMaximumWidth(BUTTON_WIDTH);
    button->setCheckable(checkable);
    button->setToolTip(toolTip);
    m_pLayout->addWidget(button);
    // A checkable button has already flipped itself when clicked arrives, so the bar shows the new
    // state before the grid has heard of the click.
    connect(button, &QPushButton::clicked, this, &CVideoTitleWidget::slot_wndBtnClick);
    return button;
}

void CVideoTitleWidget::SetAlarmMode()
{
    for (QPushButton* button : {btnRemoteControl, btnLocalRecord, btnsnapshot, btnAudio, btninstant, btnZoomIn})
        button->hide();
    // Added to the constructor's connection, not in place of it. Qt calls slots in the order they
    // were connected, so the close kind goes out first and the stop-alarm kind second. The unique
    // connection keeps a repeated call from reporting the latter twice.
    connect(btnclose, &QPushButton::clicked, this, &CVideoTitleWidget::slot_onStopClick, Qt::UniqueConnection);
}

void CVideoTitleWidget::SetPlaybackMode()
{
    for (QPushButton* button : {btnLocalRecord, btnAudio, btninstant})
        button->hide();
}

void CVideoTitleWidget::SetTitleText(const QString& text)
{
    m_pTitle->setText(text);
}

// setChecked does not emit clicked, so a state set by the grid is not reported back to it as a
// click.
void CVideoTitleWidget::SetBtnChecked(Btn_type_EX kind, bool checked)
{
    switch (kind) {
    case BTN_LOCAL_RECORD:
        btnLocalRecord->setChecked(checked);
        break;
    case BTN_AUDIO:
        btnAudio->setChecked(checked);
        break;
    case BTN_INSTANT_PLAYBACK:
        btninstant->setChecked(checked);
        break;
    case BTN_DIGITAL_ZOOM:
        btnZoomIn->setChecked(checked);
        break;
    default:
        break;
    }
}

void CVideoTitleWidget::ShowRemoteControl(bool show)
{
    btnRemoteControl->setVisible(show);
}

void CVideoTitleWidget::slot_wndBtnClick()
{
    // sender() is only valid while a signal is being delivered. Called directly, or from an object
    // not compared below, the slot reports BTN_STOP_VIDEO.
    const QObject* button = sender();
    Btn_type_EX kind = BTN_STOP_VIDEO;
    if (button == btnLocalRecord)
        kind = BTN_LOCAL_RECORD;
    else if (button == btnsnapshot)
        kind = BTN_SNAPSHOT;
    else if (button == btnAudio)
        kind = BTN_AUDIO;
    else if (button == btnZoomIn)
        kind = BTN_DIGITAL_ZOOM;
    else if (button == btnclose)
        kind = BTN_CLOSE_VIDEO;
    else if (button == btnRemoteControl)
        kind = BTN_LEAVE_REMOTE_CONTROL;
    else if (button == btninstant)
        kind = BTN_INSTANT_PLAYBACK;
    if (m_pHost)
        m_pHost->slot_wndBtnClick(kind);
}

void CVideoTitleWidget::slot_onStopClick()
{
    if (m_pHost)
        m_pHost->slot_wndBtnClick(BTN_STOP_ALARM_VIDEO);
}

// The bar lies over a cell, so a pointer that leaves by way of the bar may give the cell no leave
// event of its own. The grid is told from here as well.
void CVideoTitleWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_pHost)
        m_pHost->hideTit();
}
