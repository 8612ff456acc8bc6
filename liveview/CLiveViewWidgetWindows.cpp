// The live-view page's window menu, window buttons, closing, double click and remote control.

#include "CLiveViewWidget.h"

#include "CDataCenter.h"
#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPTZwnd.h"
#include "ChannelKey.h"
#include "DeviceRef.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <memory>

namespace {

// Builds and runs the window menu, handles the window buttons and double clicks, and forwards
// mouse events to the device handler. A menu entry carries one of these values as its action data;
// slot_OnMenuTriggered reads it back and RunWindowMenu acts on the page's active window. Menu and
// buttons end in the same helpers, such as ToggleZoom and CloseWindowAsk. These keep the mouse
// mode in two places, the grid and m_nFunctionMode of the window record, which have to change
// together.
enum WindowMenuValue {
    WMENU_PTZ_MOUSE = 2,
    WMENU_REGION = 3,
    WMENU_CLOSE = 4,
    WMENU_CLOSE_ALL = 5,
    WMENU_RECORD = 6,
    WMENU_REMOTE_CONTROL = 7,
    WMENU_IMAGE_ADJUST = 9,
    WMENU_FULL_SCREEN = 10,
    WMENU_QUIT_FULL_SCREEN = 11,
    WMENU_SCALE_FIRST = 12,
    WMENU_SCALE_LAST = 22,
    WMENU_INSTANT_PLAYBACK = 413,
};
// Window scale n is data n + 12; 14 (scale 1:1) has no entry.
constexpr int kNoScaleEntry = 14;
constexpr int kMouseNone = 0;
constexpr int kMouseRegion = 2;
constexpr int kMouseOff = -1;
constexpr int kLiveWindowKind = 1;

QAction* AddEntry(QMenu* menu, const QString& text, int value)
{
    QAction* const action = menu->addAction(text);
    action->setData(value);
    return action;
}

QString Tr(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

} // namespace

// Takes the plain index within the page. The unique_ptr holds the menu until the end, so the early
// return for a missing device also frees what was built so far.
QMenu* CLiveViewWidget::BuildWindowMenu(int nWndNo)
{
    if (m_pMosaiq->mousMsg(nWndNo))
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    menu->addAction(Tr("LiveView.Window") + QStringLiteral(":%1").arg(nWndNo + 1));

    // As a child of the menu, the submenu is deleted with it; addMenu() alone would not take
    // ownership.
    auto* scaleMenu = new QMenu(Tr("LiveView.Window Scale"), menu.get());
    const int scale = m_pMosaiq->getScaseType(nWndNo);
    for (int value = WMENU_SCALE_FIRST; value <= WMENU_SCALE_LAST; ++value) {
        if (value == kNoScaleEntry)
            continue;
        // Indexed by value - 12, with a null at the place of the skipped 14. The first two texts
        // are translation keys, the others are shown as they stand: value 15 gives index 3, "4:3".
        // A new scale needs a text here and a higher WMENU_SCALE_LAST.
        static const char* const kTexts[] = {"LiveView.Original", "LiveView.Full-Win", nullptr, "4:3", "3:4", "5:4",
                                             "4:5", "16:9", "9:16", "64:9", "9:64"};
        const int index = value - WMENU_SCALE_FIRST;
        const QString text = index < 2 ? Tr(kTexts[index]) : QLatin1String(kTexts[index]);
        QAction* const action = AddEntry(scaleMenu, text, value);
        action->setCheckable(true);
        action->setChecked(index == scale);
    }
    connect(scaleMenu, &QMenu::triggered, this, &CLiveViewWidget::slot_OnMenuTriggered);
    // Shared by both branches below, so that the full screen entry closes the menu in either case.
    const auto fullScreenEntry = [&] {
        if (m_pMosaiq->IsFullScreen())
            AddEntry(menu.get(), Tr("LiveView.Quit Full Screen"), WMENU_QUIT_FULL_SCREEN);
        else
            AddEntry(menu.get(), Tr("LiveView.Full Screen"), WMENU_FULL_SCREEN);
    };

    const CPlayWndInfo* const wnd = WndInfo(nWndNo);
    if (wnd && wnd->m_nPlayState == PLAY_LIVE) {
        const DeviceRef device(CDataCenter::GetInstance()->GetDevice(wnd->m_nDevId));
        if (!device)
            return nullptr;
        CDataCenter* const store = CDataCenter::GetInstance();
        const QString key = MakeChannelKey(wnd->m_nDevId, wnd->m_nChannel);
        if (device->DevFac != 12) {
            QAction* const ptz = AddEntry(menu.get(), Tr("LiveView.Ptz simulate"), WMENU_PTZ_MOUSE);
            ptz->setCheckable(true);
            // Mode 1 is PTZ by mouse, as slot_MousePtz sets it.
            ptz->setChecked(wnd->m_nFunctionMode == 1);
        }
        if (device->DevFac != 4 && device->DevFac != 9) {
            QAction* const region = AddEntry(menu.get(), Tr("LiveView.Region enlarge"), WMENU_REGION);
            region->setCheckable(true);
            region->setChecked(wnd->m_nFunctionMode == kMouseRegion);
        }
        AddEntry(menu.get(), Tr(store->IsChannelRecording(key) ? "LiveView.Stop Record" : "LiveView.Start Record"),
                 WMENU_RECORD);
        // Channels count from 0, so this holds for those numbered past the device's TotalChannel:
        // with 16 channels, 15 gets no entry and 16 does.
        if (wnd->m_nChannel >= device->TotalChannel)
            AddEntry(menu.get(), Tr("LiveView.Open Remote Control"), WMENU_REMOTE_CONTROL);
        AddEntry(menu.get(),
                 Tr(store->GetChannelFlag(key) ? "LiveView.Close Instant playback" : "LiveView.Instant playback"),
                 WMENU_INSTANT_PLAYBACK);
        AddEntry(menu.get(), Tr("LiveView.Imag Adjust"), WMENU_IMAGE_ADJUST);
        menu->addSeparator();
        menu->addMenu(scaleMenu);
        menu->addSeparator();
        AddEntry(menu.get(), Tr("LiveView.Close Video"), WMENU_CLOSE);
        AddEntry(menu.get(), Tr("LiveView.Close All Video"), WMENU_CLOSE_ALL);
        fullScreenEntry();
    } else {
        menu->addMenu(scaleMenu);
        menu->addSeparator();
        AddEntry(menu.get(), Tr("LiveView.Close All Video"), WMENU_CLOSE_ALL);
        fullScreenEntry();
    }
    return menu.release();
}

void CLiveViewWidget::slot_OnRBtnWnd(int nWndNo)
{
    // exec() blocks until the menu closes, and the chosen entry runs within it; the menu is
    // deleted when this slot returns.
    std::unique_ptr<QMenu> menu(BuildWindowMenu(nWndNo));
    if (!menu)
        return;
    connect(menu.get(), &QMenu::triggered, this, &CLiveViewWidget::slot_OnMenuTriggered);
    menu->exec(QCursor::pos());
}

void CLiveViewWidget::slot_OnMenuTriggered(QAction* action)
{
    // The heading with the window's number has no data and ends here.
    if (!action || !action->data().isValid())
        return;
    RunWindowMenu(action->data().toInt());
}

// Runs in two stages: scale, close all and full screen work without a live window, the rest need
// one. The target is the page's active window, not a window number kept from building the menu.
void CLiveViewWidget::RunWindowMenu(int value)
{
    const int a = CGlobalContext::GetInstance()->ShownActiveLiveWnd(m_nPage);
    CPlayWndInfo* const wnd = WndInfo(a);
    const bool live = wnd && wnd->m_nPlayState == PLAY_LIVE;
    if (value >= WMENU_SCALE_FIRST && value <= WMENU_SCALE_LAST && value != kNoScaleEntry) {
        // Turns the value back into the scale: 19 becomes 7, the entry "16:9". The value 14 is
        // left out above and ends up doing nothing.
        m_pMosaiq->setScaseType(WndScase(value - WMENU_SCALE_FIRST), a);
        return;
    }
    switch (value) {
    case WMENU_CLOSE_ALL:
        slot_closeAllWnd();
        return;
    case WMENU_FULL_SCREEN:
    case WMENU_QUIT_FULL_SCREEN:
        m_pMosaiq->ChangeFull(value == WMENU_FULL_SCREEN);
        return;
    default:
        break;
    }
    if (!live)
        return;
    switch (value) {
    case WMENU_PTZ_MOUSE:
        slot_MousePtz();
        // slot_MousePtz expects the panel's button to have been switched by a click already. The
        // menu has made no such click, so the button is switched here. When no mode could be
        // entered, slot_MousePtz toggles it as well and the two calls cancel out.
        m_pPtzWnd->ToggleMouseButton();
        break;
    case WMENU_REGION:
        // A click on the window's button arrives in slot_OnWndBtnClick without this call; from the
        // menu the button has to be brought along. The same goes for recording below.
        m_pMosaiq->setBtnCheck(a, BTN_DIGITAL_ZOOM);
        ToggleZoom(a, wnd);
        break;
    case WMENU_CLOSE:
        CloseWindowAsk(wnd);
        break;
    case WMENU_RECORD:
        m_pMosaiq->setBtnCheck(a, BTN_LOCAL_RECORD);
        ToggleRecord(wnd);
        break;
    case WMENU_REMOTE_CONTROL:
        m_pMosaiq->setMousMsg(a, true);
        break;
    case WMENU_INSTANT_PLAYBACK:
        ToggleInstantPlayback(*wnd);
        break;
    case WMENU_IMAGE_ADJUST:
        RunImageAdjust(a);
        break;
    default:
        break;
    }
}

// Entering only sets the mode; the region itself comes later, when the grid's selection signal
// reaches slot_RealRange. The caller must pass a window record that is not null.
void CLiveViewWidget::ToggleZoom(int index, CPlayWndInfo* wnd)
{
    if (wnd->m_nFunctionMode != kMouseRegion) {
        m_pMosaiq->SetFunctionParam(index, kMouseRegion);
        wnd->m_nFunctionMode = kMouseRegion;
        return;
    }
    // Two null points make slot_RealRange send enable = false, as 0 < 0 does not hold, which
    // brings back the full picture before the mode is left.
    slot_RealRange(index, QPoint(0, 0), QPoint(0, 0));
    m_pMosaiq->SetFunctionParam(index, kMouseNone);
    wnd->m_nFunctionMode = kMouseNone;
}

void CLiveViewWidget::slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype)
{
    // Saving concerns the whole page, so it comes before the checks on the window and works from
    // an empty one too.
    if (btntype == BTN_SAVE_VIEW) {
        SaveView();
        return;
    }
    CPlayWndInfo* const wnd = WndInfo(nWnd);
    if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
        return;
    switch (btntype) {
    case BTN_LOCAL_RECORD:
        ToggleRecord(wnd);
        break;
    case BTN_SNAPSHOT:
        TakeSnapshot(wnd);
        break;
    case BTN_AUDIO:
        ToggleSound(wnd);
        break;
    case BTN_INSTANT_PLAYBACK:
        ToggleInstantPlayback(*wnd);
        break;
    case BTN_DIGITAL_ZOOM:
        ToggleZoom(nWnd, wnd);
        break;
    case BTN_CLOSE_VIDEO:
        CloseWindowAsk(wnd);
        break;
    default:
        break;
    }
}

