#include "PageKinds.h"

#include "CInitLanguage.h"

namespace {

const PageKindInfo kPageKinds[] = {
    {TAB_NONE, LANG_KEY("Main.new Tab"), "/TabImages/Home.png", 0},
    {TAB_LIVEVIEW, LANG_KEY("Main.Live View"), "/TabImages/Monitor_normal.png", 0x8000},
    {TAB_EVENT, LANG_KEY("Main.Event"), "/TabImages/AlarmInfo_normal.png", 0x2000},
    {TAB_PLAYBACK, LANG_KEY("Main.Playback"), "/TabImages/playback_normal.png", 0x4000},
    {TAB_EMAP, LANG_KEY("Main.E-Map"), "/TabImages/Map_normal.png", 0x1},
    {TAB_LOG, LANG_KEY("Main.Log"), "/TabImages/VersionInfo_normal.png", 0x100},
    {TAB_DEVICECFG, LANG_KEY("Main.Device CFG"), "/TabImages/DeviceConfig_normal.png", 0x40},
    {TAB_USER, LANG_KEY("Main.User"), "/TabImages/UserManager_normal.png", 0x4},
    {TAB_DEVICES, LANG_KEY("Main.Devices"), "/TabImages/DeviceManager_normal.png", 0x80},
    {TAB_TOURTASK, LANG_KEY("Main.Tour & Task"), "/TabImages/TourConfig_normal.png", 0x10},
    {TAB_EVENTCFG, LANG_KEY("Main.Event CFG"), "/TabImages/AlarmConfig_normal.png", 0x20},
    {TAB_RECORDPLAN, LANG_KEY("Main.Record Plan"), "/TabImages/RecordPlan_normal.png", 0x8},
};

} // namespace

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
    return PageTitle(TAB_LIVEVIEW) + QLatin1Char(' ') + QString::number(slot + 1);
}

bool MayOpenPage(int kind, int userRights)
{
    const PageKindInfo* info = FindPageKind(kind);
    if (!info)
        return false;
    return info->rightsBit == 0 || (userRights & info->rightsBit) != 0;
}
