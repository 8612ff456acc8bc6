#pragma once

#include "CTitleDialog.h"

#include <QString>

#include <array>

class CConfigSettings;
class CFileLineEdit;
class CGlobalContext;
class CIniFile;
class ISystemConfigHost;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSoundEffect;
class QSpinBox;
class QTimeEdit;

// The modal settings dialog: seven group boxes on one scrolled page with a bar of seven buttons
// that scrolls to them and follows the scroll. It shows the context's settings, saves them to
// Config.ini and the context, backs them up to a file of the user's and restores them from one.
// Built, run and destroyed on the GUI thread.
class CSystemConfig : public CTitleDialog
{
    Q_OBJECT
public:
    enum { GROUP_COUNT = 7, SOUND_SLOTS = 13 };
    static constexpr int kScroll_ms = 300;

    // Loads every control from the context once; the host is the main window.
    CSystemConfig(QWidget* parent, CGlobalContext& context, ISystemConfigHost& host);
    ~CSystemConfig() override;

    // Writes the dialog's values to Config.ini and, once the file holds them, to the context;
    // then the auto-run entry, the floating alarm counter and, for a new language, the restart
    // question. False, with the context untouched, when the file could not be written or the
    // user lacks the system-configuration right.
    bool SaveConfig();
    // Writes or removes the auto-run entry as ckbAutoStart says; a notice says when it cannot.
    void SetAutoRun();

    // The working copy of the alarm sounds, by alarm type.
    const std::array<QString, SOUND_SLOTS>& SoundPaths() const { return m_strSoundPath; }
    QPropertyAnimation* ScrollAnimation() const { return m_pScrollAnimation; }

public slots:
    void slo_valueChang(int value);
    void btnclick();
    void btnApple_click();
    void btnSave_click();
    void btnCancel_click();
    void slo_ckbCheckTime_stateChanged(int);
    void slo_ckbAutoFill_stateChanged(int);
    void slot_currentIndexChanged(int);
    void slot_textChange(const QString& text);
    void slot_btnSoundclick();
    void slot_btnBackupClick();
    void slot_btnRestoreClick();
    void slot_btnCheckTimeClick();

protected:
    // The file choosers; an empty result means cancelled. Tests answer them.
    virtual QString ChooseBackupFile(const QString& caption, const QString& proposed, const QString& filter);
    virtual QString ChooseRestoreFile(const QString& caption, const QString& filter);

private:
    // Form (CSystemConfigForm.cpp).
    void BuildForm(QWidget* centralWidget);
    QGroupBox* BuildBasic(QWidget* page);
    QGroupBox* BuildAlarm(QWidget* page);
    QGroupBox* BuildDevice(QWidget* page);
    QGroupBox* BuildSystem(QWidget* page);
    QGroupBox* BuildRecord(QWidget* page);
    QGroupBox* BuildLogs(QWidget* page);
    QGroupBox* BuildBackup(QWidget* page);

    // Loading (CSystemConfig.cpp).
    void SetTexts();
    // Shows the settings in the controls: the context's when the dialog opens, a backup's at
    // a restore.
    void ShowSettings(const CConfigSettings& settings);
    void FillLanguages();
    // 0 JPEG, 1 BMP; 0 H26X, 1 AVI, 2 MP4. Any other value leaves the radio buttons as they are.
    void SetPictureType(int type);
    void SetRecordType(int type);
    void Connect();
    void ScrollPageTo(int y);
    void SetSelectedButton(int index);
    // Top of group box `index` on the page, counted in group heights only.
    int GroupTop(int index) const;
    void ShowHint(const char* key, QWidget* parent);

    // Saving, backup and restore (CSystemConfigSave.cpp).
    // The settings as the controls show them, over a copy of the context's.
    void ReadControls(CConfigSettings& values) const;
    void WriteValues(CIniFile& file, const CConfigSettings& values) const;

