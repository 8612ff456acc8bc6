/*
 * Fills settings from one table of start values, both for a new file and for one that lost
 * entries. AddMissingConfigDefaults does not call Sync, so its caller must do so and handle a
 * failure, as WriteFirstRunConfig does through its return value.
 */
#include "ConfigDefaults.h"

#include "CIniFile.h"

namespace {

struct ConfigDefault
{
    const char* group;
    const char* key;
    const char* value;
};

// Paths are relative to the installation, as the first-run wizard writes them.
const ConfigDefault kDefaults[] = {
    {"System", "Language", "English"},
    {"style", "style", "1"},
    {"Basic", "Init", "1"},
    {"Basic", "ReplayTime", "5"},
    {"Device", "AutoFill", "true"},
    {"Device", "Port", "9000"},
    {"Device", "UserName", "admin"},
    {"Storage", "PicturePath", "Organization/Picture"},
    {"Storage", "HandleRecordPath", "Organization/HandleRecord"},
    {"Storage", "RemoteRecordPath", "Organization/RemoteRecord"},
    {"Storage", "BackupRecordPath", "Organization/BackupRecordPath"},
    {"Storage", "HandlePackInterval", "30"},
    {"Storage", "TimePackInterval", "30"},
    {"Logs", "AlarmLogSaveTime", "30"},
    {"Logs", "SystemLogSaveTime", "30"},
};

} // namespace

bool AddMissingConfigDefaults(CIniFile& file, QStringList* added)
{
    bool anyAdded = false;
    for (const ConfigDefault& setting : kDefaults) {
        const QString group = QLatin1String(setting.group);
        const QString key = QLatin1String(setting.key);
        // A key that is present with an empty text counts as lacking too and gets its default.
        if (file.Text(group, key).isEmpty()) {
            file.SetValue(group, key, QLatin1String(setting.value));
            anyAdded = true;
            // Names are appended and the list is not cleared first, so earlier entries stay.
            if (added)
                *added << group + QLatin1Char('/') + key;
        }
    }
    return anyAdded;
}

bool WriteFirstRunConfig(const QString& path)
{
    CIniFile file(path);
    // This key is not in the table, so filling in defaults for an existing file does not ask for
    // the wizard again.
    file.SetValue(QStringLiteral("Login"), QStringLiteral("First"), QStringLiteral("true"));
    AddMissingConfigDefaults(file);
    return file.Sync();
}
