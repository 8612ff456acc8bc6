// The settings dialog's save to Config.ini and the context, the auto-run entry, and the backup
// to and restore from a file of the user's.
#include "CSystemConfig.h"

#include "AutoStartEntry.h"
#include "CFileLineEdit.h"
#include "CGlobalContext.h"
#include "CIniFile.h"
#include "CInitLanguage.h"
#include "ISystemConfigHost.h"
#include "SystemConfigValues.h"
#include "UserRights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>

namespace {

// The groups the dialog writes whole. Of Basic it writes only its own keys: the cloud switches
// there belong to no page of the dialog.
const QStringList kWholeGroups = {QStringLiteral("Login"),  QStringLiteral("Alarm"),   QStringLiteral("Device"),
                                  QStringLiteral("System"), QStringLiteral("Storage"), QStringLiteral("Logs")};
const QString kMarkerGroup = QStringLiteral("Welo");
const QString kMarkerKey = QStringLiteral("ConfigType");
const QString kMarker = QStringLiteral("SystemConfig");
// Alarm type 9 stands for no type: it has no key, so a backup neither holds nor restores it.
constexpr int kNoTypeSlot = 9;

QString WithDefaultSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

} // namespace

void CSystemConfig::ReadControls(CConfigSettings& v) const
{
    v.m_nInitPage = cmbInit->currentIndex();
    v.m_bAutoPower = ckbAutoStart->isChecked();
    v.m_bAutoLogin = ckbAutoLogin->isChecked();
    v.m_bStartRecordPlan = ckbRecordePlan->isChecked();
    v.m_bRecoverPreview = ckbRecoveryPreview->isChecked();
    v.m_nReplayTime = ReplayTimeMinutes(cmbReplayTime->currentIndex());

    v.m_bPopDialog = ckbAlarmSound->isChecked();
    v.m_bPopEmap = ckbEmap->isChecked();
    v.m_bAcceptAll = ckbAcceptAll->isChecked();
    v.m_bEventDialog = ckbEventDialog->isChecked();
    v.m_strAlarmSound = m_strSoundPath;

    v.m_bAutoFill = ckbAutoFill->isChecked();
    v.m_strPort = linePort->text();
    v.m_strUserName = lineUserName->text();
    v.m_strPassWord = linePassWord->text();

    v.m_bIsCheck = ckbCheckTime->isChecked();
    v.m_nCheckDate = cmbCheckTime->currentIndex();
    v.m_strCheckTime = timeeditCheckTime->time().toString(CheckTimeFormat());
    // With no language file there is nothing to choose: the language stays.
    if (cmbLanguage->currentIndex() >= 0)
        v.m_strLanguage = cmbLanguage->currentData().toString();
    v.m_bMaxtype = rdbFullScreen->isChecked();

    v.m_strPicturePath = linePicturePath->text();
    v.m_strHandleRecordPath = lineHandleRdPath->text();
    v.m_strRemoteRecordPath = lineRemoteRdPath->text();
    v.m_strBackupRecordPath = lineBackupRdPath->text();
    v.m_nPictureType = rdbJPEG->isChecked() ? 0 : 1;
    v.m_nRecordType = rdbH264->isChecked() ? 0 : rdbAVi->isChecked() ? 1 : 2;
    v.m_nMiniLimitSpace = spbMinLimitSpace->value();
    v.m_nHandlePackInterval = spbHandlePackInterval->value();
    v.m_nTimePackInterval = spbTimePackInterval->value();
    v.m_bIsCover = ckbisCover->isChecked();

    v.m_nAlarmLogSaveTime = spbAlarmLogSV->value();
    v.m_nSystemLogSaveTime = spbSysLogSV->value();
}

void CSystemConfig::WriteValues(CIniFile& file, const CConfigSettings& values) const
{
    const QString basic = QStringLiteral("Basic");
    file.SetValue(basic, QStringLiteral("Init"), QString::number(values.m_nInitPage));
    WriteConfigFlag(file, basic, QStringLiteral("AutoPower"), values.m_bAutoPower);
    WriteConfigFlag(file, basic, QStringLiteral("StartRecordPlan"), values.m_bStartRecordPlan);
    WriteConfigFlag(file, basic, QStringLiteral("RecoverPreview"), values.m_bRecoverPreview);
    file.SetValue(basic, QStringLiteral("ReplayTime"), QString::number(values.m_nReplayTime));
    values.SaveSettings(file, kWholeGroups);
}

