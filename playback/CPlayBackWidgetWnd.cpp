// The active window of the playback page: its buttons, sound, tool-bar view and context menu.

#include "CPlayBackWidget.h"

#include "CGlobalContext.h"
#include "CInitLanguage.h"
#include "CMosaiq.h"
#include "CPlayWndInfo.h"
#include "CPlaybackData.h"
#include "CPlaybackHandle.h"
#include "CSeachResultsDialog.h"

#include <QCursor>
#include <QMenu>

#include <cstring>

namespace {

// Value of m_nFunctionMode while region enlarge is on; ToggleRegionEnlarge puts back 0 when it
// goes off.
constexpr int kRegionEnlarge = 2;
constexpr int kMenuRegion = 3;
constexpr int kMenuFull = 10;
constexpr int kMenuQuitFull = 11;
// Ratio entries carry this base plus their SCASE value, so the other command ids must stay below
// 12, or slot_OnMenuTriggered could not tell them apart.
constexpr int kMenuAspectBase = 12;
// Decode channels of these play SDKs cannot enlarge a region or record a clip.
constexpr int kRawSdk = 4;
constexpr int kOtherRawSdk = 9;

// One entry of the scale submenu. With translated false the text is shown as it stands, which
// suits plain ratios such as 4:3.
struct AspectEntry
{
    const char* text;
    int aspect;
    bool translated;
};

// slot_OnMenuTriggered accepts values up to SCASE_9_64, so an entry with a larger aspect would
// show in the menu but do nothing when chosen.
constexpr AspectEntry kAspects[] = {
    {"LiveView.Original", SCASE_VIDEO_SIZE, true}, {"LiveView.Full-Win", SCASE_FILL, true},
    {"4:3", SCASE_4_3, false},                    {"3:4", SCASE_3_4, false},
    {"5:4", SCASE_5_4, false},                    {"4:5", SCASE_4_5, false},
    {"16:9", SCASE_16_9, false},                  {"9:16", SCASE_9_16, false},
    {"64:9", SCASE_64_9, false},                  {"9:64", SCASE_9_64, false},
};

} // namespace

// Gives 0 for a null window or a serial without a stored request. As 0 is neither kRawSdk nor
// kOtherRawSdk, callers then leave region enlarge and clip recording available.
int CPlayBackWidget::PlaySdkOf(const CPlayWndInfo* wnd) const
{
    const Series_Play_Info_t* request = wnd ? m_pStore->GetPlayInfo(wnd->m_nSerial) : nullptr;
    return request ? request->nPlaySdk : 0;
}

void CPlayBackWidget::ShowTimeline()
{
    m_pMosaiq->SetTimerPeriod(QList<unsigned int>(m_timeline.begin(), m_timeline.end()));
}

// Moves the selection to wndNo, then brings sound, buttons and tool-bar view in line with it. The
// new number is stored first because UpdateViewType reads it from the context.
void CPlayBackWidget::slot_onActiveWnd(int wndNo)
{
    const int previous = m_context->m_nActivePlaybackWnd;
    m_context->m_nActivePlaybackWnd = wndNo;
    CPlayWndInfo* wnd = Wnd(wndNo);
    // An idle window has nothing to sound or show: its audio button goes off, it is reset, and the
    // view comes from UpdateViewType alone.
    if (!IsBusy(wndNo)) {
        m_pHandle->SetSound(wndNo, false);
        SetWndBtnState(wndNo, BTN_AUDIO, 0);
        m_pMosaiq->ResetWnd(wndNo);
        UpdateViewType();
        return;
    }
    // While a device talk is on, no sound is switched here. Otherwise the previous window goes
    // silent before the new one is turned on; in the other order, selecting the same window again
    // would leave it mute.
    if (m_context->m_nTalkingDevice == 0) {
        m_pHandle->SetSound(previous, false);
        SetWndBtnState(previous, BTN_AUDIO, 0);
        if (wnd->m_bSoundOn) {
            m_pHandle->SetSound(wndNo, true);
            SetWndBtnState(wndNo, BTN_AUDIO, 1);
            m_pMosaiq->SetVoiceValue(wndNo, m_pHandle->GetVolume(wndNo));
        }
    }
    if (wnd->m_nPlayState == PLAY_REMOTE && wnd->Picture()) {
        // The picture buffer is read as one unsigned int for each of TIMELINE_SECONDS, so it must
        // hold at least that many.
        const auto* colours = reinterpret_cast<const unsigned int*>(wnd->Picture());
        m_pMosaiq->SetTimerPeriod(QList<unsigned int>(colours, colours + TIMELINE_SECONDS));
        m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_TIMELINE);
    } else {
        m_pMosaiq->ChangePlaybackViewType(PLAYBACK_VIEW_PROGRESS);
    }
    ShowPlayState(wndNo);
    SetWndBtnState(wndNo, BTN_LOCAL_RECORD, wnd->m_strClipPath.isEmpty() ? 0 : 1);
    m_pMosaiq->SetToolBtnEnable(true, wnd->m_bBelowChannelCount != 0);
    const int playSdk = PlaySdkOf(wnd);
    // Must follow the 0 or 1 set from the clip path above, since it replaces that state with -1
    // for the SDKs that cannot record.
    if (playSdk == kRawSdk || playSdk == kOtherRawSdk)
        SetWndBtnState(wndNo, BTN_LOCAL_RECORD, -1);
    UpdateViewType();
}

