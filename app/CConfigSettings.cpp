/*
 * Moves settings between the text of Config.ini and typed fields with the help of one table, which
 * ties a group and key to a stored form and a field. LoadSettings and SaveSettings both walk that
 * table: the field's type picks the branch, and the form then picks the conversion for numbers and
 * texts. Passwords are enciphered and paths made relative only on the way to the file, so the
 * fields hold the plain, usable values. A new setting therefore needs a field and a table row, and
 * no change to either loop.
 */
#include "CConfigSettings.h"

#include "CIniFile.h"
#include "StoredSecret.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <variant>

namespace {

// Stands for one element of m_strAlarmSound in the table, since a pointer to member can name the
// whole array but not an element of it. Both visitors handle it in their final else branch.
struct AlarmSoundSlot
{
    int slot;
};

using FieldRef = std::variant<bool CConfigSettings::*, CSharedFlag CConfigSettings::*, int CConfigSettings::*,
                              QString CConfigSettings::*, AlarmSoundSlot>;

// One row of the table. The form has to suit the field's type: for a bool or CSharedFlag field it
// is not looked at, and for an int field any form but TextNumber and LeadingDigits is read as
// VariantNumber.
struct ConfigKey
{
    const char* group;
    const char* key;
    ConfigForm form;
    FieldRef field;
};

using S = CConfigSettings;

// Every key the context loads, in the order of its groups.
const ConfigKey kConfigKeys[] = {
    {"Login", "AutoLogin", ConfigForm::Flag, &S::m_bAutoLogin},

    {"Basic", "Init", ConfigForm::TextNumber, &S::m_nInitPage},
    {"Basic", "AutoPower", ConfigForm::Flag, &S::m_bAutoPower},
    {"Basic", "StartRecordPlan", ConfigForm::Flag, &S::m_bStartRecordPlan},
    {"Basic", "RecoverPreview", ConfigForm::Flag, &S::m_bRecoverPreview},
    {"Basic", "ReplayTime", ConfigForm::TextNumber, &S::m_nReplayTime},
    {"Basic", "Disableltcloud", ConfigForm::Flag, &S::m_bDisableltcloud},
    {"Basic", "Disablezqcloud", ConfigForm::Flag, &S::m_bDisablezqcloud},

    {"Alarm", "PopDialog", ConfigForm::Flag, &S::m_bPopDialog},
    {"Alarm", "PopEmap", ConfigForm::Flag, &S::m_bPopEmap},
    {"Alarm", "AcceptAll", ConfigForm::Flag, &S::m_bAcceptAll},
    {"Alarm", "EventDialog", ConfigForm::Flag, &S::m_bEventDialog},
    {"Alarm", "Alarm_Alarm", ConfigForm::Path, AlarmSoundSlot{0}},
    {"Alarm", "Alarm_Motion", ConfigForm::Path, AlarmSoundSlot{1}},
    {"Alarm", "Alarm_Shelter", ConfigForm::Path, AlarmSoundSlot{2}},
    {"Alarm", "Alarm_Lost", ConfigForm::Path, AlarmSoundSlot{3}},
    {"Alarm", "Alarm_DiskFul", ConfigForm::Path, AlarmSoundSlot{4}},
    {"Alarm", "Alarm_DiskError", ConfigForm::Path, AlarmSoundSlot{5}},
    {"Alarm", "Alarm_SoundDetect", ConfigForm::Path, AlarmSoundSlot{6}},
    {"Alarm", "Alarm_Disconnect", ConfigForm::Path, AlarmSoundSlot{7}},
    {"Alarm", "Alarm_Analyze", ConfigForm::Path, AlarmSoundSlot{8}},
    {"Alarm", "Alarm_Sys", ConfigForm::Path, AlarmSoundSlot{10}},
    {"Alarm", "Alarm_VideoFace", ConfigForm::Path, AlarmSoundSlot{11}},
    {"Alarm", "Alarm_VideoHuman", ConfigForm::Path, AlarmSoundSlot{12}},

    {"Device", "AutoFill", ConfigForm::Flag, &S::m_bAutoFill},
    {"Device", "Port", ConfigForm::Text, &S::m_strPort},
    {"Device", "UserName", ConfigForm::Text, &S::m_strUserName},
    {"Device", "PassWord", ConfigForm::Secret, &S::m_strPassWord},

    {"System", "Maxtype", ConfigForm::Flag, &S::m_bMaxtype},
    {"System", "Language", ConfigForm::Text, &S::m_strLanguage},
    {"System", "isCheck", ConfigForm::Flag, &S::m_bIsCheck},
    {"System", "CheckDate", ConfigForm::LeadingDigits, &S::m_nCheckDate},
    {"System", "CheckTime", ConfigForm::Text, &S::m_strCheckTime},

    {"Storage", "PicturePath", ConfigForm::Path, &S::m_strPicturePath},
    {"Storage", "HandleRecordPath", ConfigForm::Path, &S::m_strHandleRecordPath},
    {"Storage", "RemoteRecordPath", ConfigForm::Path, &S::m_strRemoteRecordPath},
    {"Storage", "BackupRecordPath", ConfigForm::Path, &S::m_strBackupRecordPath},
    {"Storage", "Picture", ConfigForm::TextNumber, &S::m_nPictureType},
    {"Storage", "Record", ConfigForm::TextNumber, &S::m_nRecordType},
    {"Storage", "MiniLimitSpace", ConfigForm::LeadingDigits, &S::m_nMiniLimitSpace},
    {"Storage", "HandlePackInterval", ConfigForm::LeadingDigits, &S::m_nHandlePackInterval},
    {"Storage", "TimePackInterval", ConfigForm::LeadingDigits, &S::m_nTimePackInterval},
    {"Storage", "isCover", ConfigForm::Flag, &S::m_bIsCover},

    {"Logs", "AlarmLogSaveTime", ConfigForm::LeadingDigits, &S::m_nAlarmLogSaveTime},
    {"Logs", "SystemLogSaveTime", ConfigForm::LeadingDigits, &S::m_nSystemLogSaveTime},

    {"tarko", "ServerIP", ConfigForm::Text, &S::m_strTarkoServerIP},
    {"tarko", "ServerPort", ConfigForm::LeadingDigits, &S::m_nTarkoServerPort},
    {"tarko", "LoginName", ConfigForm::Text, &S::m_strTarkoLoginName},
    {"tarko", "LoginPwd", ConfigForm::Secret, &S::m_strTarkoLoginPwd},
    {"tarko", "type", ConfigForm::LeadingDigits, &S::m_nTarkoType},

    {"P2P", "p2p", ConfigForm::VariantNumber, &S::m_nP2PMask},

    {"Cloud", "DeviceUser", ConfigForm::Text, &S::m_strCloudDeviceUser},
    {"Cloud", "DevicePassword", ConfigForm::Secret, &S::m_strCloudDevicePwd},

    {"About", "Name", ConfigForm::Text, &S::m_strAboutName},
    {"About", "Version", ConfigForm::Text, &S::m_strAboutVersion},
    {"About", "RealseData", ConfigForm::Text, &S::m_strAboutReleaseDate},
    {"About", "Email", ConfigForm::Text, &S::m_strAboutEmail},
    {"About", "Home", ConfigForm::Text, &S::m_strAboutHome},
    {"About", "Contact", ConfigForm::Text, &S::m_strAboutContact},
};

// The forms differ on untidy text: for "12abc" TextNumber gives 0 and LeadingDigits gives 12.
int ReadNumber(const CIniFile& file, const ConfigKey& k)
{
    switch (k.form) {
    case ConfigForm::TextNumber:
        return ReadConfigTextNumber(file, k.group, k.key);
    case ConfigForm::LeadingDigits:
        return ReadConfigLeadingDigits(file, k.group, k.key);
    default:
        return ReadConfigVariantNumber(file, k.group, k.key);
    }
}

QString ReadText(const CIniFile& file, const ConfigKey& k)
{
    // Paths leave early because ReadConfigPath fetches the text itself and needs the file's
    // location to complete a relative one.
    if (k.form == ConfigForm::Path)
        return ReadConfigPath(file, k.group, k.key);
    const QString stored = file.Text(k.group, k.key);
    return k.form == ConfigForm::Secret ? DecodeStoredSecret(stored) : stored;
}

// The counterpart of ReadText for saving. A path inside the installation goes out relative here
// and comes back absolute on the next load.
QString StoredText(const CIniFile& file, const ConfigKey& k, const QString& value)
{
    switch (k.form) {
    case ConfigForm::Secret:
        return EncodeStoredSecret(value);
    case ConfigForm::Path:
        return StoredConfigPath(file, value);
    default:
        return value;
    }
}

// The folder that holds the organisation folder, and with it Config.ini's own folder.
QString InstallationFolder(const CIniFile& file)
{
    // Works on the text of the path alone: for /opt/client/Organization/Config.ini the result is
    // /opt/client, whether or not the folders exist.
    return QDir::cleanPath(QFileInfo(file.FilePath()).absolutePath() + QStringLiteral("/.."));
}

} // namespace

