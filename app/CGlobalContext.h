#pragma once

#include "CConfigSettings.h"

#include <QByteArray>
#include <QString>

// The client's application-wide context: folders, skin, settings and the run state that pages
// and handlers share. Created once at start-up on the GUI thread, lives until the process ends.
class CGlobalContext : public CConfigSettings
{
public:
    static CGlobalContext* GetInstance();
    // Creates the context for a given program folder; start-up and tests call it before anything
    // else asks for the context.
    static CGlobalContext* CreateInstance(const QString& programFolder);
    static void ReleaseInstance();

    // Reads every key of the organisation folder's Config.ini into the settings fields.
    void LoadConfig();
    QString ConfigFilePath() const;

    // Live-view show mode of the grid, set by the live-view page.
    int m_nLiveShowMode = 0;
    // Tour run by the monitor-scheme scheduler.
    int m_nTourRunning = 0;
    QByteArray m_strTourPlanName;
    int m_nTourPlanId = -1;
    // Backup program: 0 not running, 2 recording, other values paused.
    int m_nBackupState = 0;
    char m_bBackupQuitting = 0;
    char m_bExitAfterBackupQuit = 0;
    int m_nTalkingDevice = 0;
    int m_nActiveLiveWnd[4] = {0, 0, 0, 0};
    int m_nLiveSplit = 0;
    int m_nActivePlaybackWnd = 0;
    int m_nCurLivePage = 0;
    int m_nPtzSpeed[4] = {8, 8, 8, 8};
    int m_nPtzPreset = 0;
    int m_nPtzTour = 0;
    int m_nPtzAux = 0;
    char m_bMainWndMaximised = 0;
    int m_nOpenPages = 0;
    char m_bAlarmSound = 1;
    int m_nAlarmTotal = 0;
    int m_nAlarmUnhandled = 0;
    int m_nAlarmHandled = 0;
    char m_bLiveViewPageOpen[4] = {0, 0, 0, 0};
    char m_bPageOpening = 0;
    // Left by the first-run wizard for start-up.
    char m_bLoginRequired = 0;
    char m_bRestartPending = 0;

    // Absolute paths without a trailing "/"; empty when the folder does not exist.
    QString m_strSkinPath;
    QString m_strQssPath;
    QString m_strOrgPath;
    QString m_strProgramPath;

    int m_nUserRights = 0;
    QString m_strUserName;
    QString m_strUserFilePath;
    QString m_strRoleFilePath;
    QString m_strViewFilePath;
    qint64 m_nRunningPlanId = 0;
    char m_bCloudLogin = 0;

    // 1 "ResourcesBlank", 2 "ResourcesWhite", 0 neither.
    int m_nStyle = 0;

    // QPainterColor.ini of the skin's style-sheet folder.
    int m_nPainterTextRed = 0;
    int m_nPainterTextGreen = 0;
    int m_nPainterTextBlue = 0;
    int m_nPainterBackRed = 0;
    int m_nPainterBackGreen = 0;
    int m_nPainterBackBlue = 0;
    int m_nTabHeight = 0;
    int m_nTopMargin = 0;

private:
    explicit CGlobalContext(const QString& programFolder);
    ~CGlobalContext();
    CGlobalContext(const CGlobalContext&) = delete;
    CGlobalContext& operator=(const CGlobalContext&) = delete;

    void ResolveFolders(const QString& programFolder);
    void LoadPainterColours();
};

// The skin folder's name for a style value, empty for any value but 1 and 2.
QString SkinFolderName(int style);