// Asks only when the window is recording. The caller must pass a record that is not null; the
// slots here do so after checking for a live window.
void CLiveViewWidget::CloseWindowAsk(CPlayWndInfo* wnd)
{
    const int index = wnd->m_nWndNo % 1000;
    if (wnd->m_bRecording) {
        CInformation box(nullptr);
        box.SetText(Tr("LiveView.This operation will stop local record,continue or not?"));
        box.ShowCancel();
        // A cancelled close leaves the window as it was, its mouse functions included.
        if (box.exec() != 1)
            return;
    }
    CDeviceHandle::GetInstance()->CloseWindow(m_nPage * 1000 + index, kLiveWindowKind);
    m_pMosaiq->SetFunctionParam(index, kMouseOff);
    wnd->m_nFunctionMode = kMouseOff;
}

// Goes through all 75 indexes, not just those in the current split, and asks no question, even for
// windows that are recording.
void CLiveViewWidget::slot_closeAllWnd()
{
    CDeviceHandle* const handle = CDeviceHandle::GetInstance();
    for (int index = 0; index < WINDOWS; ++index) {
        handle->CloseWindow(m_nPage * 1000 + index, kLiveWindowKind);
        m_pMosaiq->SetFunctionParam(index, kMouseOff);
        if (CPlayWndInfo* const wnd = WndInfo(index))
            wnd->m_nFunctionMode = kMouseOff;
    }
}

