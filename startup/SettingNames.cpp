/*
 * Turns settings of Config.ini, given as "Group/Key" or as a bare key, into phrases an operator
 * can recognise. NameSettings looks each one up in a constant table and marks the row found, then
 * walks the table to gather the translated names by settings page. Settings without a page, and
 * those the table lacks, go into one closing part. The table's order is therefore the order of the
 * output, so a new row must stand where its name should appear. Nothing is kept between calls.
 */
#include "SettingNames.h"

#include "CInitLanguage.h"

#include <array>

namespace {

// The pages of the settings dialog, in its order; their names are the dialog's own.
enum SettingsPage { BASIC_PAGE, ALARM_PAGE, DEVICE_PAGE, SYSTEM_PAGE, STORAGE_PAGE, LOGS_PAGE, PAGE_COUNT, NO_PAGE };
// Indexed by SettingsPage, so the names must stand in the enum's order: DEVICE_PAGE is 2 and picks
// "Main.Device Manager". PAGE_COUNT fixes the size, so a page added without a name here would
// leave a null pointer at the end.
const char* const kPageNames[PAGE_COUNT] = {
    LANG_KEY("Main.Basic Config"),       LANG_KEY("Main.Alarm Setting"), LANG_KEY("Main.Device Manager"),
    LANG_KEY("Main.System And Language"), LANG_KEY("Main.Record store"),  LANG_KEY("Main.Logs Config"),
};

struct SettingName
{
    const char* group;
    const char* key;
    SettingsPage page;
    // The label on the page (a trailing colon is left out), or the words for a setting of
    // Config.ini alone, which name its section and key; with `argument` the words take it as %1.
    const char* words;
    // Null in rows that leave it out; WordsOf takes that as the sign that the words are complete
    // by themselves.
    const char* argument = nullptr;
};

// Every setting the client reads from Config.ini, those of the pages in the pages' order. Keys
// that the operator knows as one thing share their words: they are named once.
const SettingName kSettingNames[] = {
    {"Basic", "Init", BASIC_PAGE, LANG_KEY("Main.Initial Page:")},
    {"Basic", "AutoPower", BASIC_PAGE, LANG_KEY("Main.Start With the OS")},
    {"Login", "AutoLogin", BASIC_PAGE, LANG_KEY("Main.Auto Login")},
    {"Basic", "StartRecordPlan", BASIC_PAGE, LANG_KEY("Main.Start time record")},
    {"Basic", "RecoverPreview", BASIC_PAGE, LANG_KEY("Main.Restor the preview")},
    {"Basic", "ReplayTime", BASIC_PAGE, LANG_KEY("Main.Instantly replay time:")},

    {"Alarm", "PopDialog", ALARM_PAGE, LANG_KEY("Main.Pop the alarm dialog")},
    {"Alarm", "PopEmap", ALARM_PAGE, LANG_KEY("Main.Pop EmapDialog")},
    {"Alarm", "AcceptAll", ALARM_PAGE, LANG_KEY("Main.Accept undeplyed alarm")},
    {"Alarm", "EventDialog", ALARM_PAGE, LANG_KEY("Main.Show Floating Window")},
    {"Alarm", "Alarm_Alarm", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.AlarmSensor")},
    {"Alarm", "Alarm_Motion", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Motion")},
    {"Alarm", "Alarm_Shelter", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Shleter")},
    {"Alarm", "Alarm_Lost", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Video lost")},
    {"Alarm", "Alarm_DiskFul", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.DiskFull")},
    {"Alarm", "Alarm_DiskError", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.DiskError")},
    {"Alarm", "Alarm_Disconnect", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Disconnect")},
    {"Alarm", "Alarm_Analyze", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Analyze")},
    {"Alarm", "Alarm_VideoFace", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Face")},
    {"Alarm", "Alarm_VideoHuman", ALARM_PAGE, LANG_KEY("Setting.Sound file for %1"), LANG_KEY("Main.Human")},

    {"Device", "AutoFill", DEVICE_PAGE, LANG_KEY("Main.Auto fill Port,Username and Password")},
    {"Device", "Port", DEVICE_PAGE, LANG_KEY("Main.Port:")},
    {"Device", "UserName", DEVICE_PAGE, LANG_KEY("Main.Username:")},
    {"Device", "PassWord", DEVICE_PAGE, LANG_KEY("Main.Password:")},

    {"System", "isCheck", SYSTEM_PAGE, LANG_KEY("Main.Check Time Enable")},
    {"System", "CheckDate", SYSTEM_PAGE, LANG_KEY("Main.Time To Check:")},
    {"System", "CheckTime", SYSTEM_PAGE, LANG_KEY("Main.Time To Check:")},
    {"System", "Language", SYSTEM_PAGE, LANG_KEY("Main.Language:")},
    {"System", "Maxtype", SYSTEM_PAGE, LANG_KEY("Main.Maximum Behaviour:")},

    {"Storage", "PicturePath", STORAGE_PAGE, LANG_KEY("Main.Picture Path:")},
    {"Storage", "HandleRecordPath", STORAGE_PAGE, LANG_KEY("Main.Manual Recording Path:")},
    {"Storage", "RemoteRecordPath", STORAGE_PAGE, LANG_KEY("Main.Device Recording Path:")},
    {"Storage", "BackupRecordPath", STORAGE_PAGE, LANG_KEY("Main.Time/Alaem record Path:")},
    {"Storage", "Picture", STORAGE_PAGE, LANG_KEY("Main.Snap Picture Type:")},
    {"Storage", "Record", STORAGE_PAGE, LANG_KEY("Main.Save Record Type:")},
    {"Storage", "MiniLimitSpace", STORAGE_PAGE, LANG_KEY("Main.Min Limit Space(GB):")},
    {"Storage", "HandlePackInterval", STORAGE_PAGE, LANG_KEY("Main.Handle Pack Interval(Minute):")},
    {"Storage", "TimePackInterval", STORAGE_PAGE, LANG_KEY("Main.Time Pack Interval(Minute):")},
    {"Storage", "isCover", STORAGE_PAGE, LANG_KEY("Main.Covers Video File")},

    {"Logs", "AlarmLogSaveTime", LOGS_PAGE, LANG_KEY("Main.Alarm Logs Storage Time:")},
    {"Logs", "SystemLogSaveTime", LOGS_PAGE, LANG_KEY("Main.System Logs Storage Time:")},

    {"Security", "CipherKey", NO_PAGE, LANG_KEY("Setting.The site's key for the stored passwords")},
    {"style", "style", NO_PAGE, LANG_KEY("Setting.The skin")},
    {"Video", "Renderer", NO_PAGE, LANG_KEY("Setting.The video renderer")},
    {"Basic", "Disableltcloud", NO_PAGE, LANG_KEY("Setting.The P2P kinds of device switched off")},
    {"Basic", "Disablezqcloud", NO_PAGE, LANG_KEY("Setting.The P2P kinds of device switched off")},
    {"P2P", "p2p", NO_PAGE, LANG_KEY("Setting.The cloud and P2P kinds of device offered")},
    {"tarko", "ServerIP", NO_PAGE, LANG_KEY("Setting.The P2P server")},
    {"tarko", "ServerPort", NO_PAGE, LANG_KEY("Setting.The P2P server")},
    {"tarko", "LoginName", NO_PAGE, LANG_KEY("Setting.The P2P server")},
    {"tarko", "LoginPwd", NO_PAGE, LANG_KEY("Setting.The P2P server")},
    {"tarko", "type", NO_PAGE, LANG_KEY("Setting.The P2P server")},
    {"Cloud", "DeviceUser", NO_PAGE, LANG_KEY("Setting.The login of devices from a cloud account")},
    {"Cloud", "DevicePassword", NO_PAGE, LANG_KEY("Setting.The login of devices from a cloud account")},
    {"About", "Name", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"About", "Version", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"About", "RealseData", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"About", "Email", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"About", "Home", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"About", "Contact", NO_PAGE, LANG_KEY("Setting.The texts of the About box")},
    {"Alarm", "Alarm_SoundDetect", NO_PAGE, LANG_KEY("Setting.The sound of sound-detection alarms")},
    {"Alarm", "Alarm_Sys", NO_PAGE, LANG_KEY("Setting.The sound of system alarms")},
    {"Logs", "DebugLines", NO_PAGE, LANG_KEY("Setting.Debug lines in the log")},
};

QString Translated(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Gives the translated name of a setting. With an argument, both texts are translated first and
// joined afterwards: Alarm/Alarm_Motion becomes the translation of "Setting.Sound file for %1"
// with that of "Main.Motion" in place of %1. Such names return early, untouched; the others lose
// their trailing colons, the full-width one included.
QString WordsOf(const SettingName& setting)
{
    QString words = Translated(setting.words);
    if (setting.argument)
        return words.arg(Translated(setting.argument));
    // A label's colon belongs to the page, not to the name.
    while (words.endsWith(QLatin1Char(':')) || words.endsWith(QChar(0xFF1A)))
        words.chop(1);
    // Trimming comes after the colons are cut, so a space that stood before one goes too: "Port :"
    // ends as "Port".
    return words.trimmed();
}

// The table's entry of "Group/Key", or of "Key" alone when one entry alone has that key.
const SettingName* Find(const QString& setting)
{
    // Without a slash both section calls below return the whole text, so a bare key must be
    // matched by key only, never by group.
    const bool keyAlone = !setting.contains(QLatin1Char('/'));
    const QString group = setting.section(QLatin1Char('/'), 0, 0);
    const QString key = setting.section(QLatin1Char('/'), -1);
    const SettingName* found = nullptr;
    for (const SettingName& entry : kSettingNames) {
        if (key.compare(QLatin1String(entry.key), Qt::CaseInsensitive) != 0)
            continue;
        if (keyAlone) {
            // A second row with the same key makes a bare key ambiguous, and the caller then names
            // it as given. A bare key is therefore checked against the whole table, while a full
            // name returns at its first match.
            if (found)
                return nullptr;
            found = &entry;
        } else if (group.compare(QLatin1String(entry.group), Qt::CaseInsensitive) == 0) {
            return &entry;
        }
    }
    // Only bare keys set found, so a full name whose key is known but whose group does not match
    // gives null here.
    return found;
}

// Keeps the first place of a name and ignores repeats. Rows that share their words thus give one
// name: System/CheckDate and System/CheckTime are listed once.
void AddOnce(QStringList& names, const QString& name)
{
    if (!names.contains(name))
        names << name;
}

} // namespace

// Works in two passes: the first marks table rows and words the settings that have none, the
// second reads the marks in table order, so neither order nor repeats in the input affect the
// known names. For "Logs/DebugLines", "device/port" and "Mine/X" the parts are the device page
// with its port, then one Config.ini part with the debug lines followed by section Mine, key X. An
// empty list gives no parts.
SettingsInWords NameSettings(const QStringList& settings)
{
    constexpr size_t kKnown = sizeof(kSettingNames) / sizeof(kSettingNames[0]);
    std::array<bool, kKnown> given{};
    QStringList unknown;
    for (const QString& setting : settings) {
        if (const SettingName* known = Find(setting)) {
            // Find returns a pointer into kSettingNames itself, so the difference is the row's
            // index.
            given[static_cast<size_t>(known - kSettingNames)] = true;
        } else if (setting.contains(QLatin1Char('/'))) {
            // None of the client's: a setting of the site's own, named as the file names it.
            AddOnce(unknown, Translated(LANG_KEY("Setting.Section %1, key %2"))
                                 .arg(setting.section(QLatin1Char('/'), 0, 0), setting.section(QLatin1Char('/'), 1)));
        } else {
            AddOnce(unknown, Translated(LANG_KEY("Setting.Key %1")).arg(setting));
        }
    }
    // In the order the pages show them.
    std::array<QStringList, PAGE_COUNT> onPage;
    QStringList inFile;
    for (size_t i = 0; i < kKnown; ++i) {
        if (given[i]) {
            const SettingName& known = kSettingNames[i];
            // NO_PAGE is 7 and onPage has only the lists 0 to 5, so it must be sorted out before
            // the page is used as an index.
            AddOnce(known.page == NO_PAGE ? inFile : onPage[known.page], WordsOf(known));
        }
    }
    inFile += unknown;
    SettingsInWords named;
    for (int page = 0; page < PAGE_COUNT; ++page) {
        if (onPage[page].isEmpty())
            continue;
        named.onPages = true;
        // Both places are filled in one call, so a "%2" inside the page's name is not taken for a
        // place to fill.
        named.parts << Translated(LANG_KEY("Setting.%1: %2"))
                           .arg(Translated(kPageNames[page]), onPage[page].join(QStringLiteral(", ")));
    }
    if (!inFile.isEmpty()) {
        named.inFileOnly = true;
        named.parts << Translated(LANG_KEY("Setting.In Config.ini only: %1")).arg(inFile.join(QStringLiteral(", ")));
    }
    return named;
}