QString StoredConfigPath(const CIniFile& file, const QString& path)
{
    // Empty and already relative paths pass unchanged, so converting a stored path a second time
    // does no harm.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return path;
    const QString installation = InstallationFolder(file);
    const QString clean = QDir::cleanPath(path);
    // The added slash keeps out neighbours that merely share the prefix. With the installation in
    // /opt/client, /opt/client/pic becomes pic, but /opt/client2/pic stays absolute.
    if (clean == installation || clean.startsWith(installation + QLatin1Char('/')))
        return QDir(installation).relativeFilePath(clean);
    return path;
}

QString ReadConfigPath(const CIniFile& file, const QString& group, const QString& key)
{
    const QString stored = file.Text(group, key);
    // The empty text has to be caught here, as it would otherwise be joined to the installation
    // folder and an unset path would look set.
    if (stored.isEmpty() || !QDir::isRelativePath(stored))
        return stored;
    return QDir::cleanPath(InstallationFolder(file) + QLatin1Char('/') + stored);
}

bool ReadConfigFlag(const CIniFile& file, const QString& group, const QString& key)
{
    // The comparison is case-sensitive, so "True" and "1" both read as false.
    return file.Text(group, key) == QLatin1String("true");
}

int ReadConfigTextNumber(const CIniFile& file, const QString& group, const QString& key)
{
    bool ok = false;
    // Trailing letters or a number too large for an int make the conversion fail, which gives 0,
    // the same as an absent key.
    const int value = file.Text(group, key).toInt(&ok, 10);
    return ok ? value : 0;
}