void CLiveViewWidget::slot_DbClickWnd(int nWndIndex)
{
    // Under remote control a double click neither ends the zoom nor switches the stream.
    if (m_pMosaiq->mousMsg(nWndIndex))
        return;
    CPlayWndInfo* const wnd = WndInfo(nWndIndex);
    // Region zoom is ended first, so the full picture is back before the stream is switched.
    if (wnd && wnd->m_nFunctionMode == kMouseRegion) {
        m_pMosaiq->setBtnCheck(nWndIndex, BTN_DIGITAL_ZOOM);
        ToggleZoom(nWndIndex, wnd);
    }
    CGlobalContext* const context = CGlobalContext::GetInstance();
    __WND_SHOW_MODE mode = WND_SHOW_SPLIT;
    m_pMosaiq->GetShowMode(mode);
    // The context gets the grid's present show mode before SwitchStream is called.
    context->m_nLiveShowMode = mode;
    CDeviceHandle::GetInstance()->SwitchStream(m_nPage * 1000 + nWndIndex);
}

// Sends the event for the page's active window, whichever window the mouse was over: index 7 on
// page 1 goes out as 1007.
void CLiveViewWidget::slot_MouseMsg(int nMousType, int nDownUp, QPoint pt)
{
    const CGlobalContext* const context = CGlobalContext::GetInstance();
    const int a = context->ShownActiveLiveWnd(m_nPage);
    // Window indices run below the windows per page.
    if (a < 0 || a >= context->m_nLiveSplit)
        return;
    int width = 0;
    int height = 0;
    m_pMosaiq->GetWindowRect(a, width, height);
    // A window without area is skipped, so the size sent along with the point is not zero.
    if (width == 0 || height == 0)
        return;
    MouseEventRecord_t event;
    event.nWndNo = m_nPage * 1000 + a;
    event.nMouseType = nMousType;
    event.nDownUp = nDownUp;
    event.point = pt;
    event.nWidth = width;
    event.nHeight = height;
    CDeviceHandle::GetInstance()->SendMouseEvent(event);
}