// Derives the view from the active window's play state and has the last word in slot_onActiveWnd.
// A playing window decides for itself; an idle one follows the selected tab, and only then can the
// results dialog be switched to the local source.
void CPlayBackWidget::UpdateViewType()
{
    const CPlayWndInfo* wnd = Wnd(m_context->m_nActivePlaybackWnd);
    PlaybackViewType view = PLAYBACK_VIEW_TIMELINE;
    bool localSource = false;
    if (wnd) {
        switch (wnd->m_nPlayState) {
        case PLAY_REMOTE:
            view = wnd->m_bByTime ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS;
            break;
        case PLAY_LOCAL:
            view = PLAYBACK_VIEW_PROGRESS;
            break;
        default:
            view = m_bDeviceTab ? PLAYBACK_VIEW_TIMELINE : PLAYBACK_VIEW_PROGRESS;
            localSource = !m_bDeviceTab;
            break;
        }
    }
    m_pMosaiq->ChangePlaybackViewType(view);
    m_pResultsDlg->SetRecordSource(localSource ? 1 : 0);
}

// Builds the menu for both the right click and MenuEntries. Each command travels as a number in
// the action's data, which slot_OnMenuTriggered reads back.
void CPlayBackWidget::FillMenu(QMenu* menu, int wndNo) const
{
    const CPlayWndInfo* wnd = Wnd(wndNo);
    const int playSdk = PlaySdkOf(wnd);
    if (IsBusy(wndNo) && playSdk != kRawSdk && playSdk != kOtherRawSdk) {
        QAction* region = menu->addAction(TranslateKey(QStringLiteral("PlayBack.Region enlarge")));
        region->setData(kMenuRegion);
        region->setCheckable(true);
        region->setChecked(wnd->m_nFunctionMode == kRegionEnlarge);
    }
    QMenu* scale = menu->addMenu(TranslateKey(QStringLiteral("LiveView.Window Scale")));
    const int current = int(m_pMosaiq->getScaseType(wndNo));
    for (const AspectEntry& entry : kAspects) {
        const QString text =
            entry.translated ? TranslateKey(QString::fromLatin1(entry.text)) : QString::fromLatin1(entry.text);
        QAction* action = scale->addAction(text);
        // A ratio numbered 3 would travel as 15, and the slot takes 12 off again to get 3.
        action->setData(entry.aspect + kMenuAspectBase);
        action->setCheckable(true);
        action->setChecked(entry.aspect == current);
    }
    QAction* full = m_pMosaiq->IsFullScreen() ? menu->addAction(TranslateKey(QStringLiteral("LiveView.Quit Full Screen")))
                                              : menu->addAction(TranslateKey(QStringLiteral("LiveView.Full Screen")));
    // The id is chosen by the same full-screen state as the text above, so the label and the
    // effect agree.
    full->setData(m_pMosaiq->IsFullScreen() ? kMenuQuitFull : kMenuFull);
}

// Lists the menu without showing it. Submenu entries follow their parent, indented by two spaces;
// the parent has no data of its own and so reports 0.
QList<QPair<QString, int>> CPlayBackWidget::MenuEntries(int wndNo) const
{
    QMenu menu;
    FillMenu(&menu, wndNo);
    QList<QPair<QString, int>> entries;
    for (QAction* action : menu.actions()) {
        entries.append({action->text(), action->data().toInt()});
        if (QMenu* sub = action->menu()) {
            for (QAction* inner : sub->actions())
                entries.append({QStringLiteral("  ") + inner->text(), inner->data().toInt()});
        }
    }
    return entries;
}

void CPlayBackWidget::slot_OnRBtnWnd(int wndNo)
{
    QMenu menu(this);
    FillMenu(&menu, wndNo);
    connect(&menu, &QMenu::triggered, this, &CPlayBackWidget::slot_OnMenuTriggered);
    // exec returns once the menu is closed, so the menu can live on the stack. Choices in the
    // scale submenu also reach the connected signal, as Qt passes them up to the parent menu.
    menu.exec(QCursor::pos());
}

// Switches between mode 0 and region enlarge, and tells the mosaic the new mode last. The menu
// passes turnButton as true so that the zoom button on the window follows.
void CPlayBackWidget::ToggleRegionEnlarge(int wndNo, bool turnButton)
{
    CPlayWndInfo* wnd = Wnd(wndNo);
    if (!wnd)
        return;
    if (turnButton)
        m_pMosaiq->setBtnCheck(wndNo, BTN_DIGITAL_ZOOM);
    if (wnd->m_nFunctionMode == kRegionEnlarge) {
        // Leaving the mode also drops the region with an all-zero rectangle; entering it sets no
        // region yet.
        m_pHandle->SetDisplayRegion(wndNo, 0, 0, 0, 0);
        wnd->m_nFunctionMode = 0;
    } else {
        wnd->m_nFunctionMode = kRegionEnlarge;
    }
    m_pMosaiq->SetFunctionParam(wndNo, wnd->m_nFunctionMode);
}

void CPlayBackWidget::slot_OnMenuTriggered(QAction* action)
{
    // The action holds no window number, so the choice applies to the window that is active when
    // it arrives.
    const int wndNo = m_context->m_nActivePlaybackWnd;
    const int data = action->data().toInt();
    if (data == kMenuRegion) {
        // Asked again because play may have ended while the menu was open.
        if (IsBusy(wndNo))
            ToggleRegionEnlarge(wndNo, true);
    } else if (data == kMenuFull || data == kMenuQuitFull) {
        m_pMosaiq->ChangeFull(data == kMenuFull);
    } else if (data >= kMenuAspectBase && data <= kMenuAspectBase + SCASE_9_64) {
        m_pMosaiq->setScaseType(WndScase(data - kMenuAspectBase), wndNo);
    }
}