int ReadConfigLeadingDigits(const CIniFile& file, const QString& group, const QString& key)
{
    // Parsing stops at the first character that is not a digit, so "2024-01-05" gives 2024. The
    // UTF-8 bytes are a temporary that lives until atoi has returned.
    return std::atoi(file.Text(group, key).toUtf8().constData());
}

int ReadConfigVariantNumber(const CIniFile& file, const QString& group, const QString& key)
{
    return file.Value(group, key).toInt();
}

void WriteConfigFlag(CIniFile& file, const QString& group, const QString& key, bool value)
{
    // The spelling must match the text ReadConfigFlag compares with, or a saved true would load as
    // false.
    file.SetValue(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QStringList ConfigSettingNames()
{
    QStringList names;
    for (const ConfigKey& k : kConfigKeys)
        names << QLatin1String(k.group) + QLatin1Char('/') + QLatin1String(k.key);
    return names;
}

// Each key overwrites its field even when the file lacks it, so a reload resets such a field to
// false, 0 or empty text and does not keep its earlier value.
void CConfigSettings::LoadSettings(const CIniFile& file)
{
    for (const ConfigKey& k : kConfigKeys) {
        std::visit(
            [&](auto&& ref) {
                using Ref = std::decay_t<decltype(ref)>;
                // The type is tested at compile time for each kind of field, so only the matching
                // assignment has to compile. CSharedFlag shares the bool branch because it is
                // assigned from a bool in the same way.
                if constexpr (std::is_same_v<Ref, bool S::*> || std::is_same_v<Ref, CSharedFlag S::*>)
                    this->*ref = ReadConfigFlag(file, k.group, k.key);
                else if constexpr (std::is_same_v<Ref, int S::*>)
                    this->*ref = ReadNumber(file, k);
                else if constexpr (std::is_same_v<Ref, QString S::*>)
                    this->*ref = ReadText(file, k);
                else
                    m_strAlarmSound[ref.slot] = ReadText(file, k);
            },
            k.field);
    }
}

void CConfigSettings::SaveSettings(CIniFile& file, const QStringList& groups) const
{
    for (const ConfigKey& k : kConfigKeys) {
        // Group names are matched with their exact case, so "Tarko" would not select the group
        // "tarko". An empty list writes nothing.
        if (!groups.contains(QLatin1String(k.group)))
            continue;
        std::visit(
            [&](auto&& ref) {
                using Ref = std::decay_t<decltype(ref)>;
                // The branches mirror those of LoadSettings. Numbers are written as plain decimals
                // whatever their form, so a LeadingDigits value stored as "30min" is "30" after a
                // save.
                if constexpr (std::is_same_v<Ref, bool S::*> || std::is_same_v<Ref, CSharedFlag S::*>)
                    WriteConfigFlag(file, k.group, k.key, this->*ref);
                else if constexpr (std::is_same_v<Ref, int S::*>)
                    file.SetValue(k.group, k.key, QString::number(this->*ref));
                else if constexpr (std::is_same_v<Ref, QString S::*>)
                    file.SetValue(k.group, k.key, StoredText(file, k, this->*ref));
                else
                    file.SetValue(k.group, k.key, StoredText(file, k, m_strAlarmSound[ref.slot]));
            },
            k.field);
    }
}

int CConfigSettings::EffectiveMiniLimitSpace() const
{
    // Only the returned value is adjusted: the field keeps its 0, and SaveSettings writes that 0
    // back.
    return m_nMiniLimitSpace == 0 ? 1 : m_nMiniLimitSpace;
}

int CConfigSettings::EffectiveHandlePackInterval() const
{
    // Negative values are replaced here as well as 0: -5 gives 30, while 45 stays 45.
    return m_nHandlePackInterval <= 0 ? 30 : m_nHandlePackInterval;
}
