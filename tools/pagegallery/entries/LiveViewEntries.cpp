// The live-view page with four windows playing the demo NVR, its organisation tree's menu on
// the NVR, the window menu of a playing window, a window with its instant replay strip, the
// notice of each reason an instant replay asked for did not come, the image adjust dialog, the
// PTZ panel on each function page bound to a playing window, the PTZ tour editor, and the notice
// of a tour plan started without tasks.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CDeviceHandle.h"
#include "CGlobalContext.h"
#include "CGuiCenter.h"
#include "CHintDialog.h"
#include "CImageAdjustDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "CMosaiq.h"
#include "COrganizationswnd.h"
#include "CPTZwnd.h"
#include "CToollistdialog.h"
#include "NoReplayTip.h"
#include "NotifyMessages.h"

#include <QDeadlineTimer>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

namespace {

constexpr int kDemoNvr = 2;
constexpr int kPlayingWindows = 4;
constexpr int kPlayLimit_ms = 15000;
// Pictures keep arriving after a window turns live; this lets a few be drawn.
constexpr int kPictureSettle_ms = 1500;

// The program's first live page, as the registry keeps it for the whole run (its windows stay
// bound to the decoders); the entries draw from it.
CLiveViewWidget* PlayingPage()
{
    static CLiveViewWidget* page = nullptr;
    if (page)
        return page;
    page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
    if (!page)
        return nullptr;
    page->setParent(nullptr);
    page->resize(1024, 640);
    page->show();
    for (int i = 0; i < kPlayingWindows; ++i)
        CDeviceHandle::GetInstance()->OpenRealPlay(kDemoNvr, i, 2, i, 1, 1, 0, 0, 0, 0);
    CGlobalContext* const context = CGlobalContext::GetInstance();
    const auto allLive = [context] {
        for (int i = 0; i < kPlayingWindows; ++i) {
            const CPlayWndInfo* const wnd = context->GetLiveWndInfo(0, i);
            if (!wnd || wnd->m_nPlayState != PLAY_LIVE)
                return false;
        }
        return true;
    };
    const QDeadlineTimer deadline(kPlayLimit_ms);
    while (!allLive() && !deadline.hasExpired())
        PageGalleryHost::RunEventsFor(50);
    PageGalleryHost::RunEventsFor(kPictureSettle_ms);
    return page;
}

// A PTZ panel of the playing page bound to its first window, with the function area open on
// that function page.
QWidget* PtzPanel(int functionPage)
{
    CLiveViewWidget* const page = PlayingPage();
    if (!page)
        return nullptr;
    auto* const panel = new CPTZwnd(0, nullptr);
    // In the program the panel takes the live-view sheet from its page.
    panel->setStyleSheet(page->styleSheet());
    panel->UpdatePtzStatus(0);
    panel->findChild<QPushButton*>(QStringLiteral("btnMoreFunctions"))->click();
    panel->findChild<QComboBox*>(QStringLiteral("comFunlist"))->setCurrentIndex(functionPage);
    return panel;
}

// A window with its replay strip as the logic's start and position reports leave it, a third of
// the way in; paused, the strip's button as a click on it leaves it (the request itself is not
// sent, nothing replays here).
QWidget* ReplayStripShot(bool paused)
{
    CLiveViewWidget* const page = PlayingPage();
    if (!page)
        return nullptr;
    constexpr long kReplayTime_s = 1700000000;
    page->Grid()->OpenPlayBackSlider(0);
    page->Grid()->SetPlayBackSliderPos(0, 33, kReplayTime_s);
    if (paused) {
        for (QPushButton* pause : page->Grid()->findChildren<QPushButton*>(QStringLiteral("btnStop")))
            pause->setChecked(true);
    }
    PageGalleryHost::RunEventsFor(100);
    auto* picture = new QLabel;
    picture->setPixmap(page->grab());
    page->Grid()->ClosePlayBackSlider(0);
    return picture;
}

// The notice a window's replay button gets when no replay came, for a channel of the demo NVR as
// its window's title names it.
QWidget* NoReplayNotice(int refusal)
{
    auto* notice = new CHintDialog(nullptr);
    notice->SetHint(NoReplayTipText(refusal, QStringLiteral("Demo NVR:CH01"),
                                    CGlobalContext::GetInstance()->m_nReplayTime),
                    CHintDialog::ANSWER_HINT);
    return notice;
}

} // namespace

