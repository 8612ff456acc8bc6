/*
 * Holds the table of page kinds and answers questions about titles and rights from it. Each answer
 * goes through FindPageKind(), so a kind without a row has no title and may not be opened.
 */
#include "PageKinds.h"

#include "CInitLanguage.h"
#include "UserRights.h"

namespace {

// Rows are found by their kind, not by position, so their order is free. A rights bit of 0 means
// that no right is needed.
const PageKindInfo kPageKinds[] = {
    {TAB_NONE, LANG_KEY("Main.new Tab"), "/TabImages/Home.png", 0},
    {TAB_LIVEVIEW, LANG_KEY("Main.Live View"), "/TabImages/Monitor_normal.png", MENU_RIGHT_LIVEVIEW},
    {TAB_EVENT, LANG_KEY("Main.Event"), "/TabImages/AlarmInfo_normal.png", MENU_RIGHT_EVENT},
    {TAB_PLAYBACK, LANG_KEY("Main.Playback"), "/TabImages/playback_normal.png", MENU_RIGHT_PLAYBACK},
    {TAB_EMAP, LANG_KEY("Main.E-Map"), "/TabImages/Map_normal.png", MENU_RIGHT_EMAP},
    {TAB_LOG, LANG_KEY("Main.Log"), "/TabImages/VersionInfo_normal.png", MENU_RIGHT_LOG},
    {TAB_DEVICECFG, LANG_KEY("Main.Device CFG"), "/TabImages/DeviceConfig_normal.png", MENU_RIGHT_DEVICECFG},
    {TAB_USER, LANG_KEY("Main.User"), "/TabImages/UserManager_normal.png", MENU_RIGHT_USER},
    {TAB_DEVICES, LANG_KEY("Main.Devices"), "/TabImages/DeviceManager_normal.png", MENU_RIGHT_DEVICES},
    {TAB_TOURTASK, LANG_KEY("Main.Tour & Task"), "/TabImages/TourConfig_normal.png", MENU_RIGHT_TOURTASK},
    {TAB_EVENTCFG, LANG_KEY("Main.Event CFG"), "/TabImages/AlarmConfig_normal.png", MENU_RIGHT_EVENTCFG},
    {TAB_RECORDPLAN, LANG_KEY("Main.Record Plan"), "/TabImages/RecordPlan_normal.png", MENU_RIGHT_RECORDPLAN},
};

} // namespace

// The pointer leads into the static table: it stays valid and must not be deleted.
const PageKindInfo* FindPageKind(int kind)
{
    for (const PageKindInfo& info : kPageKinds) {
        if (info.kind == kind)
            return &info;
    }
    return nullptr;
}

QString PageTitle(int kind)
{
    const PageKindInfo* info = FindPageKind(kind);
    return info ? TranslateKey(QLatin1String(info->titleKey)) : QString();
}

QString LiveViewTitle(int slot)
{
    // Slots count from 0 and titles from 1, so slot 2 ends in " 3".
    // FatherTabWidget::slo_previewown() builds names of the same form to find these tabs, so both
    // must change together.
    return PageTitle(TAB_LIVEVIEW) + QLatin1Char(' ') + QString::number(slot + 1);
}

bool MayOpenPage(int kind, int userRights)
{
    const PageKindInfo* info = FindPageKind(kind);
    if (!info)
        return false;
    return info->rightsBit == 0 || HasMenuRight(userRights, info->rightsBit);
}