bool CSystemConfig::SaveConfig()
{
    // Config.ini holds everyone's settings: only a user with the right changes it, however the
    // dialog was reached.
    if (!HasMenuRight(m_context.m_nUserRights, MENU_RIGHT_SYSTEMCONFIG))
        return false;
    CConfigSettings values = m_context;
    ReadControls(values);
    CIniFile file(m_context.ConfigFilePath());
    WriteValues(file, values);
    if (!file.Sync())
        return false;

    CConfigSettings& settings = m_context;
    const bool languageChanged = values.m_strLanguage != settings.m_strLanguage;
    // The device defaults act from the next start: the add-device dialog keeps the loaded ones.
    values.m_strPort = settings.m_strPort;
    values.m_strUserName = settings.m_strUserName;
    values.m_strPassWord = settings.m_strPassWord;
    settings = values;

    SetAutoRun();
    m_host.SetEventDialogVisible();
    if (languageChanged)
        m_host.RestartApplication();
    return true;
}

void CSystemConfig::SetAutoRun()
{
    const bool set = ckbAutoStart->isChecked() ? WriteAutoStartEntry(QCoreApplication::applicationFilePath())
                                               : RemoveAutoStartEntry();
    // The settings themselves are saved; only the entry the desktop starts the client by is not
    // as asked. Without a parent the notice outlives the dialog.
    if (!set)
        ShowHint(LANG_KEY("Main.Start with the system could not be set."), nullptr);
}

void CSystemConfig::slot_btnBackupClick()
{
    const QString chosen = ChooseBackupFile(TranslateKey(QStringLiteral("Buckup")),
                                            QDir::currentPath() + QStringLiteral("/SystemConfig"),
                                            TranslateKey(QStringLiteral("XML Files (*.ini)")));
    if (chosen.isEmpty()) {
        ShowHint(LANG_KEY("Main.System config is buckup failed."), this);
        return;
    }
    // Edited sounds are heard at once, as after a save.
    m_context.m_strAlarmSound = m_strSoundPath;
    CConfigSettings values = m_context;
    ReadControls(values);
    // A name typed without a suffix still shows in the restore's "*.ini" filter.
    CIniFile file(WithDefaultSuffix(chosen, QStringLiteral("ini")));
    file.SetValue(kMarkerGroup, kMarkerKey, kMarker);
    WriteValues(file, values);
    ShowHint(file.Sync() ? LANG_KEY("Main.System config is buckup successfully.")
                         : LANG_KEY("Main.System config is buckup failed."),
             this);
}

void CSystemConfig::slot_btnRestoreClick()
{
    const QString chosen = ChooseRestoreFile(QStringLiteral("Restore"), QStringLiteral("Config File(*.ini)"));
    if (chosen.isEmpty()) {
        ShowHint(LANG_KEY("Main.System config is restore failed."), this);
        return;
    }
    const CIniFile file(chosen);
    if (file.Text(kMarkerGroup, kMarkerKey) != kMarker) {
        ShowHint(LANG_KEY("Main.System config is restore failed."), this);
        return;
    }
    // Read in the forms of Config.ini: an absent key gives false, 0 or the empty text, and the
    // password is read enciphered or plain.
    CConfigSettings restored;
    restored.LoadSettings(file);
    restored.m_strAlarmSound[kNoTypeSlot] = m_strSoundPath[kNoTypeSlot];
    ShowSettings(restored);
    if (!SaveConfig()) {
        ShowHint(LANG_KEY("Main.System config could not be saved."), this);
        return;
    }
    ShowHint(LANG_KEY("Main.System config is restore successfully."), nullptr);
    close();
}

QString CSystemConfig::ChooseBackupFile(const QString& caption, const QString& proposed, const QString& filter)
{
    QFileDialog chooser(this, caption, proposed, filter);
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("ini"));
    return chooser.exec() == QDialog::Accepted && !chooser.selectedFiles().isEmpty() ? chooser.selectedFiles().first()
                                                                                    : QString();
}

QString CSystemConfig::ChooseRestoreFile(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(this, caption, QString(), filter);
}
