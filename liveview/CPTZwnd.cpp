/*
 * Builds the camera steering panel of one live page and sends its commands to the device handler.
 * UpdatePtzStatus points the panel at a window: it clears the toggles, then enables the controls
 * according to play state, user right and device factory. Presses and releases on the pad and the
 * lens buttons meet in SendHeld, which remembers the window each command started in so that the
 * stop goes to the same camera. The speed is kept per page in CGlobalContext, not in the panel.
 * The pad, lens and function parts must all be built before UpdatePtzStatus runs, since it touches
 * widgets from each.
 */
#include "CPTZwnd.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CPTZButtons.h"
#include "CPushButton.h"
#include "ChannelKey.h"
#include "DeviceRef.h"
#include "FatherTabWidget.h"
#include "PtzPanelParts.h"
#include "UserRights.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace PtzPanelParts;

namespace {

constexpr int kMousePtz = 1;
constexpr int kSpeedMin = 1;
constexpr int kSpeedMax = 8;
// A device of this factory has no function area.
constexpr int kFactoryWithoutFunctions = 1;
// Taken when the window's device has no record.
constexpr int kDefaultFactory = 2;
constexpr int kAutoFocus = 68;

} // namespace

CPTZwnd::CPTZwnd(int nPage, QWidget* parent)
    : QWidget(parent)
    , m_nPage(nPage)
{
    setObjectName(QStringLiteral("CPTZwnd"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* framePTZ = new QFrame(this);
    framePTZ->setObjectName(QStringLiteral("framePTZ"));
    framePTZ->setFrameShape(QFrame::StyledPanel);
    framePTZ->setFrameShadow(QFrame::Raised);
    framePTZ->setMinimumSize(210, 280);
    framePTZ->setMaximumSize(210, 10000);
    outer->addWidget(framePTZ);
    auto* layout = new QVBoxLayout(framePTZ);
    layout->setSpacing(0);

    auto* mouseRow = new QWidget(framePTZ);
    QHBoxLayout* mouseLayout = CentredRow(mouseRow);
    btnMouse = SmallButton("btnMouse", mouseRow, QStringLiteral("LiveView.Mouse Simulator"));
    btnMouse->setCheckable(true);
    mouseLayout->addWidget(btnMouse);
    mouseLayout->addStretch();
    layout->addWidget(mouseRow);

    // The three parts share one layout, so the order of the calls is the order on screen from top
    // to bottom.
    BuildPad(layout);
    BuildLens(layout);
    BuildFunctions(layout);
    layout->addStretch();

    CGlobalContext* const context = CGlobalContext::GetInstance();
    // Preset and tour numbers are shared by all pages, so building any page's panel sets both back
    // to 1.
    context->m_nPtzPreset = 1;
    context->m_nPtzTour = 1;

    connect(btnMouse, &QPushButton::clicked, this, &CPTZwnd::sig_btnMouse);
    // The main window's pump emits on its own thread: the replies arrive queued, as copies.
    if (FatherTabWidget* const window = FatherTabWidget::Instance())
        connect(window, &FatherTabWidget::sig_ptzOnLogicMsgAck, this, &CPTZwnd::slot_ptzOnLogicMsgAck);
}

void CPTZwnd::BuildPad(QLayout* layout)
{
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    QHBoxLayout* padLayout = CentredRow(frame);
    btnptz = new CPTZButtons(frame);
    btnptz->setObjectName(QStringLiteral("btnptz"));
    padLayout->addWidget(btnptz);
    padLayout->addStretch();
    layout->addWidget(frame);
    // Each segment reports its own command and stop flag through the signal, so one slot serves
    // all nine without asking who sent it.
    for (CPushButton* segment : {btnptz->m_btnUp, btnptz->m_btnDown, btnptz->m_btnLeft, btnptz->m_btnRight,
                                 btnptz->m_btnUpLeft, btnptz->m_btnUpRight, btnptz->m_btnDownLeft,
                                 btnptz->m_btnDownRight, btnptz->m_btnCenter})
        connect(segment, &CPushButton::sig_btnClick, this, &CPTZwnd::slot_btnClicked);

    auto* soundwnd = new QWidget(this);
    soundwnd->setObjectName(QStringLiteral("soundwnd"));
    auto* speedLayout = new QHBoxLayout(soundwnd);
    speedLayout->setContentsMargins(4, 2, 4, 2);
    labStep = new QLabel(TranslateKey(QStringLiteral("LiveView.Step")), soundwnd);
    labStep->setObjectName(QStringLiteral("labStep"));
    labStep->setMinimumWidth(60);
    labStep->setAlignment(Qt::AlignCenter);
    StepSlider = new QSlider(Qt::Horizontal, soundwnd);
    StepSlider->setObjectName(QStringLiteral("StepSlider"));
    // Set before the value, because a QSlider forces its value into the range in force at that
    // moment.
    StepSlider->setRange(kSpeedMin, kSpeedMax);
    StepSlider->setSingleStep(1);
    // The slider shows the speed the page's commands use.
    const int speed = CGlobalContext::GetInstance()->m_nPtzSpeed[m_nPage];
    StepSlider->setValue(speed);
    StepSlider->setToolTip(QString::number(speed));
    speedLayout->addWidget(labStep);
    speedLayout->addWidget(StepSlider);
    layout->addWidget(soundwnd);
    // Connected after setValue, so that showing the stored speed does not write it back to the
    // context.
    connect(StepSlider, &QSlider::valueChanged, this, &CPTZwnd::slot_SpeedValueChange);
    connect(StepSlider, &QSlider::valueChanged, this, &CPTZwnd::StepValueChanged);
}

void CPTZwnd::BuildLens(QLayout* layout)
{
    auto* addwnd = new QWidget(this);
    addwnd->setObjectName(QStringLiteral("addwnd"));
    QHBoxLayout* addLayout = CentredRow(addwnd);
    btnZoomInc = SmallButton("btnZoomInc", addwnd, QStringLiteral("LiveView.Zoom+"));
    btnFocusInc = SmallButton("btnFocusInc", addwnd, QStringLiteral("LiveView.Focus+"));
    btnApertureInc = SmallButton("btnApertureInc", addwnd, QStringLiteral("LiveView.Aperture+"));
    for (QPushButton* button : {btnZoomInc, btnFocusInc, btnApertureInc})
        addLayout->addWidget(button);
    addLayout->addStretch();
    layout->addWidget(addwnd);

    auto* decwnd = new QWidget(this);
    decwnd->setObjectName(QStringLiteral("decwnd"));
    QHBoxLayout* decLayout = CentredRow(decwnd);
    btnZoomDec = SmallButton("btnZoomDec", decwnd, QStringLiteral("LiveView.Zoom-"));
    btnFocusDec = SmallButton("btnFocusDec", decwnd, QStringLiteral("LiveView.Focus-"));
    btnApertureDec = SmallButton("btnApertureDec", decwnd, QStringLiteral("LiveView.Aperture-"));
    for (QPushButton* button : {btnZoomDec, btnFocusDec, btnApertureDec})
        decLayout->addWidget(button);
    decLayout->addStretch();
    layout->addWidget(decwnd);

    for (QPushButton* button : {btnZoomInc, btnZoomDec, btnFocusInc, btnFocusDec, btnApertureInc, btnApertureDec}) {
        // Press and release go to the same slot, which tells start from stop by whether the button
        // is down.
        connect(button, &QPushButton::pressed, this, &CPTZwnd::slot_btnDecInc);
        connect(button, &QPushButton::released, this, &CPTZwnd::slot_btnDecInc);
    }
}

void CPTZwnd::BuildFunctions(QLayout* layout)
{
    auto* btnwnd = new QWidget(this);
    btnwnd->setObjectName(QStringLiteral("btnwnd"));
    QHBoxLayout* moreLayout = CentredRow(btnwnd);
    btnMoreFunctions = new QPushButton(TranslateKey(QStringLiteral("LiveView.More Functions")), btnwnd);
    btnMoreFunctions->setObjectName(QStringLiteral("btnMoreFunctions"));
    btnicon = SmallButton("btnicon", btnwnd);
    btnicon->setCheckable(true);
    moreLayout->addWidget(btnMoreFunctions);
    moreLayout->addWidget(btnicon);
    moreLayout->addStretch();
    layout->addWidget(btnwnd);

    comFunlist = new QComboBox(this);
    comFunlist->setObjectName(QStringLiteral("comFunlist"));
    comFunlist->setMinimumSize(180, 23);
    comFunlist->setIconSize(QSize(1, 24));
    // The order must match that of the pages added below, because comFunlistChanged uses the list
    // index directly as the page index: entry 1 is the tour and must meet pageTour.
    for (const char* key : {"LiveView.Prewset point", "LiveView.Tour", "LiveView.Pan", "LiveView.Scan",
                            "LiveView.Patten", "LiveView.Aux", "LiveView.Auto Fous"})
        comFunlist->addItem(RowIcon(), TranslateKey(QLatin1String(key)));
    layout->addWidget(comFunlist);

    FunWidget = new QStackedWidget(this);
    FunWidget->setObjectName(QStringLiteral("FunWidget"));
    FunWidget->setMinimumHeight(60);
    // Adds the new page to the stack at once, so the order of the calls fixes the page numbers.
    const auto page = [this](const char* name) {
        auto* widget = new QWidget(FunWidget);
        widget->setObjectName(QLatin1String(name));
        FunWidget->addWidget(widget);
        return widget;
    };
    BuildPresetPage(page("pagePrewset"));
    BuildTourPage(CentredRow(page("pageTour")));
    // Made in a statement of its own because C++ leaves open which argument of a call is evaluated
    // first. With both pages created inside the call, pageScan could land before pagePan and no
    // longer match the list. The pattern and aux pages are handled alike.
    QHBoxLayout* const panRow = CentredRow(page("pagePan"));
    BuildPanScanPages(panRow, CentredRow(page("pageScan")));
    QHBoxLayout* const patternRow = CentredRow(page("pagePatten"));
    BuildPatternAuxPages(patternRow, page("pageAux"));
    QWidget* const focusPage = page("pageAutoFous");
    QHBoxLayout* const focusRow = CentredRow(focusPage);
    focusRow->setContentsMargins(11, 11, 11, 11);
    btnAutoFous = SmallButton("btnAutoFous", focusPage, QStringLiteral("LiveView.Auto Fous"));
    focusRow->addWidget(btnAutoFous);
    focusRow->addStretch();
    layout->addWidget(FunWidget);
    comFunlist->setCurrentIndex(0);
    FunWidget->setCurrentIndex(0);
    // The function area starts folded away, in step with the unchecked btnicon;
    // btnMoreFunctions_click shows it.
    comFunlist->hide();
    FunWidget->hide();

    connect(comFunlist, &QComboBox::currentIndexChanged, this, &CPTZwnd::comFunlistChanged);
    connect(btnMoreFunctions, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    connect(btnicon, &QPushButton::clicked, this, &CPTZwnd::btnMoreFunctions_click);
    connect(btnAutoFous, &QPushButton::clicked, this, &CPTZwnd::btnAutoFous_click);
}

// An "admin" entry whose value is also "admin" grants every channel. Otherwise the channel's value
// is read as a number and the PTZ bit tested, so a missing key, or text that is no number and
// reads as 0, gives no right.
bool CPTZwnd::HasPtzRight(int devId, int channel)
{
    const QMap<QString, QString>& rights = CGlobalContext::GetInstance()->userChannelRights;
    if (rights.value(QStringLiteral("admin")) == QLatin1String("admin"))
        return true;
    const auto found = rights.constFind(MakeChannelKey(devId, channel));
    return found != rights.constEnd() && (found->toInt() & CHANNEL_RIGHT_PTZ) != 0;
}

void CPTZwnd::UpdatePtzStatus(int nWnd)
{
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(m_nPage, nWnd);
    if (!wnd)
        return;
    m_nWnd = nWnd;
    // Cleared before any state is shown, so that nothing lit for the previous window remains if
    // this one plays nothing or has no stored PTZ state.
    UncheckToggles();
    // A window of a grid page not in view shows no channel here: the pad steers only a camera
    // the operator sees.
    if (wnd->m_nPlayState != PLAY_LIVE || !CGlobalContext::GetInstance()->IsLiveWndShown(m_nPage, nWnd)) {
        EnablePtzControls(false, 0);
        SyncFunctionLocks(false);
        return;
    }
    // Only factory 1 closes the function area, so with this default a device without a record
    // keeps it, provided the user has the right.
    int factory = kDefaultFactory;
    {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(wnd->m_nDevId));
        if (device)
            factory = device->DevFac;
    }
    // Without the PTZ right on the channel nothing steers it; the mouse button stays usable.
    EnablePtzControls(HasPtzRight(wnd->m_nDevId, wnd->m_nChannel), factory);
    // Has to follow EnablePtzControls, which switches this button off with the rest when the right
    // is missing.
    btnMouse->setEnabled(true);
    PTZSTATEINFO state;
    // Success is 0 here. On failure the toggles stay unchecked, as UncheckToggles left them.
    if (CDataCenter::GetInstance()->GetPtzState(MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel), &state) == 0)
        ShowRunning(state.nMode, state.byAuxFlag != 0);
    // The selector is left as the operator's clicks and the replies set it.
    SyncFunctionLocks(false);
    // The mouse mode belongs to the window and not to the panel, so the button is set anew for
    // each window shown.
    btnMouse->setChecked(wnd->m_nFunctionMode == kMousePtz);
}

void CPTZwnd::EnablePtzControls(bool enable, int factory)
{
    // The list type is spelled out because the controls are of different classes, from which the
    // compiler could not deduce one.
    for (QWidget* control : std::initializer_list<QWidget*>{btnMouse, btnptz, btnZoomInc, btnZoomDec, btnFocusInc,
                                                            btnFocusDec, btnApertureInc, btnApertureDec, btnMoreFunctions})
        control->setEnabled(enable);
    // The function area needs more than the buttons do: with enable true and factory 1 the pad and
    // lens work while this area stays off.
    FunWidget->setEnabled(enable && factory != kFactoryWithoutFunctions);
}

void CPTZwnd::UncheckToggles()
{
    // setChecked does not emit clicked, so clearing a toggle cannot set off a slot connected to
    // that signal.
    for (QPushButton* toggle : {btnTourstart, btnPanstart, btnPattenstart, btnScanstart, btnOpenAux})
        toggle->setChecked(false);
    btnptz->m_btnCenter->setChecked(false);
}

void CPTZwnd::ToggleMouseButton()
{
    // Changes only the look of the button: no clicked signal follows, so sig_btnMouse is not
    // emitted.
    btnMouse->setChecked(!btnMouse->isChecked());
}

// With nStop 0 it starts a movement in the shown active window and notes that window under the
// command; any other value ends it. If command 4 starts in window 2 and the operator selects
// window 3 before letting go, the stop still goes to window 2. Each command has its own entry, so
// several can be held at once.
void CPTZwnd::SendHeld(int nCommand, int nStop)
{
    CDeviceHandle* const handler = CDeviceHandle::GetInstance();
    if (nStop == 0) {
        const int active = CGlobalContext::GetInstance()->ShownActiveLiveWnd(m_nPage);
        m_heldWindow.insert(nCommand, active);
        handler->SendPtzCommandToWindow(m_nPage, active, nCommand, 0, 0);
        return;
    }
    // The camera that started moving is the one that must stop.
    const auto held = m_heldWindow.constFind(nCommand);
    // A stop without a noted start falls back to the window active now. The value is copied out
    // here because the remove below invalidates the iterator.
    const int target = held != m_heldWindow.constEnd() ? *held : CGlobalContext::GetInstance()->ShownActiveLiveWnd(m_nPage);
    m_heldWindow.remove(nCommand);
    handler->SendPtzCommandToWindow(m_nPage, target, nCommand, nStop, 0);
}

void CPTZwnd::slot_btnClicked(int nCommand, int nStop)
{
    SendHeld(nCommand, nStop);
}

void CPTZwnd::slot_btnDecInc()
{
    const QObject* const button = sender();
    // Stays -1 for a sender that is none of the six buttons, and nothing is sent.
    int command = -1;
    if (button == btnZoomInc)
        command = 4;
    else if (button == btnZoomDec)
        command = 5;
    else if (button == btnFocusInc)
        command = 6;
    else if (button == btnFocusDec)
        command = 7;
    else if (button == btnApertureInc)
        command = 8;
    else if (button == btnApertureDec)
        command = 9;
    if (command < 0)
        return;
    // Qt updates the down state before it emits pressed or released, so down means start (0) and
    // up means stop (1). The cast holds because a command was found, which proves that the sender
    // is one of the six push buttons.
    SendHeld(command, static_cast<const QPushButton*>(button)->isDown() ? 0 : 1);
}

void CPTZwnd::slot_SpeedValueChange(int nValue)
{
    CGlobalContext::GetInstance()->m_nPtzSpeed[m_nPage] = nValue;
}

void CPTZwnd::StepValueChanged(int nValue)
{
    StepSlider->setToolTip(QString::number(nValue));
}

void CPTZwnd::btnMoreFunctions_click()
{
    // The checked state of btnicon decides whether the area shows. A click on btnicon has already
    // toggled it when this slot runs; btnMoreFunctions is not checkable, so its click toggles
    // btnicon here instead. setChecked emits no clicked, so the slot is not entered again.
    if (sender() == btnMoreFunctions)
        btnicon->setChecked(!btnicon->isChecked());
    const bool shown = btnicon->isChecked();
    comFunlist->setVisible(shown);
    FunWidget->setVisible(shown);
    emit sig_MoreFunctions();
}

void CPTZwnd::comFunlistChanged(int index)
{
    FunWidget->setCurrentIndex(index);
}

void CPTZwnd::btnAutoFous_click()
{
    // A single command with no release to wait for, so it is sent for the page directly and leaves
    // m_heldWindow alone.
    CDeviceHandle::GetInstance()->SendPtzCommand(m_nPage, kAutoFocus, 0, 0);
}
