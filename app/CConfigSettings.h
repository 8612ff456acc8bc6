#pragma once

#include "CSharedFlag.h"

#include <QString>
#include <QStringList>
#include <array>

class CIniFile;

// How a Config.ini value is turned into its field. Every key is read without a default, so an
// absent key gives false, 0 or the empty text.
enum class ConfigForm {
    Flag,          // true only for the exact text "true"
    Text,          // used unchanged
    TextNumber,    // the whole text as a decimal integer, 0 when it is not one
    LeadingDigits, // atoi of the UTF-8 text: blanks, sign, then the leading digits
    VariantNumber, // Qt's conversion of the stored value to an integer
    Secret,        // a password: enciphered on disk (see StoredSecret.h), plain in the field
    Path,          // a folder or file: see StoredConfigPath
};

enum { ALARM_SOUND_COUNT = 13 };

// A path as Config.ini keeps it: one inside the installation (the folder that holds the
// organisation folder) relative to it, so that a copied installation uses its own folders;
// any other path as given.
QString StoredConfigPath(const CIniFile& file, const QString& path);
// A stored path as the program uses it: a relative one is taken from the installation's folder;
// an absolute one (files of earlier versions hold them) as it stands.
QString ReadConfigPath(const CIniFile& file, const QString& group, const QString& key);

// The settings of the organisation folder's Config.ini, as typed fields.
struct CConfigSettings
{
    // Login
    bool m_bAutoLogin = false;
    // Basic
    int m_nInitPage = 0;
    bool m_bAutoPower = false;
    bool m_bStartRecordPlan = false;
    bool m_bRecoverPreview = false;
    int m_nReplayTime = 0;
    bool m_bDisableltcloud = false;
    bool m_bDisablezqcloud = false;
    // Alarm; the two pop-up switches are read by the message pump too
    CSharedFlag m_bPopDialog;
    CSharedFlag m_bPopEmap;
    bool m_bAcceptAll = false;
    bool m_bEventDialog = false;
    std::array<QString, ALARM_SOUND_COUNT> m_strAlarmSound; // indexed by alarm type; 9 has no key
    // Device
    bool m_bAutoFill = false;
    QString m_strPort;
    QString m_strUserName;
    QString m_strPassWord;
    // System
    bool m_bMaxtype = false;
    QString m_strLanguage;
    bool m_bIsCheck = false;
    int m_nCheckDate = 0;
    QString m_strCheckTime;
    // Storage
    QString m_strPicturePath;
    QString m_strHandleRecordPath;
    QString m_strRemoteRecordPath;
    QString m_strBackupRecordPath;
    int m_nPictureType = 0;
    int m_nRecordType = 0;
    int m_nMiniLimitSpace = 0;
    int m_nHandlePackInterval = 0;
    int m_nTimePackInterval = 0;
    bool m_bIsCover = false;
    // Logs
    int m_nAlarmLogSaveTime = 0;
    int m_nSystemLogSaveTime = 0;
    // tarko
    QString m_strTarkoServerIP;
    int m_nTarkoServerPort = 0;
    QString m_strTarkoLoginName;
    QString m_strTarkoLoginPwd;
    int m_nTarkoType = 0;
    // P2P
    int m_nP2PMask = 0;
    // Cloud: the login of devices taken in from a Danale or Ali account (empty: the defaults
    // of those platforms' devices)
    QString m_strCloudDeviceUser;
    QString m_strCloudDevicePwd;
    // About
    QString m_strAboutName;
    QString m_strAboutVersion;
    QString m_strAboutReleaseDate;
    QString m_strAboutEmail;
    QString m_strAboutHome;
    QString m_strAboutContact;

    // Reads every key of the table, group by group in the table's order.
    void LoadSettings(const CIniFile& file);
    // Writes the fields of the named groups back in their stored forms; other keys stay as they are.
    void SaveSettings(CIniFile& file, const QStringList& groups) const;

    // The values the recording service works with: 0 free space counts as 1 GB, a pack
    // interval of 0 or less as 30 minutes.
    int EffectiveMiniLimitSpace() const;
    int EffectiveHandlePackInterval() const;
};

// Every setting the context loads, as "Group/Key", in the order of its groups.
QStringList ConfigSettingNames();

// Reading and writing one value in a given form.
bool ReadConfigFlag(const CIniFile& file, const QString& group, const QString& key);
int ReadConfigTextNumber(const CIniFile& file, const QString& group, const QString& key);
int ReadConfigLeadingDigits(const CIniFile& file, const QString& group, const QString& key);
int ReadConfigVariantNumber(const CIniFile& file, const QString& group, const QString& key);
void WriteConfigFlag(CIniFile& file, const QString& group, const QString& key, bool value);