    CGlobalContext& m_context;
    ISystemConfigHost& m_host;
    std::array<QString, SOUND_SLOTS> m_strSoundPath;
    QPropertyAnimation* m_pScrollAnimation = nullptr;
    QSoundEffect* m_pSound = nullptr;

    // Bar and page, in page order.
    std::array<QPushButton*, GROUP_COUNT> m_barButtons{};
    std::array<QGroupBox*, GROUP_COUNT> m_groups{};
    QScrollArea* scrollArea = nullptr;

    QLabel* labInit = nullptr;
    QComboBox* cmbInit = nullptr;
    QCheckBox* ckbAutoStart = nullptr;
    QCheckBox* ckbAutoLogin = nullptr;
    QCheckBox* ckbRecordePlan = nullptr;
    QCheckBox* ckbRecoveryPreview = nullptr;
    QLabel* labReplayTime = nullptr;
    QComboBox* cmbReplayTime = nullptr;

    QCheckBox* ckbAlarmSound = nullptr;
    QCheckBox* ckbEmap = nullptr;
    QCheckBox* ckbAcceptAll = nullptr;
    QCheckBox* ckbEventDialog = nullptr;
    QLabel* labAlarmType = nullptr;
    QComboBox* cmbAlarmType = nullptr;
    QLabel* labSoundPath = nullptr;
    CFileLineEdit* lineSoundPath = nullptr;
    QPushButton* btnSound = nullptr;

    QCheckBox* ckbAutoFill = nullptr;
    QLabel* labPort = nullptr;
    QLineEdit* linePort = nullptr;
    QLabel* labUserName = nullptr;
    QLineEdit* lineUserName = nullptr;
    QLabel* labPassWord = nullptr;
    QLineEdit* linePassWord = nullptr;

    QCheckBox* ckbCheckTime = nullptr;
    QLabel* labCheckTime = nullptr;
    QComboBox* cmbCheckTime = nullptr;
    QTimeEdit* timeeditCheckTime = nullptr;
    QPushButton* btnCheckTime = nullptr;
    QLabel* labLanguage = nullptr;
    QComboBox* cmbLanguage = nullptr;
    QLabel* labhint = nullptr;
    QLabel* labMaxtype = nullptr;
    QRadioButton* rdbFullScreen = nullptr;
    QRadioButton* rdbMaxWindow = nullptr;

    QLabel* labPicturePath = nullptr;
    CFileLineEdit* linePicturePath = nullptr;
    QLabel* labHandleRdPath = nullptr;
    CFileLineEdit* lineHandleRdPath = nullptr;
    QLabel* labRemoteRdPath = nullptr;
    CFileLineEdit* lineRemoteRdPath = nullptr;
    QLabel* labBackupRdPath = nullptr;
    CFileLineEdit* lineBackupRdPath = nullptr;
    QLabel* labPicType = nullptr;
    QRadioButton* rdbJPEG = nullptr;
    QRadioButton* rdbBMP = nullptr;
    QLabel* labRecordType = nullptr;
    QRadioButton* rdbH264 = nullptr;
    QRadioButton* rdbMP4 = nullptr;
    QRadioButton* rdbAVi = nullptr;
    QLabel* labMinLimitSpace = nullptr;
    QSpinBox* spbMinLimitSpace = nullptr;
    QLabel* labHandlePackInterval = nullptr;
    QSpinBox* spbHandlePackInterval = nullptr;
    QLabel* labTimePackInterval = nullptr;
    QSpinBox* spbTimePackInterval = nullptr;
    QCheckBox* ckbisCover = nullptr;

    QLabel* labAlarmLogSV = nullptr;
    QSpinBox* spbAlarmLogSV = nullptr;
    QLabel* labSysLogSV = nullptr;
    QSpinBox* spbSysLogSV = nullptr;

    QPushButton* btnBackup = nullptr;
    QPushButton* btnRestore = nullptr;
    QPushButton* btnApple = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

    QButtonGroup* m_maxGroup = nullptr;
    QButtonGroup* m_pictureGroup = nullptr;
    QButtonGroup* m_recordGroup = nullptr;
};