REGISTER_GALLERY_PAGE("liveview_page", QSize(1024, 640), true,
                      [](PageGalleryHost&) -> QWidget* {
                          CLiveViewWidget* const page = PlayingPage();
                          if (!page)
                              return nullptr;
                          auto* picture = new QLabel;
                          picture->setPixmap(page->grab());
                          return picture;
                      });
REGISTER_GALLERY_PAGE("liveview_tree_menu", QSize(), true, [](PageGalleryHost&) -> QWidget* {
    CLiveViewWidget* const page = PlayingPage();
    return page ? page->OrganisationTree()->BuildMenu(page->OrganisationTree()->DeviceItem(kDemoNvr)) : nullptr;
});
REGISTER_GALLERY_PAGE("liveview_window_menu", QSize(), true, [](PageGalleryHost&) -> QWidget* {
    CLiveViewWidget* const page = PlayingPage();
    QMenu* const menu = page ? page->BuildWindowMenu(0) : nullptr;
    if (!menu)
        return nullptr;
    menu->setParent(nullptr, Qt::Popup);
    return menu;
});
REGISTER_GALLERY_PAGE("liveview_replay_strip", QSize(1024, 640), true,
                      [](PageGalleryHost&) -> QWidget* { return ReplayStripShot(false); });
REGISTER_GALLERY_PAGE("liveview_replay_strip_paused", QSize(1024, 640), true,
                      [](PageGalleryHost&) -> QWidget* { return ReplayStripShot(true); });
REGISTER_GALLERY_PAGE("liveview_no_replay_nothing_recorded", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_NOTHING_RECORDED); });
REGISTER_GALLERY_PAGE("liveview_no_replay_search_failed", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_SEARCH_FAILED); });
REGISTER_GALLERY_PAGE("liveview_no_replay_search_busy", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_SEARCH_BUSY); });
REGISTER_GALLERY_PAGE("liveview_no_replay_not_started", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_NOT_STARTED); });
REGISTER_GALLERY_PAGE("liveview_no_replay_shown_elsewhere", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_CHANNEL_SHOWN_ELSEWHERE); });
REGISTER_GALLERY_PAGE("liveview_no_replay_recording", QSize(), false,
                      [](PageGalleryHost&) { return NoReplayNotice(REPLAY_CHANNEL_RECORDING); });
REGISTER_GALLERY_PAGE("liveview_image_adjust", QSize(), false,
                      [](PageGalleryHost&) -> QWidget* { return new CImageAdjustDialog(0, nullptr); });
REGISTER_GALLERY_PAGE("ptz_panel_0_presets", QSize(), true, [](PageGalleryHost&) { return PtzPanel(0); });
REGISTER_GALLERY_PAGE("ptz_panel_1_tour", QSize(), true, [](PageGalleryHost&) { return PtzPanel(1); });
REGISTER_GALLERY_PAGE("ptz_panel_2_pan", QSize(), true, [](PageGalleryHost&) { return PtzPanel(2); });
REGISTER_GALLERY_PAGE("ptz_panel_3_scan", QSize(), true, [](PageGalleryHost&) { return PtzPanel(3); });
REGISTER_GALLERY_PAGE("ptz_panel_4_pattern", QSize(), true, [](PageGalleryHost&) { return PtzPanel(4); });
REGISTER_GALLERY_PAGE("ptz_panel_5_aux", QSize(), true, [](PageGalleryHost&) { return PtzPanel(5); });
REGISTER_GALLERY_PAGE("ptz_panel_6_autofocus", QSize(), true, [](PageGalleryHost&) { return PtzPanel(6); });
REGISTER_GALLERY_PAGE("ptz_tour_editor", QSize(468, 387), true, [](PageGalleryHost&) -> QWidget* {
    if (!PlayingPage())
        return nullptr;
    const CPlayWndInfo* const wnd = CGlobalContext::GetInstance()->GetLiveWndInfo(0, 0);
    auto* const editor = new CToollistdialog(0, nullptr);
    editor->LoadChannel(0, wnd->m_nDevId, wnd->m_nChannel);
    editor->SetTourName(QStringLiteral("Gate round"));
    return editor;
});
REGISTER_GALLERY_PAGE("liveview_tour_plan_without_tasks", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    auto* box = new CInformation(nullptr);
    box->SetText(TranslateKey(QStringLiteral("LiveView.The tour plan %1 has no tasks")).arg("Night round"));
    return box;
});
