// What start-up tells the operator: the files it kept aside, and an organisation folder it
// cannot work in.
#include "PageGalleryHost.h"
#include "PageGalleryRegistry.h"

#include "CInformation.h"
#include "InstanceLock.h"
#include "SetAsideNotices.h"

#include <QMessageBox>

#include <cerrno>

namespace {

// Builds the notices shown when files were set aside at start-up, and the warning about a folder
// that cannot be locked. Each notice page fills a SetAsideFiles by hand, turns it into text
// through SetAsideNoticeTexts and puts that in a message box, so no file has to be damaged. The
// settings cases go through SettingsNotice, which packs its arguments into one ConfigRepair. The
// strings here are sample paths that only feed the texts.
const QString kOrganisation = QStringLiteral("/home/operator/Welo/Organization/");
const QString kSetAside = QStringLiteral(".corrupt-20261216-004849");

// Must stay below the two strings it joins: namespace-scope objects in one source file are
// initialised in the order they are defined.
const QString kConfigSetAside = kOrganisation + QStringLiteral("Config.ini") + kSetAside;

// Shows only the first text made from the files, so a caller should describe one case at a time.
// The list of texts must not be empty, because constFirst has no check for that.
QWidget* Notice(const SetAsideFiles& files)
{
    auto* notice = new CInformation(nullptr);
    notice->SetText(SetAsideNoticeTexts(files).constFirst());
    return notice;
}

// Describes one set-aside Config.ini and shows its notice. The two lists are kept apart: reset
// holds settings reported as reset, maybeLost those that may have been lost. The last two
// arguments default to an empty list and false, so only the garbled and cut cases pass any of
// them.
QWidget* SettingsNotice(bool kept, const QStringList& reset, int unnamedLines, bool keyRecovered,
                        const QStringList& maybeLost = {}, bool cutOff = false)
{
    ConfigRepair config;
    config.keptAs = kConfigSetAside;
    config.settingsKept = kept;
    config.settingsReset = reset;
    config.unnamedLinesLeftOut = unnamedLines;
    config.cipherKeyRecovered = keyRecovered;
    config.settingsMaybeLost = maybeLost;
    config.cutOff = cutOff;
    SetAsideFiles files;
    files.configs = {config};
    return Notice(files);
}

// A skin Config.ini named that the client does not have, taken by hand or damage.
QWidget* UnknownSkinNotice(PageGalleryHost&)
{
    ConfigRepair config;
    // Only the skin is filled in; keptAs keeps its default, so this repair names no set-aside
    // copy.
    config.unknownSkin = QStringLiteral("3");
    SetAsideFiles files;
    files.configs = {config};
    return Notice(files);
}

// Cut inside its key line, as a full disk leaves it: what followed is named as maybe lost.
QWidget* CutSettingsNotice(PageGalleryHost&)
{
    // These four names go in as reset settings; the longer list below goes in as maybe lost.
    const QStringList reset = {QStringLiteral("Security/CipherKey"), QStringLiteral("style/style"),
                               QStringLiteral("Storage/PicturePath"), QStringLiteral("Storage/HandleRecordPath")};
    QStringList maybeLost;
    for (const char* setting : {"Storage/Picture", "Storage/Record", "Storage/MiniLimitSpace", "Storage/isCover",
                                "tarko/ServerIP", "tarko/ServerPort", "tarko/LoginName", "tarko/LoginPwd", "tarko/type",
                                "P2P/p2p", "Cloud/DeviceUser", "Cloud/DevicePassword", "About/Name", "About/Version",
                                "About/RealseData", "About/Email", "About/Home", "About/Contact", "Video/Renderer"})
        maybeLost << QLatin1String(setting);
    // No unnamed lines and no recovered key, which agrees with Security/CipherKey standing in the
    // reset list; the final true marks the file as cut off.
    return SettingsNotice(true, reset, 0, false, maybeLost, true);
}

} // namespace

REGISTER_GALLERY_PAGE("notice_settings_set_aside", QSize(), false, [](PageGalleryHost&) {
    // Three named settings reset, two unnamed lines left out, and the cipher key recovered.
    return SettingsNotice(true,
                          {QStringLiteral("Alarm/PopEmap"), QStringLiteral("Logs/AlarmLogSaveTime"),
                           QStringLiteral("Storage/PicturePath")},
                          2, true);
});
REGISTER_GALLERY_PAGE("notice_settings_set_aside_all_kept", QSize(), false,
                      [](PageGalleryHost&) { return SettingsNotice(true, {}, 0, false); });
// Garbled bytes over two alarm sound lines: nothing named, two settings maybe lost.
REGISTER_GALLERY_PAGE("notice_settings_set_aside_garbled", QSize(), false, [](PageGalleryHost&) {
    return SettingsNotice(true, {}, 1, false,
                          {QStringLiteral("Alarm/Alarm_Motion"), QStringLiteral("Alarm/Alarm_Lost")});
});
REGISTER_GALLERY_PAGE("notice_settings_set_aside_cut", QSize(), false, CutSettingsNotice);
// The only settings page that passes false for kept; both its lists stay empty.
REGISTER_GALLERY_PAGE("notice_settings_set_aside_nothing_read", QSize(), false,
                      [](PageGalleryHost&) { return SettingsNotice(false, {}, 0, false); });
REGISTER_GALLERY_PAGE("notice_unknown_skin", QSize(), false, UnknownSkinNotice);
REGISTER_GALLERY_PAGE("notice_device_file_set_aside", QSize(), false, [](PageGalleryHost&) {
    // The braces fill SetAsideFiles by position, so a change in the order of its members would
    // move the path or the flag into another field.
    return Notice({{}, kOrganisation + QStringLiteral("data.xml") + kSetAside, true, {}, {}});
});
REGISTER_GALLERY_PAGE("notice_device_file_set_aside_nothing_read", QSize(), false, [](PageGalleryHost&) {
    // Differs from the page above only in the flag after the path, which is false here.
    return Notice({{}, kOrganisation + QStringLiteral("data.xml") + kSetAside, false, {}, {}});
});
REGISTER_GALLERY_PAGE("notice_log_database_set_aside", QSize(), false, [](PageGalleryHost&) {
    return Notice({{}, {}, false, kOrganisation + QStringLiteral("ProcessInfo.db") + kSetAside, {}});
});
REGISTER_GALLERY_PAGE("notice_recording_index_set_aside", QSize(), false, [](PageGalleryHost&) {
    // The path stands in the fifth place here and in the fourth for the log database, which is
    // what selects the notice.
    return Notice({{}, {}, false, {}, kOrganisation + QStringLiteral("StoryageInfo.db") + kSetAside});
});
REGISTER_GALLERY_PAGE("organisation_folder_unwritable", QSize(), false, [](PageGalleryHost&) -> QWidget* {
    // The error text is made from EACCES passed explicitly, so it does not depend on errno or on a
    // real failure; its wording comes from the system.
    auto* box = new QMessageBox(QMessageBox::Warning, QString(),
                                LockRefusalText(kOrganisation + QStringLiteral("Welo.lock"), qt_error_string(EACCES)));
    return box;
});
